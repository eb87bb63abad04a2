/*
 * Checks the picture remapping, drawing and resampling routines of fx against small pictures whose
 * expected pixels are written out in full. Most tests walk a table of cases: a source is built,
 * often by numbered(), whose value is 10 * row + column + 1, the routine runs, and the grey values
 * are compared. A wrong pixel therefore tells which source row and column it came from.
 * Destinations are prefilled where it matters, so a pixel the routine left alone shows up as the
 * fill value. Extreme numbers such as INT_MIN, NaN and infinity sit beside the ordinary cases,
 * because they must end in a defined picture too.
 */
#include "GreyFixtures.h"
#include "imaging/BitmapEffects.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::grey;
using test::numbered;
using test::Rows;
using test::values;

// The outer vector holds the rows, so the height comes first and the width sizes each inner
// vector.
QImage filled(int w, int h, int v)
{
    return grey(Rows(h, std::vector<int>(w, v)));
}

using Remap = std::function<void(const QImage&, QImage&)>;

// An inset of 1 in a row of 4 leaves columns 1 and 2 for the whole row, so every second source
// column is taken: 1, 2, 3, 4 becomes 0, 1, 3, 0. The zeros are the destination's fill outside the
// span.
TEST(BitmapEffectsRows, SqueezeRowsStretchesEachRowIntoItsSpan)
{
    // A negative amount makes the span wider than the picture. At -1 it runs from column -1 with
    // width 6, so column x reads (x + 1) * 4 / 6 rounded down, giving source columns 0, 1, 2, 2.
    // At INT_MIN the span is so wide that every column reads next to the middle: just below 2 for
    // x = 0 and 1, and 2 or just above it for the rest, hence 2, 2, 3, 3.
    const struct {
        const char* name;
        int w, h, amount, kind;
        Rows expected;
    } cases[] = {
        { "sides in by one", 4, 1, 1, 7, { { 0, 1, 3, 0 } } },
        { "sides meet: empty span", 4, 1, 2, 7, { { 0, 0, 0, 0 } } },
        { "amount beyond the middle", 4, 1, 3, 7, { { 0, 0, 0, 0 } } },
        { "amount beyond the picture", 4, 1, INT_MAX, 7, { { 0, 0, 0, 0 } } },
        { "negative amount widens, clipped", 4, 1, -1, 7, { { 1, 2, 3, 3 } } },
        { "most negative amount", 4, 1, INT_MIN, 7, { { 2, 2, 3, 3 } } },
        { "narrowing toward the bottom", 4, 2, 2, 8, { { 0, 1, 3, 0 }, { 11, 12, 13, 14 } } },
        { "narrowing toward the top", 4, 2, 2, 9, { { 1, 2, 3, 4 }, { 0, 11, 13, 0 } } },
        { "narrow in the middle", 4, 3, 2, 10, { { 0, 0, 0, 0 }, { 11, 12, 13, 14 }, { 0, 0, 0, 0 } } },
        { "one row does not divide by zero", 4, 1, 1, 10, { { 0, 1, 3, 0 } } },
        { "wide in the middle", 4, 3, 1, 11, { { 1, 2, 3, 4 }, { 0, 11, 13, 0 }, { 21, 22, 23, 24 } } },
        { "round", 4, 3, 1, 12, { { 0, 0, 0, 0 }, { 0, 11, 13, 0 }, { 0, 0, 0, 0 } } },
        { "two lobes", 4, 5, 1, 13,
            { { 0, 0, 0, 0 }, { 0, 11, 13, 0 }, { 0, 0, 0, 0 }, { 0, 31, 33, 0 }, { 0, 0, 0, 0 } } },
        { "unknown kind", 4, 2, 1, 3, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
    };
    for (const auto& c : cases) {
        // The fill is 0, a value numbered() does not produce, so pixels outside a span cannot be
        // mistaken for source pixels.
        QImage destination = filled(c.w, c.h, 0);
        fx::SqueezeRows(numbered(c.w, c.h), destination, c.amount, c.kind);
        EXPECT_EQ(values(destination), c.expected) << c.name;
    }
}

// Kinds 14 and 15 vary the gap by row, the first closing the halves up entirely at the top and
// bottom, the second in the middle. An amount of 1000 must give the same rows as 2, which is half
// of the width 4. With a width of 1 half the width is 0, so neither half has a column to show and
// the fill stays.
TEST(BitmapEffectsRows, SplitRowsPushesTheHalvesToTheEdges)
{
    const struct {
        const char* name;
        int w, h, amount, kind;
        Rows expected;
    } cases[] = {
        { "amount 0 copies", 4, 1, 0, 14, { { 1, 2, 3, 4 } } },
        { "other kinds one column each", 4, 1, 5, 99, { { 1, 0, 3, 0 } } },
        { "widest in the middle", 4, 3, 2, 14, { { 0, 0, 0, 0 }, { 11, 13, 14, 0 }, { 0, 0, 0, 0 } } },
        { "amount held to half the width", 4, 3, 1000, 14,
            { { 0, 0, 0, 0 }, { 11, 13, 14, 0 }, { 0, 0, 0, 0 } } },
        { "widest at top and bottom", 4, 3, 2, 15, { { 1, 3, 4, 0 }, { 0, 0, 0, 0 }, { 21, 23, 24, 0 } } },
        { "negative amount: empty spans", 4, 3, -3, 14, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { "one column has empty halves", 1, 2, 3, 14, { { 0 }, { 0 } } },
    };
    for (const auto& c : cases) {
        QImage destination = filled(c.w, c.h, 0);
        fx::SplitRows(numbered(c.w, c.h), destination, c.amount, c.kind);
        EXPECT_EQ(values(destination), c.expected) << c.name;
    }
}

TEST(BitmapEffectsRows, NullOrSameDestination)
{
    // A null destination starts as a copy of the source; working in place
    // gives what a separate copy of the source as destination gives.
    const Remap remaps[] = {
        [](const QImage& s, QImage& d) { fx::SqueezeRows(s, d, 1, 11); },
        [](const QImage& s, QImage& d) { fx::SplitRows(s, d, 2, 14); },
        [](const QImage& s, QImage& d) { fx::SmoothRotate(s, d, 1, 2, 90); },
    };
    // Counts the entries so that a failure names which remap it came from, since lambdas have no
    // printable name.
    int n = 0;
    for (const auto& remap : remaps) {
        const QImage source = numbered(4, 3);
        // This run is the reference for the other two. It starts from a deep copy, so pixels the
        // remap does not write hold source values, as they do in the in-place run.
        QImage separate = source.copy();
        remap(source, separate);
        QImage null;
        remap(source, null);
        EXPECT_EQ(values(null), values(separate)) << n;
        QImage same = source.copy();
        // Source and destination are the same object here. A routine that read pixels it had
        // already overwritten would differ from the reference.
        remap(same, same);
        EXPECT_EQ(values(same), values(separate)) << n;
        // Guards the two comparisons above: a remap that did nothing would pass both of them.
        EXPECT_NE(values(separate), values(source)) << n;
        ++n;
    }
}

// The centre is a corner between pixels, not a pixel centre, so (1, 1) is the exact middle of a 2
// x 2 picture and a quarter turn maps it onto itself: the left column 1, 11 becomes the top row
// 11, 1. A source narrower than the destination is centred: 2 columns in 4 leave (4 - 2) / 2 = 1
// column on each side.
TEST(BitmapEffectsRotate, SmoothRotateTurnsAboutTheCornerAndCentresTheSource)
{
    // Neither value gives a usable sine or cosine, so the expected result is a destination that
    // keeps its fill of 99.
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        const char* name;
        QImage source;
        QImage destination;
        int cx, cy;
        long double angle;
        Rows expected;
    } cases[] = {
        { "no turn", numbered(3, 2), filled(3, 2, 99), 1, 1, 0, { { 1, 2, 3 }, { 11, 12, 13 } } },
        { "quarter turn clockwise", numbered(2, 2), filled(2, 2, 99), 1, 1, 90, { { 11, 1 }, { 12, 2 } } },
        { "half turn", numbered(2, 2), filled(2, 2, 99), 1, 1, 180, { { 12, 11 }, { 2, 1 } } },
        { "wider destination: centred, outside kept", numbered(2, 2), filled(4, 2, 99), 0, 0, 0,
            { { 99, 1, 2, 99 }, { 99, 11, 12, 99 } } },
        { "angle not a number", numbered(2, 2), filled(2, 2, 99), 1, 1, nan, { { 99, 99 }, { 99, 99 } } },
        { "infinite angle", numbered(2, 2), filled(2, 2, 99), 1, 1, inf, { { 99, 99 }, { 99, 99 } } },
        { "centre far away", numbered(2, 2), filled(2, 2, 99), INT_MAX, INT_MIN, 33,
            { { 99, 99 }, { 99, 99 } } },
    };
    for (const auto& c : cases) {
        // The table is const, so each case works on its own copy. QImage shares pixels until one
        // side writes, which leaves the table entry as it was.
        QImage destination = c.destination;
        fx::SmoothRotate(c.source, destination, c.cx, c.cy, c.angle);
        EXPECT_EQ(values(destination), c.expected) << c.name;
    }
}

// Sample positions go by pixel centres. Pixel (0, 0) has its centre at (0.5, 0.5), which is (-0.5,
// -0.5) from the corner. Turned back by 30 degrees that is (-0.683, -0.183), and adding the corner
// and taking off the half pixel gives (-0.183, 0.317).
TEST(BitmapEffectsRotate, SmoothRotateInterpolatesAndClampsTheNeighbour)
{
    // 30 degrees about the corner (1, 1). Pixel (0, 0) samples at (-0.183, 0.317):
    // B = C = 0 with a negative fraction along x, so the sample extrapolates;
    // pixel (2, 1) samples at (2.049, 0.183), its right neighbour held to
    // column 2; pixels (2, 0) and (2, 2) fall outside and keep their value.
    QImage destination = filled(3, 3, 7);
    // The fill of 7 is not a source value, so the two pixels expected to fall outside can be
    // recognised in the result.
    fx::SmoothRotate(grey({ { 0, 40, 80 }, { 100, 140, 180 }, { 200, 220, 250 } }), destination, 1, 1, 30);
    EXPECT_EQ(values(destination), (Rows { { 24, 9, 7 }, { 130, 123, 98 }, { 215, 250, 7 } }));
}

// Amplitude 1 moves every column down by one row, and the wave adds to that. Without an offset,
// rows 2 to 4 take the row above them. With an offset of 1, rows 3 to 5 take the row two above, so
// column 2 reads 3, 13, 23, 13, 23, 33. Rows outside that range keep their values.
TEST(BitmapEffectsWave, ColumnsMoveDownByTheWave)
{
    // Columns 0..2 of a 3 x 6 picture; only column 2 sees an offset (the one
    // computed after column 1, sin(pi / 2) = 1 for amplitude 1).
    const Rows sine
        = { { 1, 2, 3 }, { 11, 12, 13 }, { 11, 12, 23 }, { 21, 22, 13 }, { 31, 32, 23 }, { 51, 52, 33 } };
    const Rows flat
        = { { 1, 2, 3 }, { 11, 12, 13 }, { 11, 12, 13 }, { 21, 22, 23 }, { 31, 32, 33 }, { 51, 52, 53 } };
    const Rows untouched = values(numbered(3, 6));
    // The modes differ in what multiplies the sine. At pi / 2 the cosine is 0, so mode 1 equals
    // the flat result. In mode 2 the second sine has the frequency given by inference: 0 wipes the
    // offset out, and 1 gives 1 * 1, the same as the plain sine.
    const struct {
        const char* name;
        int amplitude, inference, mode;
        Rows expected;
    } cases[] = {
        { "sine", 1, 0, 0, sine },
        { "sine times cosine is 0 at the crest", 1, 0, 1, flat },
        { "second sine of frequency 0", 1, 0, 2, flat },
        { "second sine of frequency 1", 1, 1, 2, sine },
        { "amplitude 0", 0, 0, 0, untouched },
        { "negative amplitude", -2, 0, 0, untouched },
        { "amplitude beyond the picture", INT_MAX, 0, 0, untouched },
        { "amplitude leaving no rows", 2, 0, 0, untouched },
        { "unknown mode", 1, 0, 3, untouched },
    };
    for (const auto& c : cases) {
        // Wave changes the picture it is given, so each case needs a new one.
        QImage image = numbered(3, 6);
        fx::Wave(image, c.amplitude, c.inference, c.mode);
        EXPECT_EQ(values(image), c.expected) << c.name;
    }
}

// With scale 1 and period 1 the variants differ in the direction they read from. Ripple2 takes the
// pixel up and to the right, so (0, 1) becomes 2, while Ripple3 takes the one down and to the
// left, so (1, 0) becomes 11. Pixels whose source point would lie outside the picture keep their
// own value in these cases.
TEST(BitmapEffectsRipple, EachVariantMovesPixelsByItsOwnWave)
{
    // Pixel (x, y) takes (x - 1, y - 1): the middle 12 becomes 1. Row 0 and column 0 have no such
    // neighbour and stay.
    const Rows shifted = { { 1, 2, 3 }, { 11, 1, 2 }, { 21, 11, 12 } };
    // The opposite direction: pixel (x, y) takes (x + 1, y + 1), so the first pixel becomes 12,
    // and the last row and column stay.
    const Rows folded = { { 12, 13, 3 }, { 22, 23, 13 }, { 21, 22, 23 } };
    const Rows same = values(numbered(3, 3));
    const struct {
        const char* name;
        void (*routine)(const QImage&, QImage&, long double, int);
        long double scale;
        int period;
        QImage source;
        Rows expected;
    } cases[] = {
        { "1: down and right by the scale", fx::Ripple1, 1, 1, numbered(3, 3), shifted },
        { "1: negative scale folds at the edge", fx::Ripple1, -1, 1, numbered(3, 3), folded },
        { "2", fx::Ripple2, 1, 1, numbered(3, 3), { { 1, 2, 3 }, { 2, 3, 13 }, { 12, 13, 23 } } },
        { "3", fx::Ripple3, 1, 1, numbered(3, 3), { { 1, 11, 12 }, { 11, 21, 22 }, { 21, 22, 23 } } },
        { "4", fx::Ripple4, 1, 1, numbered(3, 3), folded },
        { "5: the first pixel written last", fx::Ripple5, -1, 1, numbered(3, 3),
            { { 12, 11, 3 }, { 2, 1, 13 }, { 21, 22, 23 } } },
        { "6", fx::Ripple6, 1, 1, numbered(3, 3), shifted },
        { "7", fx::Ripple7, 1, 1, numbered(3, 3), same },
        { "8: no wave at period 1", fx::Ripple8, 1, 1, numbered(3, 3), same },
        { "8", fx::Ripple8, 3, 9, numbered(4, 2), { { 12, 13, 14, 4 }, { 11, 12, 4, 14 } } },
    };
    for (const auto& c : cases) {
        // A null destination also checks that the routine creates the picture itself.
        QImage destination;
        c.routine(c.source, destination, c.scale, c.period);
        EXPECT_EQ(values(destination), c.expected) << c.name;
        // Shares its pixels with the table entry until the routine writes. The result must match
        // the run with a separate destination, so displaced pixels have to come from the unchanged
        // source.
        QImage inPlace = c.source;
        c.routine(inPlace, inPlace, c.scale, c.period);
        EXPECT_EQ(values(inPlace), c.expected) << c.name << " in place";
    }
}

// A period that is not positive, or a scale that is zero or not finite, gives no usable wave.
// INT_MIN is listed on its own because negating it overflows an int.
TEST(BitmapEffectsRipple, BadPeriodOrScaleOnlyCopiesTheSource)
{
    void (*const routines[])(const QImage&, QImage&, long double, int) = { fx::Ripple1, fx::Ripple2,
        fx::Ripple3, fx::Ripple4, fx::Ripple5, fx::Ripple6, fx::Ripple7, fx::Ripple8 };
    const struct {
        long double scale;
        int period;
    } cases[] = {
        { 1, 0 },
        { 1, -3 },
        { 1, INT_MIN },
        { 0, 1 },
        { std::numeric_limits<long double>::quiet_NaN(), 2 },
        { std::numeric_limits<long double>::infinity(), 2 },
    };
    const Rows source = values(numbered(3, 2));
    int n = 1;
    for (const auto routine : routines) {
        for (const auto& c : cases) {
            // The destination starts with another size and another value, so the comparison fails
            // unless both its size and its pixels are replaced by those of the source.
            QImage destination = filled(5, 5, 7);
            routine(numbered(3, 2), destination, c.scale, c.period);
            EXPECT_EQ(values(destination), source)
                << "Ripple" << n << " scale " << double(c.scale) << " period " << c.period;
        }
        // A scale so large that every displaced point lies far outside.
        QImage destination;
        // Displacements of this order do not fit an int. Only the size is checked, as this case
        // does not lay down which pixels result.
        routine(numbered(3, 2), destination, 1e30L, 7);
        EXPECT_EQ(destination.size(), QSize(3, 2)) << n;
        ++n;
    }
}

// A pixel either takes a new colour from its own place or repeats the last colour taken. For
// amount 5 in row 0, new colours are taken at x = 0, 1 and 5, which gives 1, 2, 2, 2, 2, 6, 6, 6.
// Row 4 repeats the pattern of row 0.
TEST(BitmapEffectsSmear, RunsFollowTheRowNumber)
{
    // An amount of 6 acts as 7: new colours come at x mod 7 = 0 and x mod 6 = 1, that is x = 0, 1
    // and 7. INT_MAX is odd already, and adding anything to it would overflow.
    const struct {
        const char* name;
        int amount;
        int w, h;
        Rows expected;
    } cases[] = {
        // s = 5: row 0 takes new colours at x mod 5 = 0 and x mod 4 = 1;
        // rows 1..3 have a run length of 1 or 2 and stay as they are.
        { "amount 5", 5, 8, 5,
            { { 1, 2, 2, 2, 2, 6, 6, 6 }, { 11, 12, 13, 14, 15, 16, 17, 18 },
                { 21, 22, 23, 24, 25, 26, 27, 28 }, { 31, 32, 33, 34, 35, 36, 37, 38 },
                { 41, 42, 42, 42, 42, 46, 46, 46 } } },
        { "small amounts count as 5", -10, 8, 1, { { 1, 2, 2, 2, 2, 6, 6, 6 } } },
        { "even amounts made odd", 6, 8, 1, { { 1, 2, 2, 2, 2, 2, 2, 8 } } },
        { "amount 9, row 2: every second pixel and x mod 6 = 1", 9, 8, 3,
            { { 1, 2, 2, 2, 2, 2, 2, 2 }, { 11, 12, 13, 14, 15, 16, 17, 18 },
                { 21, 22, 23, 23, 25, 25, 27, 28 } } },
        { "huge amount", INT_MAX, 3, 1, { { 1, 2, 2 } } },
    };
    for (const auto& c : cases) {
        QImage image = numbered(c.w, c.h);
        fx::Smear(image, c.amount);
        EXPECT_EQ(values(image), c.expected) << c.name;
    }
}

// The colour index is the iteration count divided by limit / 16, rounded with halves to even. A
// count of 1 at limit 32 gives 1 / 2 and so index 0, while a count of 2 at limit 48 gives 2 / 3
// and so index 1. A point that reaches the limit gets index 0, black.
TEST(BitmapEffectsFractal, PaletteAndIterationCounts)
{
    const QRgb palette[]
        = { qRgb(0, 0, 0), qRgb(0, 0, 128), qRgb(0, 128, 0), qRgb(0, 255, 255), qRgb(255, 0, 0),
              qRgb(128, 0, 128), qRgb(128, 0, 0), qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(0, 0, 255),
              qRgb(0, 255, 0), qRgb(128, 128, 0), qRgb(255, 0, 255), qRgb(0, 128, 128), qRgb(255, 255, 0) };
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(fx::FractalColor(i), palette[i]) << i;
    }
    // Indices outside 0 to 14 fall back to white, negative ones included.
    for (const int other : { -1, 15, 16, INT_MAX, INT_MIN }) {
        EXPECT_EQ(fx::FractalColor(other), qRgb(255, 255, 255)) << other;
    }

    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const struct {
        const char* name;
        int limit;
        long double x, y;
        bool mandelbrot;
        QRgb expected;
    } cases[] = {
        { "inside: limit reached", 16, 0, 0, true, palette[0] },
        { "escapes after two", 16, 2, 2, true, palette[1] },
        { "escapes after three", 16, 1, 0, true, palette[2] },
        { "limit below 16 counts as 16", -5, 1, 0, true, palette[2] },
        { "limit 32: 1 / 2 rounds to even", 32, 2, 2, true, palette[0] },
        { "limit 32: 2 / 2", 32, 1, 0, true, palette[1] },
        { "limit 48: 2 / 3", 48, 1, 0, true, palette[1] },
        { "huge limit is held and ends", INT_MAX, 0, 0, true, palette[0] },
        { "julia: a cycle stays inside", 16, 0, 0, false, palette[0] },
        { "julia: escapes after three", 16, 1, 0, false, palette[2] },
        { "corner not a number", 16, nan, 0, true, qRgb(9, 9, 9) },
    };
    for (const auto& c : cases) {
        QImage image(1, 1, QImage::Format_RGB32);
        // A colour that is not in the palette, so a pixel left undrawn can be told from one drawn
        // black.
        image.fill(qRgb(9, 9, 9));
        // On a 1 x 1 picture the single pixel samples the first corner, so the far corner does not
        // influence the colour.
        fx::DrawFractal(image, c.limit, c.x, c.y, c.x + 10, c.y + 10, c.mandelbrot);
        EXPECT_EQ(image.pixel(0, 0), c.expected) << c.name;
    }

    // The step across the picture: (0, 0) and (2, 0) on a 2 x 1 picture.
    QImage wide(2, 1, QImage::Format_ARGB32);
    // An alpha of 60 must survive: only the colour channels are drawn.
    wide.fill(qRgba(9, 9, 9, 60));
    fx::DrawFractal(wide, 16, 0, 0, 4, 0, true);
    EXPECT_EQ(wide.pixel(0, 0), qRgba(0, 0, 0, 60));
    EXPECT_EQ(wide.pixel(1, 0), qRgba(0, 0, 128, 60));
    QImage tall(1, 2, QImage::Format_RGB32);
    tall.fill(qRgb(9, 9, 9));
    // The step down is infinite, so row 1 has no usable position and keeps its colour. Row 0 is
    // not checked.
    fx::DrawFractal(tall, 16, 0, 0, 0, std::numeric_limits<long double>::infinity(), true);
    EXPECT_EQ(tall.pixel(0, 1), qRgb(9, 9, 9));
}

