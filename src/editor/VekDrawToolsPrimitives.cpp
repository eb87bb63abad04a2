// The pixel primitives of the drawing tools: colour mixing, turned points,
// gradients, the ring blur, the channel brush, the ripple disc, flood fill.

#include "common/NumberUtils.h"
#include "editor/VekDrawTools.h"
#include "effects/Raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vx::paint {

namespace {

int Nearest(double v)
{
    return int(roundHalfEven(v));
}

// The cast reads each pixel as a 32-bit QRgb, so the image must be in a 32-bit format. scanLine
// also detaches a shared image, so take the pointer again after the image has been copied
// elsewhere.
QRgb* Row(QImage& image, int y)
{
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}

// Distance and angle of p seen from the centre; dx is kept at least 0.001
// away from 0.
void Polar(const QPoint& centre, const QPoint& p, double& e, double& theta)
{
    double dx = p.x() - centre.x();
    const double dy = p.y() - centre.y();
    // The coordinates are whole numbers, so this catches exactly dx = 0. For p equal to the centre
    // it gives e = 0.001 and theta = 0, which rounds back to the centre in RotatePoint.
    if (std::abs(dx) < 0.001) {
        dx = dx < 0 ? -0.001 : 0.001;
    }
    e = std::hypot(dx, dy);
    theta = std::atan2(dy, dx);
}

} // namespace

// Takes the corners in either order and counts both as inside: (5, 2) and (1, 8) give columns 1 to
// 5, a width of 5.
QRect RectOf(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QColor AverageColor(const QColor& c1, const QColor& c2)
{
    return QColor((c1.red() + c2.red()) >> 1, (c1.green() + c2.green()) >> 1, (c1.blue() + c2.blue()) >> 1);
}

QColor MixColors(const QColor& c1, const QColor& c2, int p)
{
    // p is the share of c1 in percent. Its sign is ignored and anything above 100 counts as 100,
    // so the result stays between the two colours.
    p = std::min(std::abs(p), 100);
    // Each product is cut to a whole number on its own, so mixing a colour with itself can lose
    // one step: 255 at p = 36 gives 91 + 163 = 254.
    const auto mix = [p](int a, int b) { return p * a / 100 + (100 - p) * b / 100; };
    return QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()));
}

QColor HighlightColor(const QColor& c)
{
    // The 510 added to the grey mean lets the shift by two act as an average with two full whites,
    // which keeps the light colour within 127 to 255. Black gives 510 >> 2 = 127, and after the 36
    // percent mix 81.
    const int m = (c.red() + c.green() + c.blue()) / 3 + 510;
    return MixColors(c, QColor((c.red() + m) >> 2, (c.green() + m) >> 2, (c.blue() + m) >> 2), 36);
}

QColor ShadowColor(const QColor& c)
{
    const auto dark = [](int v) { return int(std::trunc(0.82 * v)); };
    // Slightly more than half of the original colour is kept: a channel of 255 darkens to 209, and
    // the mix gives 132 + 100 = 232.
    return MixColors(c, QColor(dark(c.red()), dark(c.green()), dark(c.blue())), 52);
}

// The angle is in radians, and as y grows downwards a positive one turns clockwise on the screen:
// (10, 0) turned by pi / 2 around (0, 0) becomes (0, 10). The result is rounded to whole pixels,
// so turn from the original point rather than step by step, or the rounding adds up.
QPoint RotatePoint(const QPoint& centre, const QPoint& p, double angle)
{
    double e = 0;
    double theta = 0;
    Polar(centre, p, e, theta);
    return QPoint(
        centre.x() + Nearest(e * std::cos(theta + angle)), centre.y() + Nearest(e * std::sin(theta + angle)));
}

// Keeps the direction and multiplies the distance: (3, 4) seen from (0, 0) with factor 2 becomes
// (6, 8). A negative factor lands on the opposite side of the centre.
QPoint ScalePoint(const QPoint& centre, const QPoint& p, double factor)
{
    double e = 0;
    double theta = 0;
    Polar(centre, p, e, theta);
    return QPoint(centre.x() + Nearest(factor * e * std::cos(theta)),
        centre.y() + Nearest(factor * e * std::sin(theta)));
}

