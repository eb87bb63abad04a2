/*
 * Changes pictures pixel by pixel in 32-bit format. The functions with a single image work in
 * place, so their loop order decides whether a read sees an old or a changed pixel. The others
 * work on a local copy and assign the destination at the end, which lets source and destination be
 * the same object. FishEye and Twist compute for each target pixel a source point and fetch its
 * colour through wrapSample. Channels are replaced through withChannels, which keeps the alpha of
 * the pixel it is given.
 */
#include "imaging/BitmapEffects.h"
#include "imaging/BitmapEffectsPixels.h"

#include "common/RandomGen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

namespace vx::fx {

using namespace pixels;

namespace {

// Rounding half to even under the default rounding mode.
long long nearest(long double v)
{
    return std::llrint(v);
}

// Takes a long long so that callers can scale by a large amount and clamp afterwards.
int clampByte(long long v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : int(v));
}

// Masks each channel to its low byte instead of clamping, so a value that can leave 0..255 must go
// through clampByte first.
QRgb withChannels(QRgb old, int r, int g, int b)
{
    return (old & 0xff000000u) | (QRgb(r & 0xff) << 16) | (QRgb(g & 0xff) << 8) | QRgb(b & 0xff);
}

// Applies f to every channel of every pixel.
template <typename F> void perChannel(QImage& image, F f)
{
    ensure32(image);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb* p = row(image, y);
        for (int x = 0; x < w; ++x) {
            p[x] = withChannels(p[x], f(qRed(p[x])), f(qGreen(p[x])), f(qBlue(p[x])));
        }
    }
}

// The destination of a source-into-destination routine: the source's size and
// format, starting as a copy of the source (which may be the same object).
QImage sourceCopy(const QImage& source)
{
    QImage s = as32(source);
    return s;
}

} // namespace

// Moves each channel away from 127 by its distance times amount / 255. With amount 100, 200
// becomes 228 and 50 becomes 20. A negative amount pulls towards 127, and -255 makes everything
// 127.
void Contrast(QImage& image, int amount)
{
    perChannel(image, [amount](int v) {
        const long long d = (std::llabs(127 - v) * (long long)amount) / 255;
        return clampByte(v > 127 ? v + d : v - d);
    });
}

// Adds a share of the distance to white: with amount 100, 55 gains 200 * 100 / 255 = 78 and
// becomes 133. An amount of 255 gives white; a negative one darkens, but leaves 255 as it is.
void Lightness(QImage& image, int amount)
{
    perChannel(image, [amount](int v) { return clampByte(v + ((255 - v) * (long long)amount) / 255); });
}

// Scales each channel's distance from the pixel's mean. Here 255 is the neutral amount and 0 gives
// grey. With 510, (200, 100, 30) has the mean 110 and becomes (255, 90, 0) after clamping.
void Saturation(QImage& image, int amount)
{
    ensure32(image);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb* p = row(image, y);
        for (int x = 0; x < w; ++x) {
            const int r = qRed(p[x]), g = qGreen(p[x]), b = qBlue(p[x]);
            const int m = (b + g + r) / 3;
            auto f = [m, amount](int v) { return clampByte(m + ((v - m) * (long long)amount) / 255); };
            p[x] = withChannels(p[x], f(r), f(g), f(b));
        }
    }
}

// Each channel gets its own draw, in the order blue, green, red; another order would give a
// different picture from the same random sequence. Taking off half lets the noise darken too: with
// amount 10, a draw of 2 means -3.
void ColorNoise(QImage& image, int amount)
{
    if (amount < 0) {
        return;
    }
    ensure32(image);
    const int w = image.width();
    const int half = amount / 2;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* p = row(image, y);
        for (int x = 0; x < w; ++x) {
            const int b = clampByte(qBlue(p[x]) + Random(amount) - half);
            const int g = clampByte(qGreen(p[x]) + Random(amount) - half);
            const int r = clampByte(qRed(p[x]) + Random(amount) - half);
            p[x] = withChannels(p[x], r, g, b);
        }
    }
}

