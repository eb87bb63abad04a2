#include "imaging/ColourSharpness.h"

#include "common/CpuCores.h"
#include "common/NumberUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <vector>

namespace vx {

namespace {

// Rows y0 .. y1 - 1 of a picture done by `rows(y0, y1)`, in bands on the
// usable cores; a band of fewer than 64 rows is not worth a thread. Every
// row comes out the same however the rows are split.
template <typename Rows> void inBands(int height, const Rows& rows)
{
    const int bands = std::clamp(height / 64, 1, usableCoreCount());
    const auto start = [&](int band) { return int(qint64(height) * band / bands); };
    std::vector<std::thread> workers;
    workers.reserve(size_t(bands - 1));
    for (int band = 1; band < bands; ++band) {
        workers.emplace_back([&rows, &start, band] { rows(start(band), start(band + 1)); });
    }
    rows(0, start(1));
    for (std::thread& worker : workers) {
        worker.join();
    }
}

// The rows of a picture to write, taken once so that threads never detach it.
struct Lines {
    explicit Lines(QImage& image)
        : bits(image.bits())
        , stride(image.bytesPerLine())
    {
    }
    QRgb* operator[](int y) const { return reinterpret_cast<QRgb*>(bits + stride * y); }
    uchar* bits;
    qsizetype stride;
};

QImage rgb32Copy(const QImage& picture)
{
    if (picture.format() == QImage::Format_RGB32) {
        return picture.copy();
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

// The 256 results of multiplying a channel by percent / 100.
std::array<uchar, 256> scaleTable(int percent)
{
    std::array<uchar, 256> table {};
    for (int v = 0; v < 256; ++v) {
        table[size_t(v)] = uchar(
            std::clamp<qint64>(roundHalfEven(double(v) * double(std::max(percent, 0)) / 100.0), 0, 255));
    }
    return table;
}

// Three box widths whose successive blurs come closest to a Gaussian of the
// given sigma.
std::array<int, 3> boxRadiiForSigma(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m
        = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    const int lowerCount = int(roundHalfEven(m));
    std::array<int, 3> radii {};
    for (int i = 0; i < n; ++i) {
        radii[size_t(i)] = ((i < lowerCount ? lower : upper) - 1) / 2;
    }
    return radii;
}

struct Divider {
    explicit Divider(int count)
        : factor((quint64(1) << 32) / quint64(count))
    {
    }
    // Rounded; exact for boxes of up to 401 pixels (the slider's strongest
    // blur); a wider box may round a result lying close to a half the other way.
    quint32 operator()(quint32 sum) const
    {
        return quint32((quint64(sum) * factor + (quint64(1) << 31)) >> 32);
    }
    quint64 factor;
};

// One box blur along every row, edge pixels continued.
void boxRows(const QImage& in, QImage& out, int r)
{
    const int w = in.width();
    const Divider divide(2 * r + 1);
    const Lines target(out);
    inBands(in.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
            QRgb* dst = target[y];
            quint32 red = 0;
            quint32 green = 0;
            quint32 blue = 0;
            for (int i = -r; i <= r; ++i) {
                const QRgb p = src[std::clamp(i, 0, w - 1)];
                red += quint32(qRed(p));
                green += quint32(qGreen(p));
                blue += quint32(qBlue(p));
            }
            for (int x = 0; x < w; ++x) {
                dst[x] = qRgb(int(divide(red)), int(divide(green)), int(divide(blue)));
                const QRgb add = src[std::min(x + r + 1, w - 1)];
                const QRgb drop = src[std::max(x - r, 0)];
                red += quint32(qRed(add)) - quint32(qRed(drop));
                green += quint32(qGreen(add)) - quint32(qGreen(drop));
                blue += quint32(qBlue(add)) - quint32(qBlue(drop));
            }
        }
    });
}

// One box blur down every column, a row of sums at a time.
void boxColumns(const QImage& in, QImage& out, int r)
{
    const int w = in.width();
    const int h = in.height();
    const Divider divide(2 * r + 1);
    const Lines target(out);
    auto row
        = [&](int y) { return reinterpret_cast<const QRgb*>(in.constScanLine(std::clamp(y, 0, h - 1))); };
    inBands(h, [&](int y0, int y1) {
        // The sums of the window around the band's first row.
        std::vector<quint32> sums(size_t(w) * 3, 0);
        for (int i = y0 - r; i <= y0 + r; ++i) {
            const QRgb* src = row(i);
            for (int x = 0; x < w; ++x) {
                sums[size_t(x) * 3] += quint32(qRed(src[x]));
                sums[size_t(x) * 3 + 1] += quint32(qGreen(src[x]));
                sums[size_t(x) * 3 + 2] += quint32(qBlue(src[x]));
            }
        }
        for (int y = y0; y < y1; ++y) {
            QRgb* dst = target[y];
            const QRgb* add = row(y + r + 1);
            const QRgb* drop = row(y - r);
            quint32* s = sums.data();
            for (int x = 0; x < w; ++x, s += 3) {
                dst[x] = qRgb(int(divide(s[0])), int(divide(s[1])), int(divide(s[2])));
                s[0] += quint32(qRed(add[x])) - quint32(qRed(drop[x]));
                s[1] += quint32(qGreen(add[x])) - quint32(qGreen(drop[x]));
                s[2] += quint32(qBlue(add[x])) - quint32(qBlue(drop[x]));
            }
        }
    });
}

// The exact Gaussian, separably: weights in 1/65536 summing to 65536.
std::vector<quint32> gaussianWeights(int radius, double sigma)
{
    std::vector<double> raw(size_t(2 * radius + 1));
    double total = 0;
    for (int i = -radius; i <= radius; ++i) {
        raw[size_t(i + radius)] = std::exp(-double(i) * i / (2.0 * sigma * sigma));
        total += raw[size_t(i + radius)];
    }
    std::vector<quint32> weights(raw.size());
    quint32 sum = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        weights[i] = quint32(std::lround(raw[i] / total * 65536.0));
        sum += weights[i];
    }
    weights[size_t(radius)] += 65536u - sum; // the centre takes the rounding
    return weights;
}

// One pass of the exact weights along the rows or down the columns; the
// edge pixels continue beyond the picture.
void kernelPass(const QImage& in, QImage& out, const std::vector<quint32>& weights, bool rows)
{
    const int radius = int(weights.size() / 2);
    const int taps = int(weights.size());
    const int w = in.width();
    const int h = in.height();
    const Lines target(out);
    inBands(h, [&](int y0, int y1) {
        std::vector<QRgb> padded(rows ? size_t(w + 2 * radius) : 0);
        std::vector<const QRgb*> lines(static_cast<size_t>(taps));
        for (int y = y0; y < y1; ++y) {
            QRgb* dst = target[y];
            if (rows) {
                const QRgb* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
                for (int i = 0; i < w + 2 * radius; ++i) {
                    padded[size_t(i)] = src[std::clamp(i - radius, 0, w - 1)];
                }
            } else {
                for (int k = 0; k < taps; ++k) {
                    lines[size_t(k)] = reinterpret_cast<const QRgb*>(
                        in.constScanLine(std::clamp(y + k - radius, 0, h - 1)));
                }
            }
            for (int x = 0; x < w; ++x) {
                quint32 r = 1u << 15;
                quint32 g = 1u << 15;
                quint32 b = 1u << 15;
                for (int k = 0; k < taps; ++k) {
                    const QRgb p = rows ? padded[size_t(x + k)] : lines[size_t(k)][x];
                    const quint32 weight = weights[size_t(k)];
                    r += weight * quint32(qRed(p));
                    g += weight * quint32(qGreen(p));
                    b += weight * quint32(qBlue(p));
                }
                dst[x] = qRgb(
                    int(std::min(r >> 16, 255u)), int(std::min(g >> 16, 255u)), int(std::min(b >> 16, 255u)));
            }
        }
    });
}

constexpr int kExactRadius = 3;

} // namespace

