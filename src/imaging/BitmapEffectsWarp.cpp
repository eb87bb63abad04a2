/*
 * Moves pixels to new places: rows squeezed or split, pictures rotated, waves and ripples. Apart
 * from Wave, which edits its picture in place from a copy, the routines read a 32-bit copy of the
 * source, write into a separate picture and assign the destination last. Rotation goes from each
 * destination pixel back to the source; the wave and the ripples push source pixels forward, so
 * spots where nothing lands keep what they held.
 */
#include "imaging/BitmapEffects.h"
#include "imaging/BitmapEffectsPixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vx::fx {

using namespace pixels;

namespace {

// The picture a remap writes into: the destination (a copy of the source
// when it is null), detached so that the source stays readable.
QImage target(const QImage& source32, const QImage& destination)
{
    QImage d = destination.isNull() ? source32 : as32(destination);
    d.detach();
    return d;
}

// Nearest integer of a real that is known to be finite and not far beyond a
// picture; anything else (NaN, huge values) gives -1, which lies outside.
long long nearestCoordinate(long double v)
{
    // Written as a negated less-than because a less-than with NaN is false, so NaN also gives -1.
    // The bound keeps llrint within the range of long long.
    if (!(std::fabs(v) < 1e12L)) {
        return -1;
    }
    return std::llrint(v);
}

// Stretches n pixels (nearest neighbour) into the columns left .. right - 1
// of a row width pixels wide; columns outside the row are skipped.
void stretchRow(const QRgb* from, long long n, QRgb* to, long long width, long long left, long long right)
{
    if (n < 1 || right <= left) {
        return;
    }
    const long long span = right - left;
    const long long end = std::min(right, width);
    for (long long i = std::max(left, 0LL); i < end; ++i) {
        // Uses the uncut left and span, so cutting at the row's edge does not change the scale:
        // 100 pixels stretched over -20 to 120 put source pixel 20 * 100 / 140 = 14 in column 0.
        to[i] = from[(i - left) * n / span];
    }
}

// y / (H - 1) as a real; 0 for a picture of one row.
long double rowFraction(int y, int h)
{
    return h > 1 ? (long double)y / (h - 1) : 0.0L;
}

} // namespace

void SqueezeRows(const QImage& source, QImage& destination, int amount, int kind)
{
    const QImage s = as32(source);
    if (s.isNull()) {
        return;
    }
    QImage d = target(s, destination);
    const long long w = s.width();
    const int h = s.height();
    const long long a = amount;
    const long double pi = std::numbers::pi_v<long double>;
    // An unknown kind leaves both at 0, an empty span that stretchRow ignores.
    long long left = 0, right = 0;
    for (int y = 0; y < std::min(h, d.height()); ++y) {
        long long f = 0;
        switch (kind) {
        case 7:
            left = a;
            right = w - a;
            break;
        case 8:
        case 9:
        case 10:
        case 11:
            if (kind == 8) {
                // The inset shrinks going down: amount 20 and 100 rows give 19.8, rounded to 20,
                // at the top and 0 at the bottom. Kind 9 runs the other way.
                f = std::llrint((long double)a * (h - y - 1) / h);
            } else if (kind == 9) {
                f = std::llrint((long double)a * y / h);
            } else if (kind == 10) {
                // The inset is a on the first and last rows and 0 halfway; kind 11 is the reverse.
                f = std::llrint(a * std::fabs(std::cos(rowFraction(y, h) * pi)));
            } else {
                f = std::llrint(a * std::fabs(std::sin(rowFraction(y, h) * pi)));
            }
            left = f;
            right = w - f;
            break;
        case 12:
        case 13:
            // Here f is half the width of the span, not an inset. Kind 12 peaks once at half
            // height; kind 13 peaks at a quarter and at three quarters. Rows where f is 0 draw
            // nothing.
            f = kind == 12 ? std::llrint(a * std::fabs(std::sin(rowFraction(y, h) * pi)))
                           : std::llrint(std::fabs(std::sin(rowFraction(y, h) * 2 * pi)) * a);
            left = w / 2 - f;
            right = w / 2 + f;
            break;
        default:
            break;
        }
        stretchRow(row(s, y), w, row(d, y), d.width(), left, right);
    }
    destination = d;
}