// One draw serves all three channels, so the noise shifts brightness and leaves the differences
// between channels alone, except where a channel is clamped.
void MonoNoise(QImage& image, int amount)
{
    if (amount < 0) {
        return;
    }
    ensure32(image);
    const int w = image.width();
    const int half = amount / 2;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* p = row(image, y);
        for (int x = 0; x < w; ++x) {
            const int n = Random(amount) - half;
            p[x] = withChannels(
                p[x], clampByte(qRed(p[x]) + n), clampByte(qGreen(p[x]) + n), clampByte(qBlue(p[x]) + n));
        }
    }
}

namespace {

// One pass of the four-point blur; whether it changed any pixel.
bool fourPointBlurPass(QImage& image, int offset)
{
    if (offset <= 0 || image.isNull()) {
        return false;
    }
    ensure32(image);
    const int w = image.width();
    const int h = image.height();
    // The far neighbour folds back to size - index; for index 0 with an
    // offset at least the size that is one past the end, so the last row
    // (column) is used instead.
    auto far = [offset](int i, int size) {
        // With size 10 and offset 3, index 6 gives 9, while index 7 folds back to 10 - 7 = 3.
        if (offset < size - i) {
            return i + offset;
        }
        return std::min(size - i, size - 1);
    };
    // An index closer to the start than the offset stands for itself: with offset 3, index 2 stays
    // 2 and index 3 gives 0.
    auto near = [offset](int i) { return offset <= i ? i - offset : i; };
    std::vector<int> left(w), right(w);
    for (int x = 0; x < w; ++x) {
        left[x] = near(x);
        right[x] = far(x, w);
    }
    bool changed = false;
    for (int y = 0; y < h; ++y) {
        // The pass reads the picture it is writing. Rows above y are already blurred and rows
        // below are not, so the top-down order is part of the result; a separate output image
        // would give a different picture.
        const QRgb* up = row(image, near(y));
        const QRgb* down = row(image, far(y, h));
        QRgb* p = row(image, y);
        for (int x = 0; x < w; ++x) {
            const QRgb a = up[left[x]], b = down[left[x]], c = up[right[x]], d = down[right[x]];
            const QRgb blurred = withChannels(p[x], (qRed(a) + qRed(b) + qRed(c) + qRed(d)) >> 2,
                (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d)) >> 2,
                (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d)) >> 2);
            // The shift by 2 rounds the mean down, so neighbours 10, 10, 10, 11 give 10. Comparing
            // before the write is what lets MultiPassBlur stop early.
            changed = changed || blurred != p[x];
            p[x] = blurred;
        }
    }
    return changed;
}

} // namespace

void FourPointBlur(QImage& image, int offset)
{
    fourPointBlurPass(image, offset);
}

void MultiPassBlur(QImage& image, int passes)
{
    if (passes < 0) {
        return;
    }
    // One pass more than asked for: 0 still blurs once. The limit is applied before the 1 is
    // added, so a huge count cannot overflow.
    const int runs = std::min(passes, kMostBlurPasses - 1) + 1;
    for (int i = 0; i < runs; ++i) {
        // A pass that changes nothing has reached the picture every further
        // pass would give.
        if (!fourPointBlurPass(image, 3)) {
            return;
        }
    }
}

// Each block takes the colour of its top left pixel: with size 8, pixel (13, 21) copies (8, 16).
// Working in place is possible because that corner is written with its own value. Whole pixels are
// copied, alpha included.
void Mosaic(QImage& image, int blockSize)
{
    if (blockSize < 1) {
        return;
    }
    ensure32(image);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* top = row(image, y - y % blockSize);
        QRgb* p = row(image, y);
        for (int x = 0; x < w; ++x) {
            p[x] = top[x - x % blockSize];
        }
    }
}

