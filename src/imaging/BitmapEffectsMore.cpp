/*
 * Shifts, lifts, blends and masks pixels. The two column shifts share shiftDown and differ in the
 * function that supplies the next offset; the two masks share mask and differ in one flag. Blend
 * works on copies and assigns its destination at the end, so that may be one of its inputs.
 */
#include "imaging/BitmapEffects.h"
#include "imaging/BitmapEffectsPixels.h"

#include "common/RandomGen.h"

#include <algorithm>
#include <cmath>

namespace vx::fx {

using namespace pixels;

namespace {

template <typename NextOffset> void shiftDown(QImage& image, int amount, NextOffset next)
{
    if (amount < 0) {
        return;
    }
    ensure32(image);
    const int w = image.width();
    const int h = image.height();
    const int c = std::min(h / 2, amount);
    // Works upward because row y writes to rows y to y + c; going down would read rows already
    // overwritten. Starting at h - c - 1 keeps the lowest write inside the picture, provided next
    // returns 0 to c: with h = 10 and c = 3, row 6 reaches row 9.
    for (int y = h - c - 1; y >= 0; --y) {
        int d = 0;
        const QRgb* from = row(image, y);
        for (int x = 0; x < w; ++x) {
            row(image, y + d)[x] = from[x];
            d = next(d, c);
        }
    }
}

void mask(QImage& image, QRgb colour, bool keepColour)
{
    ensure32(image);
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = colour & 0x00ffffffu;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* p = row(image, y);
        for (int x = 0; x < image.width(); ++x) {
            QRgb c = p[x] & 0x00ffffffu;
            // Blacks out the key colour when keepColour is false and everything else when it is
            // true.
            if ((c == key) != keepColour) {
                c = 0;
            }
            p[x] = c == 0 ? 0u : (c | 0xff000000u);
        }
    }
}

} // namespace

void Void(QImage&, int) { }

void Blend(const QImage& first, const QImage& second, QImage& destination, long double factor)
{
    QImage f = first;
    QImage s = second;
    ensure32(f);
    ensure32(s);
    if (f.isNull() || s.width() < f.width() || s.height() < f.height() || !std::isfinite(factor)
        || std::fabs(factor) > 1e6L) {
        return;
    }
    QImage d = f;
    d.detach();
    // The mask wraps instead of clamping: 100 and 200 with factor 2 give 300, stored as 44.
    auto mix = [factor](int a, int b) { return int(std::llrint((1 - factor) * a + factor * b) & 0xff); };
    for (int y = 0; y < d.height(); ++y) {
        const QRgb* a = row(f, y);
        const QRgb* b = row(s, y);
        QRgb* out = row(d, y);
        for (int x = 0; x < d.width(); ++x) {
            out[x] = (a[x] & 0xff000000u) | (QRgb(mix(qRed(a[x]), qRed(b[x]))) << 16)
                | (QRgb(mix(qGreen(a[x]), qGreen(b[x]))) << 8) | QRgb(mix(qBlue(a[x]), qBlue(b[x])));
        }
    }
    destination = d;
}

void ShiftDown(QImage& image, int amount)
{
    shiftDown(image, amount, [](int d, int c) { return d + 1 > c ? 0 : d + 1; });
}

void ShiftDownRandom(QImage& image, int amount)
{
    // Tested here as well as in shiftDown, so that a negative amount does not reseed the
    // generator.
    if (amount < 0) {
        return;
    }
    Randomize();
    shiftDown(image, amount, [](int, int c) { return Random(c); });
}

void LiftByBrightness(QImage& image, int amount)
{
    ensure32(image);
    const QImage t = image.copy();
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* from = row(t, y);
        for (int x = 0; x < w; ++x) {
            const QRgb c = from[x];
            const long long up
                = std::llrint((long double)(qBlue(c) + qGreen(c) + qRed(c)) / 3 / 255 * amount);
            // Rows run downward, so where two pixels land on one spot the one from the lower row
            // wins.
            const long long target = y - up;
            if (target >= 0 && target < h) {
                row(image, int(target))[x] = c;
            }
        }
    }
}

void MaskColor(QImage& image, QRgb colour)
{
    mask(image, colour, false);
}

void MaskOtherColors(QImage& image, QRgb colour)
{
    mask(image, colour, true);
}

} // namespace vx::fx
