/*
 * Checks the picture routines of the fx namespace on small images whose results can be worked out
 * by hand. Most tests build a grey or numbered picture, run a routine on it and compare the
 * resulting channel values with expected rows; colour tests compare single RGB pixels. Tables of a
 * name, a lambda and expected data let one loop serve many routines, with the lambda fixing the
 * parameters and working on a fresh picture. The noise test also depends on a global random seed,
 * which has to be set before each run that is compared. A final group runs nearly the whole set on
 * one large odd-sized and one 1x1 picture, checking only that size and format survive.
 */
#include "imaging/BitmapEffects.h"
#include "GreyFixtures.h"

#include "common/RandomGen.h"

#include <climits>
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

// Reduces a routine to a function of one value: it runs on a 1x1 grey picture, so neighbours and
// position play no part, and the first channel value that values() reports is returned.
int applyToChannel(const std::function<void(QImage&)>& routine, int v)
{
    QImage image = grey({ { v } });
    routine(image);
    return values(image)[0][0];
}

// Contrast moves a value away from 127 by its distance times amount / 255. For 200 at amount 100
// the distance 73 gives 28.6, cut to 28, hence 228; at -100 the same 28 is subtracted, giving 172,
// where rounding down would give 171. Lightness adds (255 - v) * amount / 255, so 100 at amount
// 100 gains 60, and white cannot change at all.
TEST(BitmapEffectsColour, ChannelFormulasTruncateAndClamp)
{
    // Posterize rounds to the nearest multiple of its step, with halves going to the even
    // multiple: 3 / 2 = 1.5 becomes 2 steps, so 4, and 5 / 2 = 2.5 also becomes 2 steps. 255 at
    // step 2 would reach 256 and is capped. Solarize inverts only above the threshold, not at it.
    // Both take a source and a destination, and passing the same picture twice exercises the
    // in-place use.
    const struct {
        const char* name;
        std::function<void(QImage&)> routine;
        int in;
        int out;
    } cases[] = {
        { "contrast 255 up", [](QImage& i) { fx::Contrast(i, 255); }, 200, 255 },
        { "contrast 255 down", [](QImage& i) { fx::Contrast(i, 255); }, 50, 0 },
        { "contrast at 127", [](QImage& i) { fx::Contrast(i, 255); }, 127, 127 },
        { "contrast 100", [](QImage& i) { fx::Contrast(i, 100); }, 200, 228 },
        { "contrast 100 below", [](QImage& i) { fx::Contrast(i, 100); }, 50, 20 },
        { "contrast -255 high", [](QImage& i) { fx::Contrast(i, -255); }, 200, 127 },
        { "contrast -255 low", [](QImage& i) { fx::Contrast(i, -255); }, 50, 127 },
        { "contrast -100 truncates toward zero", [](QImage& i) { fx::Contrast(i, -100); }, 200, 172 },
        { "contrast 0", [](QImage& i) { fx::Contrast(i, 0); }, 33, 33 },
        { "lightness -255 white", [](QImage& i) { fx::Lightness(i, -255); }, 255, 255 },
        { "lightness -255 clamps", [](QImage& i) { fx::Lightness(i, -255); }, 100, 0 },
        { "lightness 100", [](QImage& i) { fx::Lightness(i, 100); }, 100, 160 },
        { "lightness 100 black", [](QImage& i) { fx::Lightness(i, 100); }, 0, 100 },
        { "lightness -100 truncates toward zero", [](QImage& i) { fx::Lightness(i, -100); }, 100, 40 },
        { "lightness 0", [](QImage& i) { fx::Lightness(i, 0); }, 77, 77 },
        { "posterize 2 top", [](QImage& i) { fx::Posterize(i, i, 2); }, 255, 255 },
        { "posterize 2 half up to even", [](QImage& i) { fx::Posterize(i, i, 2); }, 3, 4 },
        { "posterize 2 half down to even", [](QImage& i) { fx::Posterize(i, i, 2); }, 5, 4 },
        { "posterize 2 one", [](QImage& i) { fx::Posterize(i, i, 2); }, 1, 0 },
        { "posterize 3", [](QImage& i) { fx::Posterize(i, i, 3); }, 4, 3 },
        { "posterize 3 capped", [](QImage& i) { fx::Posterize(i, i, 3); }, 254, 255 },
        { "posterize 100 rounds 1.5 up", [](QImage& i) { fx::Posterize(i, i, 100); }, 150, 200 },
        { "posterize 100 rounds 2.5 down", [](QImage& i) { fx::Posterize(i, i, 100); }, 250, 200 },
        { "posterize 0 keeps", [](QImage& i) { fx::Posterize(i, i, 0); }, 123, 123 },
        { "posterize negative keeps", [](QImage& i) { fx::Posterize(i, i, -4); }, 123, 123 },
        { "solarize above", [](QImage& i) { fx::Solarize(i, i, 99); }, 100, 155 },
        { "solarize at threshold", [](QImage& i) { fx::Solarize(i, i, 100); }, 100, 100 },
    };
    // The name is streamed into the message because a failure inside the loop would otherwise not
    // tell which row of the table it belongs to.
    for (const auto& c : cases) {
        EXPECT_EQ(applyToChannel(c.routine, c.in), c.out) << c.name;
    }
}

