/*
 * Checks colour balance, grey and sepia, the sharpness slider with its blur and sharpening, and
 * the drawing of text with effects. The colour functions get pictures of one colour, so one pixel
 * stands for the result. Blur and sharpening get a straight edge between two levels, where
 * symmetry, steady rise and overshoot can be tested without storing a reference picture. The text
 * tests draw into a plain picture and judge the pixels: how many have the text colour, which box
 * they fill, and whether two looks come out alike.
 */
#include "imaging/ColourSharpness.h"
#include "imaging/EffectText.h"

#include <QPainter>

#include <cmath>
#include <set>

#include <gtest/gtest.h>

namespace vx {
namespace {

// The default size is odd in both directions, so pixel (4, 3) is the exact middle.
QImage filled(QRgb colour, int w = 9, int h = 7)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Black left half, white right half.
QImage edge(int w = 40, int h = 10)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, x < w / 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

// Each case gives one colour, one operation and the exact result, so rounding counts. At 50 %, 5
// becomes 2.5 and then 2, 7 becomes 3.5 and then 4, and 255 becomes 127.5 and then 128.
TEST(ColourSharpness, ColourArithmetic)
{
    // The operation is stored as a function so that calls with different parameters fit one table.
    struct Case {
        const char* what;
        QRgb in;
        std::function<QImage(const QImage&)> op;
        QRgb out;
    };
    // Green alone gives 0.587 * 255 = 149.7, rounded 150, and red 0.299 * 255 = 76.2, rounded 76.
    // Sepia keeps that grey as red and lowers green and blue, so white does not stay white.
    const Case cases[] = {
        { "all at 100 % keeps", qRgb(10, 128, 255),
            [](const QImage& i) { return balancedColours(i, 100, 100, 100); }, qRgb(10, 128, 255) },
        { "each channel by its own factor", qRgb(200, 200, 200),
            [](const QImage& i) { return balancedColours(i, 50, 10, 100); }, qRgb(100, 20, 200) },
        { "no light moves between channels", qRgb(255, 0, 0),
            [](const QImage& i) { return balancedColours(i, 100, 10, 10); }, qRgb(255, 0, 0) },
        { "halves round to even", qRgb(5, 7, 255),
            [](const QImage& i) { return balancedColours(i, 50, 50, 50); }, qRgb(2, 4, 128) },
        { "beyond 100 % clamps", qRgb(200, 100, 0),
            [](const QImage& i) { return balancedColours(i, 200, 200, 200); }, qRgb(255, 200, 0) },
        { "grey weighs green most", qRgb(0, 255, 0), [](const QImage& i) { return greyPicture(i); },
            qRgb(150, 150, 150) },
        { "grey of red", qRgb(255, 0, 0), [](const QImage& i) { return greyPicture(i); }, qRgb(76, 76, 76) },
        { "grey of white stays white", qRgb(255, 255, 255), [](const QImage& i) { return greyPicture(i); },
            qRgb(255, 255, 255) },
        { "sepia tints the grey", qRgb(0, 255, 0), [](const QImage& i) { return sepiaPicture(i); },
            qRgb(150, 124, 51) },
        { "sepia of white", qRgb(255, 255, 255), [](const QImage& i) { return sepiaPicture(i); },
            qRgb(255, 212, 87) },
    };
    for (const Case& c : cases) {
        const QImage in = filled(c.in);
        const QImage out = c.op(in);
        ASSERT_EQ(out.size(), in.size()) << c.what;
        EXPECT_EQ(out.pixel(4, 3), c.out) << c.what << " got " << std::hex << out.pixel(4, 3);
        // The functions return a new picture, and a caller may go on using the one passed in.
        EXPECT_EQ(in.pixel(4, 3), c.in) << c.what << ": the input stays";
    }
}

// Negative values blur with a radius of a fifth of the value, rounded: -13 gives 2.6 and so 3, -12
// gives 2.4 and so 2, and -2 gives 0.4 and so 0. Positive values have radius 0 and sharpen
// instead.
TEST(ColourSharpness, SliderMapsToBlurRadiusOrSharpening)
{
    const std::pair<int, int> radii[] = { { -1000, 200 }, { -500, 100 }, { -13, 3 }, { -12, 2 }, { -2, 0 },
        { 0, 0 }, { 500, 0 }, { 1000, 0 } };
    for (auto [value, radius] : radii) {
        EXPECT_EQ(blurRadiusForSharpness(value), radius) << value;
    }
    const QImage e = edge();
    // Picture equality in Qt covers size and format besides the pixels, so the slider must give
    // the same result as the direct call in each respect.
    EXPECT_EQ(sharpnessApplied(e, -1000), gaussianBlurred(e, 200));
    EXPECT_EQ(sharpnessApplied(e, 1000), sharpened(e, 1000));
    EXPECT_EQ(sharpnessApplied(e, 0), e);
    EXPECT_EQ(sharpnessApplied(e, -2), e) << "radius 0 changes nothing";
}

// The radii run from 1 to 200, more than the width of the pictures, so the window reaches past the
// borders as well. One colour stays exact only if the weights still add up to 1 there.
TEST(ColourSharpness, GaussianBlurSmoothsAnEdgeSymmetrically)
{
    for (int radius : { 1, 3, 9, 30, 200 }) {
        SCOPED_TRACE(radius);
        const QImage flat = filled(qRgb(90, 140, 30), 50, 20);
        EXPECT_EQ(gaussianBlurred(flat, radius), flat) << "one colour stays";
        // The edge lies between columns 29 and 30, so column x mirrors column 59 - x.
        const QImage e = edge(60, 8);
        const QImage blurred = gaussianBlurred(e, radius);
        ASSERT_EQ(blurred.format(), QImage::Format_RGB32);
        // Monotone across the edge, symmetric about it, rows alike.
        for (int x = 1; x < 60; ++x) {
            EXPECT_GE(qRed(blurred.pixel(x, 4)), qRed(blurred.pixel(x - 1, 4))) << x;
        }
        for (int x = 0; x < 30; ++x) {
            // Mirrored pixels are black and white to begin with and add up to 255. The tolerance
            // of 2 allows for rounding on each side.
            EXPECT_NEAR(qRed(blurred.pixel(x, 3)) + qRed(blurred.pixel(59 - x, 3)), 255, 2) << x;
        }
        // The top and bottom rows must agree although part of their window lies outside the
        // picture.
        EXPECT_EQ(blurred.pixel(28, 0), blurred.pixel(28, 7));
        EXPECT_GT(qRed(blurred.pixel(29, 4)), 0) << "dark side lightened next to the edge";
        EXPECT_LT(qRed(blurred.pixel(30, 4)), 255);
    }
    // A larger radius spreads further.
    const QImage e = edge(200, 4);
    // Column 80 is 20 columns from the edge at 100: out of reach for radius 3, so it stays pure
    // black, but well within reach for radius 90.
    EXPECT_EQ(gaussianBlurred(e, 3).pixel(80, 1), qRgb(0, 0, 0));
    EXPECT_GT(qRed(gaussianBlurred(e, 90).pixel(80, 1)), 10);
}

TEST(ColourSharpness, TallPicturesComeOutEvenAcrossTheBandsOfRows)
{
    // Dark above, light below: every column alike, so a row that differs
    // from the rows around it in the wrong way shows a seam between bands.
    const int h = 1000;
    // All three channels change at the edge, green with half the step and blue in the other
    // direction.
    QImage picture(16, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int v = y < h / 2 ? 40 : 220;
            picture.setPixel(x, y, qRgb(v, v / 2, 255 - v));
        }
    }
    const std::pair<const char*, QImage> results[] = { { "exact blur", gaussianBlurred(picture, 3) },
        { "box blur", gaussianBlurred(picture, 120) }, { "sharpened", sharpened(picture, 200) } };
    for (const auto& [what, out] : results) {
        SCOPED_TRACE(what);
        for (int y = 0; y < h; ++y) {
            ASSERT_EQ(out.pixel(0, y), out.pixel(15, y)) << y;
            // Row y and its mirror h - 1 - y start as 40 and 220, which add up to 260. A seam on
            // one side only would break the sum.
            ASSERT_NEAR(qRed(out.pixel(5, y)) + qRed(out.pixel(5, h - 1 - y)), 260, 2) << y;
        }
        // Away from the edge the picture is as it was.
        EXPECT_EQ(out.pixel(3, 10), picture.pixel(3, 10));
        EXPECT_EQ(out.pixel(3, h - 10), picture.pixel(3, h - 10));
        // Row h / 2 is the first light row. Without this check a function that returned its input
        // would pass the rest of the loop.
        EXPECT_NE(out.pixel(3, h / 2), picture.pixel(3, h / 2)) << "the edge changed";
    }
    // Sharpening is left out: it overshoots on both sides of an edge, so its rows do not rise
    // steadily.
    for (const auto& [what, out] : { results[0], results[1] }) {
        SCOPED_TRACE(what);
        for (int y = 1; y < h; ++y) {
            ASSERT_GE(qRed(out.pixel(5, y)), qRed(out.pixel(5, y - 1))) << y;
        }
    }
}

// Sharpening pushes a pixel away from the mean of its surroundings, so where that mean equals the
// pixel nothing may change.
TEST(ColourSharpness, SharpeningSteepensEdgesOnly)
{
    const QImage flat = filled(qRgb(100, 100, 100));
    EXPECT_EQ(sharpened(flat, 1000), flat);
    // A soft step from 100 to 150 grows beyond both levels next to the step.
    QImage step(20, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int v = x < 10 ? 100 : 150;
            step.setPixel(x, y, qRgb(v, v, v));
        }
    }
    // Starts at 0, so the smallest amount must already darken the dark side, and each larger one
    // must darken it more.
    int lastUnder = 0;
    for (int amount : { 100, 500, 1000 }) {
        const QImage s = sharpened(step, amount);
        const int under = 100 - qRed(s.pixel(9, 2));
        EXPECT_GT(under, lastUnder) << amount;
        EXPECT_GT(qRed(s.pixel(10, 2)), 150) << amount;
        // The 3x3 surroundings of column 3 hold only the level 100.
        EXPECT_EQ(qRed(s.pixel(3, 2)), 100) << "away from the step nothing changes";
        lastUnder = under;
    }
    // 1000 pushes by twice the difference to the 3x3 mean (350 / 3):
    // 100 - 2 * 16.67 = 66.67, rounded 67.
    EXPECT_EQ(qRed(sharpened(step, 1000).pixel(9, 2)), 67);
}

