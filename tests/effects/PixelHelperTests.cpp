// The pixel helpers of the transition effects: band shading of the rolls,
// blending, the fixed-point rotation of the pivots and point rotation.

#include "effects/TransEffect.h"

#include "EffectTestPictures.h"
#include "common/NumberUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using vx::Frame32;

// Offsets of blue, green and red of row 0 (or column 0) against a frame
// that was all 0x7FF0F0F0: -1 marks a pixel whose three channels moved
// differently, 99 one whose fourth byte changed.
std::vector<int> columnOffsets(const Frame32& f, int y)
{
    std::vector<int> out;
    for (int x = 0; x < f.width(); ++x) {
        const quint32 p = f.pixel(x, y);
        const int b = int(p & 0xFF) - 0xF0;
        const int g = int((p >> 8) & 0xFF) - 0xF0;
        const int r = int((p >> 16) & 0xFF) - 0xF0;
        // A byte less 0xF0 lies between -240 and 15, so neither 99 nor -1000 can be mistaken for a
        // real offset. The fourth byte is tested first and wins when both marks would apply.
        out.push_back((p >> 24) != 0x7F ? 99 : (b == g && g == r ? b : -1000));
    }
    return out;
}

// Only blue and the fourth byte are looked at here; green and red are compared by columnOffsets
// alone.
std::vector<int> rowOffsets(const Frame32& f, int x)
{
    std::vector<int> out;
    for (int y = 0; y < f.height(); ++y) {
        const quint32 p = f.pixel(x, y);
        const int b = int(p & 0xFF) - 0xF0;
        out.push_back((p >> 24) != 0x7F ? 99 : b);
    }
    return out;
}

// 0xF0 leaves 240 levels below it, so the largest darkening used with this colour, 200, never
// reaches the clamp at 0. The odd 0x7F on top shows up any write to the fourth byte.
constexpr quint32 kGrey = 0x7FF0F0F0u;

// ---------------------------------------------------------------------------
// Band shading

TEST(ShadeBandTest, NothingForOneColumnOrNoAmount)
{
    struct Case {
        int amount, left, count;
    };
    // Two separate rules share this table: a width of one or less shades nothing whatever the
    // amount, and an amount of 0 shades nothing whatever the width.
    const Case cases[] = { { 64, 2, 1 }, { 64, 2, 0 }, { 64, 2, -3 }, { 0, 0, 8 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.left << " " << c.count);
        Frame32 f(8, 3, kGrey);
        vx::ShadeVerticalBand(f, c.amount, c.left, c.count);
        // Both directions run on the same frame, so all 24 pixels (8 x 3) staying equal clears the
        // two of them at once.
        vx::ShadeHorizontalBand(f, c.amount, c.left, c.count);
        EXPECT_EQ(vx::test::countSameAs(f, Frame32(8, 3, kGrey)), 24);
    }
}

