// The pixel effects: fade, pivots, pixelate, dissolve, random bars and
// channel mix. They work on pixel values rather than on clip shapes.
//
// "Moves toward the new value by weight w" (0 <= w <= 256) means, for one
// colour byte d of the frame and the byte n of the new picture at the same
// place, d := d + floor(w * (n - d) / 256). Since 256 d is a multiple of 256
// that equals ((256 - w) * d + w * n) >> 8, a sum that is never negative and
// fits 16 bits, so the bytes of several pixels are mixed side by side in
// 16-bit lanes.
//
// The effects that draw random numbers (dissolve, random bars, channel mix)
// draw from a local generator seeded with the new picture's token: every
// frame of one transition sees the same draws, only the threshold against
// the progress moves, so whatever was shown at one progress stays shown at
// every larger one, and the program-wide sequence is left where it was.

#include "common/NumberUtils.h"
#include "common/RandomGen.h"
#include "effects/TransEffect.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

namespace {

// Blue, green and red (channels 0, 1, 2) of every pixel of the frame moved
// toward the new picture by their own weights (0: kept, 256: the new value);
// the fourth byte kept.
void mixChannels(Frame32& display, const Frame32& image, int W, int H, const std::array<int, 3>& weights)
{
    const int w0 = weights[0], w1 = weights[1], w2 = weights[2];
#if defined(__SSE2__)
    // Four pixels at a time, one 16-bit lane per byte: (256 - w) d + w n is
    // at most 255 * 256 and fits its lane. The fourth byte has weight 0,
    // that is 256 * d >> 8.
    const __m128i take
        = _mm_setr_epi16(short(w0), short(w1), short(w2), 0, short(w0), short(w1), short(w2), 0);
    const __m128i keep = _mm_setr_epi16(short(256 - w0), short(256 - w1), short(256 - w2), 256,
        short(256 - w0), short(256 - w1), short(256 - w2), 256);
    const __m128i zero = _mm_setzero_si128();
#endif
    for (int y = 0; y < H; ++y) {
        quint32* d = display.row(y);
        const quint32* s = image.row(y);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= W; x += 4) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i lo
                = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), keep),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), take)),
                    8);
            const __m128i hi
                = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), keep),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), take)),
                    8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < W; ++x) {
            const quint32 dp = d[x];
            const quint32 sp = s[x];
            quint32 out = dp & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                const int w = weights[std::size_t(c)];
                const quint32 v
                    = (quint32(256 - w) * ((dp >> shift) & 0xFFu) + quint32(w) * ((sp >> shift) & 0xFFu))
                    >> 8;
                out |= v << shift;
            }
            d[x] = out;
        }
    }
}

// 119: every pixel's blue, green and red move toward the new value by
// weight MulDiv(256, P, 100).
void fade(Frame32& display, const Frame32& image, int W, int H, int, int, int progress)
{
    const int w = MulDiv(256, progress, 100);
    mixChannels(display, image, W, H, { w, w, w });
}

// 120-123: the new picture turns into place about a point just outside one
// corner, from a quarter turn away to its final position; the angle shrinks
// linearly with the progress.
double pivotAngle(int sign, int progress)
{
    return sign * (100 - progress) * std::numbers::pi / 200.0;
}

void pivotFromTopLeft(Frame32& display, const Frame32& image, int, int, int, int, int progress)
{
    RotateBitmap(display, image, -1, -1, pivotAngle(1, progress));
}
void pivotFromBottomLeft(Frame32& display, const Frame32& image, int, int H, int, int, int progress)
{
    RotateBitmap(display, image, -1, H, pivotAngle(-1, progress));
}
void pivotFromTopRight(Frame32& display, const Frame32& image, int W, int, int, int, int progress)
{
    RotateBitmap(display, image, W, -1, pivotAngle(-1, progress));
}
void pivotFromBottomRight(Frame32& display, const Frame32& image, int W, int H, int, int, int progress)
{
    RotateBitmap(display, image, W, H, pivotAngle(1, progress));
}

// 168: the picture magnified about its centre until single pixels fill the
// frame, first the old picture (zooming in), then the new one (zooming
// out), the two blended around the middle.
void pixelate(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int progress)
{
    const Frame32* source = &display;
    int k = 0;
    int ex = 0;
    int ey = 0;
    if (progress <= 50) {
        k = 180 - MulDiv(progress, 82, 50);
        ex = X;
        ey = Y;
    } else {
        source = &image;
        k = MulDiv(progress - 100, 82, 50) + 180;
        ex = W - X;
        ey = H - Y;
    }
    const int xs = MulDiv(ex, k, 100);
    const int ys = MulDiv(ey, k, 100);
    // The magnified block is at least 2 x 2 pixels. On a picture of 3 pixels
    // or less in a direction it would reach past the picture's last column
    // (row); it is then moved back inside (and cut to the picture), while
    // the destination block stays as it is.
    const int sw = std::max(W - 2 * xs, 2);
    const int sh = std::max(H - 2 * ys, 2);
    const int bw = std::min(sw, W);
    const int bh = std::min(sh, H);
    const int bx = std::min(xs, W - bw);
    const int by = std::min(ys, H - bh);
    if (progress >= 41 && progress <= 59) {
        BlendRect(display, image, 5 * progress - 200, bx, by, bw, bh);
        source = &display;
    }
    stretchBlit(display, -2 * xs, -2 * ys, W + 4 * xs, H + 4 * ys, *source, bx, by, bw, bh);
}

