// Every pixel routine of the editor with the most extreme values of its
// arguments on tiny pictures: each returns, keeps the picture's size and
// format, and gives what its header promises for the value.

#include "imaging/BitmapEffects.h"
#include "imaging/ColourSharpness.h"
#include "imaging/EffectText.h"

#include <QString>

#include <climits>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace vx {
namespace {

using Real = long double;
using RealLimits = std::numeric_limits<Real>;

// The ends of the int range are where negating, adding one or multiplying overflows: INT_MIN has
// no positive counterpart, and a loop counting up to and including INT_MAX never ends by its own
// condition.
const int kInts[] = { INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1, 2, 1000000, INT_MAX - 1, INT_MAX };
// NaN fails every comparison, so a range check has to be written to catch it. The others overflow,
// vanish or divide by almost nothing once a routine calculates with them.
const Real kReals[] = { RealLimits::quiet_NaN(), RealLimits::infinity(), -RealLimits::infinity(),
    RealLimits::max(), -RealLimits::max(), RealLimits::denorm_min(), RealLimits::min(), 0.0L, -0.0L, 1e-300L,
    1e300L, -1e300L, 1.5L };
// One pixel has no neighbours, 2x3 is smaller than the reach of many effects, and 7x5 has a middle
// pixel and room for real movement.
const QSize kSizes[] = { { 1, 1 }, { 2, 3 }, { 7, 5 } };

// Every pixel different, so that a routine that moves or changes any shows.
QImage picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The mask brings each sum back into a byte. Pixel (0, 0) is (20, 90, 200), and pixel
            // (6, 4) is (286, 452, 896), which becomes (30, 196, 128).
            image.setPixel(x, y,
                qRgb((x * 37 + y * 11 + 20) & 255, (x * 13 + y * 71 + 90) & 255, (x * y * 29 + 200) & 255));
        }
    }
    return image;
}

QString number(int v)
{
    return QString::number(v);
}

// Used for labels only. The cases hold the full long double, so narrowing it here does not change
// what is tested.
QString number(Real v)
{
    return QString::number(double(v), 'g', 3);
}

// One call with its arguments already bound. The routine changes the picture in place, so that
// routines of very different signatures can go through the same checks.
struct Case {
    QString what;
    std::function<void(QImage&)> run;
    // Whether the header promises the picture unchanged for this value (and
    // picture size).
    std::function<bool(QSize)> unchanged;
};

// For promises that depend on the arguments alone. The answer is worked out when the case is built
// and is the same for every size.
std::function<bool(QSize)> when(bool promise)
{
    return [promise](QSize) { return promise; };
}

// Runs every case on every size; a case that never returned would end the
// test binary by its time-out instead.
void runAll(const std::vector<Case>& cases)
{
    for (const QSize size : kSizes) {
        const QImage base = picture(size);
        for (const Case& c : cases) {
            // The copy shares its pixels with the base until the routine writes to it, so the base
            // stays intact for the comparison and for the next case.
            QImage image = base;
            c.run(image);
            const std::string what = c.what.toStdString() + " on " + std::to_string(size.width()) + "x"
                + std::to_string(size.height());
            // A failed ASSERT leaves only this function, which skips all cases still to come; the
            // tests therefore call it as their last step.
            ASSERT_EQ(image.size(), size) << what;
            ASSERT_EQ(image.format(), QImage::Format_RGB32) << what;
            // Without a promise nothing is said about the pixels: such a case passes by returning
            // with the size and format intact.
            if (c.unchanged(size)) {
                EXPECT_EQ(image, base) << what;
            }
        }
    }
}