TEST(ShadeBandTest, VerticalTentOffsets)
{
    struct Case {
        int amount, count;
        std::vector<int> expected; // columns 0..9, the band starting at 1
    };
    // With n = count / 2, column k of the band drops by amount * (n - k) / n, rounded up to the
    // darker value. For amount 4 and count 6, n is 3: 4, 8/3 -> 3, 4/3 -> 2, 0. Past the middle
    // the values mirror, so an even band ends one step short of its full amount.
    const Case cases[] = {
        { 4, 5, { 0, -4, -2, 0, -2, -4, 0, 0, 0, 0 } },
        { 4, 6, { 0, -4, -3, -2, 0, -2, -3, 0, 0, 0 } },
        { 2, 8, { 0, -2, -2, -1, -1, 0, -1, -1, -2, 0 } },
        { 3, 8, { 0, -3, -3, -2, -1, 0, -1, -2, -3, 0 } },
        { 200, 2, { 0, -200, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << " count " << c.count);
        Frame32 f(10, 2, kGrey);
        vx::ShadeVerticalBand(f, c.amount, 1, c.count);
        EXPECT_EQ(columnOffsets(f, 0), c.expected);
        EXPECT_EQ(columnOffsets(f, 1), c.expected);
    }
}

TEST(ShadeBandTest, MiddleUnchangedEdgesDarkestNeverBrighter)
{
    // Band widths where Count div 2 and Amount do not divide each other
    // (e.g. the 192-pixel roll of a 1920-pixel picture with Amount 64).
    for (int amount : { 1, 7, 64, 255 }) {
        for (int count : { 2, 3, 5, 17, 50, 64, 127, 128, 129, 192, 301, 1000 }) {
            SCOPED_TRACE(testing::Message() << "amount " << amount << " count " << count);
            // The frame is exactly as wide as the band, and white leaves room for the full 255, so
            // no clamp can hide a wrong offset.
            Frame32 f(count, 1, 0x7FFFFFFFu);
            vx::ShadeVerticalBand(f, amount, 0, count);
            // Index of the unshaded column. It is the last one for count 2 and the exact centre
            // for odd counts.
            const int n = count / 2;
            std::vector<int> o;
            for (int x = 0; x < count; ++x) {
                o.push_back(int(f.pixel(x, 0) & 0xFF) - 255);
                ASSERT_EQ(f.pixel(x, 0) >> 24, 0x7Fu);
            }
            EXPECT_EQ(o[0], -amount);
            EXPECT_EQ(o[std::size_t(n)], 0);
            // Level steps are allowed: amount 1 spread over hundreds of columns has to repeat
            // values. Only a step back towards darker breaks the tent.
            for (int k = 1; k <= n; ++k) {
                ASSERT_GE(o[std::size_t(k)], o[std::size_t(k - 1)]) << "rising at " << k;
            }
            for (int k = n + 1; k < count; ++k) {
                ASSERT_LE(o[std::size_t(k)], o[std::size_t(k - 1)]) << "falling at " << k;
                // For count 6, n is 3 and column 5 mirrors column 1, leaving column 0 without a
                // partner; for count 5, column 4 mirrors column 0. The index 2 * n - k therefore
                // never goes below 0.
                ASSERT_EQ(o[std::size_t(k)], o[std::size_t(2 * n - k)]) << "mirror of " << 2 * n - k;
            }
        }
    }
}

TEST(ShadeBandTest, ChannelsClampAndTheBandIsClippedToTheFrame)
{
    Frame32 f(6, 1, 0xFF020305u);
    vx::ShadeVerticalBand(f, 4, 0, 5); // -4 -2 0 -2 -4
    // Blue 5, green 3 and red 2 less 4 give 1, 0 and 0. Each channel must stop at 0 by itself; a
    // borrow would spill into the channel above it.
    EXPECT_EQ(f.pixel(0, 0), 0xFF000001u);
    EXPECT_EQ(f.pixel(1, 0), 0xFF000103u);
    EXPECT_EQ(f.pixel(2, 0), 0xFF020305u);
    EXPECT_EQ(f.pixel(5, 0), 0xFF020305u);

    Frame32 g(4, 1, kGrey);
    vx::ShadeVerticalBand(g, 4, -3, 6); // offsets -4 -3 -2 0 -2 -3 at -3..2
    // Clipping drops columns but does not recentre the tent: column 0 is the fourth of the band
    // and so its unshaded middle, and column 3 lies past the end.
    EXPECT_EQ(columnOffsets(g, 0), (std::vector<int> { 0, -2, -3, 0 }));
    Frame32 h(1, 4, kGrey);
    vx::ShadeHorizontalBand(h, 4, 2, 6); // rows 2..7, only 2 and 3 inside
    EXPECT_EQ(rowOffsets(h, 0), (std::vector<int> { 0, 0, -3, -2 }));
}

TEST(ShadeBandTest, HorizontalTentCountsFromTheBottomRow)
{
    Frame32 f(3, 9, kGrey);
    // An even count is needed to see the direction. With an odd one the tent reads the same from
    // both ends and counting from the top would pass as well.
    vx::ShadeHorizontalBand(f, 4, 1, 6);
    // From the bottom row (6) up: -4 -3 -2 0 -2 -3.
    EXPECT_EQ(rowOffsets(f, 0), (std::vector<int> { 0, -3, -2, 0, -2, -3, -4, 0, 0 }));
    // The shading has to be the same right across a row, so the last column is held against the
    // first.
    EXPECT_EQ(rowOffsets(f, 2), rowOffsets(f, 0));
}

// ---------------------------------------------------------------------------
// BlendRect

TEST(BlendRectTest, WeightedStepTowardsTheNewPicture)
{
    struct Case {
        int percent;
        quint32 display, image, expected;
    };
    // The fourth byte of each expected value is that of the display, never that of the image: 0x11
    // stays although the image carries 0x22.
    const Case cases[] = {
        { 100, 0x11203040u, 0x22FF00A5u, 0x11FF00A5u },
        { 0, 0x11203040u, 0x22FF00A5u, 0x11203040u },
        // w = 128: 0 -> 255 gives 127, 255 -> 0 gives 127 (floor of -127.5
        // from 255), 10 -> 11 stays 10, 11 -> 10 goes to 10.
        { 50, 0x7F00FF0Au, 0x00FF000Bu, 0x7F7F7F0Au },
        { 50, 0x7F000B0Bu, 0x00000A0Au, 0x7F000A0Au },
        // w = MulDiv(256, 1, 100) = 3: 0 -> 255 gives floor(765 / 256) = 2.
        { 1, 0xFF000000u, 0xFFFFFFFFu, 0xFF020202u },
        // Out-of-range percentages are taken as 0 and 100.
        { -20, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u },
        { 250, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "%");
        // Rows of 9 pixels: any 4-pixel inner loop and its tail.
        Frame32 display(9, 2, c.display);
        const Frame32 image(9, 2, c.image);
        vx::BlendRect(display, image, c.percent, 0, 0, 9, 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 9; ++x) {
                ASSERT_EQ(display.pixel(x, y), c.expected) << x << "," << y;
            }
        }
    }
}