// These routines need unequal channels, so they cannot go through applyToChannel. Saturation
// scales each channel's distance from the mean by amount / 255 and cuts toward zero: with mean 20
// and amount 300, 31 is 11 away, 12.94 becomes 12 and the result is 32, while 10 moves by -11 to
// 9. Solarize compares the mean with the threshold, then inverts the three channels together.
TEST(BitmapEffectsColour, SaturationAndSolarizeUseTheTruncatedMean)
{
    // The filter bounds are exclusive at both ends: with 1 and 128, the values 2 and 127 pass
    // while 1 and 128 fail. FilterRed, FilterGreen and FilterBlue yield the pure colour or black,
    // so the other two channels are lost; the X variants set only their own channel to 255 or 0
    // and keep the rest.
    const struct {
        const char* name;
        std::function<void(QImage&)> routine;
        QRgb in;
        QRgb out;
    } cases[] = {
        { "saturation 250", [](QImage& i) { fx::Saturation(i, 250); }, qRgb(200, 100, 0), qRgb(198, 100, 2) },
        { "saturation 0 greys", [](QImage& i) { fx::Saturation(i, 0); }, qRgb(200, 100, 0),
            qRgb(100, 100, 100) },
        { "saturation 510 clamps", [](QImage& i) { fx::Saturation(i, 510); }, qRgb(200, 100, 0),
            qRgb(255, 100, 0) },
        { "saturation 255 keeps", [](QImage& i) { fx::Saturation(i, 255); }, qRgb(10, 20, 31),
            qRgb(10, 20, 31) },
        // mean (10 + 20 + 31) div 3 = 20
        { "saturation 300", [](QImage& i) { fx::Saturation(i, 300); }, qRgb(10, 20, 31), qRgb(9, 20, 32) },
        { "solarize mean at threshold", [](QImage& i) { fx::Solarize(i, i, 100); }, qRgb(200, 100, 0),
            qRgb(200, 100, 0) },
        { "solarize mean above", [](QImage& i) { fx::Solarize(i, i, 99); }, qRgb(200, 100, 0),
            qRgb(55, 155, 255) },
        { "filter red inside", [](QImage& i) { fx::FilterRed(i, 1, 128); }, qRgb(2, 50, 60),
            qRgb(255, 0, 0) },
        { "filter red low bound", [](QImage& i) { fx::FilterRed(i, 1, 128); }, qRgb(1, 50, 60),
            qRgb(0, 0, 0) },
        { "filter red high bound", [](QImage& i) { fx::FilterRed(i, 1, 128); }, qRgb(128, 50, 60),
            qRgb(0, 0, 0) },
        { "filter red below high", [](QImage& i) { fx::FilterRed(i, 1, 128); }, qRgb(127, 50, 60),
            qRgb(255, 0, 0) },
        { "filter green", [](QImage& i) { fx::FilterGreen(i, 1, 128); }, qRgb(2, 50, 60), qRgb(0, 255, 0) },
        { "filter blue outside", [](QImage& i) { fx::FilterBlue(i, 1, 128); }, qRgb(2, 50, 200),
            qRgb(0, 0, 0) },
        { "filter x red", [](QImage& i) { fx::FilterXRed(i, 1, 128); }, qRgb(2, 50, 60), qRgb(255, 50, 60) },
        { "filter x green outside", [](QImage& i) { fx::FilterXGreen(i, 1, 50); }, qRgb(2, 50, 60),
            qRgb(2, 0, 60) },
        { "filter x blue", [](QImage& i) { fx::FilterXBlue(i, 1, 128); }, qRgb(2, 50, 200), qRgb(2, 50, 0) },
    };
    for (const auto& c : cases) {
        // Pixels read back from Format_RGB32 have alpha 255, as qRgb values do, so the whole QRgb
        // can be compared without masking.
        QImage image(1, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, c.in);
        c.routine(image);
        EXPECT_EQ(image.pixel(0, 0), c.out) << c.name;
    }
}

// The destination takes the size of the source whatever it held before: one starts as a null
// picture, the other as 7x7, and both must end as 2x2.
TEST(BitmapEffectsColour, SourceIntoDestinationLeavesTheSource)
{
    const QImage source = grey({ { 10, 200 }, { 100, 255 } });
    QImage solarized;
    fx::Solarize(source, solarized, 150);
    // The extra parentheses around the Rows literal are required: the preprocessor does not treat
    // braces as grouping, so their commas would split the macro's arguments.
    EXPECT_EQ(values(solarized), (Rows { { 10, 55 }, { 100, 0 } }));
    QImage posterized(7, 7, QImage::Format_RGB32);
    fx::Posterize(source, posterized, 100);
    // At step 100, 10 rounds to 0 and 255 rounds to 3 steps, 300, which is capped at 255.
    EXPECT_EQ(values(posterized), (Rows { { 0, 200 }, { 100, 255 } }));
    EXPECT_EQ(values(source), (Rows { { 10, 200 }, { 100, 255 } }));
}