namespace {

// The colours of a linear run of n + 1 pixels, in single precision.
template <typename Put> void GradientRun(int n, const QColor& c1, const QColor& c2, Put put)
{
    const float r0 = float(c1.red());
    const float g0 = float(c1.green());
    const float b0 = float(c1.blue());
    // With n = 0 the run is a single pixel of c1, and the zero step avoids a division by zero.
    const float dr = n == 0 ? 0.0f : (float(c2.red()) - r0) / float(n);
    const float dg = n == 0 ? 0.0f : (float(c2.green()) - g0) / float(n);
    const float db = n == 0 ? 0.0f : (float(c2.blue()) - b0) / float(n);
    const auto channel = [](float v) { return std::clamp(int(std::nearbyint(v)), 0, 255); };
    // Both ends are included. From 0 to 255 with n = 2 the values are 0, 128 and 255. Each is
    // computed from the start rather than from the one before, so rounding does not build up.
    for (int i = 0; i <= n; ++i) {
        const float k = float(i);
        put(i, qRgb(channel(r0 + dr * k), channel(g0 + dg * k), channel(b0 + db * k)));
    }
}

} // namespace

void GradientRow(QImage& image, int row, int x1, int x2, const QColor& c1, const QColor& c2)
{
    if (row < 0 || row >= image.height()) {
        return;
    }
    // The run is walked from x1 towards x2, so c1 stays at x1 even when x2 lies to its left.
    const int dir = x2 >= x1 ? 1 : -1;
    QRgb* line = Row(image, row);
    GradientRun(std::abs(x2 - x1), c1, c2, [&](int i, QRgb v) {
        const int x = x1 + dir * i;
        // Pixels are clipped after their colour is worked out, so a run that leaves the picture
        // keeps the same shading in its visible part.
        if (x >= 0 && x < image.width()) {
            line[x] = v;
        }
    });
}

void GradientColumn(QImage& image, int column, int y1, int y2, const QColor& c1, const QColor& c2)
{
    if (column < 0 || column >= image.width()) {
        return;
    }
    const int dir = y2 >= y1 ? 1 : -1;
    GradientRun(std::abs(y2 - y1), c1, c2, [&](int i, QRgb v) {
        const int y = y1 + dir * i;
        if (y >= 0 && y < image.height()) {
            // Each step is on another scan line, so the row pointer is fetched inside the loop,
            // after y has been checked.
            Row(image, y)[column] = v;
        }
    });
}

// Paints a filled ellipse that runs from a at the centre to b at the outline. First the half width
// of each row is collected, indexed by its distance from the centre row; then each row is drawn as
// two gradients that meet at cx.
void GradientEllipse(QImage& image, int cx, int cy, int rx, int ry, const QColor& a, const QColor& b)
{
    if (rx < 0 || ry < 0) {
        return;
    }
    // Half widths of the rows, by the midpoint ellipse algorithm.
    std::vector<int> half(std::size_t(ry) + 1, 0);
    const double rx2 = double(rx) * rx;
    const double ry2 = double(ry) * ry;
    int x = 0;
    int y = ry;
    double d1 = ry2 - rx2 * ry + 0.25 * rx2;
    // The flat part of the outline: x moves on every step and y only sometimes, so one row is met
    // several times and the maximum keeps its widest x. For rx = ry = 2 the two loops together
    // give half widths 2, 2, 1 from the centre row outwards.
    while (ry2 * x < rx2 * y) {
        half[std::size_t(y)] = std::max(half[std::size_t(y)], x);
        if (d1 < 0) {
            d1 += ry2 * (2 * x + 3);
        } else {
            d1 += ry2 * (2 * x + 3) + rx2 * (-2 * y + 2);
            --y;
        }
        ++x;
    }
    double d2 = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
    // The steep part: y drops on every step, so each remaining row down to the centre row gets its
    // entry.
    while (y >= 0) {
        half[std::size_t(y)] = std::max(half[std::size_t(y)], x);
        if (d2 > 0) {
            d2 += rx2 * (-2 * y + 3);
        } else {
            d2 += ry2 * (2 * x + 2) + rx2 * (-2 * y + 3);
            ++x;
        }
        --y;
    }
    for (int dy = 0; dy <= ry; ++dy) {
        // The row's middle runs from colour a (centre row) to b (edge rows).
        const double k = ry == 0 ? 0.0 : double(dy) / ry;
        const QColor middle(Nearest(a.red() + (b.red() - a.red()) * k),
            Nearest(a.green() + (b.green() - a.green()) * k), Nearest(a.blue() + (b.blue() - a.blue()) * k));
        const int hx = half[std::size_t(dy)];
        for (const int row : { cy - dy, cy + dy }) {
            GradientRow(image, row, cx - hx, cx, b, middle);
            GradientRow(image, row, cx, cx + hx, middle, b);
            // For the centre row cy - dy and cy + dy are the same, so it is drawn once.
            if (dy == 0) {
                break;
            }
        }
    }
}

