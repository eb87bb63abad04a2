#include "printing/PrintPicture.h"

#include "common/NumberUtils.h"
#include "imaging/WorkCopies.h"

#include <QFileInfo>
#include <QPainter>
#include <QPolygon>
#include <QTransform>

#include <memory>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace vx {

namespace {

struct Marker {
    const char* marker;
    const char* extension;
};
// The order matters for names that carry more than one marker.
constexpr Marker kMarkers[] = {
    { "_tif_ff", ".tif" },
    { "_tiff_ff", ".tiff" },
    { "_bmp_ff", ".bmp" },
    { "_gif_ff", ".gif" },
    { "_jpeg_ff", ".jpeg" },
    { "_png_ff", ".png" },
};

// The album's tallest picture: an upright one stands 435 high in its half page.
constexpr int kAlbumHeight = 435;

int rounded(double value)
{
    return static_cast<int>(roundHalfEven(value));
}

// At least one pixel: a sliver of a panorama must still be a picture.
int atLeastOne(int value)
{
    return value < 1 ? 1 : value;
}

} // namespace

QString workingCopyName(const QString& name)
{
    const QString copy = workCopyName(name);
    // A JPEG is its own working copy, under the name it has (in its letter case).
    if (copy.isEmpty() || name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) {
        return name;
    }
    // The working copy lies beside the name as it was given (a name may carry a folder).
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    return name.left(slash + 1) + copy;
}

QString PrintDisplayName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    for (const Marker& m : kMarkers) {
        const QString marker = QString::fromLatin1(m.marker);
        if (!name.contains(marker)) {
            continue;
        }
        name.remove(marker);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        name = (dot < 0 ? name : name.left(dot)) + QString::fromLatin1(m.extension);
    }
    return name;
}

ListPlacement listPlacement(QSize picture, int size, bool upright, bool album, bool texts)
{
    ListPlacement p;
    const double q = double(picture.width()) / double(picture.height());
    const int below = texts ? 50 : 20;
    if (upright) {
        if (q >= 1) {
            p.resize = { size, atLeastOne(rounded(size / q)) };
            p.turnRight = true;
        } else {
            p.resize = { atLeastOne(rounded(q * size)), size };
        }
        p.bandHeight = size + below;
        p.textTop = size + 20;
        return p;
    }
    if (q >= 1) {
        int s = album ? 550 : size;
        int h = atLeastOne(rounded(s / q));
        if (album && h > kAlbumHeight) {
            // Nearly square pictures 550 wide would stand taller than their
            // half of the page and run into the next picture: they get the
            // album's height instead.
            h = kAlbumHeight;
            s = atLeastOne(rounded(q * kAlbumHeight));
        }
        p.resize = { s, h };
        p.bandHeight = h + below;
        p.textTop = h + 20;
    } else {
        const int s = album ? kAlbumHeight : size;
        p.resize = { atLeastOne(rounded(q * s)), s };
        p.bandHeight = s + below;
        p.textTop = s + 20;
    }
    return p;
}

QSize thumbnailSize(QSize picture)
{
    const double q = double(picture.width()) / double(picture.height());
    if (q >= 1) {
        return { 120, atLeastOne(rounded(120 / q)) };
    }
    return { atLeastOne(rounded(q * 120)), 120 };
}

CardPlacement cardPlacement(QSize picture, int cardWidth, int cardHeight)
{
    CardPlacement p;
    const double q = double(picture.width()) / double(picture.height());
    int s = cardHeight;
    QSize shown;
    if (q >= 1) {
        // Landscape pictures are turned: their height becomes the card's width.
        int h = atLeastOne(rounded(s / q));
        if (h > cardWidth) {
            h = cardWidth;
            s = rounded(q * cardWidth);
        }
        p.resize = { s, h };
        p.turnRight = true;
        shown = { h, s };
    } else {
        int w = atLeastOne(rounded(q * s));
        if (w > cardWidth) {
            s = rounded(cardWidth / q);
            w = cardWidth;
        }
        p.resize = { w, s };
        shown = { w, s };
    }
    p.topLeft = { (cardWidth - shown.width()) / 2, (cardHeight - s) / 2 };
    return p;
}