// An amount of 20 adds a draw from 0 to 19 minus 10, so the offset runs from -10 to 9. The range
// is lopsided, which is why 100 may reach 90 but only 109.
TEST(BitmapEffectsNoise, StaysWithinTheAmountAndFollowsTheSeed)
{
    for (const bool mono : { false, true }) {
        // The first two rows lie far enough from both limits to show the plain range; the third
        // holds 0 and 255 so that clamping comes into play.
        QImage image = grey({ { 100, 100, 100, 100 }, { 100, 100, 100, 100 }, { 0, 0, 255, 255 } });
        // The noise routines draw from a shared global generator, so seeding has to come directly
        // before the call for the draws to be predictable.
        SetRandSeed(42);
        mono ? fx::MonoNoise(image, 20) : fx::ColorNoise(image, 20);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                const QRgb c = image.pixel(x, y);
                for (const int v : { qRed(c), qGreen(c), qBlue(c) }) {
                    EXPECT_GE(v, 90);
                    EXPECT_LE(v, 109);
                }
                if (mono) {
                    EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
                }
            }
        }
        // The first pixel's blue is the generator's first draw.
        RandomGen local(42);
        // A local generator with the same seed replays the draws. The draws must be taken in the
        // order the routine uses them, blue, then green, then red; checking the channels in
        // another order would compare against the wrong numbers.
        EXPECT_EQ(qBlue(image.pixel(0, 0)), 100 + local.draw(20) - 10);
        if (!mono) {
            EXPECT_EQ(qGreen(image.pixel(0, 0)), 100 + local.draw(20) - 10);
            EXPECT_EQ(qRed(image.pixel(0, 0)), 100 + local.draw(20) - 10);
        }
        // Clamped at both ends.
        for (int x = 0; x < 4; ++x) {
            const int v = qRed(image.pixel(x, 2));
            // From 0 the largest offset gives 9, and from 255 the smallest gives 245. A value that
            // wrapped round instead of being clamped would land near the opposite end and fail.
            EXPECT_TRUE(x < 2 ? v <= 9 : v >= 245) << x;
        }
        // The same seed, the same picture; draws one per channel (three per
        // pixel) or one per pixel.
        QImage again = grey({ { 100, 100, 100, 100 }, { 100, 100, 100, 100 }, { 0, 0, 255, 255 } });
        SetRandSeed(42);
        mono ? fx::MonoNoise(again, 20) : fx::ColorNoise(again, 20);
        EXPECT_EQ(again, image);
        RandomGen counter(42);
        // The picture has 12 pixels, so 12 draws for mono and 36 for colour. Equal end seeds show
        // that the routine used exactly that many, including for pixels whose result was clamped;
        // a different count would shift the random sequence for whatever draws next.
        for (int i = 0; i < (mono ? 12 : 36); ++i) {
            counter.draw(20);
        }
        EXPECT_EQ(RandSeed(), counter.seed());
    }
    QImage untouched = grey({ { 100 } });
    // A negative amount must leave the picture alone instead of producing an inverted range.
    fx::ColorNoise(untouched, -5);
    fx::MonoNoise(untouched, -5);
    EXPECT_EQ(values(untouched), (Rows { { 100 } }));
}

// The blur averages the four diagonal points at the given offset, truncating the result, and
// writes into the picture it reads. Pixels further along therefore see values already blurred, so
// scan order is part of the expected result.
TEST(BitmapEffectsBlur, FourPointBlurWorksInPlaceAndFoldsTheFarNeighbour)
{
    // Pixel (0, 0) clamps its near points to the edge: (0 + 40 + 200 + 160) / 4 = 100. Pixel (1,
    // 0) then reads that new 100: (100 + 80 + 200 + 120) / 4 = 125. At (3, 0) column 4 is outside
    // and folds back to column 1, not to the edge: (121 + 125 + 120 + 160) / 4 = 131.5, cut to
    // 131.
    QImage image = grey({ { 0, 40, 80, 120 }, { 200, 160, 120, 80 } });
    fx::FourPointBlur(image, 1);
    EXPECT_EQ(values(image), (Rows { { 100, 125, 121, 131 }, { 146, 121, 114, 120 } }));

    QImage unchanged = grey({ { 0, 40 }, { 200, 160 } });
    fx::FourPointBlur(unchanged, 0);
    fx::FourPointBlur(unchanged, -2);
    EXPECT_EQ(values(unchanged), (Rows { { 0, 40 }, { 200, 160 } }));

    // An offset as large as the picture stays inside it.
    for (const int offset : { 2, 3, 100, INT_MAX }) {
        // The largest int makes a plain x + offset overflow, so this value covers the arithmetic
        // as well as the bounds. Only the size is compared, since the aim is that the call
        // completes.
        QImage small = grey({ { 0, 40 }, { 200, 160 } });
        fx::FourPointBlur(small, offset);
        EXPECT_EQ(small.size(), QSize(2, 2));
    }

    // No passes still blur once; one pass blurs twice.
    QImage once = numbered(8, 8);
    // A second copy goes through FourPointBlur at offset 3 by hand, giving a reference for
    // MultiPassBlur without listing 64 values. The same copy is blurred again below to serve as
    // the two-pass reference.
    QImage blurred = once;
    fx::FourPointBlur(blurred, 3);
    fx::MultiPassBlur(once, 0);
    EXPECT_EQ(once, blurred);
    QImage twice = numbered(8, 8);
    fx::MultiPassBlur(twice, 1);
    fx::FourPointBlur(blurred, 3);
    EXPECT_EQ(twice, blurred);
}

