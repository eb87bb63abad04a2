/*
 * Draws escape-time fractals, smears rows of pixels and supplies weight functions for resampling.
 * DrawFractal turns each pixel into a point of the plane, iterates it and passes the scaled step
 * count to FractalColor. Smear works along each row in place. The kernels are private to this
 * source and are reached through the table that ResampleFilters returns.
 */
#include "imaging/BitmapEffects.h"
#include "imaging/BitmapEffectsPixels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::fx {

using namespace pixels;

namespace {

// The iteration count is held below this, so that a huge limit cannot keep
// the routine busy for hours.
constexpr int kFractalLimitMax = 65536;

// Half open, so a sample exactly midway between two centres one unit apart counts for one of them
// and not for both.
double boxKernel(double x)
{
    return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
}

double triangleKernel(double x)
{
    const double t = std::fabs(x);
    return t < 1 ? 1 - t : 0.0;
}

double hermiteKernel(double x)
{
    const double t = std::fabs(x);
    return t < 1 ? (2 * t - 3) * t * t + 1 : 0.0;
}

double bellKernel(double x)
{
    const double t = std::fabs(x);
    if (t < 0.5) {
        return 0.75 - t * t;
    }
    if (t < 1.5) {
        return 0.5 * (t - 1.5) * (t - 1.5);
    }
    return 0.0;
}

// The pieces meet at t = 1 with 1/6. At whole distances the weights 1/6, 2/3 and 1/6 add up to 1,
// so even a sample on a centre is mixed with its neighbours.
double bSplineKernel(double x)
{
    const double t = std::fabs(x);
    if (t < 1) {
        return t * t * t / 2 - t * t + 2.0 / 3.0;
    }
    if (t < 2) {
        return (2 - t) * (2 - t) * (2 - t) / 6;
    }
    return 0.0;
}

double sinc(double x)
{
    if (x == 0) {
        return 1.0;
    }
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos3Kernel(double x)
{
    const double t = std::fabs(x);
    return t < 3 ? sinc(t) * sinc(t / 3) : 0.0;
}

// Slightly negative between 1 and 2, about -0.035 at t = 1.5, so a weighted sum can overshoot the
// channel range.
double mitchellKernel(double x)
{
    const double t = std::fabs(x);
    const double t2 = t * t;
    const double t3 = t2 * t;
    if (t < 1) {
        return (7 * t3 - 12 * t2 + 16.0 / 3.0) / 6;
    }
    if (t < 2) {
        return (-7.0 / 3.0 * t3 + 12 * t2 - 20 * t + 32.0 / 3.0) / 6;
    }
    return 0.0;
}

} // namespace

QRgb FractalColor(int index)
{
    static constexpr QRgb palette[15] = {
        qRgb(0, 0, 0), // black
        qRgb(0, 0, 128), // navy
        qRgb(0, 128, 0), // green
        qRgb(0, 255, 255), // aqua
        qRgb(255, 0, 0), // red
        qRgb(128, 0, 128), // purple
        qRgb(128, 0, 0), // maroon
        qRgb(192, 192, 192), // silver
        qRgb(128, 128, 128), // grey
        qRgb(0, 0, 255), // blue
        qRgb(0, 255, 0), // lime
        qRgb(128, 128, 0), // olive
        qRgb(255, 0, 255), // fuchsia
        qRgb(0, 128, 128), // teal
        qRgb(255, 255, 0), // yellow
    };
    return index >= 0 && index < 15 ? palette[index] : qRgb(255, 255, 255);
}

void DrawFractal(
    QImage& image, int limit, long double x0, long double y0, long double x1, long double y1, bool mandelbrot)
{
    ensure32(image);
    if (image.isNull() || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1)
        || !std::isfinite(y1)) {
        return;
    }
    const int n = std::clamp(limit, 16, kFractalLimitMax);
    // Steps per colour band: a limit of 1000 gives 62.5, so 100 steps give 1.6 and colour 2.
    const long double band = (long double)n / 16;
    const int w = image.width();
    const int h = image.height();
    const long double xs = (x1 - x0) / w;
    const long double ys = (y1 - y0) / h;
    for (int i = 0; i < h; ++i) {
        QRgb* p = row(image, i);
        for (int j = 0; j < w; ++j) {
            const long double px = x0 + j * xs;
            const long double py = y0 + i * ys;
            long double cx = px, cy = py, zx = 0, zy = 0;
            if (!mandelbrot) {
                cx = 0;
                cy = 1;
                zx = px;
                zy = py;
            }
            int m = 0;
            long double length = 0;
            do {
                length = zx * zx + zy * zy;
                const long double nx = zx * zx - zy * zy + cx;
                zy = 2 * zx * zy + cy;
                zx = nx;
                ++m;
            } while (length < 4 && m <= n);
            // The last pass tested the value reached after m - 1 steps. A point that reaches n
            // steps is black, like band 0; escapes shortly before n round to 15 or 16 and come out
            // white.
            const QRgb c = m - 1 == n ? FractalColor(0) : FractalColor(int(std::llrint((m - 1) / band)));
            p[j] = (p[j] & 0xff000000u) | (c & 0x00ffffffu);
        }
    }
}

void Smear(QImage& image, int amount)
{
    ensure32(image);
    if (image.isNull()) {
        return;
    }
    long long s = std::max(amount, 5);
    // Makes s odd (6 becomes 7). With the minimum of 5, half is at least 2, which keeps the
    // divisors s - 1, g and f above zero.
    s = 2 * (s / 2) + 1;
    const long long half = s / 2;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        QRgb* p = row(image, y);
        // For s = 5, rows 0 to 3 end up with g = 5, 1, 2, 1. Where g is 1 every pixel starts a
        // run, so the row stays as it was.
        long long g = y % (s - 1);
        if (g > half) {
            g = 2 * half - g;
        }
        if (g == 0) {
            g = s;
        }
        const long long f = std::llabs(half - y % s) + half;
        QRgb current = p[0];
        for (int x = 0; x < w; ++x) {
            if (x % g == 0 || x % f == 1) {
                current = p[x];
            }
            p[x] = current;
        }
    }
}

// Each support repeats the cut-off written in its kernel, so the two must change together.
const std::array<ResampleFilter, 7>& ResampleFilters()
{
    static const std::array<ResampleFilter, 7> filters = { {
        { "Box", boxKernel, 0.5 },
        { "Triangle", triangleKernel, 1.0 },
        { "Hermite", hermiteKernel, 1.0 },
        { "Bell", bellKernel, 1.5 },
        { "B-Spline", bSplineKernel, 2.0 },
        { "Lanczos3", lanczos3Kernel, 3.0 },
        { "Mitchell", mitchellKernel, 2.0 },
    } };
    return filters;
}

} // namespace vx::fx
