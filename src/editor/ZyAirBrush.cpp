/*
 * Keeps a small brush picture in step with the size, colour and shape, and blends it onto a canvas
 * image. Changing any of those three redraws the picture through BuildBrush, while the intensity
 * is read only when PaintAt mixes the pixels. Painting does nothing until one of those setters has
 * built the picture. The rate limit is separate: PaintAt never consults ReadyToPaint, so the
 * caller has to ask first.
 */
#include "editor/ZyAirBrush.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {

qint64 steadyMilliseconds()
{
    // Started once, on the first call, and shared by every brush that uses the default clock.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

int blendChannel(int canvas, int brush, double k)
{
    // Rounding can stall a weak brush: at k = 0.1 a black brush turns 200 into 180, but 4 gives
    // 3.6 and stays 4.
    return int(std::nearbyint((1.0 - k) * canvas + k * brush));
}

} // namespace

namespace vx {

TzyAirBrush::TzyAirBrush(Clock clock)
    : FClock(clock ? std::move(clock) : Clock(steadyMilliseconds))
{
    // Counting starts at construction, so the first dab also has to wait out the interval.
    FLastTick = FClock();
}

void TzyAirBrush::SetSize(int value)
{
    if (value < 10 || value > 200) {
        return;
    }
    FSize = value;
    BuildBrush();
}

void TzyAirBrush::SetColor(const QColor& value)
{
    FColor = value;
    BuildBrush();
}

void TzyAirBrush::SetIntensity(int value)
{
    if (value >= 1 && value <= 100) {
        FIntensity = value;
    }
}

void TzyAirBrush::SetShape(TAirBrushShape value)
{
    FShape = value;
    BuildBrush();
}

void TzyAirBrush::BuildBrush()
{
    const int s = FSize;
    const int q = s / 4;
    FBrush = QImage(s, s, QImage::Format_RGB32);
    FBrush.fill(Qt::white);
    if (FShape == TAirBrushShape::absSpray) {
        const int c = s / 2;
        // A regular grid of every third pixel, kept strictly inside the circle of radius c.
        for (int y = 0; y < s; y += 3) {
            for (int x = 0; x < s; x += 3) {
                if ((x - c) * (x - c) + (y - c) * (y - c) < c * c) {
                    FBrush.setPixel(x, y, FColor.rgb());
                }
            }
        }
        return;
    }
    QPainter painter(&FBrush);
    painter.setPen(Qt::NoPen);
    painter.setBrush(FColor);
    switch (FShape) {
    case TAirBrushShape::absRound:
        painter.drawEllipse(QRect(0, 0, s, s));
        break;
    case TAirBrushShape::absSquare:
        painter.drawRect(QRect(0, 0, s, s));
        break;
    case TAirBrushShape::absLeftSlash:
        painter.drawPolygon(
            QPolygon({ QPoint(0, 0), QPoint(q, 0), QPoint(s - 1, s - 1), QPoint(s - q - 1, s - 1) }));
        break;
    case TAirBrushShape::absRightSlash:
        painter.drawPolygon(
            QPolygon({ QPoint(0, s - 1), QPoint(q, s - 1), QPoint(s - 1, 0), QPoint(s - q - 1, 0) }));
        break;
    case TAirBrushShape::absHorizontal:
        // A QRect made from two points includes both corners: for s = 40, q is 10 and rows 10 to
        // 29 are filled.
        painter.drawRect(QRect(QPoint(0, q), QPoint(s - 1, s - q - 1)));
        break;
    case TAirBrushShape::absVertical:
        painter.drawRect(QRect(QPoint(q, 0), QPoint(s - q - 1, s - 1)));
        break;
    case TAirBrushShape::absSpray:
        break;
    }
}

void TzyAirBrush::PaintAt(QImage& canvas, int x, int y) const
{
    if (FBrush.isNull() || canvas.isNull()) {
        return;
    }
    if (canvas.format() != QImage::Format_RGB32 && canvas.format() != QImage::Format_ARGB32) {
        // This replaces the caller's image, since the loop below reads and writes 32-bit pixels
        // directly.
        canvas = canvas.convertToFormat(QImage::Format_RGB32);
    }
    const int d = FSize / 2;
    const double k = FIntensity / 100.0;
    const QRgb white = qRgb(255, 255, 255);
    for (int by = 0; by < FBrush.height(); ++by) {
        const int cy = y - d + by;
        if (cy < 0 || cy >= canvas.height()) {
            continue;
        }
        const auto* brushRow = reinterpret_cast<const QRgb*>(FBrush.constScanLine(by));
        auto* canvasRow = reinterpret_cast<QRgb*>(canvas.scanLine(cy));
        for (int bx = 0; bx < FBrush.width(); ++bx) {
            const int cx = x - d + bx;
            if (cx < 0 || cx >= canvas.width()) {
                continue;
            }
            // Setting the top byte makes the comparison with white depend on colour alone.
            const QRgb b = brushRow[bx] | 0xFF000000u;
            if (b == white) {
                continue; // transparent
            }
            const QRgb s = canvasRow[cx];
            const QRgb blended = qRgb(blendChannel(qRed(s), qRed(b), k),
                blendChannel(qGreen(s), qGreen(b), k), blendChannel(qBlue(s), qBlue(b), k));
            if (blended != white) {
                // The result is laid on with white as its transparent colour.
                canvasRow[cx] = blended;
            }
        }
    }
}

bool TzyAirBrush::ReadyToPaint()
{
    const qint64 now = FClock();
    // A refusal leaves FLastTick alone, so frequent polling does not postpone the next dab. With
    // an interval of 100, a difference of 100 is refused and 101 accepted.
    if (now - FLastTick > FInterval) {
        FLastTick = now;
        return true;
    }
    return false;
}

} // namespace vx