// The numbered picture holds 10 * y + x + 1, so a result shows which pixel it came from: 23 is
// column 2, row 2. Mosaic fills each block with its top left pixel, cutting blocks off at the
// edges. Emboss averages a pixel with the inverse of the one three right and one down: (10 + 255 -
// 91) / 2 = 87. The last three columns and the last row have no such partner and stay, so a
// picture three wide is unchanged.
TEST(BitmapEffectsGeometry, MosaicEmbossAndTiles)
{
    // TileSplit by 2 keeps every second pixel, giving a half-size tile that is repeated; 500 on
    // 5x4 is cut down to 2, and the odd fifth column starts another tile. On a single column half
    // the size is 0, so nothing happens. In TileOverlapping the tile would read 1, 3, 5, 7, but
    // the next one starts after three columns and covers the 7.
    const struct {
        const char* name;
        std::function<void(QImage&)> routine;
        QImage in;
        Rows out;
    } cases[] = {
        { "mosaic 2 on 3x3", [](QImage& i) { fx::Mosaic(i, 2); }, numbered(3, 3),
            { { 1, 1, 3 }, { 1, 1, 3 }, { 21, 21, 23 } } },
        { "mosaic 0 keeps", [](QImage& i) { fx::Mosaic(i, 0); }, numbered(2, 2), { { 1, 2 }, { 11, 12 } } },
        { "mosaic -3 keeps", [](QImage& i) { fx::Mosaic(i, -3); }, numbered(2, 2), { { 1, 2 }, { 11, 12 } } },
        { "emboss", [](QImage& i) { fx::Emboss(i); },
            grey({ { 10, 20, 30, 40, 50 }, { 60, 70, 80, 91, 120 } }),
            { { 87, 77, 30, 40, 50 }, { 60, 70, 80, 91, 120 } } },
        { "emboss narrow", [](QImage& i) { fx::Emboss(i); }, numbered(3, 3),
            { { 1, 2, 3 }, { 11, 12, 13 }, { 21, 22, 23 } } },
        { "emboss one row", [](QImage& i) { fx::Emboss(i); }, numbered(5, 1), { { 1, 2, 3, 4, 5 } } },
        { "tile split 2", [](QImage& i) { fx::TileSplit(i, 2); }, numbered(4, 4),
            { { 1, 3, 1, 3 }, { 21, 23, 21, 23 }, { 1, 3, 1, 3 }, { 21, 23, 21, 23 } } },
        { "tile split limited by half the size", [](QImage& i) { fx::TileSplit(i, 500); }, numbered(5, 4),
            { { 1, 3, 1, 3, 1 }, { 21, 23, 21, 23, 21 }, { 1, 3, 1, 3, 1 }, { 21, 23, 21, 23, 21 } } },
        { "tile split on one column", [](QImage& i) { fx::TileSplit(i, 3); }, numbered(1, 3),
            { { 1 }, { 11 }, { 21 } } },
        { "tile split 0", [](QImage& i) { fx::TileSplit(i, 0); }, numbered(2, 2), { { 1, 2 }, { 11, 12 } } },
        { "tiles overlapping 4 step 3", [](QImage& i) { fx::TileOverlapping(i, 4); }, numbered(8, 8),
            { { 1, 3, 5, 1, 3, 5, 1, 3 }, { 21, 23, 25, 21, 23, 25, 21, 23 },
                { 41, 43, 45, 41, 43, 45, 41, 43 }, { 1, 3, 5, 1, 3, 5, 1, 3 },
                { 21, 23, 25, 21, 23, 25, 21, 23 }, { 41, 43, 45, 41, 43, 45, 41, 43 },
                { 1, 3, 5, 1, 3, 5, 1, 3 }, { 21, 23, 25, 21, 23, 25, 21, 23 } } },
        { "tiles overlapping on one row", [](QImage& i) { fx::TileOverlapping(i, 5); }, numbered(3, 1),
            { { 1, 2, 3 } } },
        { "tiles overlapping -1", [](QImage& i) { fx::TileOverlapping(i, -1); }, numbered(2, 2),
            { { 1, 2 }, { 11, 12 } } },
    };
    for (const auto& c : cases) {
        QImage image = c.in;
        c.routine(image);
        EXPECT_EQ(values(image), c.out) << c.name;
    }
}