// Makes opposite edges meet: the top row becomes a copy of the bottom row and the right column a
// copy of the left one, and a band next to each fades into the picture. A height of 100 and a
// divisor of 5 give a band of 20 rows.
void SeamlessEdges(QImage& image, int divisor)
{
    if (divisor < 1 || image.isNull()) {
        return;
    }
    ensure32(image);
    const int w = image.width();
    const int h = image.height();
    // With a divisor of 1 the band would reach one row past the bottom.
    const int nr = std::min(h / divisor, h - 1);
    const int nc = w / divisor;
    auto blend = [](int from, int to, int steps, int i) {
        // Linear fade: from 100 to 200 in 20 steps, step 5 gives 125. The loops that call it do
        // not run for a band of 0, so steps is not 0 here.
        return clampByte(nearest((long double)(to - from) / steps * i + from));
    };
    // Must come before the fade, which starts from this new top row and ends at row nr, itself
    // left unchanged.
    std::copy_n(row(image, h - 1), w, row(image, 0));
    const QRgb* first = row(image, 0);
    const QRgb* last = row(image, nr);
    for (int y = 1; y < nr; ++y) {
        QRgb* p = row(image, y);
        for (int x = 0; x < w; ++x) {
            p[x] = withChannels(p[x], blend(qRed(first[x]), qRed(last[x]), nr, y),
                blend(qGreen(first[x]), qGreen(last[x]), nr, y),
                blend(qBlue(first[x]), qBlue(last[x]), nr, y));
        }
    }
    // The columns follow the rows, so the right edge copies a left edge that already holds the
    // vertical fade.
    for (int y = 0; y < h; ++y) {
        QRgb* p = row(image, y);
        p[w - 1] = p[0];
        const QRgb end = p[w - 1];
        for (int i = 1; i < nc; ++i) {
            // Read anew in each step, because the last one, i = nc - 1, writes this very column;
            // by then its old value has been used.
            const QRgb band = p[w - nc];
            p[w - 1 - i] = withChannels(p[w - 1 - i], blend(qRed(end), qRed(band), nc, i),
                blend(qGreen(end), qGreen(band), nc, i), blend(qBlue(end), qBlue(band), nc, i));
        }
    }
}

// Averages each pixel with the inverse of the one three to the right and one below. Flat areas
// become 127, and 200 against 100 gives 177. The row below is still unchanged when read, as the
// loop runs downwards. The last row and the last three columns have no such partner and stay as
// they are.
void Emboss(QImage& image)
{
    ensure32(image);
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y + 1 < h; ++y) {
        QRgb* p = row(image, y);
        const QRgb* below = row(image, y + 1);
        for (int x = 0; x + 3 < w; ++x) {
            const QRgb o = below[x + 3];
            p[x] = withChannels(p[x], ((255 - qRed(o)) + qRed(p[x])) >> 1,
                ((255 - qGreen(o)) + qGreen(p[x])) >> 1, ((255 - qBlue(o)) + qBlue(p[x])) >> 1);
        }
    }
}

namespace {

enum class Channel { Red, Green, Blue };

// Turns the chosen channel into 255 or 0. Both limits are exclusive: with 100 and 200, 150 gives
// 255 while 100 and 200 give 0, so a low of -1 is needed to let 0 pass. clearOthers decides
// whether the other two channels become 0 or keep their values.
void filter(QImage& image, Channel channel, bool clearOthers, int low, int high)
{
    ensure32(image);
    const int w = image.width();
    auto pass = [low, high](int v) { return low < v && v < high ? 255 : 0; };
    for (int y = 0; y < image.height(); ++y) {
        QRgb* p = row(image, y);
        for (int x = 0; x < w; ++x) {
            int r = qRed(p[x]), g = qGreen(p[x]), b = qBlue(p[x]);
            if (clearOthers) {
                r = channel == Channel::Red ? pass(r) : 0;
                g = channel == Channel::Green ? pass(g) : 0;
                b = channel == Channel::Blue ? pass(b) : 0;
            } else if (channel == Channel::Red) {
                r = pass(r);
            } else if (channel == Channel::Green) {
                g = pass(g);
            } else {
                b = pass(b);
            }
            p[x] = withChannels(p[x], r, g, b);
        }
    }
}

} // namespace

void FilterRed(QImage& image, int low, int high)
{
    filter(image, Channel::Red, true, low, high);
}

void FilterGreen(QImage& image, int low, int high)
{
    filter(image, Channel::Green, true, low, high);
}

