/*
 * Builds the still pictures of a video: pictures fitted to a frame, captions, the end picture, and
 * the names of the frame files. ComposeKeyFrame draws on the canvas from KeyFrameCanvas, which has
 * the shape the viewer sees, and squeezes the result to the stored frame size at the end.
 * CaptionBand repeats the caption arithmetic of ComposeKeyFrame in frame lines, so the two must
 * change together.
 */
#include "video/KeyFrames.h"

#include "common/FileError.h"
#include "common/NumberUtils.h"
#include "common/SysTools.h"
#include "platform/JpegIO.h"
#include "platform/PictureOrientation.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace vx {

QRect FitPictureRect(QSize picture, QSize frame)
{
    const int W = frame.width();
    const int H = frame.height();
    // An empty picture size gets the whole frame, which also avoids a division by zero.
    if (picture.width() <= 0 || picture.height() <= 0) {
        return QRect(0, 0, W, H);
    }
    const double aspect = double(picture.width()) / double(picture.height());
    if (aspect >= 1.0) {
        const int h = int(std::nearbyint(W / aspect));
        return QRect(0, (H - h) / 2, W, h);
    }
    const int w = int(std::nearbyint(aspect * H));
    return QRect((W - w) / 2, 0, w, H);
}

namespace {

QImage loadWithQt(const QByteArray& bytes, const QString& path, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    readUpright(reader);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error) {
            *error = QStringLiteral("%1: not a picture that can be read").arg(path);
        }
        return QImage();
    }
    return image;
}

} // namespace

