// Effects that reveal the new picture through one geometric clip shape, or a
// union or exclusive or of a few: rounded rectangles and ellipses, a shrinking
// excluded rectangle, triangles and other polygons, polygons turned about a
// point and swept sectors. Every frame builds its region, copies the new
// picture through it and drops the region; nothing is kept between frames.
//
// Shape words used below: cx = W div 2, cy = H div 2, half(v) = v div 2,
// P = the progress; "div" is C++'s truncating integer division.

#include "common/NumberUtils.h"
#include "effects/TransEffect.h"

#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <span>
#include <vector>

namespace vx {
namespace {

// A polygon over the corner points (x0, y0), (x1, y1), ..., winding fill.
Region polygon(int W, int H, std::initializer_list<int> coords)
{
    return PolygonRegion(W, H, std::span<const int>(coords.begin(), coords.size()));
}

// Several convex polygons combined into one winding-rule polygon, so the
// combination costs one mask instead of one whole-frame mask per polygon and
// one pass per combination (the grids of triangles and diamonds have some
// forty shapes on a full-HD picture).
//
// Each polygon is walked round and closed, and consecutive polygons are
// joined by a bridge edge from the first corner of one to the first corner of
// the next; after the last polygon the path walks back over every bridge. A
// bridge and its way back cross every pixel row at the same place in
// opposite directions and cancel, so the winding number at a pixel is the sum
// of the polygons' own. A polygon is walked clockwise when it is added with
// add() and anticlockwise with take(), so it counts +1 or -1 where it covers
// the pixel centre (by the same edge rule as a single polygon region), and a
// pixel is inside when the sum is not 0:
// - polygons that were only added give their union;
// - one added polygon and polygons taken that never overlap each other give
//   the exclusive or of the first with each of the others in turn.
// A polygon without area covers no pixel and is left out.
class PolygonSet {
public:
    void add(std::initializer_list<QPoint> corners) { append(corners, 1); }
    void take(std::initializer_list<QPoint> corners) { append(corners, -1); }

    Region region(int W, int H)
    {
        // Back from the last polygon to the first over the same bridges.
        for (std::size_t i = m_anchors.size(); i > 1; --i) {
            m_points.push_back(m_anchors[i - 2]);
        }
        return Region::polygon(W, H, m_points);
    }

private:
    void append(std::initializer_list<QPoint> corners, int sign)
    {
        const QPoint* p = corners.begin();
        const std::size_t n = corners.size();
        std::int64_t area2 = 0; // twice the signed area, > 0 clockwise on the screen
        for (std::size_t i = 0; i < n; ++i) {
            const QPoint& q = p[(i + 1) % n];
            area2 += std::int64_t(p[i].x()) * q.y() - std::int64_t(q.x()) * p[i].y();
        }
        if (area2 == 0) {
            return;
        }
        const bool forward = (area2 > 0) == (sign > 0);
        const QPoint first = forward ? p[0] : p[n - 1];
        if (forward) {
            m_points.insert(m_points.end(), corners.begin(), corners.end());
        } else {
            m_points.insert(
                m_points.end(), std::reverse_iterator(corners.end()), std::reverse_iterator(corners.begin()));
        }
        m_points.push_back(first);
        m_anchors.push_back(first);
    }

