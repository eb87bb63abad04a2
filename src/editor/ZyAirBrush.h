#pragma once

#include <QColor>
#include <QImage>

#include <functional>

namespace vx {

// The air brush of the drawing control: a brush picture of Size x Size pixels
// in which white is transparent, laid over the canvas with a strength of
// Intensity percent, at most once per Interval milliseconds.
enum class TAirBrushShape {
    absRound,
    absSquare,
    absLeftSlash,
    absRightSlash,
    absHorizontal,
    absVertical,
    absSpray
};

class TzyAirBrush {
public:
    // Milliseconds from any fixed moment; tests hand in a clock they move.
    using Clock = std::function<qint64()>;

    explicit TzyAirBrush(Clock clock = {});

    int Size() const { return FSize; }
    // 10 .. 200; other values are ignored. Rebuilds the brush.
    void SetSize(int value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor& value);
    int Intensity() const { return FIntensity; }
    // 1 .. 100; other values are ignored.
    void SetIntensity(int value);
    TAirBrushShape Shape() const { return FShape; }
    void SetShape(TAirBrushShape value);
    int Interval() const { return FInterval; }
    void SetInterval(int value) { FInterval = value; }

    // The brush picture; empty until Size, Color or Shape has been set.
    const QImage& Brush() const { return FBrush; }

    // Lays the brush over the canvas centred at (x, y); the parts outside the
    // canvas are dropped.
    void PaintAt(QImage& canvas, int x, int y) const;
    // True, recording the time, when more than Interval milliseconds have
    // passed since the last recorded time.
    bool ReadyToPaint();

private:
    void BuildBrush();

    Clock FClock;
    QImage FBrush;
    int FIntensity = 10;
    int FSize = 40;
    QColor FColor = Qt::black;
    TAirBrushShape FShape = TAirBrushShape::absRound;
    int FInterval = 100;
    qint64 FLastTick = 0;
};

} // namespace vx
