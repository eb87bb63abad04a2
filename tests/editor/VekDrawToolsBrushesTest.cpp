/*
 * Pins down the pixel arithmetic of the drawing tools at two levels. The first tests call the
 * colour, point, gradient, blur and channel brush functions directly on small images and compare
 * single pixels with values worked out by hand. The later ones send press, move and release events
 * through the PaintTools fixture and read the result from the host's picture. Tests of random
 * figures seed the generator before drawing, and the air brush test advances the host's clock
 * itself, so their results can be repeated.
 */
#include "VekDrawToolsFixture.h"

#include "common/RandomGen.h"

#include <QSet>

#include <cmath>

namespace vx::test {
namespace {

using namespace vx::paint;

TEST(VekDrawColours, MixHighlightShadowAverage)
{
    // The percentage is the weight of the first colour: green is 100 * 0.25 + 50 * 0.75 = 62.5,
    // stored as 62, and blue is 255 * 0.75 = 191.25, stored as 191.
    EXPECT_EQ(MixColors(QColor(200, 100, 0), QColor(0, 50, 255), 25), QColor(50, 62, 191));
    EXPECT_EQ(
        MixColors(QColor(200, 100, 0), QColor(0, 50, 255), -250), QColor(200, 100, 0)); // |p| limited to 100
    // m = 100 + 510; L = ((c + 610) shr 2) = (202, 177, 152); mixed 36 %.
    EXPECT_EQ(HighlightColor(QColor(200, 100, 0)), QColor(201, 149, 97));
    // D = Trunc(0.82 c) = (164, 82, 0); mixed 52 %.
    EXPECT_EQ(ShadowColor(QColor(200, 100, 0)), QColor(182, 91, 0));
    // Halves are dropped, not rounded to even: 255 / 2 = 127.5 gives 127 and (3 + 4) / 2 = 3.5
    // gives 3.
    EXPECT_EQ(AverageColor(QColor(255, 0, 3), QColor(0, 0, 4)), QColor(127, 0, 3));
}

TEST(VekDrawPoints, TurnedAndScaledAboutACentre)
{
    // A right angle. Rows grow downward, so a positive angle turns clockwise on the screen: the
    // point right of the centre goes below it, and the point below goes to its left.
    const double quarter = std::acos(0.0);
    EXPECT_EQ(RotatePoint(QPoint(10, 10), QPoint(20, 10), quarter), QPoint(10, 20));
    EXPECT_EQ(RotatePoint(QPoint(10, 10), QPoint(10, 20), quarter), QPoint(0, 10)); // dx 0 handled
    EXPECT_EQ(RotatePoint(QPoint(0, 0), QPoint(0, 0), 1.0), QPoint(0, 0));
    // The offset from the centre is scaled, not the point: (20, 40) * 0.5 = (10, 20), added to
    // (10, 10).
    EXPECT_EQ(ScalePoint(QPoint(10, 10), QPoint(30, 50), 0.5), QPoint(20, 30));
    EXPECT_EQ(ScalePoint(QPoint(10, 10), QPoint(10, 30), 0.25), QPoint(10, 15));
}

TEST(VekDrawGradients, RowsColumnsAndRectangles)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Both end columns belong to the gradient: column 3 lies half way from 1 to 5 and gets half
    // the colour, while column 6 keeps its white.
    GradientRow(image, 2, 1, 5, QColor(0, 0, 0), QColor(200, 100, 40));
    EXPECT_EQ(image.pixel(1, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 2), qRgb(100, 50, 20));
    EXPECT_EQ(image.pixel(5, 2), qRgb(200, 100, 40));
    EXPECT_EQ(image.pixel(6, 2), qRgb(255, 255, 255));
    GradientColumn(image, 7, 9, -3, QColor(0, 0, 0), QColor(120, 120, 120)); // runs past both ends
    // Clipping must not shift the colours: row 0 is 9 of the 12 steps from row 9 to row -3, so 120
    // * 9 / 12 = 90.
    EXPECT_EQ(image.pixel(7, 0), qRgb(90, 90, 90));

    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(4, 0, qRgb(255, 0, 0));
    image.setPixel(0, 4, qRgb(0, 255, 0));
    image.setPixel(4, 4, qRgb(0, 0, 255));
    // The corners may come in either order, and the colours to blend are read from the picture's
    // own four corner pixels. In the middle each corner has a quarter of the weight: 255 / 4 =
    // 63.75, cut to 63.
    InterpolateRect(image, QPoint(4, 4), QPoint(0, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 0), qRgb(127, 0, 0));
    EXPECT_EQ(image.pixel(2, 2), qRgb(63, 63, 63));
    const QImage before = image;
    InterpolateRect(image, QPoint(2, 2), QPoint(8, 4)); // leaves the picture: nothing
    EXPECT_EQ(image, before);
}

TEST(VekDrawGradients, EllipseRunsFromCentreToEdge)
{
    QImage image(41, 41, QImage::Format_RGB32);
    image.fill(Qt::white);
    GradientEllipse(image, 20, 20, 10, 10, QColor(0, 0, 0), QColor(200, 200, 200));
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 20), qRgb(200, 200, 200));
    EXPECT_EQ(image.pixel(20, 30), qRgb(200, 200, 200));
    EXPECT_EQ(image.pixel(9, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(12, 12), qRgb(255, 255, 255)); // outside the circle
    // Column 15 is 5 pixels from the centre and column 12 is 8, so the colour has to move toward
    // the edge colour on the way out.
    EXPECT_LT(qRed(image.pixel(15, 20)), qRed(image.pixel(12, 20)));
    GradientEllipse(image, 0, 40, 30, 30, QColor(0, 0, 0), QColor(9, 9, 9)); // clipped
}