TEST(BitmapEffectsExtremes, RoutinesOfOneWholeNumber)
{
    // Plain function pointers are enough, because a lambda without captures converts to one. The
    // wrappers fit routines with separate source and target, or with a returned picture, to the
    // common form.
    struct Routine {
        const char* name;
        void (*run)(QImage&, int);
        bool (*unchanged)(int value, QSize size);
    };
    // The limits differ between similar routines. MultiPassBlur runs one pass more than its
    // number, so 0 already blurs and only negative values do nothing, while FourPointBlur does
    // nothing at 0. For sharpnessApplied, -1 and -2 are a fifth of a radius each, 0.2 and 0.4,
    // which rounds to no blur; -3 gives 0.6 and so radius 1.
    const Routine routines[] = {
        { "Contrast", fx::Contrast, [](int v, QSize) { return v == 0; } },
        { "Lightness", fx::Lightness, [](int v, QSize) { return v == 0; } },
        { "Saturation", fx::Saturation, [](int v, QSize) { return v == 255; } },
        { "ColorNoise", fx::ColorNoise, [](int v, QSize) { return v <= 0; } },
        { "MonoNoise", fx::MonoNoise, [](int v, QSize) { return v <= 0; } },
        { "FourPointBlur", fx::FourPointBlur, [](int v, QSize) { return v <= 0; } },
        { "MultiPassBlur", fx::MultiPassBlur, [](int v, QSize s) { return v < 0 || s == QSize(1, 1); } },
        { "Mosaic", fx::Mosaic, [](int v, QSize s) { return v <= 1 || s == QSize(1, 1); } },
        { "SeamlessEdges", fx::SeamlessEdges, [](int v, QSize) { return v < 1; } },
        { "Twist", [](QImage& i, int v) { fx::Twist(i, i, v); }, [](int v, QSize) { return v < 1; } },
        { "Posterize", [](QImage& i, int v) { fx::Posterize(i, i, v); },
            [](int v, QSize) { return v <= 1; } },
        { "Solarize", [](QImage& i, int v) { fx::Solarize(i, i, v); },
            [](int v, QSize) { return v >= 255; } },
        { "TileSplit", fx::TileSplit,
            [](int v, QSize s) { return v < 1 || s.width() < 2 || s.height() < 2; } },
        { "TileOverlapping", fx::TileOverlapping,
            [](int v, QSize s) { return v < 1 || s.width() < 2 || s.height() < 2; } },
        { "Void", fx::Void, [](int, QSize) { return true; } },
        { "ShiftDown", fx::ShiftDown, [](int v, QSize) { return v < 0; } },
        { "ShiftDownRandom", fx::ShiftDownRandom, [](int v, QSize) { return v < 0; } },
        { "LiftByBrightness", fx::LiftByBrightness, [](int v, QSize) { return v == 0; } },
        { "Smear", fx::Smear, [](int, QSize s) { return s.width() == 1; } },
        { "gaussianBlurred", [](QImage& i, int v) { i = gaussianBlurred(i, v); },
            [](int v, QSize s) { return v <= 0 || s == QSize(1, 1); } },
        { "sharpened", [](QImage& i, int v) { i = sharpened(i, v); },
            [](int v, QSize s) { return v <= 0 || s == QSize(1, 1); } },
        { "sharpnessApplied", [](QImage& i, int v) { i = sharpnessApplied(i, v); },
            [](int v, QSize s) { return (v > -3 && v <= 0) || s == QSize(1, 1); } },
        { "balancedColours", [](QImage& i, int v) { i = balancedColours(i, v, v, v); },
            [](int v, QSize) { return v == 100; } },
    };
    std::vector<Case> cases;
    for (const Routine& r : routines) {
        for (const int v : kInts) {
            // The table entry and the value are captured by copy, so each case keeps its own pair
            // after the loops have moved on.
            cases.push_back({ QStringLiteral("%1(%2)").arg(r.name, number(v)),
                [r, v](QImage& i) { r.run(i, v); }, [r, v](QSize s) { return r.unchanged(v, s); } });
        }
    }
    runAll(cases);
}