void InterpolateRect(QImage& image, QPoint a, QPoint b)
{
    const QRect r = RectOf(a, b);
    // A rectangle that is partly outside is not clipped but left alone, since its four corner
    // pixels supply the colours.
    if (!image.rect().contains(r)) {
        return;
    }
    // Fractions are fixed point with 20 bits. The 64-bit type is needed because an offset of 2048
    // times One no longer fits in 32 bits.
    constexpr qint64 One = 1 << 20;
    // The corners are read before the loop, which overwrites them.
    const QRgb c00 = image.pixel(r.left(), r.top());
    const QRgb c10 = image.pixel(r.right(), r.top());
    const QRgb c01 = image.pixel(r.left(), r.bottom());
    const QRgb c11 = image.pixel(r.right(), r.bottom());
    const int w = r.right() - r.left();
    const int h = r.bottom() - r.top();
    const auto blend = [&](int shift, qint64 fx, qint64 fy) {
        const auto ch = [shift](QRgb c) { return qint64((c >> shift) & 0xFF); };
        const qint64 top = (ch(c00) * (One - fx) + ch(c10) * fx) >> 20;
        const qint64 bottom = (ch(c01) * (One - fx) + ch(c11) * fx) >> 20;
        return int((top * (One - fy) + bottom * fy) >> 20);
    };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const qint64 fy = h == 0 ? 0 : (qint64(y - r.top()) * One) / h;
        QRgb* line = Row(image, y);
        for (int x = r.left(); x <= r.right(); ++x) {
            // The last column gets exactly One, so the right corners keep their colours. With w =
            // 4 the second column has a quarter of One, and between 0 and 200 that gives 50.
            const qint64 fx = w == 0 ? 0 : (qint64(x - r.left()) * One) / w;
            line[x] = qRgb(blend(16, fx, fy), blend(8, fx, fy), blend(0, fx, fy));
        }
    }
}

void RingBlur(QImage& image)
{
    if (image.isNull()) {
        return;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    // Reads come from this copy, as pixels already written would otherwise leak into the sums of
    // their neighbours.
    const QImage source = image.copy();
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        QRgb* out = Row(image, y);
        for (int x = 0; x < w; ++x) {
            int sum[3] = { 0, 0, 0 };
            for (int j = -2; j <= 2; ++j) {
                for (int i = -2; i <= 2; ++i) {
                    if (std::abs(i) < 2 && std::abs(j) < 2) {
                        continue; // the inner 3 x 3 weigh nothing
                    }
                    // Positions beyond the edge repeat the nearest edge pixel, so there are 16
                    // samples everywhere and the divisor below holds.
                    const QRgb v = source.pixel(std::clamp(x + i, 0, w - 1), std::clamp(y + j, 0, h - 1));
                    sum[0] += qRed(v);
                    sum[1] += qGreen(v);
                    sum[2] += qBlue(v);
                }
            }
            // The pixel itself has no weight: a lone white pixel on black, away from the edges,
            // turns black and leaves a ring of 16 pixels with value 15.
            out[x] = qRgb(std::min(255, sum[0] / 16), std::min(255, sum[1] / 16), std::min(255, sum[2] / 16));
        }
    }
}

