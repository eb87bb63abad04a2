/*
 * Drives the airbrush through its setters, then judges the brush image it builds and the ink it
 * leaves on small canvases, mostly by counting pixels that are not white. The clock is a function
 * handed to the constructor, so the timing test moves time by hand while the other tests freeze it
 * at 0.
 */
#include "editor/ZyAirBrush.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

int Count(const QImage& image, bool (*pred)(QRgb))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += pred(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// The mask drops the alpha byte, so only red, green and blue decide.
bool NotWhite(QRgb v)
{
    return (v & 0xFFFFFF) != 0xFFFFFF;
}

// The ink laid on: the sum of every channel's distance from white.
long Ink(const QImage& image)
{
    long ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb v = image.pixel(x, y);
            // 765 is 3 * 255: a white pixel adds 0 and a black one 765.
            ink += 765 - qRed(v) - qGreen(v) - qBlue(v);
        }
    }
    return ink;
}

TEST(ZyAirBrush, DefaultsAndTheValuesItRefuses)
{
    TzyAirBrush brush([] { return qint64(0); });
    EXPECT_EQ(brush.Size(), 40);
    EXPECT_EQ(brush.Intensity(), 10);
    EXPECT_EQ(brush.Interval(), 100);
    EXPECT_EQ(brush.Color(), QColor(Qt::black));
    EXPECT_EQ(brush.Shape(), TAirBrushShape::absRound);
    EXPECT_TRUE(brush.Brush().isNull()); // built only when Size, Color or Shape is set
    for (const int size : { 5, 9, 201, -1 }) {
        brush.SetSize(size);
        EXPECT_EQ(brush.Size(), 40) << size;
    }
    for (const int intensity : { 0, 101, -5 }) {
        brush.SetIntensity(intensity);
        EXPECT_EQ(brush.Intensity(), 10) << intensity;
    }
    // 10 is taken where 9 was refused, which pins the lower size limit; 100 against 101 does the
    // same for the upper intensity limit.
    brush.SetSize(10);
    brush.SetIntensity(100);
    EXPECT_EQ(brush.Size(), 10);
    EXPECT_EQ(brush.Intensity(), 100);
    EXPECT_EQ(brush.Brush().size(), QSize(10, 10));
}

TEST(ZyAirBrush, BrushShapes)
{
    // The spray count follows from taking every third column and row from 0: the offsets from the
    // centre are -10, -7, -4, -1, 2, 5 and 8, and 33 pairs of them have squares adding up to at
    // most 100.
    const struct {
        TAirBrushShape shape;
        int painted; // of a 20 x 20 brush
    } cases[] = {
        { TAirBrushShape::absSquare, 400 }, { TAirBrushShape::absHorizontal, 20 * 10 }, // rows 5 .. 14
        { TAirBrushShape::absVertical, 10 * 20 },
        { TAirBrushShape::absSpray, 33 }, // every third pixel within radius 10 of (10, 10)
    };
    for (const auto& c : cases) {
        TzyAirBrush brush([] { return qint64(0); });
        brush.SetSize(20);
        brush.SetShape(c.shape);
        EXPECT_EQ(Count(brush.Brush(), NotWhite), c.painted) << int(c.shape);
    }
    TzyAirBrush brush([] { return qint64(0); });
    brush.SetSize(20);
    brush.SetShape(TAirBrushShape::absRound);
    // The count depends on how edge pixels are rounded, so a range is checked instead of an exact
    // number.
    const int round = Count(brush.Brush(), NotWhite);
    EXPECT_GT(round, 280); // about pi * 100
    EXPECT_LT(round, 340);
    EXPECT_TRUE(NotWhite(brush.Brush().pixel(10, 10)));
    EXPECT_FALSE(NotWhite(brush.Brush().pixel(0, 0)));
    for (const auto shape : { TAirBrushShape::absLeftSlash, TAirBrushShape::absRightSlash }) {
        brush.SetShape(shape);
        EXPECT_TRUE(NotWhite(brush.Brush().pixel(10, 10)));
        // The two points lie near opposite top corners, and a slash must cover exactly one of
        // them. This does not tell which way each shape leans.
        EXPECT_NE(NotWhite(brush.Brush().pixel(1, 1)), NotWhite(brush.Brush().pixel(16, 1)));
    }
    brush.SetColor(Qt::white); // a white brush is all transparent
    QImage canvas(30, 30, QImage::Format_RGB32);
    // On a near-black canvas, white paint would show up at once.
    canvas.fill(qRgb(9, 9, 9));
    brush.PaintAt(canvas, 15, 15);
    EXPECT_EQ(Count(canvas, [](QRgb v) { return (v & 0xFFFFFF) != 0x090909; }), 0);
}

TEST(ZyAirBrush, IntensityAndSizeSetTheInk)
{
    // Each call starts from a fresh white canvas, so ink never adds up between calls.
    const auto paint = [](int size, int intensity) {
        TzyAirBrush brush([] { return qint64(0); });
        brush.SetSize(size);
        brush.SetShape(TAirBrushShape::absSquare);
        brush.SetIntensity(intensity);
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        brush.PaintAt(canvas, 50, 50);
        return canvas;
    };
    // Black over white at k: each channel Nearest(255 (1 - k)).
    EXPECT_EQ(paint(10, 20).pixel(50, 50), qRgb(204, 204, 204));
    EXPECT_EQ(paint(10, 100).pixel(50, 50), qRgb(0, 0, 0));
    // A brush of 10 centred on 50 covers 45 to 54, so 45 is its first painted column and 44 is
    // still white.
    EXPECT_EQ(paint(10, 50).pixel(45, 45), qRgb(128, 128, 128)); // 127.5 to the even 128
    EXPECT_EQ(paint(10, 50).pixel(44, 45), qRgb(255, 255, 255));
    EXPECT_LT(Ink(paint(20, 10)), Ink(paint(20, 40)));
    EXPECT_EQ(Count(paint(10, 30), NotWhite), 100);
    EXPECT_EQ(Count(paint(30, 30), NotWhite), 900);
    // Over the edge: only the part inside the canvas.
    TzyAirBrush brush([] { return qint64(0); });
    brush.SetSize(40);
    brush.SetShape(TAirBrushShape::absSquare);
    QImage canvas(30, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // The brush spans -20 to 19 on both axes, which leaves 20 * 20 = 400 pixels on the canvas.
    brush.PaintAt(canvas, 0, 0);
    EXPECT_EQ(Count(canvas, NotWhite), 400);
}

TEST(ZyAirBrush, ReadyOnlyAfterMoreThanTheInterval)
{
    // The brush reads this variable by reference. It needs its start value before the brush is
    // built, because the first wait counts from 500.
    qint64 now = 500;
    TzyAirBrush brush([&now] { return now; });
    brush.SetInterval(100);
    now = 600;
    EXPECT_FALSE(brush.ReadyToPaint()); // exactly the interval is not enough
    now = 601;
    EXPECT_TRUE(brush.ReadyToPaint());
    EXPECT_FALSE(brush.ReadyToPaint()); // the tick was recorded
    // The wait now runs from the recorded 601, and 702 - 601 = 101 is more than 100.
    now = 702;
    EXPECT_TRUE(brush.ReadyToPaint());
    // Even with no interval the clock has to move: 703 - 702 = 1 passes, a second call at 703
    // gives 0 and does not.
    brush.SetInterval(0);
    now = 703;
    EXPECT_TRUE(brush.ReadyToPaint());
    EXPECT_FALSE(brush.ReadyToPaint());
}

} // namespace
} // namespace vx::test
