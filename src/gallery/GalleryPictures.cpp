#include "gallery/GalleryGenerator.h"

#include "common/Convert.h"
#include "common/FittedFileName.h"

#include <QFileInfo>
#include <QPainter>

namespace vx {

namespace {

// numerator / denominator rounded to the nearest integer, ties to even
// (both positive), in exact integer arithmetic.
qint64 divRoundHalfEven(qint64 numerator, qint64 denominator)
{
    const qint64 quotient = numerator / denominator;
    const qint64 twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && (quotient % 2) != 0)) {
        return quotient + 1;
    }
    return quotient;
}

QColor colorOf(ColorRef color)
{
    return QColor(redOf(color), greenOf(color), blueOf(color));
}

// One channel times 0.9, rounded half to even.
int darkened(int channel)
{
    return int(divRoundHalfEven(qint64(channel) * 9, 10));
}

// A bevelled band of the given width: its top and left rings in light, its
// bottom and right rings in shade.
void drawBand(QPainter& p, QRect outer, int width, const QColor& light, const QColor& shade)
{
    for (int ring = 0; ring < width; ++ring) {
        const QRect r = outer.adjusted(ring, ring, -ring, -ring);
        if (r.width() <= 0 || r.height() <= 0) {
            return;
        }
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), shade);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), shade);
    }
}

} // namespace

QString EntryPicturePath(const QString& entry)
{
    // Only the part before the caption is searched for ">", so that a
    // caption holding one cannot cut the path.
    QString text = entry.trimmed();
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        text = text.left(bar).trimmed();
    }
    const qsizetype arrow = text.indexOf(QLatin1Char('>'));
    if (arrow >= 0) {
        text = text.mid(arrow + 1).trimmed();
    }
    return text;
}

QString EntryCaption(const QString& entry)
{
    const QStringList parts = entry.split(QLatin1Char('|'));
    return parts.size() > 1 ? parts[1].trimmed() : QString();
}

QString GallerySafeName(const QString& picturePath)
{
    // The longest of the names made from it is the thumbnail's.
    const QString thumbnailEnd = QStringLiteral("_thumb.jpg");
    return fittedFileName(
        QString(), MakeFileNameSafe(QFileInfo(picturePath).completeBaseName()), thumbnailEnd)
        .chopped(thumbnailEnd.size());
}

WebPictureWidths WebPictureWidth(const QSize& pictureSize, int smallPicX, int largePicX)
{
    const qint64 w = pictureSize.width();
    const qint64 h = pictureSize.height();
    if (w <= 0 || h <= 0 || w < h) {
        return { smallPicX, largePicX };
    }
    return { int(divRoundHalfEven(w * smallPicX, h)), int(divRoundHalfEven(w * largePicX, h)) };
}

QImage MakeWebPicture(const QImage& picture, int width, bool shape, ColorRef backgroundColor)
{
    if (picture.isNull() || picture.width() <= 0) {
        return {};
    }
    width = qMax(1, width);
    const int height = qMax<int>(1, int(divRoundHalfEven(qint64(width) * picture.height(), picture.width())));
    QImage result = picture.convertToFormat(QImage::Format_RGB32)
                        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!shape) {
        return result;
    }
    const QColor background = colorOf(backgroundColor);
    const QColor shadow(darkened(redOf(backgroundColor)), darkened(greenOf(backgroundColor)),
        darkened(blueOf(backgroundColor)));
    constexpr int kShadow = 4;
    constexpr int kBand = 5;
    QPainter p(&result);
    // The shadow: the framed picture seems to float 4 pixels above the page.
    p.fillRect(QRect(width - kShadow, 0, kShadow, height), shadow);
    p.fillRect(QRect(0, height - kShadow, width, kShadow), shadow);
    const QRect card(0, 0, width - kShadow, height - kShadow);
    if (card.width() > 0 && card.height() > 0) {
        // Silver border, then an outer band shaded in blue, then a raised
        // inner band with a white shadow side.
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(card.adjusted(0, 0, -1, -1));
        drawBand(p, card.adjusted(1, 1, -1, -1), kBand, QColor(0xFF, 0xFF, 0xFF), QColor(0x00, 0x00, 0xFF));
        drawBand(p, card.adjusted(1 + kBand, 1 + kBand, -1 - kBand, -1 - kBand), kBand,
            QColor(0xC0, 0xC0, 0xC0), QColor(0xFF, 0xFF, 0xFF));
    }
    // Where the shadow does not reach, the page shows.
    p.fillRect(QRect(0, height - kShadow, kShadow, kShadow), background);
    p.fillRect(QRect(width - kShadow, 0, kShadow, kShadow), background);
    p.end();
    return result;
}

} // namespace vx