TEST(VekDrawBlur, RingAveragesTheOuterSixteen)
{
    QImage image(5, 5, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    image.setPixel(1, 1, qRgb(255, 255, 255)); // inside the inner 3 x 3 of both pixels below: weighs nothing
    image.setPixel(0, 0, qRgb(160, 16, 0));
    RingBlur(image);
    // The ring around (2, 2) contains (0, 0) once: 160 / 16 = 10 and 16 / 16 = 1. It has to use
    // the unblurred 160, although (0, 0) itself turns into 50.
    EXPECT_EQ(image.pixel(2, 2), qRgb(10, 1, 0));
    // At the corner the edge pixel stands in for the missing ones: (0, 0) is
    // taken for 5 of the 16 ring places of (0, 0) itself.
    EXPECT_EQ(image.pixel(0, 0), qRgb(50, 5, 0));
}

// One pixel of (red 200, green 100, blue 50) under each channel kind.
TEST(VekDrawChannelBrush, EveryKindOnOnePixelColour)
{
    // Kinds 0 to 2 keep one channel, 3 to 5 clear one, 6 to 8 take a tenth off one. Kind 9 darkens
    // red and green as ShadowColor does, 200 to 182 and 100 to 91; 10 adds a tenth to all three.
    // Kind 11 is the rounded mean, 350 / 3 = 116.7 to 117, and 12 passes the channels round: red
    // takes blue, green takes red, blue takes green.
    const struct {
        int kind;
        QRgb want;
    } cases[] = {
        { 0, qRgb(0, 0, 50) }, { 1, qRgb(0, 100, 0) }, { 2, qRgb(200, 0, 0) }, { 3, qRgb(200, 100, 0) },
        { 4, qRgb(200, 0, 50) }, { 5, qRgb(0, 100, 50) }, { 6, qRgb(200, 100, 45) }, { 7, qRgb(200, 90, 50) },
        { 8, qRgb(180, 100, 50) }, { 9, qRgb(182, 91, 45) }, { 10, qRgb(220, 110, 55) },
        { 11, qRgb(117, 117, 117) }, { 12, qRgb(50, 200, 100) },
        { 13, qRgb(200, 100, 50) }, // the mean of four equal neighbours
    };
    for (const auto& c : cases) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(qRgb(200, 100, 50));
        // With radius 5 about (10, 10) the corner (5, 5) is about 7.1 away and (16, 10) is 6 away,
        // so both must keep the fill colour.
        ChannelBrush(image, c.kind, 10, 10, 5);
        EXPECT_EQ(image.pixel(10, 10), c.want) << c.kind;
        EXPECT_EQ(image.pixel(5, 5), qRgb(200, 100, 50)) << c.kind; // the square's corner is not in the disc
        EXPECT_EQ(image.pixel(16, 10), qRgb(200, 100, 50)) << c.kind;
    }
}