// Each pair of bounds is tried, including reversed and equal ones. Both bounds are exclusive: a
// channel value passes only if it is greater than the lower and less than the upper.
TEST(BitmapEffectsExtremes, ColourFiltersTakeAnyBounds)
{
    struct Filter {
        const char* name;
        void (*run)(QImage&, int, int);
        QRgb keep; // the channels a filter leaves as they are
    };
    // The first three filters also clear the two other channels, hence a mask of 0. The X filters
    // touch only their own: FilterXRed keeps green and blue, 0x00ffff.
    const Filter filters[] = { { "FilterRed", fx::FilterRed, 0 }, { "FilterGreen", fx::FilterGreen, 0 },
        { "FilterBlue", fx::FilterBlue, 0 }, { "FilterXRed", fx::FilterXRed, 0x00ffff },
        { "FilterXGreen", fx::FilterXGreen, 0xff00ff }, { "FilterXBlue", fx::FilterXBlue, 0xffff00 } };
    for (const QSize size : kSizes) {
        const QImage base = picture(size);
        for (const Filter& f : filters) {
            for (const int low : kInts) {
                for (const int high : kInts) {
                    QImage image = base;
                    f.run(image, low, high);
                    ASSERT_EQ(image.size(), size);
                    // Between 0 and 2 lies the value 1, so some pixels may pass and no exact
                    // result is asked for; between 1 and 2 lies nothing. The sum is done in long
                    // long because INT_MAX + 1 does not fit an int.
                    if ((long long)high > (long long)low + 1) {
                        continue;
                    }
                    // Nothing lies between the bounds: the tested channel is 0.
                    for (int y = 0; y < size.height(); ++y) {
                        for (int x = 0; x < size.width(); ++x) {
                            // pixel() reports an RGB32 picture as opaque, so the expected colour
                            // needs full alpha after the mask has removed it.
                            EXPECT_EQ(image.pixel(x, y), (base.pixel(x, y) & f.keep) | 0xff000000u)
                                << f.name << "(" << low << ", " << high << ")";
                        }
                    }
                }
            }
        }
    }
}

TEST(BitmapEffectsExtremes, RoutinesOfSeveralNumbers)
{
    const int fewInts[] = { INT_MIN, -1, 0, 1, 3, INT_MAX };
    // SqueezeRows knows the kinds 7 to 13. The list covers all of them, the neighbours 6 and 14 on
    // either side, and values far away.
    const int kinds[] = { INT_MIN, -1, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, INT_MAX };
    std::vector<Case> cases;
    for (const int amplitude : kInts) {
        for (const int inference : fewInts) {
            for (const int mode : { INT_MIN, -1, 0, 1, 2, 3, INT_MAX }) {
                // Only the amplitude and the mode can make Wave do nothing; the modes are 0, 1 and
                // 2. An extreme inference has to be coped with but carries no promise.
                cases.push_back({ QStringLiteral("Wave(%1, %2, %3)").arg(amplitude).arg(inference).arg(mode),
                    [=](QImage& i) { fx::Wave(i, amplitude, inference, mode); },
                    when(amplitude < 1 || mode < 0 || mode > 2) });
            }
        }
    }
    for (const int amount : kInts) {
        for (const int kind : kinds) {
            // The source is a copy of the target. Qt separates the two when the target is first
            // written, so the routine goes on reading the original pixels.
            cases.push_back({ QStringLiteral("SqueezeRows(%1, %2)").arg(amount).arg(kind),
                [=](QImage& i) { fx::SqueezeRows(QImage(i), i, amount, kind); },
                when(kind < 7 || kind > 13) });
            // Unlike SqueezeRows, an unknown kind promises nothing here; only the amount 0 leaves
            // the picture as it is.
            cases.push_back({ QStringLiteral("SplitRows(%1, %2)").arg(amount).arg(kind),
                [=](QImage& i) { fx::SplitRows(QImage(i), i, amount, kind); }, when(amount == 0) });
        }
    }
    // The centre of the turn may lie far outside the picture. Only an angle that is not finite
    // promises no change; for an angle of 0 the pixels are not compared.
    for (const int cx : fewInts) {
        for (const int cy : fewInts) {
            for (const Real angle : kReals) {
                cases.push_back(
                    { QStringLiteral("SmoothRotate(%1, %2, %3)").arg(cx).arg(cy).arg(number(angle)),
                        [=](QImage& i) { fx::SmoothRotate(QImage(i), i, cx, cy, angle); },
                        when(!std::isfinite(angle)) });
            }
        }
    }
    using Ripple = void (*)(const QImage&, QImage&, Real, int);
    const Ripple ripples[] = { fx::Ripple1, fx::Ripple2, fx::Ripple3, fx::Ripple4, fx::Ripple5, fx::Ripple6,
        fx::Ripple7, fx::Ripple8 };
    for (std::size_t n = 0; n < std::size(ripples); ++n) {
        for (const Real scale : kReals) {
            for (const int period : fewInts) {
                // A local copy of the pointer, so that the case captures this one routine and not
                // the table.
                const Ripple ripple = ripples[n];
                // Comparing with 0 covers -0.0 too, while the smallest positive scales count as
                // real values and only have to be survived.
                cases.push_back(
                    { QStringLiteral("Ripple%1(%2, %3)").arg(n + 1).arg(number(scale)).arg(period),
                        [=](QImage& i) { ripple(QImage(i), i, scale, period); },
                        when(period < 1 || scale == 0 || !std::isfinite(scale)) });
            }
        }
    }
    for (const Real strength : kReals) {
        cases.push_back({ QStringLiteral("FishEye(%1)").arg(number(strength)),
            [=](QImage& i) { fx::FishEye(QImage(i), i, strength); }, when(!std::isfinite(strength)) });
        cases.push_back({ QStringLiteral("Blend(%1)").arg(number(strength)),
            [=](QImage& i) {
                // The second picture is made inside the case, since its size is known only when
                // the case runs. White differs from the base picture, so a blend at a strength
                // that promises no change would show.
                QImage other(i.size(), QImage::Format_RGB32);
                other.fill(Qt::white);
                fx::Blend(QImage(i), other, i, strength);
            },
            when(!std::isfinite(strength) || strength > 1e6L || strength < -1e6L || strength == 0) });
        // Every strength meets every turbulence, since one unusable value has to be enough to
        // leave the picture alone even when the other is ordinary.
        for (const Real turbulence : kReals) {
            cases.push_back({ QStringLiteral("Plasma(%1, %2)").arg(number(strength), number(turbulence)),
                [=](QImage& i) { fx::Plasma(QImage(i), QImage(i), i, strength, turbulence); },
                when(!std::isfinite(strength) || !std::isfinite(turbulence)) });
        }
    }
    struct Corners {
        Real x0, y0, x1, y1;
    };
    const Real nan = RealLimits::quiet_NaN();
    const Real inf = RealLimits::infinity();
    const Real big = RealLimits::max();
    // The first region is an ordinary one. In the second all corners are finite, yet the width,
    // twice the largest number, overflows to infinity. The last is so narrow that its share for
    // one pixel rounds to 0 or to the whole width.
    const Corners corners[] = { { -2, -1, 1, 1 }, { -big, -big, big, big }, { nan, 0, 1, 1 },
        { 0, 0, inf, 1 }, { 0, -inf, 1, 1 }, { 0, 0, RealLimits::denorm_min(), RealLimits::denorm_min() } };
    for (const int limit : { INT_MIN, 0, 16, INT_MAX }) {
        for (const Corners& c : corners) {
            for (const bool mandelbrot : { true, false }) {
                const bool finite = std::isfinite(c.x0) && std::isfinite(c.y0) && std::isfinite(c.x1)
                    && std::isfinite(c.y1);
                // Only corners that are not finite promise an untouched picture. A limit of 0 or
                // INT_MIN carries no such promise and is checked for returning with size and
                // format kept.
                cases.push_back({ QStringLiteral("DrawFractal(%1, %2, %3, %4, %5, %6)")
                                      .arg(limit)
                                      .arg(number(c.x0), number(c.y0), number(c.x1), number(c.y1))
                                      .arg(mandelbrot),
                    [=](QImage& i) { fx::DrawFractal(i, limit, c.x0, c.y0, c.x1, c.y1, mandelbrot); },
                    when(!finite) });
            }
        }
    }
    runAll(cases);
}