// Each look draws the same letters with the same colours, so any difference between two pictures
// comes from the look alone.
TEST(EffectText, EveryLookDrawsAndLooksItsOwn)
{
    std::set<QByteArray> looks;
    // With VILMORIX_SCREENSHOT_DIR set, all twelve on one sheet for the eye.
    QImage sheet(3 * 200, 4 * 120, QImage::Format_RGB32);
    for (int entry = 0; entry < 12; ++entry) {
        SCOPED_TRACE(entry);
        QImage picture = filled(qRgb(40, 120, 200), 200, 120);
        EffectText text;
        text.text = "Ab";
        text.fontName = "DejaVu Sans";
        text.pixelSize = 60;
        text.look = textLookOfEntry(entry);
        text.colour = QColor(255, 255, 0);
        text.light = QColor(255, 255, 255);
        text.shadow = QColor(0, 0, 0);
        text.shadowDistance = 5;
        drawEffectText(picture, text, QPointF(100, 60));
        // The face is there, in the text colour, about the centre.
        int face = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 200; ++x) {
                // Only the exact text colour counts. Smoothed edge pixels are blends and do not
                // match.
                face += picture.pixel(x, y) == qRgb(255, 255, 0);
            }
        }
        EXPECT_GT(face, 200);
        EXPECT_EQ(picture.pixel(2, 2), qRgb(40, 120, 200)) << "corners untouched";
        // The byte array copies the pixels, as the picture ends with this pass of the loop. The
        // set drops duplicates, so its size tells how many looks differ.
        looks.insert(
            QByteArray(reinterpret_cast<const char*>(picture.constBits()), int(picture.sizeInBytes())));
        // The temporary painter ends with this statement, which frees the sheet for the next pass.
        // Entry 11 lands in column 2, row 3, at (400, 360).
        QPainter(&sheet).drawImage((entry % 3) * 200, (entry / 3) * 120, picture);
    }
    if (const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        sheet.save(shots + "/text-looks.png");
    }
    EXPECT_EQ(looks.size(), 12u) << "no two looks give the same picture";
    // Entries and look values are ordered differently: entries 7 and 8 are looks 10 and 11, and
    // entries 9 to 11 are looks 7 to 9, the ones with a shadow.
    const int order[] = { 0, 1, 2, 3, 4, 5, 6, 10, 11, 7, 8, 9 };
    for (int entry = 0; entry < 12; ++entry) {
        EXPECT_EQ(int(textLookOfEntry(entry)), order[entry]) << entry;
        EXPECT_EQ(textLookHasShadow(textLookOfEntry(entry)), entry >= 9) << entry;
    }
}