namespace {

// One pixel of the channel brush (channels as blue, green, red).
QRgb ChannelPixel(int kind, QRgb v)
{
    int c[3] = { qBlue(v), qGreen(v), qRed(v) };
    // Kinds 0 to 2 keep one channel, 3 to 5 clear one and 6 to 8 dim one by a tenth, cut down: 255
    // becomes 229. The offset in each group picks blue, green or red.
    switch (kind) {
    case 0:
    case 1:
    case 2:
        for (int i = 0; i < 3; ++i) {
            if (i != kind) {
                c[i] = 0;
            }
        }
        break;
    case 3:
    case 4:
    case 5:
        c[kind - 3] = 0;
        break;
    case 6:
    case 7:
    case 8:
        c[kind - 6] = c[kind - 6] * 9 / 10;
        break;
    case 9:
        for (int& x : c) {
            x = Nearest(x * 10.0 / 11.0);
        }
        break;
    case 10:
        // Rounding leaves small values where they are: 4 gives 4.4 and stays 4, so black and
        // near-black do not brighten however often the brush passes.
        for (int& x : c) {
            x = std::min(255, Nearest(x * 11.0 / 10.0));
        }
        break;
    case 11: {
        const int m = Nearest((c[0] + c[1] + c[2]) / 3.0);
        c[0] = c[1] = c[2] = m;
        break;
    }
    case 12: {
        // Blue is saved because the next line overwrites it. Pure red becomes green, green becomes
        // blue and blue becomes red, so three passes restore the colour.
        const int blue = c[0];
        c[0] = c[1];
        c[1] = c[2];
        c[2] = blue;
        break;
    }
    default:
        break;
    }
    return qRgb(c[2], c[1], c[0]);
}

} // namespace

void ChannelBrush(QImage& image, int kind, int x, int y, int r)
{
    if (image.isNull() || r < 1 || kind < 0 || kind > 13) {
        return;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    // The square has an even side and covers x - r to x + r - 1, and likewise in y.
    const QRect square(x - r, y - r, 2 * r, 2 * r);
    // Near an edge only the part of the square inside the picture is changed.
    const QRect part = square & image.rect();
    if (part.isEmpty()) {
        return;
    }
    const QImage copy = image.copy(part);
    QImage changed = copy;
    for (int j = 0; j < part.height(); ++j) {
        auto* out = Row(changed, j);
        for (int i = 0; i < part.width(); ++i) {
            if (kind != 13) {
                // Kind 13 is a mean of four neighbours and is handled in the other branch, since
                // ChannelPixel sees one pixel at a time. The outermost pixels of the part lack a
                // neighbour in the copy and keep their colour.
                out[i] = ChannelPixel(kind, copy.pixel(i, j));
            } else if (i > 0 && j > 0 && i < part.width() - 1 && j < part.height() - 1) {
                const QRgb n[4] = { copy.pixel(i - 1, j), copy.pixel(i + 1, j), copy.pixel(i, j - 1),
                    copy.pixel(i, j + 1) };
                const auto mean = [&](int (*ch)(QRgb)) {
                    return Nearest((ch(n[0]) + ch(n[1]) + ch(n[2]) + ch(n[3])) / 4.0);
                };
                out[i] = qRgb(mean(qRed), mean(qGreen), mean(qBlue));
            }
        }
    }
    // Back onto the picture: the disc only, and no pure white pixel.
    const Region disc
        = Region::ellipse(square.width(), square.height(), 0, 0, square.width(), square.height());
    for (int j = 0; j < part.height(); ++j) {
        const auto* in = reinterpret_cast<const QRgb*>(changed.constScanLine(j));
        QRgb* out = Row(image, part.y() + j);
        for (int i = 0; i < part.width(); ++i) {
            const QRgb v = in[i] | 0xFF000000u;
            // The disc is in the square's coordinates, so the part's offset is added: with x = 3
            // and r = 10 the square starts at -7 and column 0 of the part is column 7 of the disc.
            // Where the result is pure white, the old pixel stays.
            if (disc.contains(part.x() - square.x() + i, part.y() - square.y() + j) && v != 0xFFFFFFFFu) {
                out[part.x() + i] = v;
            }
        }
    }
}

void RippleDisc(const QImage& source, QImage& destination, double f)
{
    // A NaN would pass the f < 1 test below, so it is turned away here.
    if (source.isNull() || destination.size() != source.size() || !std::isfinite(f)) {
        return;
    }
    if (f < 1) {
        f = 1;
    }
    const int c = source.width() / 2;
    if (c < 1) {
        return;
    }
    const int h2 = source.height() / 2;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const double d = x - c;
            const double up = c - y;
            const double r = std::sqrt(d * d + up * up);
            // The distance is shifted by a sine with f waves over the radius c and a height of c /
            // f. With c = 100 and f = 5, a pixel at r = 5 moves to 5 + 20 = 25.
            const double e = r + c / f * std::sin(f * r / c * 2 * std::numbers::pi);
            if (e > 0 && e < c) {
                const double theta = std::atan2(d, up);
                const int tx = c + Nearest(e * std::cos(theta));
                const int ty = h2 + Nearest(e * std::sin(theta));
                if (tx >= 0 && ty >= 0 && tx < destination.width() && ty < destination.height()) {
                    // Source pixels are pushed to their new place, so a destination pixel that
                    // none reaches keeps its old content, and where several meet the last one
                    // scanned wins.
                    destination.setPixel(tx, ty, source.pixel(x, y));
                }
            }
        }
    }
}