QImage resizeBicubic(const QImage& image, QSize size)
{
    if (image.isNull() || size.isEmpty()) {
        return {};
    }
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const int sw = source.width();
    const int sh = source.height();
    const int dw = size.width();
    const int dh = size.height();
    // Each channel is scaled on its own as a grey plane: swscale's packed RGB
    // path goes through YUV and would blur the colours.
    std::unique_ptr<SwsContext, decltype(&sws_freeContext)> scaler(
        sws_getContext(sw, sh, AV_PIX_FMT_GRAY8, dw, dh, AV_PIX_FMT_GRAY8, SWS_BICUBIC | SWS_ACCURATE_RND,
            nullptr, nullptr, nullptr),
        &sws_freeContext);
    if (!scaler) {
        throw std::runtime_error("the bicubic scaler cannot be set up");
    }
    std::vector<uint8_t> in(size_t(sw) * sh);
    std::vector<uint8_t> out(size_t(dw) * dh);
    QImage result(dw, dh, QImage::Format_RGB32);
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel; // red, green, blue
        for (int y = 0; y < sh; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            uint8_t* plane = in.data() + size_t(y) * sw;
            for (int x = 0; x < sw; ++x) {
                plane[x] = uint8_t(line[x] >> shift);
            }
        }
        const uint8_t* src[4] = { in.data(), nullptr, nullptr, nullptr };
        const int srcStride[4] = { sw, 0, 0, 0 };
        uint8_t* dst[4] = { out.data(), nullptr, nullptr, nullptr };
        const int dstStride[4] = { dw, 0, 0, 0 };
        sws_scale(scaler.get(), src, srcStride, 0, sh, dst, dstStride);
        const QRgb keep = ~(QRgb(0xff) << shift);
        for (int y = 0; y < dh; ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            const uint8_t* plane = out.data() + size_t(y) * dw;
            for (int x = 0; x < dw; ++x) {
                line[x] = (channel == 0 ? 0xff000000u : (line[x] & keep)) | (QRgb(plane[x]) << shift);
            }
        }
    }
    return result;
}

QImage turnRight(const QImage& image)
{
    return image.transformed(QTransform().rotate(90));
}

void drawAlbumFrame(QImage& picture, bool withBackground)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w < 3 || h < 3) {
        return;
    }
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    // The shape covers all but the 2-pixel shadow strip at the right and bottom.
    const QRect shape(0, 0, w - 2, h - 2);
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(QRect(shape.right() + 1, 2, 2, h - 2));
    p.drawRect(QRect(2, shape.bottom() + 1, w - 2, 2));

    // A bevelled band of `width` pixels inside `outer`: light at top and left,
    // dark at bottom and right.
    auto band = [&p](const QRect& outer, int width, const QColor& light, const QColor& dark) {
        if (outer.width() <= 2 * width || outer.height() <= 2 * width) {
            return;
        }
        const QRect inner = outer.adjusted(width, width, -width, -width);
        const QPoint ol = outer.topLeft();
        const QPoint obr = outer.bottomRight() + QPoint(1, 1);
        const QPoint il = inner.topLeft();
        const QPoint ibr = inner.bottomRight() + QPoint(1, 1);
        p.setBrush(light);
        p.drawPolygon(QPolygon({ ol, QPoint(obr.x(), ol.y()), QPoint(ibr.x(), il.y()), il,
            QPoint(il.x(), ibr.y()), QPoint(ol.x(), obr.y()) }));
        p.setBrush(dark);
        p.drawPolygon(QPolygon({ obr, QPoint(ol.x(), obr.y()), QPoint(il.x(), ibr.y()), ibr,
            QPoint(ibr.x(), il.y()), QPoint(obr.x(), ol.y()) }));
    };
    // Outer band sunk in blue, inner band raised with a white light.
    band(shape.adjusted(1, 1, -1, -1), 5, QColor(120, 150, 220), QColor(0, 0, 160));
    band(shape.adjusted(6, 6, -6, -6), 5, QColor(255, 255, 255), QColor(160, 160, 160));
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(192, 192, 192));
    p.drawRect(shape.adjusted(0, 0, -1, -1));

    p.setPen(Qt::NoPen);
    const QColor corner = withBackground ? QColor(128, 128, 128) : QColor(255, 255, 255);
    p.fillRect(QRect(0, h - 2, 2, 2), corner);
    p.fillRect(QRect(w - 2, 0, 2, 2), corner);
}

} // namespace vx