// A pass count that overflows a counter: the blur ends once a pass changes
// nothing, with the picture every further pass would give.
TEST(BitmapEffectsExtremes, AHugeBlurEndsAtThePictureEveryFurtherPassGives)
{
    for (const QSize size : kSizes) {
        QImage blurred = picture(size);
        fx::MultiPassBlur(blurred, INT_MAX);
        QImage again = blurred;
        // One more pass by hand has to change nothing, which shows that the blur stopped at a
        // settled picture and not merely early. A FourPointBlur of 3 is what MultiPassBlur does in
        // one pass.
        fx::FourPointBlur(again, 3);
        EXPECT_EQ(again, blurred) << size.width() << "x" << size.height();
        QImage bounded = picture(size);
        // The bound is high enough that these pictures have settled before it is reached, so
        // capping the count does not alter the result.
        fx::MultiPassBlur(bounded, fx::kMostBlurPasses);
        EXPECT_EQ(bounded, blurred);
    }
    // A small count is run as given.
    QImage twice = picture({ 7, 5 });
    // A count of 1 means two passes, as the two calls by hand below show.
    fx::MultiPassBlur(twice, 1);
    QImage byHand = picture({ 7, 5 });
    fx::FourPointBlur(byHand, 3);
    fx::FourPointBlur(byHand, 3);
    EXPECT_EQ(twice, byHand);
}

