/*
 * Tests pictures for see-through pixels and carries alpha around a change that handles opaque
 * pixels only. Both tests share one scan, which stops at the first match. Flattening comes before
 * such a change; the alpha is put back afterwards from the untouched picture.
 */
#include "imaging/Transparency.h"

#include <QPainter>

namespace vx {

namespace {

// True when some pixel's alpha meets `test`; false for a picture without alpha channel.
template <typename Test> bool anyAlpha(const QImage& picture, Test test)
{
    if (picture.isNull() || !picture.hasAlphaChannel()) {
        return false;
    }
    // Both formats hold alpha in the same byte, so premultiplied pixels need no conversion; others
    // must become 32-bit before the QRgb cast.
    const QImage argb
        = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (test(qAlpha(line[x]))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool hasTransparency(const QImage& picture)
{
    return anyAlpha(picture, [](int alpha) { return alpha != 255; });
}

bool hasPartialTransparency(const QImage& picture)
{
    return anyAlpha(picture, [](int alpha) { return alpha != 0 && alpha != 255; });
}

QImage flattenedOnWhite(const QImage& picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel()) {
        return picture.convertToFormat(QImage::Format_RGB32);
    }
    QImage flat(picture.size(), QImage::Format_RGB32);
    // A new QImage is uninitialised, so white must go in before blending: black at alpha 128 ends
    // near grey 127.
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

QImage withAlphaOf(const QImage& colours, const QImage& alpha)
{
    // Equal sizes keep the shared x and y inside both pictures.
    if (colours.isNull() || colours.size() != alpha.size() || !hasTransparency(alpha)) {
        return colours;
    }
    QImage out = colours.convertToFormat(QImage::Format_ARGB32);
    const QImage source = alpha.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Alpha is replaced, not multiplied: 255 over a source 64 gives 64.
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qAlpha(from[x]));
        }
    }
    return out;
}

} // namespace vx