// The order matters as well as the values, since the entries are compared by index.
TEST(BitmapEffectsResample, KernelsInOrderWithTheirValues)
{
    const auto& filters = fx::ResampleFilters();
    // Box counts 0.5 but not -0.5. If both ends counted, a point half way between two pixels would
    // get weights adding up to 2, and if neither did, 0.
    const struct {
        const char* name;
        double support;
        std::vector<std::pair<double, double>> points;
    } expected[] = {
        { "Box", 0.5, { { 0, 1 }, { 0.5, 1 }, { -0.5, 0 }, { 0.6, 0 } } },
        { "Triangle", 1.0, { { 0, 1 }, { 0.25, 0.75 }, { -0.25, 0.75 }, { 1, 0 } } },
        { "Hermite", 1.0, { { 0, 1 }, { 0.5, 0.5 }, { -0.5, 0.5 }, { 1, 0 } } },
        { "Bell", 1.5, { { 0, 0.75 }, { 0.5, 0.5 }, { -1, 0.125 }, { 1.5, 0 } } },
        { "B-Spline", 2.0, { { 0, 2.0 / 3 }, { 1, 1.0 / 6 }, { -1, 1.0 / 6 }, { 2, 0 } } },
        { "Lanczos3", 3.0, { { 0, 1 }, { 1, 0 }, { -2, 0 }, { 3, 0 } } },
        { "Mitchell", 2.0, { { 0, 16.0 / 18 }, { 1, 1.0 / 18 }, { -1, 1.0 / 18 }, { 2, 0 } } },
    };
    // Must stop the test on failure, because the loop indexes expected by the size of the other
    // list.
    ASSERT_EQ(filters.size(), std::size(expected));
    for (size_t i = 0; i < filters.size(); ++i) {
        const auto& f = filters[i];
        EXPECT_STREQ(f.name, expected[i].name);
        EXPECT_EQ(f.support, expected[i].support) << f.name;
        for (const auto& [x, v] : expected[i].points) {
            EXPECT_NEAR(f.kernel(x), v, 1e-12) << f.name << " at " << x;
        }
        // Beyond its support a kernel must be exactly 0, on both sides, so a caller may leave out
        // pixels further away.
        EXPECT_EQ(f.kernel(f.support + 0.01), 0.0) << f.name;
        EXPECT_EQ(f.kernel(-f.support - 0.01), 0.0) << f.name;
        // Weights at whole steps from any point add up to 1 (Lanczos nearly).
        for (const double x : { 0.0, 0.3, 0.5, 0.77 }) {
            // Steps from -4 to 4 cover the widest support, 3, for each start below 1.
            double sum = 0;
            for (int k = -4; k <= 4; ++k) {
                sum += f.kernel(x + k);
            }
            // A sum other than 1 would make a plain area lighter or darker when resized. Lanczos3
            // only comes close, hence its wider tolerance.
            EXPECT_NEAR(sum, 1.0, std::strcmp(f.name, "Lanczos3") == 0 ? 0.02 : 1e-12)
                << f.name << " at " << x;
        }
    }
}

} // namespace
} // namespace vx