TEST(VekDrawChannelBrush, SquaresOverTheEdgeAndTheSmoothing)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    image.setPixel(5, 5, qRgb(200, 40, 0));
    // (5, 5) has four black neighbours and turns black; (4, 5) has it as one of four neighbours
    // and gets 200 / 4 = 50 and 40 / 4 = 10. Both hold only if the means come from the pixels as
    // they were before the brush.
    ChannelBrush(image, 13, 5, 5, 4);
    EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(4, 5), qRgb(50, 10, 0));
    // Centres on two corners, outside but within reach of the picture, and so far out that the
    // disc misses it completely.
    for (const QPoint at : { QPoint(0, 0), QPoint(9, 9), QPoint(-3, 4), QPoint(12, 12), QPoint(40, 40) }) {
        ChannelBrush(image, 10, at.x(), at.y(), 6);
    }
    EXPECT_EQ(image.size(), QSize(10, 10));
}

TEST_F(PaintTools, LighterBrushLimitsAt255AndLeavesWhiteOut)
{
    // One application adds a tenth: 250 would become 275 and stops at 255, 100 becomes 110 and 50
    // becomes 55.
    host->picture.fill(qRgb(250, 100, 50));
    host->picture.setPixel(33, 32, qRgb(250, 250, 250)); // would turn pure white
    host->shape = "lighterbrush";
    Drag(QPoint(32, 32), QPoint(32, 32));
    EXPECT_EQ(At(32, 32), qRgb(255, 110, 55));
    EXPECT_EQ(At(33, 32), qRgb(250, 250, 250));
    EXPECT_EQ(At(2, 2), qRgb(250, 100, 50));
    // Strokes add up on the working bitmap of the press.
    tools->MouseDown(Qt::LeftButton, {}, 40, 40);
    // Two moves on one spot give two applications, 100 to 110 to 121. The single move of the drag
    // above gave one, so press and release add none of their own.
    tools->MouseMove({}, 40, 40);
    tools->MouseMove({}, 40, 40);
    EXPECT_EQ(At(40, 40), qRgb(255, 121, 60)); // 60.5 to the even 60
}

TEST_F(PaintTools, ColourBrushesStartEveryMoveFromThePicture)
{
    host->picture.fill(qRgb(200, 100, 50));
    host->shape = "redbrush";
    tools->MouseDown(Qt::LeftButton, {}, 20, 20);
    tools->MouseMove({}, 20, 20);
    // The first disc has to survive this move, and nothing is painted between the two pointer
    // positions.
    tools->MouseMove({}, 40, 40);
    EXPECT_EQ(At(20, 20), qRgb(200, 0, 0));
    EXPECT_EQ(At(40, 40), qRgb(200, 0, 0));
    EXPECT_EQ(At(30, 20), qRgb(200, 100, 50));
}

TEST_F(PaintTools, AdjustAndMorphBrushesChangeOnlyTheirDisc)
{
    // Neighbouring pixels differ in colour, so a brush that only displaces pixels still leaves a
    // visible change; on an even fill it would not.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            host->picture.setPixel(x, y, qRgb(x * 3, y * 3, 90));
        }
    }
    const QImage original = host->picture;
    const struct {
        const char* shape;
        QPoint end; // radius 14 from (32, 32)
    } cases[] = {
        { "brightnessbrush", QPoint(42, 42) },
        { "fisheyefixbrush", QPoint(42, 42) },
        { "twistbrush", QPoint(42, 42) },
        { "rimplebrush", QPoint(42, 42) },
        { "rotatebrush", QPoint(42, 42) }, // 45 degrees
        // Amounts in degrees of the drag: 8.
        { "mbHor", QPoint(34, 46) },
        { "mbTop", QPoint(34, 46) },
        { "mbBottom", QPoint(34, 46) },
        { "mbDiamond", QPoint(34, 46) },
        { "mbWaste", QPoint(34, 46) },
        { "mbRound", QPoint(34, 46) },
        { "mbRound2", QPoint(34, 46) },
        { "mbSplitRound", QPoint(34, 46) },
        { "mbSplitWaste", QPoint(34, 46) },
    };
    // Both ends are sqrt(200) = 14.1 pixels from the press. The nearest point checked outside,
    // (32, 10), is 22 away, so neither the last move nor the one half way may reach it.
    for (const auto& [shape, end] : cases) {
        host->picture = original;
        host->shape = shape;
        Drag(QPoint(32, 32), { (QPoint(32, 32) + end) / 2, end });
        EXPECT_NE(host->picture, original) << shape;
        for (const QPoint outside : { QPoint(10, 10), QPoint(32, 10), QPoint(55, 32), QPoint(63, 63) }) {
            EXPECT_EQ(At(outside.x(), outside.y()), original.pixel(outside)) << shape;
        }
    }
}

