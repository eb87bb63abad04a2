#pragma once

// Photos stored sideways or mirrored with an EXIF orientation tag, the way
// cameras and phones write them, and checks that a decoded picture is upright.

#include "platform/JpegIO.h"

#include <QColor>
#include <QImage>
#include <QImageIOHandler>
#include <QImageWriter>
#include <QPainter>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace vx::test {

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

inline const char* cornerName(Corner corner)
{
    switch (corner) {
    case Corner::TopLeft:
        return "top left";
    case Corner::TopRight:
        return "top right";
    case Corner::BottomLeft:
        return "bottom left";
    case Corner::BottomRight:
        return "bottom right";
    }
    return "?";
}

// Where the stored picture's top-left and top-right corners are seen once the
// picture is upright, for each EXIF orientation (index 1..8): the first row
// and first column the EXIF standard names for each value.
struct OrientationCase {
    int orientation;
    Corner storedTopLeft;
    Corner storedTopRight;
};

inline constexpr std::array<OrientationCase, 8> kOrientationCases = { {
    { 1, Corner::TopLeft, Corner::TopRight }, // row 0 at the top, column 0 on the left
    { 2, Corner::TopRight, Corner::TopLeft }, // top, right
    { 3, Corner::BottomRight, Corner::BottomLeft }, // bottom, right
    { 4, Corner::BottomLeft, Corner::BottomRight }, // bottom, left
    { 5, Corner::TopLeft, Corner::BottomLeft }, // row 0 on the left, column 0 at the top
    { 6, Corner::TopRight, Corner::BottomRight }, // right, top
    { 7, Corner::BottomRight, Corner::TopRight }, // right, bottom
    { 8, Corner::BottomLeft, Corner::TopLeft }, // left, bottom
} };

// The stored picture: wide, grey, with a red square in its top-left corner and
// a blue one in its top-right corner, each a third of the width (at 48 x 32
// blocks of 16 x 16, which stay clean in every chroma subsampling and still
// cover 2 x 2 pixels at 1/8 of the size).
inline QImage storedPattern(int width = 48, int height = 32)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(128, 128, 128));
    const int side = std::min(width / 3, height / 2);
    QPainter painter(&image);
    painter.fillRect(0, 0, side, side, QColor(230, 20, 20));
    painter.fillRect(width - side, 0, side, side, QColor(20, 20, 230));
    return image;
}

// Sets the orientation tag with Exiv2, as another program would.
inline void setExifOrientation(const QString& path, int orientation)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
    image->exifData()["Exif.Image.Make"] = "Phone";
    image->writeMetadata();
}

// The pattern as a JPEG file carrying the orientation tag (none for 0).
inline QString writeOrientedJpeg(const QString& path, int orientation, int width = 48, int height = 32)
{
    writeJpeg(storedPattern(width, height), path, 95);
    if (orientation != 0) {
        setExifOrientation(path, orientation);
    }
    return path;
}

// The pattern as a TIFF file, whose orientation lives in TIFF's own tag (the
// same numbers), for the pictures read through Qt.
inline QString writeOrientedTiff(const QString& path, int orientation)
{
    // Qt lists its transformations in the order of the EXIF values.
    static const QImageIOHandler::Transformations kTransform[]
        = { QImageIOHandler::TransformationNone, QImageIOHandler::TransformationMirror,
              QImageIOHandler::TransformationRotate180, QImageIOHandler::TransformationFlip,
              QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate90,
              QImageIOHandler::TransformationMirrorAndRotate90, QImageIOHandler::TransformationRotate270 };
    QImageWriter writer(path, "tiff");
    writer.setTransformation(kTransform[orientation - 1]);
    if (!writer.write(storedPattern())) {
        return QString();
    }
    return path;
}

// The colour seen near a corner of a picture, a tenth of its shorter side in
// (clear of the thumbnail's white marks).
inline QRgb nearCorner(const QImage& image, Corner corner)
{
    const int inset = std::min(image.width(), image.height()) / 10;
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    return image.pixel(
        right ? image.width() - 1 - inset : inset, bottom ? image.height() - 1 - inset : inset);
}

inline bool isRed(QRgb c)
{
    return qRed(c) > 160 && qGreen(c) < 90 && qBlue(c) < 90;
}

inline bool isBlue(QRgb c)
{
    return qBlue(c) > 160 && qRed(c) < 90 && qGreen(c) < 90;
}

// Empty when the picture shows the case upright, else what is wrong.
inline std::string uprightProblem(
    const QImage& image, const OrientationCase& c, QSize storedSize = { 48, 32 })
{
    const QSize expected = c.orientation >= 5 ? storedSize.transposed() : storedSize;
    if (image.isNull()) {
        return "no picture";
    }
    const double shapedWidth = double(image.height()) * expected.width() / expected.height();
    if (std::abs(image.width() - shapedWidth) > 1.0) {
        return "size " + std::to_string(image.width()) + "x" + std::to_string(image.height())
            + " is not shaped like " + std::to_string(expected.width()) + "x"
            + std::to_string(expected.height());
    }
    if (!isRed(nearCorner(image, c.storedTopLeft))) {
        return std::string("red is not at the ") + cornerName(c.storedTopLeft);
    }
    if (!isBlue(nearCorner(image, c.storedTopRight))) {
        return std::string("blue is not at the ") + cornerName(c.storedTopRight);
    }
    return {};
}

} // namespace vx::test