void SplitRows(const QImage& source, QImage& destination, int amount, int kind)
{
    const QImage s = as32(source);
    if (s.isNull()) {
        return;
    }
    QImage d = target(s, destination);
    const int w = s.width();
    const int h = std::min(s.height(), d.height());
    if (amount == 0) {
        const int n = std::min(w, d.width());
        for (int y = 0; y < h; ++y) {
            std::copy_n(row(s, y), n, row(d, y));
        }
        destination = d;
        return;
    }
    const long long half = w / 2;
    const long long a = std::min<long long>(amount, half);
    const long double pi = std::numbers::pi_v<long double>;
    long long e = 1;
    for (int y = 0; y < h; ++y) {
        if (kind == 14) {
            // The source's full height sets the curve, so a lower destination cuts the shape off
            // instead of squeezing it.
            e = std::llrint(a * std::fabs(std::sin(rowFraction(y, s.height()) * pi)));
        } else if (kind == 15) {
            e = std::llrint(std::fabs(std::cos(rowFraction(y, s.height()) * pi)) * a);
        }
        const QRgb* from = row(s, y);
        QRgb* to = row(d, y);
        stretchRow(from, half, to, d.width(), 0, e);
        stretchRow(from + half, half, to, d.width(), w - 1 - e, w - 1);
    }
    destination = d;
}

// Walks the destination and turns each pixel back by the opposite angle to find its place in the
// source. The centre is counted in destination pixels; ox and oy then move the point into the
// source, which sits in the middle.
void SmoothRotate(const QImage& source, QImage& destination, int centreX, int centreY, long double angle)
{
    const QImage s = as32(source);
    if (s.isNull()) {
        return;
    }
    QImage d = target(s, destination);
    if (!std::isfinite(angle)) {
        destination = d;
        return;
    }
    const long double phi = -angle * std::numbers::pi_v<long double> / 180;
    const long double cosPhi = std::cos(phi);
    const long double sinPhi = std::sin(phi);
    const int sw = s.width();
    const int sh = s.height();
    const int ox = (d.width() - sw) / 2;
    const int oy = (d.height() - sh) / 2;
    const long double cx = centreX;
    const long double cy = centreY;
    for (int j = 0; j < d.height(); ++j) {
        QRgb* out = row(d, j);
        const long double w = 2.0L * j - 2 * cy + 1;
        for (int i = 0; i < d.width(); ++i) {
            // Twice the distance from the centre to the middle of the pixel, which keeps u and w
            // whole numbers; the - 1 and the halving below undo it. With angle 0, x comes out as i
            // - ox.
            const long double u = 2.0L * i - 2 * cx + 1;
            const long double x = cx + (cosPhi * u - sinPhi * w - 1) / 2 - ox;
            const long double y = cy + (sinPhi * u + cosPhi * w - 1) / 2 - oy;
            const long long b = nearestCoordinate(x);
            const long long c = nearestCoordinate(y);
            if (b < 0 || b >= sw || c < 0 || c >= sh) {
                continue;
            }
            const int b1 = int(std::clamp<long long>(b + 1, 0, sw - 1));
            const int c1 = int(std::clamp<long long>(c + 1, 0, sh - 1));
            const long double fx = x - b;
            const long double fy = y - c;
            const QRgb* r0 = row(s, int(c));
            const QRgb* r1 = row(s, c1);
            const QRgb p00 = r0[b], p10 = r0[b1], p01 = r1[b], p11 = r1[b1];
            auto mix = [fx, fy](int v00, int v10, int v01, int v11) {
                const long double top = fx * (v10 - v00) + v00;
                const long double bottom = fx * (v11 - v01) + v01;
                // Since b and c are rounded, fx and fy run from -0.5 to 0.5 and the blend can
                // leave the channel's range: 0 and 200 with fx = -0.4 and fy = 0 give -80, held to
                // 0.
                const long long v = std::llrint(top + fy * (bottom - top));
                return QRgb(v < 0 ? 0 : (v > 255 ? 255 : v));
            };
            out[i] = (p00 & 0xff000000u) | (mix(qRed(p00), qRed(p10), qRed(p01), qRed(p11)) << 16)
                | (mix(qGreen(p00), qGreen(p10), qGreen(p01), qGreen(p11)) << 8)
                | mix(qBlue(p00), qBlue(p10), qBlue(p01), qBlue(p11));
        }
    }
    destination = d;
}