QImage balancedColours(const QImage& picture, int redPercent, int greenPercent, int bluePercent)
{
    QImage out = rgb32Copy(picture);
    const auto red = scaleTable(redPercent);
    const auto green = scaleTable(greenPercent);
    const auto blue = scaleTable(bluePercent);
    const Lines lines(out);
    const int w = out.width();
    inBands(out.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb* line = lines[y];
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                line[x] = qRgb(red[size_t(qRed(p))], green[size_t(qGreen(p))], blue[size_t(qBlue(p))]);
            }
        }
    });
    return out;
}

QImage greyPicture(const QImage& picture)
{
    QImage out = rgb32Copy(picture);
    const Lines lines(out);
    const int w = out.width();
    inBands(out.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            QRgb* line = lines[y];
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                // Weights in thousandths, rounded half to even.
                const int sum = 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p);
                int grey = sum / 1000;
                const int rest = sum % 1000;
                if (rest > 500 || (rest == 500 && grey % 2 == 1)) {
                    ++grey;
                }
                line[x] = qRgb(grey, grey, grey);
            }
        }
    });
    return out;
}

QImage sepiaPicture(const QImage& picture)
{
    return balancedColours(greyPicture(picture), 100, 83, 34);
}

QImage gaussianBlurred(const QImage& picture, int radius)
{
    QImage out = rgb32Copy(picture);
    if (radius <= 0 || out.isNull()) {
        return out;
    }
    // The box sums and widths stay far inside 32 bits, and the work per row
    // bounded, whatever radius is asked for.
    radius = std::min(radius, kMostBlurRadius);
    QImage work(out.size(), QImage::Format_RGB32);
    const double sigma = double(radius) / 2.0;
    if (radius <= kExactRadius) {
        const std::vector<quint32> weights = gaussianWeights(radius, sigma);
        kernelPass(out, work, weights, true);
        kernelPass(work, out, weights, false);
        return out;
    }
    for (int r : boxRadiiForSigma(sigma)) {
        if (r <= 0) {
            continue;
        }
        boxRows(out, work, r);
        boxColumns(work, out, r);
    }
    return out;
}