// With a border colour the fill spreads over everything up to that colour; without one it covers
// the connected area that has the colour of the start pixel. A start on the border fills nothing.
void FloodFill(QImage& image, int x, int y, const QColor& fill, std::optional<QColor> border)
{
    if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
        return;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const QRgb target = image.pixel(x, y);
    const QRgb edge = border ? border->rgb() : 0;
    const auto fillable
        = [&](QRgb v) { return border ? (v | 0xFF000000u) != edge : (v | 0xFF000000u) == target; };
    if (!fillable(image.pixel(x, y))) {
        return;
    }
    // Scanline fill with an explicit stack of seeds; every pixel is filled
    // once (the mark), so a fill colour equal to the area's colour ends too.
    std::vector<std::uint8_t> done(std::size_t(w) * std::size_t(h), 0);
    const QRgb colour = fill.rgb();
    std::vector<QPoint> seeds { QPoint(x, y) };
    const auto open = [&](int px, int py) {
        return !done[std::size_t(py) * std::size_t(w) + std::size_t(px)] && fillable(Row(image, py)[px]);
    };
    while (!seeds.empty()) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        const int sy = seed.y();
        // A seed may have been covered by another run since it was pushed, so it is tested again
        // here.
        if (!open(seed.x(), sy)) {
            continue;
        }
        int left = seed.x();
        while (left > 0 && open(left - 1, sy)) {
            --left;
        }
        int right = seed.x();
        while (right < w - 1 && open(right + 1, sy)) {
            ++right;
        }
        QRgb* line = Row(image, sy);
        for (int i = left; i <= right; ++i) {
            line[i] = colour;
            done[std::size_t(sy) * std::size_t(w) + std::size_t(i)] = 1;
        }
        // The neighbouring rows are searched just between left and right, so areas that touch only
        // at a corner are not joined.
        for (const int ny : { sy - 1, sy + 1 }) {
            if (ny < 0 || ny >= h) {
                continue;
            }
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                if (open(i, ny)) {
                    // One seed for each open stretch is enough, as the seed widens to both sides
                    // when it is taken. Open pixels at 2, 3 and 5 give seeds at 2 and 5.
                    if (!inRun) {
                        seeds.emplace_back(i, ny);
                        inRun = true;
                    }
                } else {
                    inRun = false;
                }
            }
        }
    }
}

} // namespace vx::paint