// Compares the boxes around the dark pixels instead of the pixels themselves, because letters
// drawn at another scale or angle are smoothed differently.
TEST(EffectText, ScaleAndTurnKeepTheLayout)
{
    EffectText text;
    text.text = "HH";
    text.fontName = "DejaVu Sans";
    text.pixelSize = 20;
    text.colour = Qt::black;
    // A default QRect is null, and uniting it with a pixel gives that pixel, so the box needs no
    // special start. Without dark pixels it stays null.
    auto inked = [](const QImage& p) {
        QRect box;
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                if (qRed(p.pixel(x, y)) < 128) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    QImage small = filled(qRgb(255, 255, 255), 100, 60);
    drawEffectText(small, text, QPointF(50, 30));
    QImage large = filled(qRgb(255, 255, 255), 400, 240);
    drawEffectText(large, text, QPointF(200, 120), 4.0);
    const QRect a = inked(small);
    const QRect b = inked(large);
    // One pixel in the small picture is four in the large one, so 8 allows an error of two small
    // pixels.
    EXPECT_NEAR(b.width(), a.width() * 4, 8);
    EXPECT_NEAR(b.height(), a.height() * 4, 8);
    EXPECT_NEAR(b.center().x(), 200, 4) << "centred";
    EXPECT_NEAR(b.center().y(), 120, 6);
    // Turned by 90 degrees the text stands upright: taller than wide.
    text.degrees = 90;
    // The picture is square, so the text has as much room upright as it had lying flat.
    QImage turned = filled(qRgb(255, 255, 255), 100, 100);
    drawEffectText(turned, text, QPointF(50, 50));
    const QRect c = inked(turned);
    // After a quarter turn width and height trade places.
    EXPECT_NEAR(c.height(), a.width(), 3);
    EXPECT_NEAR(c.width(), a.height(), 3);
}

} // namespace
} // namespace vx