QImage sharpened(const QImage& picture, int amount)
{
    // Only read: no copy of a picture that is already in the right format.
    const QImage in
        = picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (amount <= 0 || in.isNull()) {
        return in.copy();
    }
    QImage out(in.size(), QImage::Format_RGB32);
    const int w = in.width();
    const int h = in.height();
    // The strength in 1/4500 steps: amount / 500 of the difference to the
    // mean of nine pixels, whose sum is nine times that mean.
    const qint64 strength = amount;
    constexpr qint64 kPerStep = (qint64(1) << 32) / 4500;
    auto line
        = [&](int y) { return reinterpret_cast<const QRgb*>(in.constScanLine(std::clamp(y, 0, h - 1))); };
    const Lines target(out);
    inBands(h, [&](int y0, int y1) {
        std::vector<int> rowSums(size_t(w) * 3);
        for (int y = y0; y < y1; ++y) {
            const QRgb* rows[3] = { line(y - 1), line(y), line(y + 1) };
            for (int x = 0; x < w; ++x) {
                int r = 0;
                int g = 0;
                int b = 0;
                for (const QRgb* row : rows) {
                    r += qRed(row[x]);
                    g += qGreen(row[x]);
                    b += qBlue(row[x]);
                }
                rowSums[size_t(x) * 3] = r;
                rowSums[size_t(x) * 3 + 1] = g;
                rowSums[size_t(x) * 3 + 2] = b;
            }
            QRgb* dst = target[y];
            const QRgb* centre = rows[1];
            for (int x = 0; x < w; ++x) {
                const size_t left = size_t(std::max(x - 1, 0)) * 3;
                const size_t mid = size_t(x) * 3;
                const size_t right = size_t(std::min(x + 1, w - 1)) * 3;
                int channel[3];
                const int own[3] = { qRed(centre[x]), qGreen(centre[x]), qBlue(centre[x]) };
                for (int c = 0; c < 3; ++c) {
                    const qint64 nine
                        = rowSums[left + size_t(c)] + rowSums[mid + size_t(c)] + rowSums[right + size_t(c)];
                    const qint64 difference = 9 * qint64(own[c]) - nine; // nine times (pixel - mean)
                    // difference * strength / 4500, rounded, by a multiplication.
                    const qint64 push = (difference * strength * kPerStep + (qint64(1) << 31)) >> 32;
                    channel[c] = int(std::clamp<qint64>(own[c] + push, 0, 255));
                }
                dst[x] = qRgb(channel[0], channel[1], channel[2]);
            }
        }
    });
    return out;
}

int blurRadiusForSharpness(int value)
{
    return value < 0 ? int(roundHalfEven(-double(value) / 5.0)) : 0;
}

QImage sharpnessApplied(const QImage& picture, int value)
{
    if (value < 0) {
        return gaussianBlurred(picture, blurRadiusForSharpness(value));
    }
    return sharpened(picture, value);
}

} // namespace vx