// The top band runs from the last row at y = 0 to the row just below the band, and the right band
// then runs toward column 0, so opposite edges match when the picture is repeated. The right band
// works on the output of the top band.
TEST(BitmapEffectsGeometry, SeamlessEdgesBlendsTopAndRightBands)
{
    QImage image
        = grey({ { 10, 20, 30, 40 }, { 50, 60, 70, 80 }, { 93, 100, 112, 120 }, { 130, 140, 150, 160 } });
    // With divisor 2 both bands are 2 wide. Row 1 becomes the mean of rows 3 and 2, not of its own
    // values: (130 + 93) / 2 = 111.5, rounded to even as 112. In the same row column 2 is then
    // 131, and (112 + 131) / 2 = 121.5 gives 122.
    fx::SeamlessEdges(image, 2);
    EXPECT_EQ(values(image),
        (Rows {
            { 130, 140, 140, 130 }, { 112, 120, 122, 112 }, { 93, 100, 102, 93 }, { 130, 140, 140, 130 } }));

    for (const int divisor : { 0, -1 }) {
        QImage kept = numbered(3, 3);
        fx::SeamlessEdges(kept, divisor);
        EXPECT_EQ(kept, numbered(3, 3)) << divisor;
    }
    // A divisor of 1 would blend toward the row below the picture.
    QImage one = numbered(4, 4);
    // Here the bands cover the whole picture: the last row spreads over every row, then column 0
    // over every column, which leaves the bottom left value 31 everywhere.
    fx::SeamlessEdges(one, 1);
    EXPECT_EQ(values(one), (Rows(4, { 31, 31, 31, 31 })));
}

// The index picture steers where a pixel is fetched from. The offsets fit an angle of index /
// turbulence radians: 16 / 10 is about a quarter turn and 31 / 10 about half a turn. A fetch that
// falls outside the picture leaves the destination pixel as it was.
TEST(BitmapEffectsGeometry, PlasmaDisplacesByTheIndexAndClampsItsParameters)
{
    // index 0: 5 down; index 16: 5 left; index 31: 5 up (scale 5, turbulence 10).
    const QImage picture = numbered(8, 8);
    QImage index(8, 8, QImage::Format_RGB32);
    index.fill(qRgb(0, 0, 0));
    // Red and green are set to 200 to show that only the blue channel, 16, is used as the index.
    index.setPixel(6, 2, qRgb(200, 200, 16));
    index.setPixel(1, 7, qRgb(0, 0, 31));
    index.setPixel(4, 0, qRgb(0, 0, 31));
    QImage white(8, 8, QImage::Format_RGB32);
    // White does not occur in the numbered picture, whose largest value is 78, so 255 in the
    // result marks a pixel that was not written.
    white.fill(qRgb(255, 255, 255));

    QImage d = white;
    fx::Plasma(picture, index, d, 1, 1);
    const Rows got = values(d);
    EXPECT_EQ(got[0][0], 51); // from (0, 5)
    EXPECT_EQ(got[2][7], 78); // from (7, 7)
    EXPECT_EQ(got[3][0], 255); // (0, 8) is outside: kept
    EXPECT_EQ(got[2][6], 22); // from (1, 2)
    EXPECT_EQ(got[7][1], 22); // from (1, 2)
    EXPECT_EQ(got[0][4], 255); // (4, -5) is outside: kept

    QImage limits = white;
    // Scale 1 and turbulence 1 above must give the same picture as 5 and 10 here, which pins these
    // two as the lower limits.
    fx::Plasma(picture, index, limits, 5, 10);
    EXPECT_EQ(limits, d);

    const long double bad[]
        = { std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::infinity() };
    for (const long double v : bad) {
        // Both calls write to the same picture, covering a bad scale and a bad turbulence in turn;
        // neither may change a pixel.
        QImage kept = white;
        fx::Plasma(picture, index, kept, v, 10);
        fx::Plasma(picture, index, kept, 5, v);
        EXPECT_EQ(kept, white);
    }
    QImage smallIndex = white;
    // An index smaller than the picture cannot supply a value for each pixel, so the call must do
    // nothing at all, not even for the part it covers.
    fx::Plasma(picture, index.copy(0, 0, 4, 4), smallIndex, 5, 10);
    EXPECT_EQ(smallIndex, white);
    QImage far = white;
    // An offset of this size fits no integer type, so the range has to be settled before
    // converting to a pixel position. Each fetch lies outside and the destination stays white.
    fx::Plasma(picture, index, far, 1e30L, 10);
    EXPECT_EQ(far, white);
}