void FilterBlue(QImage& image, int low, int high)
{
    filter(image, Channel::Blue, true, low, high);
}

void FilterXRed(QImage& image, int low, int high)
{
    filter(image, Channel::Red, false, low, high);
}

void FilterXGreen(QImage& image, int low, int high)
{
    filter(image, Channel::Green, false, low, high);
}

void FilterXBlue(QImage& image, int low, int high)
{
    filter(image, Channel::Blue, false, low, high);
}

// Inverts pixels whose mean is strictly above the threshold. At 128, (200, 180, 100) has the mean
// 160 and becomes (55, 75, 155); at 255 nothing changes.
void Solarize(const QImage& source, QImage& destination, int threshold)
{
    QImage d = sourceCopy(source);
    const int w = d.width();
    for (int y = 0; y < d.height(); ++y) {
        QRgb* p = row(d, y);
        for (int x = 0; x < w; ++x) {
            const int r = qRed(p[x]), g = qGreen(p[x]), b = qBlue(p[x]);
            if ((b + g + r) / 3 > threshold) {
                p[x] = withChannels(p[x], 255 - r, 255 - g, 255 - b);
            }
        }
    }
    destination = d;
}

// Rounds each channel to the nearest multiple of step, capped at 255. With step 100, 50 gives 0,
// 150 gives 200 and 255 gives 255 instead of 300. A step below 1 yields a plain copy.
void Posterize(const QImage& source, QImage& destination, int step)
{
    QImage d = sourceCopy(source);
    if (step >= 1) {
        int table[256];
        for (int v = 0; v < 256; ++v) {
            table[v] = int(std::min<long long>(255, step * nearest((long double)v / step)));
        }
        const int w = d.width();
        for (int y = 0; y < d.height(); ++y) {
            QRgb* p = row(d, y);
            for (int x = 0; x < w; ++x) {
                p[x] = withChannels(p[x], table[qRed(p[x])], table[qGreen(p[x])], table[qBlue(p[x])]);
            }
        }
    }
    destination = d;
}

namespace {

// One axis of the wrapping bilinear sample: the base index after wrapping
// and the weights of it and of its neighbour. Computed without converting
// far-away coordinates to int.
struct Axis {
    int index;
    float w0;
    float w1;
};

// With size 10, 12.25 gives index 2 with weights 0.75 and 0.25; -2.25 gives index 7 with weights
// 0.25 and 0.75, that is 7.75. The remainder is taken in double before the conversion, which keeps
// the index within 0..size-1.
Axis wrapAxis(float f, int size)
{
    const float t = std::trunc(f);
    Axis a;
    if (f >= 0) {
        a.w1 = f - t;
        a.w0 = 1 - a.w1;
    } else {
        a.w0 = t - f;
        a.w1 = 1 - a.w0;
    }
    const double td = t;
    if (td < 0) {
        a.index = (size - 1) - int(std::fmod(-td, double(size)));
    } else if (td > size - 1) {
        a.index = int(std::fmod(td, double(size)));
    } else {
        a.index = int(td);
    }
    return a;
}

// Needs a picture that is not null; both callers return early for one. The colour is the weighted
// mean of four pixels, the alpha that of the base pixel.
QRgb wrapSample(const QImage& s, float fx, float fy)
{
    const int w = s.width();
    const int h = s.height();
    if (!std::isfinite(fx) || !std::isfinite(fy)) {
        // A point at infinity has no neighbours; the corner stands in.
        fx = 0;
        fy = 0;
    }
    const Axis ax = wrapAxis(fx, w);
    const Axis ay = wrapAxis(fy, h);
    const float wx[2] = { ax.w0, ax.w1 };
    const float wy[2] = { ay.w0, ay.w1 };
    float sr = 0, sg = 0, sb = 0;
    for (int i = 0; i < 2; ++i) {
        // Past the last column the neighbour is column 0: index w - 1 with i = 1 gives w - (w - 1)
        // - 1 = 0. Rows wrap likewise.
        const int col = ax.index + i < w ? ax.index + i : w - ax.index - i;
        for (int j = 0; j < 2; ++j) {
            const int rw = ay.index + j < h ? ay.index + j : h - ay.index - j;
            const QRgb c = row(s, rw)[col];
            const float k = wx[i] * wy[j];
            sb += k * float(qBlue(c));
            sg += k * float(qGreen(c));
            sr += k * float(qRed(c));
        }
    }
    const QRgb base = row(s, ay.index)[ax.index];
    return withChannels(base, clampByte(nearest(sr)), clampByte(nearest(sg)), clampByte(nearest(sb)));
}

// atan covers just the right half plane, so pi is added for a negative dx: (-1, 1) gives 3/4 pi. A
// dx of 0 is handled first to avoid the division.
float polarAngle(float dx, float dy)
{
    const float halfPi = std::numbers::pi_v<float> / 2;
    if (dx == 0) {
        return dy > 0 ? halfPi : -halfPi;
    }
    const float a = std::atan(dy / dx);
    return dx < 0 ? a + std::numbers::pi_v<float> : a;
}

} // namespace