void Wave(QImage& image, int amplitude, int inference, int mode)
{
    ensure32(image);
    if (image.isNull() || amplitude < 1 || mode < 0 || mode > 2) {
        return;
    }
    const QImage t = image.copy();
    const int w = image.width();
    const long long h = image.height();
    const long long a = amplitude;
    const long double k = std::numbers::pi_v<long double> / 2 / a;
    // The offset used at column x is the one worked out after column x - 1;
    // it is the same for every row.
    std::vector<long long> offset(w, 0);
    for (int x = 0; x + 1 < w; ++x) {
        const long double g = k * x;
        long double f = std::sin(g);
        if (mode == 1) {
            f *= std::cos(g);
        } else if (mode == 2) {
            // Multiplied from the left, so the product is long double throughout; inference * x as
            // int could overflow.
            f *= std::sin(k * inference * x);
        }
        offset[x + 1] = std::llrint(a * f);
    }
    // Offsets lie in -a to a, so the target stays within y to y + 2 * a, and the starting row
    // keeps that inside the picture. Nothing moves unless h exceeds 3 * a: amplitude 10 needs 31
    // rows. A column has one offset for all rows, so no two rows land on one pixel.
    for (long long y = h - 2 * a - 1; y >= a; --y) {
        const QRgb* from = row(t, int(y));
        for (int x = 0; x < w; ++x) {
            const long long to = a + y + offset[x];
            if (to >= 0 && to < h) {
                row(image, int(to))[x] = from[x];
            }
        }
    }
}

namespace {

struct Point {
    long double x;
    long double y;
};

// Copies the source to the destination, then every source pixel once more to
// the point `place` gives from the row's term e (of y mod period) and the
// column's term g (of x mod period), before rounding and taking the absolute
// value; backwards from the last pixel when asked. The terms are worked out
// once per row and per column.
template <typename RowTerm, typename ColumnTerm, typename Place>
void ripple(const QImage& source, QImage& destination, long double scale, int period, bool backwards,
    RowTerm rowTerm, ColumnTerm columnTerm, Place place)
{
    QImage s = as32(source);
    if (s.isNull()) {
        return;
    }
    s.detach();
    QImage d = s.copy();
    const int w = s.width();
    const int h = s.height();
    // The callers' terms divide by scale and run only inside this test, so 0 never reaches them.
    if (period >= 1 && std::isfinite(scale) && scale != 0) {
        std::vector<long double> e(h), g(w);
        for (int y = 0; y < h; ++y) {
            e[y] = rowTerm(y % period);
        }
        for (int x = 0; x < w; ++x) {
            g[x] = columnTerm(x % period);
        }
        for (int j = 0; j < h; ++j) {
            const int y = backwards ? h - 1 - j : j;
            const QRgb* from = row(s, y);
            for (int i = 0; i < w; ++i) {
                const int x = backwards ? w - 1 - i : i;
                const Point p = place(x, y, e[y], g[x]);
                // The absolute value mirrors points beyond the left or upper edge back in: -3.2
                // lands on 3.
                const long long tx = nearestCoordinate(std::fabs(p.x));
                const long long ty = nearestCoordinate(std::fabs(p.y));
                if (tx >= 0 && tx < w && ty >= 0 && ty < h) {
                    row(d, int(ty))[tx] = from[x];
                }
            }
        }
    }
    destination = d;
}

// The placement most variants share.
struct PlaceSum {
    long double s;
    Point operator()(int x, int y, long double e, long double g) const
    {
        return { g + x + s * e, g + s * e + y };
    }
};

} // namespace

