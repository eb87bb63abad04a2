#pragma once

#include <QImage>

// Pixel access shared by the files of the editor's pixel routines.
namespace vx::fx::pixels {

// Any format other than 32-bit becomes Format_RGB32 (ARGB32 when the picture
// has alpha).
inline void ensure32(QImage& image)
{
    const QImage::Format f = image.format();
    if (!image.isNull() && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32) {
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

inline QImage as32(const QImage& image)
{
    QImage copy = image;
    ensure32(copy);
    return copy;
}

inline QRgb* row(QImage& image, int y)
{
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

inline const QRgb* row(const QImage& image, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

} // namespace vx::fx::pixels