// An existing destination sets the size of the result, while the centre comes from the source. A
// null source leaves the destination untouched, and a strength that is not finite copies the
// source.
void FishEye(const QImage& source, QImage& destination, long double strength)
{
    const QImage s = as32(source);
    if (s.isNull()) {
        return;
    }
    QImage d = destination.isNull() ? s : as32(destination);
    // The local image may share its pixels with the source; detaching first keeps s unchanged
    // while it is being sampled.
    d.detach();
    if (!std::isfinite(strength)) {
        destination = s;
        return;
    }
    const float xmid = float(s.width()) / 2;
    const float ymid = float(s.height()) / 2;
    const long double largest = std::numeric_limits<float>::max();
    const float radius = float(std::clamp<long double>(d.width() * strength, -largest, largest));
    // The factor of the previous pixel is reused where it cannot be computed;
    // before the first pixel it is 0.
    float n = 0;
    for (int ty = 0; ty < d.height(); ++ty) {
        QRgb* p = row(d, ty);
        for (int tx = 0; tx < d.width(); ++tx) {
            const float dx = float(tx) - xmid;
            const float dy = float(ty) - ymid;
            const float r = std::sqrt(dx * dx + dy * dy);
            float fx = xmid, fy = ymid;
            if (r != 0) {
                if (r != radius && radius != 0) {
                    // With a radius of 200, a pixel 50 from the centre samples at about 33, which
                    // enlarges the middle; at 100 it samples its own place, and at 150 it samples
                    // at 300, where wrapSample wraps around.
                    const float q = 1 / (1 - r / radius) - 1;
                    if (q != 0) {
                        n = radius / 2 * q;
                    }
                }
                fx = dx * n / r + xmid;
                fy = dy * n / r + ymid;
            }
            p[tx] = wrapSample(s, fx, fy);
        }
    }
    destination = d;
}

// The turn grows with the distance from the centre by r / amount radians, so a larger amount
// twists less: at 50, a pixel 100 away is turned by 2 radians. The added quarter turn applies at
// every distance. An amount below 1 copies the source.
void Twist(const QImage& source, QImage& destination, int amount)
{
    const QImage s = as32(source);
    if (s.isNull()) {
        return;
    }
    QImage d = s;
    d.detach();
    if (amount >= 1) {
        const float cx = float(s.width() - 1) / 2;
        const float cy = float(s.height() - 1) / 2;
        const float a = float(amount);
        const float halfPi = std::numbers::pi_v<float> / 2;
        for (int ty = 0; ty < d.height(); ++ty) {
            QRgb* p = row(d, ty);
            for (int tx = 0; tx < d.width(); ++tx) {
                const float dx = float(tx) - cx;
                const float dy = float(ty) - cy;
                const float r = std::sqrt(dx * dx + dy * dy);
                float fx = cx, fy = cy;
                if (r != 0) {
                    const float theta = polarAngle(dx, dy) - r / a + halfPi;
                    fx = r * std::cos(theta) + cx;
                    fy = r * std::sin(theta) + cy;
                }
                p[tx] = wrapSample(s, fx, fy);
            }
        }
    }
    destination = d;
}

