#include "imaging/EditorThumbnail.h"

#include "common/FileError.h"
#include "common/NumberUtils.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"

#include <QFile>

#include <algorithm>

namespace vx {

namespace {

// A thumbnail of a very wide picture would otherwise grow without bound.
constexpr int kMaxThumbnailWidth = 4096;

constexpr QRgb kBorder = 0xFFC0C0C0; // silver
constexpr QRgb kShadow = 0xFFEAEAEA; // the shadow colour
constexpr QRgb kOuterLight = 0xFFFFFFFF;
constexpr QRgb kOuterDark = 0xFF0000FF; // the outer band's blue
constexpr QRgb kInnerLight = 0xFFFFFFFF;
constexpr QRgb kInnerDark = 0xFF404040;
constexpr int kBand = 5;
constexpr int kShadowDepth = 2;

QRgb mix(QRgb under, QRgb over, int percent)
{
    const auto m = [percent](int a, int b) { return (a * (100 - percent) + b * percent + 50) / 100; };
    return qRgb(m(qRed(under), qRed(over)), m(qGreen(under), qGreen(over)), m(qBlue(under), qBlue(over)));
}

// A bevel of `depth` pixels inside rect: its top and left edges tinted
// towards `light`, its bottom and right edges towards `dark`.
void bevel(QImage& image, QRect rect, int depth, QRgb light, QRgb dark, int percent)
{
    for (int i = 0; i < depth && rect.width() > 0 && rect.height() > 0; ++i) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            image.setPixel(x, rect.top(), mix(image.pixel(x, rect.top()), light, percent));
            if (rect.bottom() != rect.top()) {
                image.setPixel(x, rect.bottom(), mix(image.pixel(x, rect.bottom()), dark, percent));
            }
        }
        for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
            image.setPixel(rect.left(), y, mix(image.pixel(rect.left(), y), light, percent));
            if (rect.right() != rect.left()) {
                image.setPixel(rect.right(), y, mix(image.pixel(rect.right(), y), dark, percent));
            }
        }
        rect.adjust(1, 1, -1, -1);
    }
}

} // namespace

int editorThumbnailWidth(const QSize& size, int height)
{
    if (size.isEmpty() || height <= 0) {
        return 1;
    }
    const qint64 width = roundHalfEven(double(height) * size.width() / size.height());
    return int(std::clamp<qint64>(width, 1, kMaxThumbnailWidth));
}

namespace {

QImage framedThumbnail(const QImage& picture, int width, int height)
{
    QImage thumb = picture.convertToFormat(QImage::Format_RGB32)
                       .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The frame sits on the picture with its shadow below and to the right.
    const QRect frame(0, 0, std::max(1, width - kShadowDepth), std::max(1, height - kShadowDepth));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!frame.contains(x, y)) {
                thumb.setPixel(x, y, kShadow);
            }
        }
    }
    bevel(thumb, frame, 1, kBorder, kBorder, 100);
    const QRect outer = frame.adjusted(1, 1, -1, -1);
    bevel(thumb, outer, kBand, kOuterLight, kOuterDark, 35);
    bevel(thumb, outer.adjusted(kBand, kBand, -kBand, -kBand), kBand, kInnerLight, kInnerDark, 45);
    // The small white squares at the bottom-left and top-right corners.
    for (int dy = 0; dy < 2 && dy < height; ++dy) {
        for (int dx = 0; dx < 2 && dx < width; ++dx) {
            thumb.setPixel(dx, height - 1 - dy, 0xFFFFFFFF);
            thumb.setPixel(width - 1 - dx, dy, 0xFFFFFFFF);
        }
    }
    return thumb;
}

} // namespace

QImage makeEditorThumbnail(const QImage& picture, int height)
{
    if (picture.isNull() || height <= 0) {
        return QImage();
    }
    return framedThumbnail(picture, editorThumbnailWidth(picture.size(), height), height);
}

bool writeEditorThumbnail(
    const QString& source, const QString& target, bool force, int height, QString* error)
{
    if (!force && QFile::exists(target)) {
        return true;
    }
    try {
        if (height <= 0) {
            throw FileError(target, QStringLiteral("a thumbnail needs a height"));
        }
        // The width follows the picture's own proportions; it is decoded
        // reduced, with room to spare for the smooth final scaling.
        const int width = editorThumbnailWidth(readPictureFileInfo(source).size, height);
        const QImage picture = loadPictureFitted(source, QSize(width * 2, height * 2));
        savePicture(framedThumbnail(picture, width, height), target, SaveFormat::Jpeg422,
            JpegQualityFactor::Factor4, Durability::Replaceable);
        return true;
    } catch (const FileError& failure) {
        if (error) {
            *error = QString::fromStdString(failure.what());
        }
        return false;
    }
}

} // namespace vx