TEST_F(PaintTools, BrushesThatLeaveThePictureStayInside)
{
    host->picture.fill(qRgb(30, 60, 90));
    for (const char* shape :
        { "fisheyebrush", "contrastbrush", "saturationbrush", "mbHorBox", "mbVerOval" }) {
        host->shape = shape;
        // The second point is nearly 400 pixels from the press, so the brush area extends far
        // beyond the picture on several sides.
        Drag(QPoint(62, 1), { QPoint(-200, 300), QPoint(500, -90) });
        EXPECT_EQ(host->picture.size(), QSize(64, 64)) << shape;
    }
}

TEST_F(PaintTools, SpheresFromPenToBrushColour)
{
    host->canvas.PenColor = QColor(0, 0, 0);
    host->canvas.BrushColor = QColor(200, 200, 200);
    host->shape = "intersphere";
    // The drag spans the sphere's box: centre (32, 32), radius 20. (12, 32) lies on the edge, and
    // (13, 13), about 27 from the centre, stays white.
    Drag(QPoint(12, 12), QPoint(52, 52));
    EXPECT_EQ(At(32, 32), qRgb(0, 0, 0));
    EXPECT_EQ(At(12, 32), qRgb(200, 200, 200));
    EXPECT_EQ(At(13, 13), qRgb(255, 255, 255));

    // With Alt the colours come from the picture at the start and release points.
    Reset(64, 64);
    host->picture.setPixel(12, 12, qRgb(0, 100, 0));
    host->picture.setPixel(52, 52, qRgb(0, 0, 100));
    host->shape = "intersphere";
    Drag(QPoint(12, 12), QPoint(52, 52), Qt::AltModifier);
    EXPECT_EQ(At(32, 32), qRgb(0, 100, 0));
    EXPECT_EQ(At(12, 32), qRgb(0, 0, 100));

    // A drag along one row or column draws no sphere.
    Reset(64, 64);
    host->shape = "risingwavesphere";
    Drag(QPoint(10, 30), QPoint(50, 30));
    EXPECT_TRUE(Marked().empty());

    // A band of 64 x 16: n = 32 div (8 + 1) = 3 cells of 21 pixels, a
    // circle of radius 10 in each, on the band's middle row.
    Reset(64, 64);
    host->canvas.BrushColor = QColor(200, 200, 200);
    host->shape = "multisphere";
    // The cells start at columns 0, 21 and 42, which puts the centres at 10, 31 and 52. The radius
    // follows the cell width, not the band's height, so the circles reach up to row 18, above the
    // band's first row 20.
    Drag(QPoint(0, 20), QPoint(64, 36));
    for (const int cx : { 10, 31, 52 }) {
        EXPECT_EQ(At(cx, 28), qRgb(0, 0, 0)) << cx;
        EXPECT_EQ(At(cx, 18), qRgb(200, 200, 200)) << cx;
    }
    EXPECT_EQ(At(21, 19), qRgb(255, 255, 255)); // between two circles
    EXPECT_EQ(At(30, 10), qRgb(255, 255, 255));
}