TEST(BlendRectTest, OnlyTheRectangleInsideTheFrame)
{
    Frame32 display(4, 3, 0xFF000000u);
    const Frame32 image(4, 3, 0xFFFFFFFFu);
    // The rectangle spans rows -1 and 0 and columns 2 to 6, so only (2, 0) and (3, 0) are inside.
    // Moving the top to 0 without shortening the height would wrongly reach row 1, which the check
    // of (3, 1) would catch.
    vx::BlendRect(display, image, 100, 2, -1, 5, 2);
    EXPECT_EQ(display.pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(display.pixel(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(display.pixel(3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(display.pixel(3, 1), 0xFF000000u);
    // A width of 0 must draw nothing, even at 100 percent and with a valid height.
    vx::BlendRect(display, image, 100, 0, 0, 0, 3);
    EXPECT_EQ(display.pixel(0, 0), 0xFF000000u);
}

TEST(BlendRectTest, EveryChannelPairMatchesTheFormula)
{
    // All 256 x 256 pairs of bytes at a few weights, one row per display byte.
    for (int percent : { 1, 33, 50, 77, 99 }) {
        // The weight counts in 256ths and is rounded, so the expected values must start from the
        // same w; using percent / 100.0 directly would differ.
        const int w = vx::MulDiv(256, percent, 100);
        Frame32 display(256, 256);
        Frame32 image(256, 256);
        for (int d = 0; d < 256; ++d) {
            for (int i = 0; i < 256; ++i) {
                // Green runs against red and blue, so one pixel brightens in some channels while
                // it darkens in others. A carry or borrow between neighbouring channels would then
                // show.
                display.setPixel(i, d, 0xFF000000u | quint32(d) << 16 | quint32(255 - d) << 8 | quint32(d));
                image.setPixel(i, d, 0xFF000000u | quint32(i) << 16 | quint32(255 - i) << 8 | quint32(i));
            }
        }
        vx::BlendRect(display, image, percent, 0, 0, 256, 256);
        for (int d = 0; d < 256; ++d) {
            for (int i = 0; i < 256; ++i) {
                // The division is done in double because integer division cuts towards zero: w =
                // 128 from 11 to 10 gives -0.5, which must become -1, not 0. As w stays below 256
                // the result lies between a and b and fits its byte.
                const auto step = [w](int a, int b) { return a + int(std::floor(w * (b - a) / 256.0)); };
                const quint32 want = 0xFF000000u | quint32(step(d, i)) << 16
                    | quint32(step(255 - d, 255 - i)) << 8 | quint32(step(d, i));
                ASSERT_EQ(display.pixel(i, d), want) << percent << "% d " << d << " i " << i;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// RotateBitmap

Frame32 numbered(int w, int h)
{
    Frame32 f(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The number is unique for widths up to 16, and the 0x55 on top differs from the
            // destination's 0xFF, so the comparison also shows that the fourth byte is copied from
            // the source.
            f.setPixel(x, y, 0x55000000u | quint32(y * 16 + x + 1));
        }
    }
    return f;
}

TEST(RotateBitmapTest, FixedPointRotationAboutThePivot)
{
    const Frame32 src = numbered(4, 4);
    const quint32 keep = 0xFF000000u;
    struct Case {
        const char* what;
        double angle;
        int cx, cy;
        // Source pixel for destination (x, y); {-1, -1} keeps the pixel.
        QPoint (*from)(int x, int y);
    };
    // Quarter turn traced: sn is -65536 and cs is 0, so with pivot (2, 2) the source column is 2 +
    // (2 - y) = 4 - y and the source row is x. Row y = 0 would need column 4, which does not
    // exist, so it keeps its pixels.
    const Case cases[] = {
        // Angle 0 is a copy shifted by one pixel (x + 1, y - 1): the formula
        // counts columns from x + 1 and rows from the bottom.
        { "zero", 0.0, 2, 2,
            [](int x, int y) { return (x + 1 < 4 && y >= 1) ? QPoint(x + 1, y - 1) : QPoint(-1, -1); } },
        { "half turn", std::numbers::pi, 2, 2, [](int x, int y) { return QPoint(3 - x, 3 - y); } },
        { "quarter turn", std::numbers::pi / 2, 2, 2,
            [](int x, int y) { return y >= 1 ? QPoint(4 - y, x) : QPoint(-1, -1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame32 dest(4, 4, keep);
        vx::RotateBitmap(dest, src, c.cx, c.cy, c.angle);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const QPoint p = c.from(x, y);
                const quint32 want = p.x() < 0 ? keep : src.pixel(p.x(), p.y());
                ASSERT_EQ(dest.pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(RotateBitmapTest, MatchesThePixelFormulaAtManyAnglesAndPivots)
{
    // The formula pixel by pixel, against frames of other sizes than the
    // source, pivots inside and outside.
    const Frame32 src = vx::test::makeTaggedPicture(37, 23, true);
    const int W = 37;
    const int H = 23;
    for (int step = -12; step <= 12; ++step) {
        const double angle = step * 0.27;
        // The cast cuts towards zero, while the >> 16 below rounds down, so a product of -1
        // becomes -1 and not 0. Both roundings belong to the expected result and cannot be swapped
        // for others.
        const qint64 sn = qint64(std::sin(-angle) * 65536.0);
        const qint64 cs = qint64(std::cos(-angle) * 65536.0);
        for (const QPoint pivot :
            { QPoint(18, 11), QPoint(-1, -1), QPoint(37, 23), QPoint(0, 40), QPoint(-20, 5) }) {
            SCOPED_TRACE(
                testing::Message() << "angle " << angle << " pivot " << pivot.x() << "," << pivot.y());
            const int CX = pivot.x();
            const int CY = pivot.y();
            // Destination and source differ in width and height, so mixing up the two sizes would
            // fail here.
            Frame32 dest = vx::test::makeTaggedPicture(41, 19, false);
            const Frame32 before = dest;
            vx::RotateBitmap(dest, src, CX, CY, angle);
            for (int y = 0; y < dest.height(); ++y) {
                for (int x = 0; x < dest.width(); ++x) {
                    const qint64 dx = x + 1 - CX;
                    // Rows count from the bottom of the source, using its height H and not the
                    // destination's. At angle 0 with pivot (18, 11), pixel (0, 1) gives dx = -17
                    // and dy = 11, hence gx = 1 and gy = 22, which is source pixel (1, 0).
                    const qint64 dy = H - CY - y;
                    const qint64 gy = CY + ((cs * dy + sn * dx) >> 16);
                    const qint64 gx = CX + ((cs * dx - sn * dy) >> 16);
                    const bool inside = gx >= 0 && gx < W && gy >= 0 && gy < H;
                    const quint32 want = inside ? src.pixel(int(gx), int(H - 1 - gy)) : before.pixel(x, y);
                    ASSERT_EQ(dest.pixel(x, y), want) << x << "," << y;
                }
            }
        }
    }
}

TEST(RotateBitmapTest, OntoItselfReadsTheUnrotatedPicture)
{
    const Frame32 original = numbered(6, 5);
    // Starts with the same pixels as self, so places that the rotation leaves alone agree too and
    // only a source read after being overwritten can make the frames differ.
    Frame32 expected = numbered(6, 5);
    vx::RotateBitmap(expected, original, 3, 2, 0.7);
    Frame32 self = numbered(6, 5);
    vx::RotateBitmap(self, self, 3, 2, 0.7);
    EXPECT_TRUE(vx::test::sameFrames(self, expected));
}

TEST(RotateBitmapTest, PivotOutsideAndLargeFramesStayInRange)
{
    // The pivots of the pivot effects lie one pixel outside the corners.
    const Frame32 src = vx::test::makeTaggedPicture(97, 61, true);
    for (double angle : { 0.01, 0.5, 1.2, 1.57, -0.9 }) {
        for (const QPoint pivot : { QPoint(-1, -1), QPoint(-1, 61), QPoint(97, -1), QPoint(97, 61) }) {
            Frame32 dest = vx::test::makeTaggedPicture(97, 61, false);
            vx::RotateBitmap(dest, src, pivot.x(), pivot.y(), angle);
            // An empty answer is the pass. Which source pixel lands where is left to the formula
            // test above.
            EXPECT_TRUE(vx::test::checkFromOldOrNewAnywhere(dest, 97, 61).isEmpty());
        }
    }
}

// ---------------------------------------------------------------------------
// RotatePoints

TEST(RotatePointsTest, RotatesAboutTheCentreAndRounds)
{
    std::vector<QPoint> points { { 12, 10 }, { 10, 7 }, { 14, 10 }, { 10, 10 } };
    // Offset (0, -3) from the centre becomes (3, 0), so (10, 7) goes to (13, 10); the centre
    // itself stays put.
    vx::RotatePoints(points, 10, 10, std::numbers::pi / 2);
    // y points down: a positive angle turns clockwise on screen.
    EXPECT_EQ(points, (std::vector<QPoint> { { 10, 12 }, { 13, 10 }, { 10, 14 }, { 10, 10 } }));

    std::vector<QPoint> diagonal { { 14, 10 }, { 10, 14 } };
    vx::RotatePoints(diagonal, 10, 10, std::numbers::pi / 4);
    // 4 cos 45 = 2.83 -> 3.
    EXPECT_EQ(diagonal, (std::vector<QPoint> { { 13, 13 }, { 7, 13 } }));

    std::vector<QPoint> half { { 3, 1 } };
    // sin(pi) is not exactly 0 in double, so y comes out a hair above -1; cutting instead of
    // rounding would turn it into 0.
    vx::RotatePoints(half, 0, 0, std::numbers::pi);
    EXPECT_EQ(half, (std::vector<QPoint> { { -3, -1 } }));
}

} // namespace