    std::vector<QPoint> m_points;
    std::vector<QPoint> m_anchors;
};

std::int64_t floorDiv2(std::int64_t v)
{
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}
std::int64_t ceilDiv2(std::int64_t v)
{
    return -floorDiv2(-v);
}

// The largest k with k * k <= v (v >= 0).
std::int64_t isqrt(std::int64_t v)
{
    auto k = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
    while (k > 0 && k * k > v) {
        --k;
    }
    while ((k + 1) * (k + 1) <= v) {
        ++k;
    }
    return k;
}

// Adds the ellipse inscribed in (L, T, R, B) as one rectangle per pixel row,
// by the pixel rule of Region::ellipse: pixel (x, y) is inside when
// (2x+1-L-R)^2 (B-T)^2 + (2y+1-T-B)^2 (R-L)^2 <= (R-L)^2 (B-T)^2. Rows outside
// 0..H-1 are skipped; columns are clipped when the region is made. The grid of
// circles of the circular shred would otherwise cost one whole-frame mask per
// circle.
void addEllipseRows(TComplexRegion& rects, int H, int L, int T, int R, int B)
{
    const std::int64_t a = std::int64_t(R) - L;
    const std::int64_t b = std::int64_t(B) - T;
    if (a <= 0 || b <= 0) {
        return;
    }
    const std::int64_t bb = b * b;
    const std::int64_t sumX = std::int64_t(L) + R - 1;
    for (int y = std::max(T, 0); y < std::min(B, H); ++y) {
        const std::int64_t v = 2 * std::int64_t(y) + 1 - T - B;
        // u = 2x + 1 - L - R must satisfy u^2 b^2 <= a^2 (b^2 - v^2), that is
        // u^2 <= floor(a^2 (b^2 - v^2) / b^2) as u^2 is whole.
        const std::int64_t k = isqrt(a * a * (bb - v * v) / bb);
        const std::int64_t lo = ceilDiv2(sumX - k);
        const std::int64_t hi = floorDiv2(sumX + k);
        if (lo <= hi) {
            rects.AddRect(int(lo), y, int(hi) + 1, y + 1);
        }
    }
}

// The turning angle of the turning polygons: two full turns over the
// transition, against the clock when the new picture's token is odd, so one
// transition always turns the same way and the next may turn the other way.
double turnAngle(const Frame32& image, int P)
{
    const double a = P * std::numbers::pi / 50;
    return (image.token() & 1u) != 0 ? -a : a;
}

// 54: the new picture shows around a central rectangle that shrinks.
void RevealInToCentre(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int l = X / 2;
    const int t = Y / 2;
    Region clip; // no region: the whole frame once the rectangle is taken out
    clip.subtractRect(W, H, l, t, W - l, H - t);
    maskedCopy(display, image, clip);
}

void CurvedRevealFromLeft(Frame32& display, const Frame32& image, int W, int H, int X, int, int)
{
    maskedCopy(display, image, Region::roundRect(W, H, -2 * W, 0, 2 * X, H + 1, 2 * W, 2 * W));
}

void CurvedRevealFromRight(Frame32& display, const Frame32& image, int W, int H, int X, int, int)
{
    maskedCopy(display, image, Region::roundRect(W, H, W - 2 * X, 0, 3 * W, H + 1, 2 * W, 2 * W));
}

void CurvedRevealFromTop(Frame32& display, const Frame32& image, int W, int H, int, int Y, int)
{
    maskedCopy(display, image, Region::roundRect(W, H, 0, -2 * H, W + 1, 2 * Y, 2 * H, 2 * H));
}

void CurvedRevealFromBottom(Frame32& display, const Frame32& image, int W, int H, int, int Y, int)
{
    maskedCopy(display, image, Region::roundRect(W, H, 0, H - 2 * Y, W + 1, 3 * H, 2 * H, 2 * H));
}

void CurvedRevealFromTopLeft(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    maskedCopy(display, image, Region::roundRect(W, H, -W, -H, (3 * X) / 2, (3 * Y) / 2, 2 * W, 2 * H));
}

void CurvedRevealFromTopRight(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    maskedCopy(
        display, image, Region::roundRect(W, H, W - (3 * X) / 2, -H, 2 * W, (3 * Y) / 2, 2 * W, 2 * H));
}

void CurvedRevealFromBottomLeft(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    maskedCopy(
        display, image, Region::roundRect(W, H, -W, H - (3 * Y) / 2, (3 * X) / 2, 2 * H, 2 * W, 2 * H));
}

void CurvedRevealFromBottomRight(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    maskedCopy(display, image,
        Region::roundRect(W, H, W - (3 * X) / 2, H - (3 * Y) / 2, 2 * W, 2 * H, 2 * W, 2 * H));
}

void EllipticRevealOutFromCentre(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    maskedCopy(
        display, image, Region::roundRect(W, H, cx - X, cy - Y, cx + X, cy + Y, (9 * X) / 5, (9 * Y) / 5));
}

void EllipticRevealInToCentre(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    Region clip = Region::rect(W, H, 0, 0, W, H);
    clip.xorWith(Region::roundRect(
        W, H, X - cx, Y - cy, 3 * cx - X, 3 * cy - Y, (9 * (W - X)) / 5, (9 * (H - Y)) / 5));
    maskedCopy(display, image, clip);
}

void RevealDiagonalFromTopLeft(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    maskedCopy(display, image, polygon(W, H, { 0, 0, 2 * X, 0, 0, 2 * Y }));
}

void RevealDiagonalFromTopRight(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    maskedCopy(display, image, polygon(W, H, { W, 0, W - 2 * X, 0, W, 2 * Y }));
}

void RevealDiagonalFromBottomLeft(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    maskedCopy(display, image, polygon(W, H, { 0, H, 2 * X, H, 0, H - 2 * Y }));
}

void RevealDiagonalFromBottomRight(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    maskedCopy(display, image, polygon(W, H, { W, H, W - 2 * X, H, W, H - 2 * Y }));
}

void DiagonalSweepAnticlockwise(Frame32& display, const Frame32& image, int W, int H, int X, int, int)
{
    PolygonSet shape;
    shape.add({ { 0, H }, { 0, 0 }, { X, H } });
    shape.add({ { W, H }, { W, 0 }, { W - X, 0 } });
    maskedCopy(display, image, shape.region(W, H));
}

void DiagonalSweepClockwise(Frame32& display, const Frame32& image, int W, int H, int, int Y, int)
{
    PolygonSet shape;
    shape.add({ { W, 0 }, { 0, 0 }, { W, Y } });
    shape.add({ { W, H }, { 0, H }, { 0, H - Y } });
    maskedCopy(display, image, shape.region(W, H));
}

void StarburstClockwise(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    PolygonSet shape;
    shape.add({ { cx, cy }, { 0, 0 }, { X, 0 } });
    shape.add({ { cx, cy }, { 0, H }, { 0, H - Y } });
    shape.add({ { cx, cy }, { W, H }, { W - X, H } });
    shape.add({ { cx, cy }, { W, 0 }, { W, Y } });
    maskedCopy(display, image, shape.region(W, H));
}

void StarburstAnticlockwise(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    PolygonSet shape;
    shape.add({ { cx, cy }, { 0, 0 }, { 0, Y } });
    shape.add({ { cx, cy }, { 0, H }, { X, H } });
    shape.add({ { cx, cy }, { W, H }, { W, H - Y } });
    shape.add({ { cx, cy }, { W, 0 }, { W - X, 0 } });
    maskedCopy(display, image, shape.region(W, H));
}

// A grid of triangles pointing down that grow from their centres; nothing is
// drawn while they have no area.
void TriangularShred(Frame32& display, const Frame32& image, int W, int H, int, int, int P)
{
    const int sx = W / 10 + 1;
    const int sy = H / 10 + 1;
    const int dx = MulDiv(sx, P, 50);
    const int dy = MulDiv(sy, P, 50);
    PolygonSet triangles;
    for (int x = sx; x - sx < W; x += 2 * sx) {
        for (int y = sy; y - sy < H + sy; y += 2 * sy) {
            triangles.add({ { x - dx, y - dy }, { x, y + dy }, { x + dx, y - dy } });
        }
    }
    maskedCopy(display, image, triangles.region(W, H)); // empty while no triangle has area
}

// The sector swept from the top, P percent of the full turn, one corner per
// percent, turning clockwise on the screen for a positive `sign`.
void sweep(Frame32& display, const Frame32& image, int W, int H, int P, int sign)
{
    const int cx = W / 2;
    const int cy = H / 2;
    const int r = static_cast<int>(std::ceil(std::hypot(double(cx), double(cy))));
    const double start = -std::numbers::pi / 2;
    maskedCopy(
        display, image, ArcSweepRegion(W, H, cx, cy, r, start, sign * P * std::numbers::pi / 50 + start, P));
}

void SweepClockwise(Frame32& display, const Frame32& image, int W, int H, int, int, int P)
{
    sweep(display, image, W, H, P, 1);
}

void SweepAnticlockwise(Frame32& display, const Frame32& image, int W, int H, int, int, int P)
{
    sweep(display, image, W, H, P, -1);
}

// The centred rectangle of half-sizes half(X) x half(Y), turned about (px, py).
void turnedRectangle(
    Frame32& display, const Frame32& image, int W, int H, int X, int Y, int px, int py, int P)
{
    const int cx = W / 2;
    const int cy = H / 2;
    const int hx = X / 2;
    const int hy = Y / 2;
    std::array<QPoint, 4> corners { { { cx - hx, cy - hy }, { cx + hx, cy - hy }, { cx + hx, cy + hy },
        { cx - hx, cy + hy } } };
    RotatePoints(corners, px, py, turnAngle(image, P));
    maskedCopy(display, image, Region::polygon(W, H, corners));
}

void RotationalRectangle(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int P)
{
    turnedRectangle(display, image, W, H, X, Y, W / 2, H / 2, P);
}

void RotationalStar(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int P)
{
    const int cx = W / 2;
    const int cy = H / 2;
    const int hx = X / 2;
    const int hy = Y / 2;
    std::array<QPoint, 8> corners { { { cx - 2 * X, cy }, { cx - hx, cy - hy }, { cx, cy - 2 * Y },
        { cx + hx, cy - hy }, { cx + 2 * X, cy }, { cx + hx, cy + hy }, { cx, cy + 2 * Y },
        { cx - hx, cy + hy } } };
    RotatePoints(corners, cx, cy, turnAngle(image, P));
    maskedCopy(display, image, Region::polygon(W, H, corners));
}

void SpiralRectangle(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int P)
{
    turnedRectangle(display, image, W, H, X, Y, X, Y, P);
}

// A grid of circles growing from their centres; nothing is drawn while they
// have no pixel.
void CircularShred(Frame32& display, const Frame32& image, int W, int H, int, int, int P)
{
    const int s = std::min(W, H) / 10 + 1;
    const int c = MulDiv(3 * s, P, 200);
    TComplexRegion rows;
    for (int x0 = 0; x0 < W; x0 += 2 * s) {
        for (int y0 = 0; y0 < H; y0 += 2 * s) {
            addEllipseRows(rows, H, x0 + s - c, y0 + s - c, x0 + s + c, y0 + s + c);
        }
    }
    if (rows.Count() == 0) {
        return;
    }
    maskedCopy(display, image, rows.CreateRegion(W, H));
}

void RevealVFromLeft(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cy = H / 2;
    maskedCopy(display, image, polygon(W, H, { 0, cy - Y, 2 * X, cy, 0, cy + Y }));
}

void RevealVFromRight(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cy = H / 2;
    maskedCopy(display, image, polygon(W, H, { W, cy - Y, W - 2 * X, cy, W, cy + Y }));
}

void RevealVFromTop(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    maskedCopy(display, image, polygon(W, H, { cx - X, 0, cx, 2 * Y, cx + X, 0 }));
}

void RevealVFromBottom(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    maskedCopy(display, image, polygon(W, H, { cx - X, H, cx, H - 2 * Y, cx + X, H }));
}

void BowTieHorizontal(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cy = H / 2;
    PolygonSet shape;
    shape.add({ { 0, cy - Y }, { X, cy }, { 0, cy + Y } });
    shape.add({ { W, cy - Y }, { W - X, cy }, { W, cy + Y } });
    maskedCopy(display, image, shape.region(W, H));
}

void BowTieVertical(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    PolygonSet shape;
    shape.add({ { cx - X, 0 }, { cx, 2 * Y }, { cx + X, 0 } });
    shape.add({ { cx - X, H }, { cx, H - 2 * Y }, { cx + X, H } });
    maskedCopy(display, image, shape.region(W, H));
}

void DiagonalCrossIn(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    const int hx = X / 2;
    const int hy = Y / 2;
    PolygonSet shape;
    shape.add({ { 0, cy - hy }, { hx, cy }, { 0, cy + hy } });
    shape.add({ { W, cy - hy }, { W - hx, cy }, { W, cy + hy } });
    shape.add({ { cx - hx, 0 }, { cx, hy }, { cx + hx, 0 } });
    shape.add({ { cx - hx, H }, { cx, H - hy }, { cx + hx, H } });
    maskedCopy(display, image, shape.region(W, H));
}

void DiagonalCrossOut(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    const int gx = (W - X) / 2;
    const int gy = (H - Y) / 2;
    // The whole frame, exclusive or each triangle in turn. The triangles never
    // share a pixel: each reaches at most half(W - X) <= cx in from its side
    // and half(H - Y) <= cy in from the other two, so the left and top ones
    // could only meet on the line from (0, 0) to (cx, cy), which is the left
    // one's right edge (pixel centres on it outside) and the top one's left
    // edge (inside); the other pairs alike.
    PolygonSet shape;
    shape.add({ { 0, 0 }, { W, 0 }, { W, H }, { 0, H } });
    shape.take({ { 0, cy - gy }, { gx, cy }, { 0, cy + gy } });
    shape.take({ { W, cy - gy }, { W - gx, cy }, { W, cy + gy } });
    shape.take({ { cx - gx, 0 }, { cx, gy }, { cx + gx, 0 } });
    shape.take({ { cx - gx, H }, { cx, H - gy }, { cx + gx, H } });
    maskedCopy(display, image, shape.region(W, H));
}

// A band with zigzag edges that widens from the middle line: 12 corners on
// each edge, `step` apart along the band, alternately `n` to either side.
void ZigzagHorizontal(Frame32& display, const Frame32& image, int W, int H, int, int Y, int P)
{
    const int cy = H / 2;
    const int step = W / 10;
    const int n = H / 10;
    const int d = MulDiv(n, P, 100) + Y / 2;
    std::array<QPoint, 24> corners;
    for (int k = 0; k <= 11; ++k) {
        corners[k] = QPoint(k * step, k % 2 == 0 ? cy - d + n : cy - d - n);
        corners[23 - k] = QPoint(k * step, k % 2 == 0 ? cy + d + n : cy + d - n);
    }
    maskedCopy(display, image, Region::polygon(W, H, corners));
}

void ZigzagVertical(Frame32& display, const Frame32& image, int W, int H, int X, int, int P)
{
    const int cx = W / 2;
    const int step = H / 10;
    const int n = W / 10;
    const int d = MulDiv(n, P, 100) + X / 2;
    std::array<QPoint, 24> corners;
    for (int k = 0; k <= 11; ++k) {
        corners[k] = QPoint(k % 2 == 0 ? cx - d + n : cx - d - n, k * step);
        corners[23 - k] = QPoint(k % 2 == 0 ? cx + d + n : cx + d - n, k * step);
    }
    maskedCopy(display, image, Region::polygon(W, H, corners));
}

// A grid of diamonds growing from their centres; nothing is drawn while they
// have no area.
void DiamondShred(Frame32& display, const Frame32& image, int W, int H, int, int, int P)
{
    const int s = std::min(W, H) / 10 + 1;
    const int c = MulDiv(s, P, 50);
    PolygonSet diamonds;
    for (int x = s; x - s < W; x += 2 * s) {
        for (int y = s; y - s < H; y += 2 * s) {
            diamonds.add({ { x - c, y }, { x, y - c }, { x + c, y }, { x, y + c } });
        }
    }
    maskedCopy(display, image, diamonds.region(W, H)); // empty while no diamond has area
}

void RevealDiamondOutFromCentre(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    maskedCopy(display, image, polygon(W, H, { cx - X, cy, cx, cy - Y, cx + X, cy, cx, cy + Y }));
}

void RevealDiamondInToCentre(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    PolygonSet shape; // the whole frame, exclusive or the diamond
    shape.add({ { 0, 0 }, { W, 0 }, { W, H }, { 0, H } });
    shape.take({ { X - cx, cy }, { cx, Y - cy }, { 3 * cx - X, cy }, { cx, 3 * cy - Y } });
    maskedCopy(display, image, shape.region(W, H));
}

void DiagonalBoxOut(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int)
{
    const int cx = W / 2;
    const int cy = H / 2;
    const int hx = X / 2;
    const int hy = Y / 2;
    PolygonSet shape; // the outer diamond, exclusive or the inner one
    shape.add({ { -hx, cy }, { cx, -hy }, { 2 * cx + hx, cy }, { cx, 2 * cy + hy } });
    shape.take({ { hx, cy }, { cx, hy }, { 2 * cx - hx, cy }, { cx, 2 * cy - hy } });
    maskedCopy(display, image, shape.region(W, H));
}

} // namespace

void RegisterShapeEffects(EffectProcTable& procs)
{
    procs[54] = RevealInToCentre;
    procs[58] = CurvedRevealFromLeft;
    procs[59] = CurvedRevealFromRight;
    procs[69] = CurvedRevealFromTop;
    procs[70] = CurvedRevealFromBottom;
    procs[80] = CurvedRevealFromTopLeft;
    procs[81] = CurvedRevealFromTopRight;
    procs[82] = CurvedRevealFromBottomLeft;
    procs[83] = CurvedRevealFromBottomRight;
    procs[84] = EllipticRevealOutFromCentre;
    procs[85] = EllipticRevealInToCentre;
    procs[110] = RevealDiagonalFromTopLeft;
    procs[111] = RevealDiagonalFromTopRight;
    procs[112] = RevealDiagonalFromBottomLeft;
    procs[113] = RevealDiagonalFromBottomRight;
    procs[114] = DiagonalSweepAnticlockwise;
    procs[115] = DiagonalSweepClockwise;
    procs[116] = StarburstClockwise;
    procs[117] = StarburstAnticlockwise;
    procs[118] = TriangularShred;
    procs[144] = SweepClockwise;
    procs[145] = SweepAnticlockwise;
    procs[150] = RotationalRectangle;
    procs[151] = RotationalStar;
    procs[152] = SpiralRectangle;
    procs[153] = CircularShred;
    procs[154] = RevealVFromLeft;
    procs[155] = RevealVFromRight;
    procs[156] = RevealVFromTop;
    procs[157] = RevealVFromBottom;
    procs[158] = BowTieHorizontal;
    procs[159] = BowTieVertical;
    procs[160] = DiagonalCrossIn;
    procs[161] = DiagonalCrossOut;
    procs[162] = ZigzagHorizontal;
    procs[163] = ZigzagVertical;
    procs[164] = DiamondShred;
    procs[165] = RevealDiamondOutFromCentre;
    procs[166] = RevealDiamondInToCentre;
    procs[167] = DiagonalBoxOut;
}

} // namespace vx