// The blue channel of the index picture selects one of 256 offsets, and each pixel is fetched from
// that far away in the picture. Where the offset leads outside, the destination keeps its pixel,
// so its former content shows through. Index and destination must be at least as large as the
// picture, or nothing happens.
void Plasma(const QImage& picture, const QImage& index, QImage& destination, long double scale,
    long double turbulence)
{
    const QImage p = as32(picture);
    const QImage x = as32(index);
    const int w = p.width();
    const int h = p.height();
    if (p.isNull() || x.width() < w || x.height() < h || destination.width() < w || destination.height() < h
        || !std::isfinite(scale) || !std::isfinite(turbulence)) {
        return;
    }
    if (turbulence < 10) {
        turbulence = 10;
    }
    if (scale < 5) {
        scale = 5;
    }
    // Beyond this every offset leaves the picture anyway.
    scale = std::min<long double>(scale, 1e9L);
    // The offsets lie on a circle of radius scale. With scale 20 and turbulence 100, value 0 reads
    // 20 rows below and value 157 reads 20 columns to the left.
    long long dxTab[256], dyTab[256];
    for (int i = 0; i < 256; ++i) {
        dxTab[i] = nearest(-scale * std::sin(i / turbulence));
        dyTab[i] = nearest(scale * std::cos(i / turbulence));
    }
    QImage d = as32(destination);
    d.detach();
    for (int y = 0; y < h; ++y) {
        const QRgb* xi = row(x, y);
        QRgb* out = row(d, y);
        for (int xx = 0; xx < w; ++xx) {
            const int v = qBlue(xi[xx]);
            const long long sx = xx + dxTab[v];
            const long long sy = y + dyTab[v];
            if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                const QRgb c = row(p, int(sy))[sx];
                out[xx] = withChannels(out[xx], qRed(c), qGreen(c), qBlue(c));
            }
        }
    }
    destination = d;
}

namespace {

// The whole picture shrunk (nearest neighbour) into a size x size tile.
QImage makeTile(const QImage& image, int size)
{
    QImage tile(size, size, image.format());
    const int w = image.width();
    const int h = image.height();
    for (int ty = 0; ty < size; ++ty) {
        // The index stays below h because ty is below size; 300 rows into a tile of 100 take row
        // 30 for ty = 10. The product is formed in long long so that it cannot overflow int.
        const QRgb* src = row(image, int((long long)ty * h / size));
        QRgb* out = row(tile, ty);
        for (int tx = 0; tx < size; ++tx) {
            out[tx] = src[(long long)tx * w / size];
        }
    }
    return tile;
}

void drawTiles(QImage& image, int tileSize, bool overlapping)
{
    ensure32(image);
    const int w = image.width();
    const int h = image.height();
    // A tile is at most half the picture in either direction; a picture less than 2 pixels wide or
    // high is left alone.
    const int d = std::min({ w / 2, tileSize, h / 2 });
    if (d < 1) {
        return;
    }
    // The tile must be made before the loops, since they overwrite the picture it is taken from.
    const QImage tile = makeTile(image, d);
    // Overlapping tiles advance by two thirds of their size: with 30 the step is 20, and each
    // later tile covers the last third of its neighbour. Even a size of 1 rounds to a step of 1,
    // so the loops advance.
    const int step = overlapping ? int(nearest(2.0L * d / 3)) : d;
    for (int y = 0; y < h; y += step) {
        for (int x = 0; x < w; x += step) {
            // Cuts the tile at the right edge; the condition of the row loop does the same at the
            // bottom.
            const int cw = std::min(d, w - x);
            for (int ty = 0; ty < d && y + ty < h; ++ty) {
                std::copy_n(row(tile, ty), cw, row(image, y + ty) + x);
            }
        }
    }
}

} // namespace

void TileSplit(QImage& image, int tileSize)
{
    drawTiles(image, tileSize, false);
}

void TileOverlapping(QImage& image, int tileSize)
{
    drawTiles(image, tileSize, true);
}

} // namespace vx::fx