// At this amount the expected mapping is an exact quarter turn about the middle, so whole source
// pixels can be named: D(3, 2) = S(2, 3) = 33. Only pixels away from the top and left edges are
// compared.
TEST(BitmapEffectsGeometry, TwistWithAHugeAmountTurnsAQuarter)
{
    const QImage source = numbered(5, 5);
    QImage d;
    fx::Twist(source, d, 1000000);
    const Rows got = values(d);
    // D(x, y) = S(4 - y, x) away from the top and left edges.
    EXPECT_EQ(got[2][2], 23);
    EXPECT_EQ(got[1][1], 14); // S(3, 1)
    EXPECT_EQ(got[2][3], 33); // S(2, 3)
    EXPECT_EQ(got[3][4], 42); // S(1, 4)

    for (const int amount : { 0, -7 }) {
        QImage same = source;
        fx::Twist(same, same, amount);
        EXPECT_EQ(same, source);
    }
    // Source and destination may be the same picture.
    QImage inPlace = source;
    // Matching the separate-destination result means that the reads must see the original pixels,
    // not ones already overwritten by the same call.
    fx::Twist(inPlace, inPlace, 1000000);
    EXPECT_EQ(inPlace, d);
}

// Unlike Solarize and Posterize, FishEye keeps the size of a destination that already has one and
// scales to it; a null destination takes the size of the source.
TEST(BitmapEffectsGeometry, FishEyeSamplesTheCentre)
{
    // Strength 0: every pixel takes the bilinear sample at the middle.
    const QImage source = numbered(4, 4);
    QImage d(3, 2, QImage::Format_RGB32);
    // The middle of the 4x4 source is (2, 2), which holds 23.
    fx::FishEye(source, d, 0);
    EXPECT_EQ(values(d), (Rows { { 23, 23, 23 }, { 23, 23, 23 } }));

    // The first pixel lies exactly on the radius (2.5): it samples the
    // middle of a 3x4 picture, half way between columns 1 and 2 of row 2.
    QImage three = grey({ { 0, 0, 0 }, { 0, 0, 0 }, { 0, 10, 23 }, { 0, 0, 0 } });
    QImage wide(5, 1, QImage::Format_RGB32);
    fx::FishEye(three, wide, 0.5L);
    EXPECT_EQ(values(wide)[0][0], 16); // 16.5 rounds to even

    // A flat picture stays flat whatever the strength.
    QImage flat(9, 7, QImage::Format_RGB32);
    flat.fill(qRgb(40, 80, 120));
    for (const long double k : { 0.01L, 0.5L, 1.0L, 3.0L, -1.0L }) {
        QImage out;
        fx::FishEye(flat, out, k);
        // An assertion that ends the test is used here because the loops below read pixels by the
        // expected size and would go out of range on a smaller result.
        ASSERT_EQ(out.size(), flat.size());
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                EXPECT_EQ(out.pixel(x, y), qRgb(40, 80, 120)) << double(k) << " " << x << "," << y;
            }
        }
    }
    QImage nan;
    // A strength that is not a number yields a plain copy of the source, even into a null
    // destination.
    fx::FishEye(source, nan, std::numeric_limits<long double>::quiet_NaN());
    EXPECT_EQ(nan, source);
}