TEST(BitmapEffectsExtremes, BlurRadiiBeyondTheBoundBlurAsTheBound)
{
    // The radius is a fifth of the negated value, rounded: 2147483648 / 5 = 429496729.6 gives
    // 429496730, and 1000 / 5 = 200. The negation needs a type wider than int, because 2147483648
    // does not fit one.
    EXPECT_EQ(blurRadiusForSharpness(INT_MIN), 429496730);
    EXPECT_EQ(blurRadiusForSharpness(-1000), 200);
    const QImage base = picture({ 7, 5 });
    const QImage bound = gaussianBlurred(base, kMostBlurRadius);
    EXPECT_EQ(gaussianBlurred(base, INT_MAX), bound);
    // INT_MIN first becomes the radius 429496730 and is then cut to the bound, so this covers the
    // way through both functions.
    EXPECT_EQ(sharpnessApplied(base, INT_MIN), bound);
    // Without this the equalities above would also hold for a blur that did nothing at all.
    EXPECT_NE(bound, base);
}

TEST(BitmapEffectsExtremes, TextWithExtremeSizesAndShadows)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // When drawsNothing is false, the pixels are not compared. It does not say that text becomes
    // visible: at a scale of 1e-300 or a centre of 1e300 there may be nothing to see.
    struct Variant {
        double pixelSize, scale, shadow;
        QPointF centre;
        bool drawsNothing;
    };
    // The size has to be finite, positive and not too large: 2e5 draws nothing, while 9e4 is still
    // accepted. Scale and centre have to be finite and the scale not 0. A shadow distance that is
    // not finite does not hold back the text itself. The usual centre (3, 2) is the middle pixel
    // of the 7x5 picture and lies outside the 1x1 one.
    const Variant variants[] = {
        { 32, 1, 2, { 3, 2 }, false },
        { nan, 1, 2, { 3, 2 }, true },
        { inf, 1, 2, { 3, 2 }, true },
        { 1e300, 1e300, 2, { 3, 2 }, true },
        { 2e5, 1, 2, { 3, 2 }, true },
        { -5, 1, 2, { 3, 2 }, true },
        { 32, 0, 2, { 3, 2 }, true },
        { 32, nan, 2, { 3, 2 }, true },
        { 32, inf, 2, { 3, 2 }, true },
        { 32, 1e-300, 2, { 3, 2 }, false },
        { 32, 1, nan, { 3, 2 }, false },
        { 32, 1, inf, { 3, 2 }, false },
        { 32, 1, -inf, { 3, 2 }, false },
        { 32, 1, 1e300, { 3, 2 }, false },
        { 9e4, 1, 1e300, { 3, 2 }, false },
        { 32, 1, 2, { nan, 2 }, true },
        { 32, 1, 2, { 3, inf }, true },
        { 32, 1, 2, { 1e300, -1e300 }, false },
    };
    std::vector<Case> cases;
    // The loop takes RaisedExtraLight as the last look; one added after it in the enumeration
    // would not be tested until this limit is changed.
    for (int look = 0; look <= int(TextLook::RaisedExtraLight); ++look) {
        for (const Variant& v : variants) {
            // Neither end of the range is a whole number of turns: INT_MAX leaves 127 degrees over
            // and INT_MIN leaves -128, so the text really is drawn at a slant.
            for (const int degrees : { INT_MIN, INT_MAX }) {
                EffectText text;
                // Two lines of different length, so that line breaking and placing the shorter
                // line are part of every case.
                text.text = QStringLiteral("Wx\nW");
                text.pixelSize = v.pixelSize;
                text.shadowDistance = v.shadow;
                text.degrees = degrees;
                text.look = TextLook(look);
                text.colour = Qt::white;
                // The case copies the text and the variant, since both belong to the loops and the
                // cases run only after these have ended.
                cases.push_back({ QStringLiteral("drawEffectText(look %1, size %2, scale %3, shadow %4, %5°)")
                                      .arg(look)
                                      .arg(v.pixelSize)
                                      .arg(v.scale)
                                      .arg(v.shadow)
                                      .arg(degrees),
                    [=](QImage& i) { drawEffectText(i, text, v.centre, v.scale); }, when(v.drawsNothing) });
            }
        }
    }
    runAll(cases);
}

} // namespace
} // namespace vx