// A 1-pixel pen becomes 30 wide: 10 strokes from the brush colour toward the
// pen colour, one tenth of the way each; the narrowest lies in the middle.
TEST_F(PaintTools, DecoBarStepsFromBrushToPenColour)
{
    host->canvas.PenColor = QColor(0, 0, 0);
    host->canvas.BrushColor = QColor(255, 0, 0);
    host->shape = "decobar";
    Drag(QPoint(10, 32), { QPoint(30, 40), QPoint(54, 32) });
    EXPECT_EQ(At(32, 32), qRgb(25, 0, 0)); // 255 - 9 * 25.5
    EXPECT_EQ(At(32, 14), qRgb(255, 255, 255));
    EXPECT_EQ(At(32, 50), qRgb(255, 255, 255));
    // Near the widest stroke's edge: the first or second colour.
    EXPECT_GE(qRed(At(32, 18)), 229);
    // The low 16 bits hold green and blue; both stay 0 because the blend runs from pure red to
    // black.
    EXPECT_EQ(At(32, 18) & 0xFFFF, 0u);
    EXPECT_EQ(host->canvas.PenWidth, 1);
    EXPECT_EQ(host->canvas.PenColor, QColor(0, 0, 0));
}

TEST_F(PaintTools, TexturesStayInTheirColours)
{
    SetRandSeed(7);
    host->canvas.PenColor = QColor(0, 0, 200);
    const QSet<QRgb> allowed = { qRgb(255, 255, 255), QColor(0, 0, 200).rgb(),
        HighlightColor(QColor(0, 0, 200)).rgb(), ShadowColor(QColor(0, 0, 200)).rgb() };
    for (const char* shape : { "texlines", "texrects", "texovals" }) {
        Reset(64, 64);
        // Reset builds a new host with a fresh canvas, so the pen colour has to be set again for
        // each shape.
        host->canvas.PenColor = QColor(0, 0, 200);
        host->shape = shape;
        Drag(QPoint(10, 10), QPoint(20, 18));
        int coloured = 0;
        for (const QPoint& p : Marked()) {
            EXPECT_TRUE(allowed.contains(At(p.x(), p.y()))) << shape;
            coloured += At(p.x(), p.y()) == QColor(0, 0, 200).rgb();
        }
        EXPECT_GT(coloured, 100) << shape;
    }
    // The blurred texture is the same texture, softened: many more colours.
    for (const char* shape : { "texrects", "blurrects" }) {
        // The same seed for both shapes gives them the same random figures, which makes their
        // colour counts comparable.
        SetRandSeed(7);
        Reset(64, 64);
        host->canvas.PenColor = QColor(0, 0, 200);
        host->shape = shape;
        Drag(QPoint(10, 10), QPoint(20, 18));
        QSet<QRgb> colours;
        for (const QPoint& p : Marked()) {
            colours.insert(At(p.x(), p.y()));
        }
        if (QLatin1String(shape) == QLatin1String("texrects")) {
            EXPECT_LE(colours.size(), 4) << shape;
        } else {
            EXPECT_GT(colours.size(), 50) << shape;
        }
    }
}

TEST_F(PaintTools, AirBrushToolPaintsOncePerInterval)
{
    host->airBrush.SetSize(10);
    host->airBrush.SetIntensity(100);
    host->shape = "airbrush";
    host->airBrush.SetInterval(100);
    tools->MouseDown(Qt::LeftButton, {}, 5, 5);
    host->now += 101;
    tools->MouseMove({}, 5, 5);
    host->now += 50;
    tools->MouseMove({}, 30, 30); // too soon
    EXPECT_EQ(At(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(At(30, 30), qRgb(255, 255, 255));
    // 101 units after the last painting but 51 after the refused move: the interval counts from
    // the last painting, so this move paints.
    host->now += 51;
    tools->MouseMove({}, 30, 30);
    EXPECT_EQ(At(30, 30), qRgb(0, 0, 0));
}

TEST_F(PaintTools, SprayStaysNearThePointer)
{
    SetRandSeed(99);
    host->canvas.BrushColor = QColor(255, 0, 0);
    host->shape = "spray";
    tools->MouseDown(Qt::LeftButton, {}, 32, 32);
    for (int i = 0; i < 20; ++i) {
        tools->MouseMove({}, 32, 32);
    }
    const auto marked = Marked();
    EXPECT_GT(marked.size(), 50u);
    for (const QPoint& p : marked) {
        // The dots lie from 15 before to 14 after the pointer in both directions, so the range is
        // one shorter on the far side.
        EXPECT_GE(p.x(), 17);
        EXPECT_LE(p.x(), 46);
        EXPECT_GE(p.y(), 17);
        EXPECT_LE(p.y(), 46);
    }
}

} // namespace
} // namespace vx::test