// No pixel values are checked; the point is that offsets, tiles and radii larger than the picture
// are survived. With 1x1, half sizes and most neighbours vanish, while 333x211 leaves remainders
// for nearly every block or tile size.
TEST(BitmapEffectsSizes, EveryRoutineRunsOnOddAndTinyPictures)
{
    const std::function<void(QImage&)> routines[] = {
        [](QImage& i) { fx::Contrast(i, 120); },
        [](QImage& i) { fx::Lightness(i, -80); },
        [](QImage& i) { fx::Saturation(i, 400); },
        [](QImage& i) { fx::ColorNoise(i, 200); },
        [](QImage& i) { fx::MonoNoise(i, 200); },
        [](QImage& i) { fx::FourPointBlur(i, 3); },
        [](QImage& i) { fx::MultiPassBlur(i, 2); },
        [](QImage& i) { fx::Mosaic(i, 7); },
        [](QImage& i) { fx::SeamlessEdges(i, 3); },
        [](QImage& i) { fx::Emboss(i); },
        [](QImage& i) { fx::FilterRed(i, 1, 128); },
        [](QImage& i) { fx::FilterGreen(i, 1, 128); },
        [](QImage& i) { fx::FilterBlue(i, 1, 128); },
        [](QImage& i) { fx::FilterXRed(i, 1, 128); },
        [](QImage& i) { fx::FilterXGreen(i, 1, 128); },
        [](QImage& i) { fx::FilterXBlue(i, 1, 128); },
        [](QImage& i) { fx::Solarize(i, i, 128); },
        [](QImage& i) { fx::Posterize(i, i, 7); },
        [](QImage& i) { fx::FishEye(i, i, 0.37L); },
        [](QImage& i) { fx::Twist(i, i, 50); },
        [](QImage& i) {
            // The sources must be separate QImage objects, since i is the destination. The copy is
            // cheap: the pixels are shared until i is written to and detaches.
            const QImage a = i;
            fx::Plasma(a, a, i, 40, 20);
        },
        [](QImage& i) { fx::TileSplit(i, 30); },
        [](QImage& i) { fx::TileOverlapping(i, 30); },
        [](QImage& i) { fx::Void(i, 1); },
        [](QImage& i) {
            const QImage a = i;
            fx::Blend(a, a, i, 0.3L);
        },
        [](QImage& i) { fx::ShiftDown(i, 40); },
        [](QImage& i) { fx::ShiftDownRandom(i, 40); },
        [](QImage& i) { fx::LiftByBrightness(i, 40); },
        [](QImage& i) {
            fx::MaskColor(i, qRgb(0, 0, 0));
            // Masking leaves the picture in ARGB32, so it is converted back to meet the format
            // check that applies to the whole list.
            i = i.convertToFormat(QImage::Format_RGB32);
        },
        [](QImage& i) {
            fx::MaskOtherColors(i, qRgb(7, 5, 1));
            i = i.convertToFormat(QImage::Format_RGB32);
        },
        [](QImage& i) { fx::Wave(i, 9, 3, 0); },
        [](QImage& i) { fx::Wave(i, 9, 3, 1); },
        [](QImage& i) { fx::Wave(i, 9, 3, 2); },
        [](QImage& i) { fx::Ripple1(i, i, 4.5L, 17); },
        [](QImage& i) { fx::Ripple2(i, i, 4.5L, 17); },
        [](QImage& i) { fx::Ripple3(i, i, 4.5L, 17); },
        [](QImage& i) { fx::Ripple4(i, i, 4.5L, 17); },
        [](QImage& i) { fx::Ripple5(i, i, 4.5L, 17); },
        [](QImage& i) { fx::Ripple6(i, i, 4.5L, 17); },
        [](QImage& i) { fx::Ripple7(i, i, 0.5L, 17); },
        [](QImage& i) { fx::Ripple8(i, i, 4.5L, 17); },
        [](QImage& i) { fx::SmoothRotate(i, i, i.width() / 3, i.height() / 2, 37.5L); },
        [](QImage& i) {
            // The destination is larger than the source in both directions, and the angle is
            // negative and beyond half a turn. The result is cut back to the original size for the
            // common check.
            QImage larger(i.width() + 31, i.height() + 7, QImage::Format_RGB32);
            larger.fill(Qt::black);
            fx::SmoothRotate(i, larger, 3, 5, -200);
            i = larger.copy(0, 0, i.width(), i.height());
        },
        [](QImage& i) {
            for (int kind = 7; kind <= 13; ++kind) {
                // Each kind works on the output of the one before, so a fresh copy is taken inside
                // the loop as the source.
                const QImage s = i;
                fx::SqueezeRows(s, i, 25, kind);
            }
        },
        [](QImage& i) {
            for (int kind = 14; kind <= 15; ++kind) {
                const QImage s = i;
                fx::SplitRows(s, i, 60, kind);
            }
        },
        [](QImage& i) {
            // A smaller source: only its rows are drawn.
            QImage small(i.size() / 2 + QSize(1, 1), QImage::Format_RGB32);
            small.fill(Qt::gray);
            // QSize division rounds, so 333x211 gives a 168x107 source. For the 1x1 picture it
            // gives 2x2, so there the source is larger than the destination.
            fx::SqueezeRows(small, i, 3, 11);
        },
        [](QImage& i) { fx::DrawFractal(i, 40, -2.5L, -1.2L, 1, 1.2L, true); },
        [](QImage& i) { fx::DrawFractal(i, 40, -1.5L, -1.2L, 1.5L, 1.2L, false); },
        [](QImage& i) { fx::Smear(i, 11); },
    };
    for (const QSize size : { QSize(333, 211), QSize(1, 1) }) {
        QImage base(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // The three channels follow different gradients, and the mask with 255 keeps them
                // in range where x * 7 or y * 5 passes 255.
                base.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
            }
        }
        // The routines in this list have no names, so this zero-based position is what a failure
        // message shows.
        int n = 0;
        for (const auto& routine : routines) {
            QImage image = base;
            routine(image);
            EXPECT_EQ(image.size(), size) << n;
            EXPECT_EQ(image.format(), QImage::Format_RGB32) << n;
            ++n;
        }
    }
}

// Despite its name, the first picture is 24-bit RGB888, not a palette format. The routine replaces
// the caller's picture with an RGB32 one and then works on it: 200 gains 55 * 100 / 255, cut to
// 21.
TEST(BitmapEffectsSizes, OtherFormatsAreConvertedAndAlphaTravels)
{
    QImage indexed = grey({ { 100, 200 } }).convertToFormat(QImage::Format_RGB888);
    fx::Lightness(indexed, 100);
    EXPECT_EQ(indexed.format(), QImage::Format_RGB32);
    EXPECT_EQ(values(indexed), (Rows { { 160, 221 } }));

    QImage alpha(1, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(10, 20, 30, 77));
    fx::Contrast(alpha, 255);
    EXPECT_EQ(qAlpha(alpha.pixel(0, 0)), 77);
}