QImage LoadPictureForFrame(const QString& path, QSize frame, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        }
        return QImage();
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QImage picture;
    try {
        // A FileError from the header or the decoder sends the same bytes to Qt's reader, which
        // covers formats other than JPEG.
        const JpegHeader header = readJpegHeader(bytes);
        // The product is taken in 64 bits so that it cannot overflow. This return comes before any
        // pixels are decoded, and Qt's reader is not tried afterwards.
        if (qint64(header.width) * header.height > kMaxJpegPixels) {
            if (error) {
                *error = QStringLiteral("%1: the picture is too large").arg(path);
            }
            return QImage();
        }
        // The decoder turns the picture upright; the reduction is chosen on that size.
        const QSize upright = header.uprightSize();
        const QRect fit = FitPictureRect(upright, frame);
        picture = decodeJpeg(
            bytes, chooseScaleToCover(upright.width(), upright.height(), fit.width(), fit.height()));
    } catch (const FileError&) {
        picture = loadWithQt(bytes, path, error);
    }
    if (picture.isNull()) {
        return QImage();
    }
    // The fit is computed again because a reduced decode can change the proportions slightly by
    // rounding. A very thin picture can end up with no width: 1 x 2000 in a frame 576 high gives
    // 0.288, rounded to 0.
    const QRect fit = FitPictureRect(picture.size(), frame);
    if (fit.width() <= 0 || fit.height() <= 0) {
        if (error) {
            *error = QStringLiteral("%1: the picture is too small for the frame").arg(path);
        }
        return QImage();
    }
    if (picture.size() == fit.size()) {
        return picture.convertToFormat(QImage::Format_RGB32);
    }
    return picture.scaled(fit.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

namespace {

// The canvas's lines per frame line (1 unless the canvas is higher).
double canvasScale(const KeyFrameStyle& style, QSize canvas)
{
    return style.frame.height() > 0 ? double(canvas.height()) / style.frame.height() : 1.0;
}

// The size is rounded to whole pixels before scaling: 18 points give 24 pixels, and 27 at a scale
// of 1.125. The lower limit of 1 is there because Qt accepts no pixel size of zero.
QFont captionFont(const KeyFrameStyle& style, double scale)
{
    QFont font(style.fontName);
    // Point sizes are meant at 96 pixels per inch, whatever the screen says.
    font.setPixelSize(std::max(1, int(std::lround(MulDiv(style.fontSize, 96, 72) * scale))));
    font.setBold(style.bold);
    return font;
}

} // namespace

// Finds the drawing size that has the display's shape with square pixels. Only one side is
// stretched and neither shrinks: 720 x 576 shown at 4:3 gives 768 x 576, while 720 x 480 gives 720
// x 540. Without a usable aspect or frame size the frame itself is the canvas.
QSize KeyFrameCanvas(const KeyFrameStyle& style)
{
    const qint64 W = style.frame.width();
    const qint64 H = style.frame.height();
    const qint64 a = style.displayAspect.width();
    const qint64 b = style.displayAspect.height();
    if (a <= 0 || b <= 0 || W <= 0 || H <= 0) {
        return style.frame;
    }
    // Compares W/H with a/b by cross-multiplying, so no rounding can tip the choice.
    if (W * b <= H * a) {
        return QSize(int(std::lround(double(H * a) / double(b))), int(H));
    }
    return QSize(int(W), int(std::lround(double(W * b) / double(a))));
}

// Gives the band's place whether or not captions are switched on.
QRect CaptionBand(const KeyFrameStyle& style)
{
    const QSize canvas = KeyFrameCanvas(style);
    const double scale = canvasScale(style, canvas);
    const QFontMetrics metrics(captionFont(style, scale));
    const int offset = int(std::lround(style.textOffset * scale));
    // For a canvas of 540 lines over a frame of 480 the scale is 1.125; an offset of 8 becomes 9,
    // bottom is 531, and dividing back gives 472. QRect corners are inclusive, so the band's last
    // line is 471.
    const int bottom = canvas.height() - offset; // exclusive, canvas lines
    const int top = bottom - metrics.height();
    const int W = style.frame.width();
    return QRect(
        QPoint(0, int(std::lround(top / scale))), QPoint(W - 1, int(std::lround(bottom / scale)) - 1));
}

QImage ComposeKeyFrame(const QImage& picture, const QString& caption, const KeyFrameStyle& style)
{
    const QSize canvas = KeyFrameCanvas(style);
    const double scale = canvasScale(style, canvas);
    const int W = canvas.width();
    const int H = canvas.height();
    QImage frame(W, H, QImage::Format_RGB32);
    frame.fill(style.background);
    QPainter painter(&frame);
    // Without a picture the frame stays plain background, with the caption band if wanted.
    if (!picture.isNull()) {
        const QRect fit = FitPictureRect(picture.size(), canvas);
        // A picture already fitted to the canvas is drawn pixel for pixel, so it is not resampled
        // a second time.
        if (fit.size() == picture.size()) {
            painter.drawImage(fit.topLeft(), picture);
        } else {
            painter.drawImage(fit, picture);
        }
    }
    if (style.captions) {
        const QFont font = captionFont(style, scale);
        painter.setFont(font);
        const QFontMetrics metrics = painter.fontMetrics();
        const int th = metrics.height();
        const int tw = metrics.horizontalAdvance(caption);
        const int top = H - th - int(std::lround(style.textOffset * scale));
        // The band covers the picture across the full width even when the caption is empty.
        painter.fillRect(QRect(0, top, W, th), style.background);
        if (!caption.isEmpty()) {
            painter.setPen(style.textColor);
            // drawText at a point expects the baseline, so the ascent is added to the band's top.
            painter.drawText(QPoint((W - tw) / 2, top + metrics.ascent()), caption);
        }
    }
    // Painting must be finished before the image is scaled or returned.
    painter.end();
    // Squeezes the canvas to the stored size, for example 768 x 576 to 720 x 576; showing it at
    // the display aspect restores the proportions.
    if (canvas != style.frame) {
        return frame.scaled(style.frame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return frame;
}

QImage EndPicture(bool photoArchiveMode, bool german, bool hd)
{
    // The layout is drawn in units of a 121 x 53 picture, giving 242 x 106 or 484 x 212 pixels.
    // The three text rows span units 4 to 14, 15 to 35 and 37 to 47, so they do not overlap.
    const int scale = hd ? 4 : 2;
    QImage image(121 * scale, 53 * scale, QImage::Format_RGB32);
    image.fill(photoArchiveMode ? QColor(0x10, 0x30, 0x20) : QColor(0x10, 0x20, 0x40));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(14 * scale);
    big.setBold(true);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(7 * scale);
    const QString product = photoArchiveMode ? QStringLiteral("Kestrovian") : QStringLiteral("Vilmorix");
    const QString madeWith = german ? QStringLiteral("Erstellt mit") : QStringLiteral("Made with");
    painter.setFont(small);
    painter.drawText(QRect(0, 4 * scale, image.width(), 10 * scale), Qt::AlignCenter, madeWith);
    painter.setFont(big);
    painter.drawText(QRect(0, 15 * scale, image.width(), 20 * scale), Qt::AlignCenter, product);
    painter.setFont(small);
    painter.drawText(
        QRect(0, 37 * scale, image.width(), 10 * scale), Qt::AlignCenter, QStringLiteral("ORBANIX"));
    painter.end();
    return image;
}

// Index 12 gives "inp0012000Key.jpg". The "000Key." part is how the frame list recognises a key
// frame, and the fixed width keeps names in order up to index 9999.
QString KeyFrameFileName(int index)
{
    return QStringLiteral("inp") + PadLeftWith(QString::number(index), QLatin1Char('0'), 4)
        + QStringLiteral("000Key.jpg");
}

// Pair 12 and counter 3 give "inp0012003.jpg", or "inp0012-003.jpg" for the AVI target. The sort
// ignores hyphens, so in both forms counters from 1 follow key frame 12 and come before key frame
// 13.
QString TransitionFrameFileName(int pair, int counter, bool aviTarget)
{
    return QStringLiteral("inp") + PadLeftWith(QString::number(pair), QLatin1Char('0'), 4)
        + (aviTarget ? QStringLiteral("-") : QString())
        + PadLeftWith(QString::number(counter), QLatin1Char('0'), 3) + QStringLiteral(".jpg");
}

} // namespace vx