// The phase is the row or column modulo period, divided by s, in radians: at s = 10 a whole wave
// takes about 63 pixels, and a shorter period restarts it early. At phase 0 both shifts are +s, so
// with s = 10 and period 50 pixel (50, 50) goes to (60, 60).
void Ripple1(const QImage& source, QImage& destination, long double s, int period)
{
    ripple(
        source, destination, s, period, false, [s](int c) { return std::cos(c / s); },
        [s](int c) { return -s * std::sin(c / s); }, PlaceSum { s });
}

void Ripple2(const QImage& source, QImage& destination, long double s, int period)
{
    ripple(
        source, destination, s, period, false, [s](int c) { return std::cos(c / s); },
        [s](int c) { return -s * std::sin(c / s); },
        [s](int x, int y, long double e, long double g) {
            // Equal and opposite shifts keep x + y constant: with s = 10 and period 50, pixel (50,
            // 50) goes to (40, 60). Ripple3 reverses the signs and sends it to (60, 40).
            return Point { g + x - s * e, s * e + y - g };
        });
}

void Ripple3(const QImage& source, QImage& destination, long double s, int period)
{
    ripple(
        source, destination, s, period, false, [s](int c) { return std::cos(c / s); },
        [s](int c) { return -s * std::sin(c / s); },
        [s](int x, int y, long double e, long double g) {
            return Point { x - g + s * e, g + y - s * e };
        });
}

void Ripple4(const QImage& source, QImage& destination, long double s, int period)
{
    // Sine and cosine trade places, so at phase 0 the row term is 0 and the column term is -s:
    // with s = 10 and period 50, pixel (50, 50) goes to (40, 40).
    ripple(
        source, destination, s, period, false, [s](int c) { return std::sin(c / s); },
        [s](int c) { return -s * std::cos(c / s); }, PlaceSum { s });
}

void Ripple5(const QImage& source, QImage& destination, long double s, int period)
{
    ripple(
        source, destination, s, period, true, [s](int c) { return std::cos(c / s); },
        [s](int c) { return -s * std::sin(c / s); }, PlaceSum { s });
}

// The column term is divided by s, not multiplied. Near a pole of the tangent it throws pixels far
// beyond the picture, where ripple drops them.
void Ripple6(const QImage& source, QImage& destination, long double s, int period)
{
    ripple(
        source, destination, s, period, false, [s](int c) { return std::cos(c / s); },
        [s](int c) { return -std::tan(c / s) / s; }, PlaceSum { s });
}

void Ripple7(const QImage& source, QImage& destination, long double s, int period)
{
    ripple(
        source, destination, s, period, false, [s](int c) { return std::sin(c / s); },
        [s](int c) { return -std::tan(c / s) / (s * s); }, PlaceSum { s });
}

void Ripple8(const QImage& source, QImage& destination, long double s, int period)
{
    ripple(
        source, destination, s, period, false,
        [s](int c) { return s * std::sin(c / s) * std::cos(1.5L * c / s); },
        [s](int c) { return -s * std::sin(2.0L * c / s) * std::cos(c / s); },
        [](int x, int y, long double e, long double g) {
            // Both terms already carry the factor s, so it is not applied again here as PlaceSum
            // would.
            return Point { g + x + e, g + e + y };
        });
}

} // namespace vx::fx