TEST(BitmapEffectsOther, BlendShiftLiftAndMasks)
{
    QImage blended;
    // The result takes the size of the first picture, so the extra row of the second is ignored.
    // The factor is the weight of the second picture: at 0.25, 20 * 0.75 + 25 * 0.25 = 21.25,
    // giving 21.
    fx::Blend(grey({ { 10, 20 } }), grey({ { 30, 25 }, { 0, 0 } }), blended, 0.5L);
    EXPECT_EQ(values(blended), (Rows { { 20, 22 } })); // 22.5 rounds to even
    fx::Blend(grey({ { 10, 20 } }), grey({ { 30, 25 } }), blended, 0.25L);
    EXPECT_EQ(values(blended), (Rows { { 15, 21 } }));
    // A smaller second picture or a factor that is no number: unchanged.
    QImage kept = grey({ { 1, 2 } });
    fx::Blend(grey({ { 10, 20 } }), grey({ { 30 } }), kept, 0.5L);
    fx::Blend(grey({ { 10, 20 } }), grey({ { 30, 25 } }), kept, std::numeric_limits<long double>::infinity());
    EXPECT_EQ(values(kept), (Rows { { 1, 2 } }));

    // In the ShiftDown case column 0 stays and column 1 moves down one row, its top pixel being
    // kept because nothing lies above it. In the negative lift case 127 moves down onto row 2, yet
    // row 3 still ends as 128, so a pixel that has been moved is not moved again.
    const struct {
        const char* name;
        std::function<void(QImage&)> routine;
        QImage in;
        Rows out;
    } cases[] = {
        { "shift down 1", [](QImage& i) { fx::ShiftDown(i, 1); }, numbered(2, 4),
            { { 1, 2 }, { 11, 2 }, { 21, 12 }, { 31, 22 } } },
        { "shift down negative", [](QImage& i) { fx::ShiftDown(i, -3); }, numbered(2, 4),
            { { 1, 2 }, { 11, 12 }, { 21, 22 }, { 31, 32 } } },
        { "shift down one row", [](QImage& i) { fx::ShiftDown(i, 100); }, numbered(3, 1), { { 1, 2, 3 } } },
        // lifted by mean / 255 * 3 rows: 10 by 0, 127 by 1 (1.49), 255 by 3 (off the top), 128 by 2 (1.51)
        { "lift by brightness", [](QImage& i) { fx::LiftByBrightness(i, 3); },
            grey({ { 10 }, { 127 }, { 255 }, { 128 } }), { { 127 }, { 128 }, { 255 }, { 128 } } },
        { "lift by brightness below", [](QImage& i) { fx::LiftByBrightness(i, -3); },
            grey({ { 10 }, { 127 }, { 255 }, { 128 } }), { { 10 }, { 127 }, { 127 }, { 128 } } },
        { "void", [](QImage& i) { fx::Void(i, 5); }, numbered(2, 1), { { 1, 2 } } },
    };
    for (const auto& c : cases) {
        QImage image = c.in;
        c.routine(image);
        EXPECT_EQ(values(image), c.out) << c.name;
    }

    QImage masked(3, 1, QImage::Format_RGB32);
    masked.setPixel(0, 0, qRgb(255, 0, 0));
    masked.setPixel(1, 0, qRgb(0, 0, 255));
    masked.setPixel(2, 0, qRgb(0, 0, 0));
    // Copied before masking, because MaskColor changes both the pixels and the format.
    QImage other = masked;
    fx::MaskColor(masked, qRgb(255, 0, 0));
    EXPECT_EQ(masked.format(), QImage::Format_ARGB32);
    EXPECT_EQ(masked.pixel(0, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(masked.pixel(1, 0), qRgba(0, 0, 255, 255));
    // Black becomes fully transparent although it is not the mask colour, and the same holds for
    // MaskOtherColors below; an opaque black pixel does not come through either call.
    EXPECT_EQ(masked.pixel(2, 0), qRgba(0, 0, 0, 0));
    fx::MaskOtherColors(other, qRgb(255, 0, 0));
    EXPECT_EQ(other.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(other.pixel(1, 0), qRgba(0, 0, 0, 0));
    EXPECT_EQ(other.pixel(2, 0), qRgba(0, 0, 0, 0));
}

// The draws are not reproduced here. Instead the source row is decoded from each value and checked
// against the permitted range, so the test holds for whatever seed the generator has at this
// point.
TEST(BitmapEffectsOther, RandomShiftStaysInsideItsRange)
{
    for (const int amount : { 0, 1, 2, 50 }) {
        QImage image = numbered(5, 6);
        fx::ShiftDownRandom(image, amount);
        const Rows got = values(image);
        // Every pixel comes from its own column, at most min(3, amount) rows up.
        const int c = std::min(3, amount);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 5; ++x) {
                // Inverts 10 * row + x + 1. This works only while the picture is at most 10
                // columns wide, since the last digit must identify the column. For example, 23 at
                // x = 2 gives row 2.
                const int fromRow = (got[y][x] - x - 1) / 10;
                EXPECT_EQ((got[y][x] - 1) % 10, x);
                EXPECT_LE(fromRow, y);
                EXPECT_GE(fromRow, y - c);
            }
        }
    }
}

} // namespace
} // namespace vx