// The draws of a local generator, several at a time. Stepping the generator
// k times maps its seed affinely, seed -> A_k seed + C_k (mod 2^32); with A_k
// and C_k at hand, the seeds of the next four draws come from the current
// seed independently of each other, instead of each waiting for the one
// before. The maps are read off the generator itself: k steps from seed 0
// give C_k, from seed 1 give A_k + C_k.
struct DrawSteps {
    std::array<quint32, 5> a {};
    std::array<quint32, 5> c {};
    DrawSteps()
    {
        RandomGen from0(0);
        RandomGen from1(1);
        a[0] = 1;
        for (std::size_t k = 1; k < a.size(); ++k) {
            from0.draw(0);
            from1.draw(0);
            c[k] = from0.seed();
            a[k] = from1.seed() - from0.seed();
        }
    }
    quint32 ahead(std::size_t k, quint32 seed) const { return a[k] * seed + c[k]; }
};

// 169: every pixel, bottom row first and each row left to right, becomes the
// new picture's pixel (all four bytes) when its draw is below P. A draw
// Random(100) is the high half of seed * 100, so it is below P exactly when
// the seed is below ceil(P * 2^32 / 100); the loop compares seeds and picks
// pixels without branching.
void dissolve(Frame32& display, const Frame32& image, int W, int H, int, int, int progress)
{
    static const DrawSteps steps;
    const quint64 limit = ((quint64(quint32(std::max(progress, 0))) << 32) + 99u) / 100u;
    quint32 seed = RandomGen(image.token()).seed();
    auto pick = [limit](quint32 drawSeed, quint32 oldPixel, quint32 newPixel) {
        const quint32 take = 0u - quint32(quint64(drawSeed) < limit);
        return (newPixel & take) | (oldPixel & ~take);
    };
    for (int y = H - 1; y >= 0; --y) {
        quint32* d = display.row(y);
        const quint32* s = image.row(y);
        int x = 0;
        for (; x + 4 <= W; x += 4) {
            const quint32 s1 = steps.ahead(1, seed);
            const quint32 s2 = steps.ahead(2, seed);
            const quint32 s3 = steps.ahead(3, seed);
            seed = steps.ahead(4, seed);
            d[x] = pick(s1, d[x], s[x]);
            d[x + 1] = pick(s2, d[x + 1], s[x + 1]);
            d[x + 2] = pick(s3, d[x + 2], s[x + 2]);
            d[x + 3] = pick(seed, d[x + 3], s[x + 3]);
        }
        for (; x < W; ++x) {
            seed = steps.ahead(1, seed);
            d[x] = pick(seed, d[x], s[x]);
        }
    }
}

// 170: every row, bottom row first, becomes the new picture's row when its
// draw is below P.
void randomBarsHorizontal(Frame32& display, const Frame32& image, int W, int H, int, int, int progress)
{
    RandomGen gen(image.token());
    for (int y = H - 1; y >= 0; --y) {
        if (gen.draw(100) < progress) {
            std::memcpy(display.row(y), image.row(y), std::size_t(W) * sizeof(quint32));
        }
    }
}

// 171: every column, from left to right, becomes the new picture's column
// when its draw is below P.
void randomBarsVertical(Frame32& display, const Frame32& image, int W, int H, int, int, int progress)
{
    RandomGen gen(image.token());
    std::vector<quint32> take(std::size_t(std::max(W, 0)));
    for (int x = 0; x < W; ++x) {
        take[std::size_t(x)] = gen.draw(100) < progress ? ~0u : 0u;
    }
    const quint32* t = take.data();
    for (int y = 0; y < H; ++y) {
        quint32* __restrict d = display.row(y);
        const quint32* __restrict s = image.row(y);
        for (int x = 0; x < W; ++x) {
            d[x] = (s[x] & t[x]) | (d[x] & ~t[x]);
        }
    }
}

// 172: the colour channels change over one by one, in an order drawn from
// the new picture's token: c1, then c2 (drawn again until it differs), then
// the remaining one. Channel numbers are byte positions: 0 blue, 1 green,
// 2 red.
void channelMix(Frame32& display, const Frame32& image, int W, int H, int, int, int progress)
{
    RandomGen gen(image.token());
    const int c1 = gen.draw(3);
    int c2 = gen.draw(3);
    while (c2 == c1) {
        c2 = gen.draw(3);
    }
    const int c3 = 3 - c1 - c2;
    std::array<int, 3> weights {};
    if (progress <= 33) {
        weights[std::size_t(c1)] = MulDiv(256, progress, 33);
    } else if (progress <= 66) {
        weights[std::size_t(c1)] = 256;
        weights[std::size_t(c2)] = MulDiv(256, progress - 33, 33);
    } else {
        weights[std::size_t(c1)] = 256;
        weights[std::size_t(c2)] = 256;
        weights[std::size_t(c3)] = MulDiv(256, progress - 66, 33);
    }
    mixChannels(display, image, W, H, weights);
}

} // namespace

void RegisterPixelEffects(EffectProcTable& procs)
{
    procs[119] = fade;
    procs[120] = pivotFromTopLeft;
    procs[121] = pivotFromBottomLeft;
    procs[122] = pivotFromTopRight;
    procs[123] = pivotFromBottomRight;
    procs[168] = pixelate;
    procs[169] = dissolve;
    procs[170] = randomBarsHorizontal;
    procs[171] = randomBarsVertical;
    procs[172] = channelMix;
}

} // namespace vx
