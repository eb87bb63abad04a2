/*
 * Turns pictures, symbols and texts into layers with alpha, keeps them in a stack over a
 * background and flattens the stack into one picture. Symbols and texts are drawn twice with the
 * same geometry, once as colours and once as a mask; the mask's brightness then becomes the alpha.
 * The composition holds layers bottom to top and addresses them by index, so an index is only good
 * until the stack is reordered, shortened or cleared. Each layer keeps an unrotated original, and
 * the drawn image is rebuilt from it whenever the angle or the original changes.
 */
#include "editor/PicInPicLayers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx {

namespace {

// The outline colour of a symbol's and a text's mask: near white, so that
// an outline shows as (almost) opaque.
const QColor kMaskOutline(254, 254, 254);

// Rounds with the current floating-point mode, by default to the nearest integer with ties going
// to the even one: 122.5 becomes 122, 123.5 becomes 124.
int roundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

// The outline of a symbol in its 500 x 500 picture.
QPainterPath symbolPath(const SymbolSettings& s, bool preview)
{
    // Half the pen lies outside the path, so boxes are inset by h and radii shortened by it. A
    // line width of 5 gives h = 2 and R = 238.
    const int h = s.lineWidth / 2;
    const double c = 250.0;
    const double R = 240.0 - h;
    QPainterPath path;
    // Winding fill keeps a star solid where its edges cross; the default odd-even rule would leave
    // holes there.
    path.setFillRule(Qt::WindingFill);
    switch (s.shape) {
    case SymbolShape::Rectangle:
    case SymbolShape::Ellipse: {
        const double r = s.aspectPosition / 15.0 + 1.0;
        // Half the box's width. At aspect position 15 (r = 2) and line width 5 this is (498 / 2 -
        // 4) / 2 = 122.5, rounded to 122, so the box spans x 128 to 372 and y 2 to 498. A wide pen
        // with a large aspect makes d negative; normalized() then swaps the sides.
        const int d = roundHalfEven(((500.0 - h) / r - r * h) / 2.0);
        const QRectF box = QRectF(QPointF(c - d, h), QPointF(c + d, 500.0 - h)).normalized();
        if (s.shape == SymbolShape::Ellipse) {
            path.addEllipse(box);
        } else {
            path.addRoundedRect(box, s.cornerSize / 2.0, s.cornerSize / 2.0);
        }
        break;
    }
    case SymbolShape::Polygon:
    case SymbolShape::Triangle: {
        const int n = s.shape == SymbolShape::Triangle ? 3 : std::max(3, s.corners);
        const int dx = preview && s.shape == SymbolShape::Triangle ? 0 : 10;
        for (int i = 0; i <= n; ++i) {
            // Starts at the top and runs anticlockwise, y being subtracted because it grows
            // downwards. The step i = n returns to the first corner. With line width 5 a
            // triangle's first corner is (260, 22), or (250, 22) in the preview.
            const double a = 2.0 * std::numbers::pi * i / n + std::numbers::pi / 2.0;
            const QPointF p(
                roundHalfEven(std::cos(a) * R + 250.0) + dx, roundHalfEven(250.0 - std::sin(a) * R) + 10);
            if (i == 0) {
                path.moveTo(p);
            } else {
                path.lineTo(p);
            }
        }
        path.closeSubpath();
        break;
    }
    case SymbolShape::Star: {
        const int n = std::max(3, s.corners);
        for (int i = 0; i <= 2 * n; ++i) {
            const double a = i * 2.0 * std::numbers::pi / (2.0 * n);
            // Odd steps are the tips, even steps the notches between them: with R = 238 and a
            // spike length of 120 the notches lie at radius 118. A spike longer than R makes rho
            // negative, which puts the notch on the opposite side of the centre.
            const double rho = i % 2 == 1 ? R : R - s.spikeLength;
            const QPointF p(
                250.0 + roundHalfEven(std::cos(a) * rho), 250.0 - roundHalfEven(std::sin(a) * rho));
            if (i == 0) {
                path.moveTo(p);
            } else {
                path.lineTo(p);
            }
        }
        path.closeSubpath();
        break;
    }
    case SymbolShape::Line:
        path.moveTo(0, 250);
        path.lineTo(500, 250);
        break;
    }
    return path;
}

QPen outlinePen(const QColor& colour, int width)
{
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QImage canvas(int width, int height, const QColor& fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QFont textLayerFont(const TextSettings& settings)
{
    // The size is set in pixels so that the layer does not depend on the resolution of the device.
    // A text of 6 characters gets 500 points, which is 667 pixels.
    QFont font(settings.fontName);
    // The size counts in points of a screen of 96 pixels per inch.
    font.setPixelSize(std::max(1, roundHalfEven(textLayerFontSize(int(settings.text.size())) * 96.0 / 72.0)));
    return font;
}

} // namespace

// The mask replaces any alpha the picture had. Pixels beyond the overlap of the two sizes, or all
// of them under a null mask, keep their own alpha.
QImage alphaFromMask(const QImage& picture, const QImage& mask)
{
    // Unpremultiplied while the alpha is exchanged, so that the colour values stay valid;
    // premultiplying first would leave them scaled by the old alpha.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (!mask.isNull()) {
        const QImage grey = mask.convertToFormat(QImage::Format_RGB32);
        const int w = std::min(result.width(), grey.width());
        const int h = std::min(result.height(), grey.height());
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            const auto* m = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const int alpha = (qRed(m[x]) + qGreen(m[x]) + qBlue(m[x])) / 3;
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
            }
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage padToSquare(const QImage& picture, const QImage& mask)
{
    // A 300 x 400 picture gets a side of 500 and is drawn at (100, 50). A mask of another size is
    // stretched to the picture, without regard to its proportions.
    const int side = roundHalfEven(
        std::sqrt(double(picture.width()) * picture.width() + double(picture.height()) * picture.height()));
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage(QPoint((side - picture.width()) / 2, (side - picture.height()) / 2),
        alphaFromMask(picture, mask.isNull() ? QImage() : mask.scaled(picture.size())));
    painter.end();
    return square;
}

QImage fitIntoBackground(const QImage& picture, const QSize& background)
{
    // Only ever shrinks. An empty background sets no limit; a 4000 x 3000 picture over one of 1000
    // x 1000 becomes 1000 x 750.
    if (background.isEmpty()
        || (picture.width() <= background.width() && picture.height() <= background.height())) {
        return picture;
    }
    return picture.scaled(background, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

SymbolPictures drawSymbol(const SymbolSettings& settings)
{
    const QPainterPath path = symbolPath(settings, false);
    const bool line = settings.shape == SymbolShape::Line;
    SymbolPictures result { canvas(kSymbolSide, kSymbolSide, Qt::white),
        canvas(kSymbolSide, kSymbolSide, Qt::black) };
    // The shapes are filled as paths: a wide pen or a star whose spikes are
    // longer than its radius can neither leak nor miss the fill.
    QPainter picture(&result.picture);
    picture.setRenderHint(QPainter::Antialiasing);
    picture.setPen(outlinePen(settings.lineColor, settings.lineWidth));
    // The inside gets the fill colour even when the symbol is not filled; the mask, which stays
    // black there, is what makes it transparent.
    picture.setBrush(line ? QBrush(Qt::NoBrush) : QBrush(settings.fillColor));
    picture.drawPath(path);
    picture.end();
    QPainter mask(&result.mask);
    mask.setRenderHint(QPainter::Antialiasing);
    mask.setPen(outlinePen(kMaskOutline, settings.lineWidth));
    mask.setBrush(!line && settings.filled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    mask.drawPath(path);
    mask.end();
    return result;
}

// Has no mask, so an unfilled inside must be left unpainted here to show the white ground.
QImage drawSymbolPreview(const SymbolSettings& settings)
{
    QImage preview = canvas(kSymbolSide, kSymbolSide, Qt::white);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(outlinePen(settings.lineColor, settings.lineWidth));
    const bool fill = settings.shape != SymbolShape::Line && settings.filled;
    painter.setBrush(fill ? QBrush(settings.fillColor) : QBrush(Qt::NoBrush));
    painter.drawPath(symbolPath(settings, true));
    return preview;
}

// Integer division, with the empty text caught before it. Lengths 1 and 2 give 500, length 3 gives
// 1000, length 6 gives 500, and beyond 3000 characters the quotient 0 is raised to 1.
int textLayerFontSize(int textLength)
{
    if (textLength <= 0) {
        return 500;
    }
    const int size = 3000 / textLength;
    return size >= 1500 ? 500 : std::max(1, size);
}

SymbolPictures drawTextLayer(const TextSettings& settings)
{
    const QFont font = textLayerFont(settings);
    const QFontMetrics metrics(font);
    const int s = std::max(0, settings.shadow);
    // The canvas grows by the shadow's distance to the right and below. The lower bound of 1 keeps
    // an empty text from producing a null image.
    const int width = std::max(1, metrics.horizontalAdvance(settings.text)) + s;
    const int height = std::max(1, metrics.height()) + s;
    SymbolPictures result { canvas(width, height, Qt::white), canvas(width, height, Qt::black) };
    const auto write = [&](QImage& image, const QColor& shadow, const QColor& text) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(shadow);
        // drawText places the baseline at the point, hence the added ascent. The shadow goes first
        // so that the text covers it.
        painter.drawText(QPoint(s, s + metrics.ascent()), settings.text);
        painter.setPen(text);
        painter.drawText(QPoint(0, metrics.ascent()), settings.text);
    };
    write(result.picture, settings.shadowColor, settings.color);
    write(result.mask, kMaskOutline, kMaskOutline);
    return result;
}

// Drops every layer, so indices and layer references held by callers are void afterwards.
void PicInPicComposition::setBackground(const QImage& background)
{
    m_background = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_layers.clear();
}

QRectF PicInPicComposition::placementSquare() const
{
    // For an 800 x 601 background m is 601 and the square runs from (10, 10) to (300, 300).
    const int m = std::min(m_background.width(), m_background.height());
    return QRectF(QPointF(10, 10), QPointF(m / 2, m / 2));
}

// The picture is stretched to the square when painted, so only a square one, such as padToSquare
// returns, keeps its proportions. Growing the vector can invalidate references obtained from
// layer().
int PicInPicComposition::addLayer(const QImage& picture)
{
    PicLayer layer;
    layer.original = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    layer.image = layer.original;
    layer.rect = placementSquare();
    m_layers.push_back(std::move(layer));
    return count() - 1;
}

int PicInPicComposition::layerAt(const QPointF& point) const
{
    // Searches from the top, the reverse of the painting order. The whole rectangle counts as a
    // hit, transparent parts included.
    for (int i = count() - 1; i >= 0; --i) {
        if (m_layers[size_t(i)].rect.contains(point)) {
            return i;
        }
    }
    return -1;
}

int PicInPicComposition::bringForward(int index)
{
    // The top layer and an index out of range stay as they are, so the caller can take the result
    // as its new selection in every case.
    if (index < 0 || index + 1 >= count()) {
        return index;
    }
    std::swap(m_layers[size_t(index)], m_layers[size_t(index + 1)]);
    return index + 1;
}

int PicInPicComposition::sendBackward(int index)
{
    if (index <= 0 || index >= count()) {
        return index;
    }
    std::swap(m_layers[size_t(index)], m_layers[size_t(index - 1)]);
    return index - 1;
}

void PicInPicComposition::remove(int index)
{
    if (index >= 0 && index < count()) {
        // The layers above move down by one index.
        m_layers.erase(m_layers.begin() + index);
    }
}

// Always turns the original and never the last result, so repeated changes of the angle do not add
// up resampling losses. It must run after every change to the original or the angle, or the old
// image goes on being drawn.
void PicInPicComposition::applyAngle(PicLayer& layer)
{
    if (layer.angle % 360 == 0) {
        layer.image = layer.original;
        return;
    }
    // Turned about the centre on a canvas of the original's size with width
    // and height exchanged (square canvases keep their size).
    QImage turned(layer.original.height(), layer.original.width(), QImage::Format_ARGB32_Premultiplied);
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the canvas centre before rotating; the picture is then drawn centred on
    // that origin.
    painter.translate(turned.width() / 2.0, turned.height() / 2.0);
    painter.rotate(layer.angle);
    painter.drawImage(QPointF(-layer.original.width() / 2.0, -layer.original.height() / 2.0), layer.original);
    painter.end();
    layer.image = turned;
}

// Like the other turning and mirroring methods it does not check the index, which must be valid.
// The free angle is kept and applied again on top of the turned original.
void PicInPicComposition::turn90(int index)
{
    PicLayer& l = layer(index);
    l.original = l.original.transformed(QTransform().rotate(90));
    applyAngle(l);
    // The centre is taken before the rectangle is replaced: one of 200 x 100 becomes 100 x 200
    // about the same point.
    const QPointF centre = l.rect.center();
    l.rect = QRectF(0, 0, l.rect.height(), l.rect.width());
    l.rect.moveCenter(centre);
}

void PicInPicComposition::turn180(int index)
{
    PicLayer& l = layer(index);
    l.original = l.original.transformed(QTransform().rotate(180));
    applyAngle(l);
}

void PicInPicComposition::mirrorLeftRight(int index)
{
    PicLayer& l = layer(index);
    l.original = l.original.mirrored(true, false);
    applyAngle(l);
}

void PicInPicComposition::mirrorTopBottom(int index)
{
    PicLayer& l = layer(index);
    l.original = l.original.mirrored(false, true);
    applyAngle(l);
}

void PicInPicComposition::rotate(int index, int degrees)
{
    PicLayer& l = layer(index);
    // An absolute angle, not added to the previous one. The layer's rectangle is left alone.
    l.angle = degrees;
    applyAngle(l);
}

void PicInPicComposition::paint(QPainter& painter) const
{
    painter.drawImage(QPoint(0, 0), m_background);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PicLayer& l : m_layers) {
        // The master alpha multiplies the image's own alpha: 51 draws the layer at 0.2 of its
        // opacity.
        painter.setOpacity(l.masterAlpha / 255.0);
        painter.drawImage(l.rect, l.image);
    }
    // The painter belongs to the caller, and without this its later drawing would inherit the last
    // layer's opacity.
    painter.setOpacity(1.0);
}

QImage PicInPicComposition::merged() const
{
    QImage result(m_background.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show through wherever the background is
    // transparent.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(painter);
    painter.end();
    return result.convertToFormat(QImage::Format_ARGB32);
}

} // namespace vx
