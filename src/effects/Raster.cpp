/*
 * Draws shapes into byte masks and copies 32-bit pixels through them. Frame32 owns an unshared
 * QImage and keeps its pixel pointer, stride and size beside it, which adopt() sets together.
 * Region stores one byte per pixel, 0 or 0xFF; its curved and polygonal shapes are found by
 * testing pixel centres in integer arithmetic, so edges do not depend on floating-point rounding.
 * A null Region means no clipping at all, unlike an empty one, which admits no pixel. The copy
 * functions first cut the job down to what destination, source and mask share, then work row by
 * row without further bounds checks.
 */
#include "effects/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace vx {

namespace {

// Products of four lengths outgrow 64 bits quickly: an ellipse 100000 pixels wide and high needs
// 10^20 in ellipseRow, while std::int64_t ends near 9.2 * 10^18.
__extension__ typedef __int128 Int128;

// Floor and ceiling of a / b for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // Integer division truncates toward zero, so only a negative inexact quotient is one too high:
    // -7 / 2 gives -3, lowered here to -4.
    if ((a % b) != 0 && a < 0) {
        --q;
    }
    return q;
}

std::int64_t ceilDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // The mirror case of floorDiv: 7 / 2 truncates to 3 and is raised to 4, while -7 / 2 = -3 is
    // already the ceiling.
    if ((a % b) != 0 && a > 0) {
        ++q;
    }
    return q;
}

Int128 floorDiv128(Int128 a, Int128 b)
{
    Int128 q = a / b;
    // Callers also get a 128-bit ceiling from this function as -floorDiv128(-a, b): for 7 / 2,
    // floor(-3.5) = -4 negates to 4.
    if ((a % b) != 0 && a < 0) {
        --q;
    }
    return q;
}

// Largest r with r * r <= v, for v >= 0.
Int128 isqrt128(Int128 v)
{
    if (v <= 0) {
        return 0;
    }
    // The floating-point root is just a starting guess, since a long double may not hold every
    // 128-bit value exactly. The two loops below move it down or up until r * r <= v < (r + 1) *
    // (r + 1).
    Int128 r = Int128(std::sqrt(static_cast<long double>(v)));
    while (r > 0 && r * r > v) {
        --r;
    }
    while ((r + 1) * (r + 1) <= v) {
        ++r;
    }
    return r;
}

int clampToInt(std::int64_t v, int lo, int hi)
{
    return int(std::clamp<std::int64_t>(v, lo, hi));
}

// Row y of the ellipse inscribed in (L, T, R, B) (R > L, B > T) covers the
// pixels first .. last (first > last: none).
struct Span {
    std::int64_t first;
    // Inclusive, so callers that need an exclusive end must use last + 1.
    std::int64_t last;
};

// Works in doubled coordinates so that pixel centres, which lie at halves, become odd integers.
// For the box (0, 0, 4, 4) and y = 0: v = -3, rem = 256 - 144 = 112, u = isqrt(112 / 16) = 2 and c
// = 3, giving pixels 1 .. 2. The box must have a positive width and height, because eh is a
// divisor.
Span ellipseRow(std::int64_t L, std::int64_t T, std::int64_t R, std::int64_t B, std::int64_t y)
{
    const Int128 ew = R - L;
    const Int128 eh = B - T;
    const Int128 v = 2 * Int128(y) + 1 - T - B;
    const Int128 rem = ew * ew * eh * eh - v * v * ew * ew;
    // A negative remainder means the row's centre line misses the ellipse; the pair 1, 0 is the
    // empty span.
    if (rem < 0) {
        return { 1, 0 };
    }
    // |2x + 1 - L - R| <= u, where u * u * eh * eh <= rem.
    const Int128 u = isqrt128(rem / (eh * eh));
    const Int128 c = L + R - 1;
    // -u <= 2x - c <= u  ->  ceil((c - u) / 2) <= x <= floor((c + u) / 2)
    const Int128 first = -floorDiv128(-(c - u), 2);
    const Int128 last = floorDiv128(c + u, 2);
    return { std::int64_t(first), std::int64_t(last) };
}

// One buffer per thread that keeps its capacity between calls, so masked copies within a frame
// need not allocate each time. Its contents are only meaningful inside a single blit().
std::vector<quint32>& scratchRow()
{
    thread_local std::vector<quint32> row;
    return row;
}

} // namespace

// ---------------------------------------------------------------------------
// Frame32

Frame32::Frame32(int w, int h, quint32 fill)
{
    if (w <= 0 || h <= 0) {
        return;
    }
    // The new QImage has undefined pixels, so fill() must follow. If the allocation failed,
    // adopt() leaves height 0 and fill() does nothing.
    adopt(QImage(w, h, QImage::Format_RGB32));
    this->fill(fill);
}

Frame32::Frame32(const QImage& image)
{
    if (image.isNull()) {
        return;
    }
    // Both branches yield pixels of this frame's own: copy() is deep, and the conversion builds a
    // new image in the one format the code handles.
    adopt(
        image.format() == QImage::Format_RGB32 ? image.copy() : image.convertToFormat(QImage::Format_RGB32));
}

Frame32::Frame32(const Frame32& other)
    : m_token(other.m_token)
{
    // The pixels are duplicated, not shared, because writes go through the raw m_bits pointer,
    // which QImage's copy-on-write cannot see. The token is carried over even from an empty frame.
    if (!other.isEmpty()) {
        adopt(other.m_image.copy());
    }
}

Frame32& Frame32::operator=(const Frame32& other)
{
    if (this != &other) {
        // The duplicate is complete before this frame gives up its old pixels.
        Frame32 copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The pixel buffer changes owner without being copied, so m_bits stays valid for the new owner.
// The source is reset to zero size and a null pointer, so it cannot reach pixels it no longer
// owns.
Frame32::Frame32(Frame32&& other) noexcept
    : m_image(std::move(other.m_image))
    , m_bits(std::exchange(other.m_bits, nullptr))
    , m_stride(std::exchange(other.m_stride, 0))
    , m_w(std::exchange(other.m_w, 0))
    , m_h(std::exchange(other.m_h, 0))
    , m_token(std::exchange(other.m_token, 0))
{
    other.m_image = QImage();
}

Frame32& Frame32::operator=(Frame32&& other) noexcept
{
    if (this != &other) {
        m_image = std::move(other.m_image);
        other.m_image = QImage();
        m_bits = std::exchange(other.m_bits, nullptr);
        m_stride = std::exchange(other.m_stride, 0);
        m_w = std::exchange(other.m_w, 0);
        m_h = std::exchange(other.m_h, 0);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

// Takes `image` (Format_RGB32, not shared with anyone) as this frame's
// pixels; a null image (out of memory) leaves the frame empty.
void Frame32::adopt(QImage image)
{
    m_image = std::move(image);
    if (m_image.isNull()) {
        m_image = QImage();
        m_bits = nullptr;
        m_stride = 0;
        m_w = 0;
        m_h = 0;
        return;
    }
    // bits() detaches from any other holder, so the pointer stays ours.
    m_bits = reinterpret_cast<quint32*>(m_image.bits());
    // Counted in pixels, not bytes, since rows are addressed through a quint32 pointer.
    m_stride = std::ptrdiff_t(m_image.bytesPerLine() / 4);
    m_w = m_image.width();
    m_h = m_image.height();
}

void Frame32::fill(quint32 value)
{
    // Goes row by row because the stride is kept separately from the width and a row may not start
    // where the previous one ends.
    for (int y = 0; y < m_h; ++y) {
        std::fill_n(row(y), m_w, value);
    }
}

// ---------------------------------------------------------------------------
// Region

Region::Region(int w, int h)
    : m_null(false)
    , m_w(std::max(w, 0))
    , m_h(std::max(h, 0))
    , m_mask(std::size_t(m_w) * std::size_t(m_h), 0)
{
}

// Has a mask of all zeros, so it admits nothing; this differs from a null region, which admits
// everything.
Region Region::empty(int w, int h)
{
    return Region(w, h);
}

Region Region::rect(int w, int h, int left, int top, int right, int bottom)
{
    Region r(w, h);
    r.addRect(left, top, right, bottom);
    return r;
}

// Scan conversion with the nonzero winding rule. Edges are collected first, their crossings are
// sorted into buckets per row, and each row is then filled between the points where the winding
// number leaves zero and returns to it. The last point is joined to the first, so callers need not
// repeat it.
Region Region::polygon(int w, int h, std::span<const QPoint> points)
{
    Region r(w, h);
    const std::size_t n = points.size();
    if (n < 3 || r.m_w == 0 || r.m_h == 0) {
        return r;
    }

    // An edge crosses the centre line of row y (at y + 1/2) when
    // ymin <= y < ymax; the crossing's x is a rational number, turned
    // exactly into the first pixel whose centre lies at or right of it.
    struct Edge {
        std::int64_t x0, y0, dx, dy; // dy > 0 after orientation
        // +1 for an edge that ran downwards in the point order, -1 for one that ran upwards;
        // swapping the ends for dy > 0 would otherwise lose this.
        int dir;
        int rowFirst, rowEnd;
    };
    std::vector<Edge> edges;
    edges.reserve(n);
    std::vector<int> counts(std::size_t(r.m_h) + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const QPoint a = points[i];
        const QPoint b = points[(i + 1) % n];
        // A horizontal edge never crosses a row's centre line, and its dy of 0 would make the
        // divisor below zero.
        if (a.y() == b.y()) {
            continue;
        }
        Edge e;
        if (a.y() < b.y()) {
            e = { a.x(), a.y(), std::int64_t(b.x()) - a.x(), std::int64_t(b.y()) - a.y(), 1, 0, 0 };
        } else {
            e = { b.x(), b.y(), std::int64_t(a.x()) - b.x(), std::int64_t(a.y()) - b.y(), -1, 0, 0 };
        }
        // Cutting edges to the visible rows is harmless to the winding count, because each row is
        // counted on its own and still sees every edge that crosses it.
        e.rowFirst = clampToInt(e.y0, 0, r.m_h);
        e.rowEnd = clampToInt(e.y0 + e.dy, 0, r.m_h);
        if (e.rowFirst >= e.rowEnd) {
            continue;
        }
        edges.push_back(e);
        for (int y = e.rowFirst; y < e.rowEnd; ++y) {
            ++counts[std::size_t(y)];
        }
    }
    if (edges.empty()) {
        return r;
    }
    // Prefix sums of the counts: row y owns crossings start[y] .. start[y + 1] - 1. Counts of 2,
    // 0, 4 give starts 0, 2, 2, 6, so a single array serves all rows.
    std::vector<int> start(std::size_t(r.m_h) + 1, 0);
    for (int y = 0; y < r.m_h; ++y) {
        start[std::size_t(y) + 1] = start[std::size_t(y)] + counts[std::size_t(y)];
    }
    struct Crossing {
        std::int64_t x;
        int dir;
    };
    std::vector<Crossing> crossings(std::size_t(start[std::size_t(r.m_h)]));
    // The next free slot of each row, advanced as crossings are stored while start stays unchanged
    // for the reading pass.
    std::vector<int> fillPos(start.begin(), start.end() - 1);
    for (const Edge& e : edges) {
        // Crossing at row centre yc = y + 1/2:
        //   x = x0 + dx * (2y + 1 - 2 y0) / (2 dy)
        // first pixel with centre >= x: ceil(x - 1/2)
        //   = ceil((2 x0 dy + dx (2y + 1 - 2 y0) - dy) / (2 dy)).
        const Int128 den = 2 * Int128(e.dy);
        for (int y = e.rowFirst; y < e.rowEnd; ++y) {
            // For an edge from (0, 0) to (1, 2), den is 4. Row 0 gives num = -1 and first pixel 0
            // (crossing at 0.25); row 1 gives num = 1 and first pixel 1 (crossing at 0.75, right
            // of the centre of pixel 0).
            const Int128 num
                = 2 * Int128(e.x0) * e.dy + Int128(e.dx) * (2 * Int128(y) + 1 - 2 * Int128(e.y0)) - e.dy;
            const Int128 first = -floorDiv128(-num, den);
            // Crossings far outside the mask are pulled in to just beyond its edges. They must not
            // be dropped, as their direction still counts towards the winding number.
            const std::int64_t clamped = std::int64_t(std::clamp<Int128>(first, -1, Int128(r.m_w) + 1));
            crossings[std::size_t(fillPos[std::size_t(y)]++)] = { clamped, e.dir };
        }
    }
    for (int y = 0; y < r.m_h; ++y) {
        auto begin = crossings.begin() + start[std::size_t(y)];
        auto end = crossings.begin() + start[std::size_t(y) + 1];
        if (begin == end) {
            continue;
        }
        // The order among equal x does not matter: a span between them is empty, and one that
        // closes and reopens at the same x fills the same pixels.
        std::sort(begin, end, [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        std::uint8_t* m = r.mutableRow(y);
        int winding = 0;
        std::int64_t spanStart = 0;
        for (auto it = begin; it != end; ++it) {
            const int before = winding;
            winding += it->dir;
            if (before == 0 && winding != 0) {
                spanStart = it->x;
            } else if (before != 0 && winding == 0) {
                const std::int64_t a = std::max<std::int64_t>(spanStart, 0);
                // The closing crossing is the first pixel past the span, so the end is exclusive.
                // Two polygons that share an edge therefore neither overlap nor leave a gap along
                // it.
                const std::int64_t b = std::min<std::int64_t>(it->x, r.m_w);
                if (a < b) {
                    std::memset(m + a, 0xFF, std::size_t(b - a));
                }
            }
        }
    }
    return r;
}

Region Region::ellipse(int w, int h, int left, int top, int right, int bottom)
{
    Region r(w, h);
    // Corners may come in any order. Once sorted, a box without width or height yields an empty
    // region, which also keeps zero out of ellipseRow's divisor.
    std::int64_t L = std::min(left, right);
    std::int64_t R = std::max(left, right);
    std::int64_t T = std::min(top, bottom);
    std::int64_t B = std::max(top, bottom);
    if (L == R || T == B) {
        return r;
    }
    const int y0 = clampToInt(T, 0, r.m_h);
    const int y1 = clampToInt(B, 0, r.m_h);
    for (int y = y0; y < y1; ++y) {
        const Span s = ellipseRow(L, T, R, B, y);
        const std::int64_t a = std::max<std::int64_t>(s.first, 0);
        const std::int64_t b = std::min<std::int64_t>(s.last + 1, r.m_w);
        if (a < b) {
            std::memset(r.mutableRow(y) + a, 0xFF, std::size_t(b - a));
        }
    }
    return r;
}

Region Region::roundRect(int w, int h, int left, int top, int right, int bottom, int ew, int eh)
{
    Region r(w, h);
    const std::int64_t L = std::min(left, right);
    const std::int64_t R = std::max(left, right);
    const std::int64_t T = std::min(top, bottom);
    const std::int64_t B = std::max(top, bottom);
    if (L == R || T == B) {
        return r;
    }
    // ew and eh are the full width and height of the corner ellipse, not radii. Limiting them to
    // the rectangle means the top and bottom corner zones cannot overlap; if either is 0, the
    // corners stay square.
    const std::int64_t cw = std::clamp<std::int64_t>(ew, 0, R - L);
    const std::int64_t ch = std::clamp<std::int64_t>(eh, 0, B - T);
    const int y0 = clampToInt(T, 0, r.m_h);
    const int y1 = clampToInt(B, 0, r.m_h);
    // Columns of the left zone: 2x + 1 < 2L + cw; of the right zone:
    // 2x + 1 > 2R - cw.
    const std::int64_t leftZoneEnd = cw > 0 ? ceilDiv(2 * L + cw - 1, 2) : L; // first x not in the zone
    const std::int64_t rightZoneStart = cw > 0 ? floorDiv(2 * R - cw - 1, 2) + 1 : R;
    for (int y = y0; y < y1; ++y) {
        std::int64_t a = L;
        std::int64_t b = R; // exclusive
        std::int64_t cutLeft = L; // pixels L .. cutLeft - 1 are cut
        std::int64_t cutRight = R; // pixels cutRight .. R - 1 are cut
        if (cw > 0 && ch > 0) {
            const std::int64_t yc2 = 2 * std::int64_t(y) + 1;
            if (yc2 < 2 * T + ch) {
                const Span sl = ellipseRow(L, T, L + cw, T + ch, y);
                const Span sr = ellipseRow(R - cw, T, R, T + ch, y);
                // Only the outer half of each corner ellipse shapes the outline, so the cut never
                // goes past the zone. A row where the ellipse covers no pixel loses the whole
                // zone.
                cutLeft = sl.first > sl.last ? leftZoneEnd : std::min(sl.first, leftZoneEnd);
                cutRight = sr.first > sr.last ? rightZoneStart : std::max(sr.last + 1, rightZoneStart);
            } else if (yc2 > 2 * B - ch) {
                const Span sl = ellipseRow(L, B - ch, L + cw, B, y);
                const Span sr = ellipseRow(R - cw, B - ch, R, B, y);
                cutLeft = sl.first > sl.last ? leftZoneEnd : std::min(sl.first, leftZoneEnd);
                cutRight = sr.first > sr.last ? rightZoneStart : std::max(sr.last + 1, rightZoneStart);
            }
        }
        a = std::max(a, cutLeft);
        b = std::min(b, cutRight);
        a = std::max<std::int64_t>(a, 0);
        b = std::min<std::int64_t>(b, r.m_w);
        if (a < b) {
            std::memset(r.mutableRow(y) + a, 0xFF, std::size_t(b - a));
        }
    }
    return r;
}

bool Region::isEmpty() const
{
    // A null region covers everything, so it is never empty. Otherwise the whole mask may be
    // scanned, which makes this costly for large regions.
    if (m_null) {
        return false;
    }
    return std::none_of(m_mask.begin(), m_mask.end(), [](std::uint8_t v) { return v != 0; });
}

bool Region::contains(int x, int y) const
{
    if (m_null) {
        return true;
    }
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) {
        return false;
    }
    return m_mask[std::size_t(y) * std::size_t(m_w) + std::size_t(x)] != 0;
}

const std::uint8_t* Region::maskRow(int y) const
{
    // Callers must deal with a null region before using the pointer, and must pass a row inside
    // the mask, as y is not checked.
    if (m_null) {
        return nullptr;
    }
    return m_mask.data() + std::size_t(y) * std::size_t(m_w);
}

namespace {

template <typename Op>
void combineMasks(std::vector<std::uint8_t>& dst, int dw, int dh, const std::vector<std::uint8_t>& src,
    int sw, int sh, Op op)
{
    if (dw == sw && dh == sh) {
        const std::size_t n = dst.size();
        std::uint8_t* d = dst.data();
        const std::uint8_t* s = src.data();
        for (std::size_t i = 0; i < n; ++i) {
            d[i] = op(d[i], s[i]);
        }
        return;
    }
    // Differing sizes: combine over the common area, the rest of this
    // region taken as combined with nothing.
    for (int y = 0; y < dh; ++y) {
        std::uint8_t* d = dst.data() + std::size_t(y) * std::size_t(dw);
        for (int x = 0; x < dw; ++x) {
            // With 0 standing in outside src, an OR or XOR leaves those pixels as they were and an
            // AND clears them.
            const std::uint8_t s
                = (y < sh && x < sw) ? src[std::size_t(y) * std::size_t(sw) + std::size_t(x)] : 0;
            d[x] = op(d[x], s);
        }
    }
}

} // namespace

template <typename Op> Region& Region::combineWith(const Region& other, Op op)
{
    if (m_null || other.m_null) {
        return *this;
    }
    // Equal sizes are expected of callers. Where Q_ASSERT is compiled out, combineMasks still
    // keeps reads within both masks.
    Q_ASSERT(m_w == other.m_w && m_h == other.m_h);
    combineMasks(m_mask, m_w, m_h, other.m_mask, other.m_w, other.m_h, op);
    return *this;
}

Region& Region::unite(const Region& other)
{
    return combineWith(other, [](std::uint8_t a, std::uint8_t b) { return std::uint8_t(a | b); });
}

Region& Region::intersect(const Region& other)
{
    return combineWith(other, [](std::uint8_t a, std::uint8_t b) { return std::uint8_t(a & b); });
}

Region& Region::xorWith(const Region& other)
{
    return combineWith(other, [](std::uint8_t a, std::uint8_t b) { return std::uint8_t(a ^ b); });
}

Region& Region::subtractRect(int w, int h, int left, int top, int right, int bottom)
{
    // A null region has no mask to cut from, so it first becomes a fully set one of w by h. For
    // any other region w and h are ignored and its own size holds.
    if (m_null) {
        *this = Region(w, h);
        std::fill(m_mask.begin(), m_mask.end(), std::uint8_t(0xFF));
    }
    const int x0 = std::clamp(left, 0, m_w);
    const int x1 = std::clamp(right, 0, m_w);
    const int y0 = std::clamp(top, 0, m_h);
    const int y1 = std::clamp(bottom, 0, m_h);
    if (x0 >= x1 || y0 >= y1) {
        return *this;
    }
    for (int y = y0; y < y1; ++y) {
        std::memset(mutableRow(y) + x0, 0, std::size_t(x1 - x0));
    }
    return *this;
}

Region& Region::addRect(int left, int top, int right, int bottom)
{
    // Nothing can be added to a region that already covers everything.
    if (m_null) {
        return *this;
    }
    const int x0 = std::clamp(left, 0, m_w);
    const int x1 = std::clamp(right, 0, m_w);
    const int y0 = std::clamp(top, 0, m_h);
    const int y1 = std::clamp(bottom, 0, m_h);
    if (x0 >= x1 || y0 >= y1) {
        return *this;
    }
    const int n = x1 - x0;
    // The second test keeps the 8-byte read and write inside the row; without it, a column near
    // the right edge of the last row would touch memory past the mask.
    if (n <= 8 && x0 + 8 <= m_w) {
        // Narrow columns (the fringes of speckles and shreds): one 8-byte
        // OR per row instead of a call per row.
        const std::uint64_t bits = n == 8 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (8 * n)) - 1);
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, &bits, sizeof bytes); // little-endian: first n bytes
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* p = mutableRow(y) + x0;
            std::uint64_t v;
            std::memcpy(&v, p, sizeof v);
            v |= bytes;
            std::memcpy(p, &v, sizeof v);
        }
        return *this;
    }
    for (int y = y0; y < y1; ++y) {
        std::memset(mutableRow(y) + x0, 0xFF, std::size_t(n));
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Block copies

namespace {

// d = m ? s : d for n pixels (mask bytes 0 or 0xFF), eight at a time:
// runs outside the mask are skipped, runs inside copied whole.
inline void maskedRow(
    quint32* __restrict d, const quint32* __restrict s, const std::uint8_t* __restrict m, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, m + i, sizeof word);
        if (word == 0) {
            continue;
        }
        if (word == ~std::uint64_t(0)) {
            std::memcpy(d + i, s + i, 8 * sizeof(quint32));
            continue;
        }
        for (int k = i; k < i + 8; ++k) {
            // Sign extension widens the mask byte to a whole pixel: 0xFF becomes -1 and so
            // 0xFFFFFFFF, and 0 stays 0. Any other byte value would mix bits of the two pixels.
            const quint32 keep = quint32(std::int32_t(std::int8_t(m[k])));
            d[k] = (s[k] & keep) | (d[k] & ~keep);
        }
    }
    for (; i < n; ++i) {
        const quint32 keep = quint32(std::int32_t(std::int8_t(m[i])));
        d[i] = (s[i] & keep) | (d[i] & ~keep);
    }
}

} // namespace

void blit(Frame32& dst, int dx, int dy, int w, int h, const Frame32& src, int sx, int sy, const Region* clip)
{
    if (w <= 0 || h <= 0 || dst.isEmpty() || src.isEmpty()) {
        return;
    }
    if (clip != nullptr && clip->isNull()) {
        clip = nullptr;
    }
    // Destination columns/rows x with 0 <= x < dst.width(), dx <= x < dx + w,
    // 0 <= x - dx + sx < src.width().
    std::int64_t x0 = std::max<std::int64_t>({ 0, dx, std::int64_t(dx) - sx });
    std::int64_t x1
        = std::min<std::int64_t>({ dst.width(), std::int64_t(dx) + w, std::int64_t(dx) - sx + src.width() });
    std::int64_t y0 = std::max<std::int64_t>({ 0, dy, std::int64_t(dy) - sy });
    std::int64_t y1 = std::min<std::int64_t>(
        { dst.height(), std::int64_t(dy) + h, std::int64_t(dy) - sy + src.height() });
    if (clip != nullptr) {
        // The clip is addressed in destination coordinates, and pixels beyond its size count as
        // outside it.
        x1 = std::min<std::int64_t>(x1, clip->width());
        y1 = std::min<std::int64_t>(y1, clip->height());
    }
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const int n = int(x1 - x0);
    // Added to a destination column, this gives its source column. It fits an int because a
    // non-empty range has a column inside both frames, which bounds the difference by their
    // widths.
    const int offX = int(std::int64_t(sx) - dx);
    const int offY = int(std::int64_t(sy) - dy);
    const bool same = &dst == &src;
    // Rows moving down are copied bottom-up so that a row is read before it
    // is overwritten.
    const bool bottomUp = same && offY < 0;
    std::vector<quint32>& tmp = scratchRow();
    if (same && clip != nullptr) {
        tmp.resize(std::size_t(n));
    }
    for (std::int64_t i = 0; i < y1 - y0; ++i) {
        // Moving 4 rows from 0 to 2 within a frame handles rows 5, 4, 3, 2: row 5 reads row 3
        // before row 3 is replaced.
        const int y = int(bottomUp ? y1 - 1 - i : y0 + i);
        quint32* d = dst.row(y) + x0;
        const quint32* s = src.row(y + offY) + (x0 + offX);
        if (clip == nullptr) {
            // memmove, because source and destination may overlap within a row when a frame is
            // scrolled sideways.
            std::memmove(d, s, std::size_t(n) * sizeof(quint32));
        } else {
            const std::uint8_t* m = clip->maskRow(y) + x0;
            if (same) {
                // maskedRow's pointers are __restrict and must not overlap, so the source row is
                // set aside first.
                std::memcpy(tmp.data(), s, std::size_t(n) * sizeof(quint32));
                s = tmp.data();
            }
            maskedRow(d, s, m, n);
        }
    }
}

void stretchBlit(Frame32& dst, int dx, int dy, int dw, int dh, const Frame32& src, int sx, int sy, int sw,
    int sh, const Region* clip)
{
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0 || dst.isEmpty() || src.isEmpty()) {
        return;
    }
    if (clip != nullptr && clip->isNull()) {
        clip = nullptr;
    }
    int clipW = dst.width();
    int clipH = dst.height();
    if (clip != nullptr) {
        clipW = std::min(clipW, clip->width());
        clipH = std::min(clipH, clip->height());
    }
    const std::int64_t adw = std::abs(std::int64_t(dw));
    const std::int64_t adh = std::abs(std::int64_t(dh));
    // Destination span covered: [first, first + |d|).
    const std::int64_t firstX = dw > 0 ? dx : std::int64_t(dx) + dw + 1;
    const std::int64_t firstY = dh > 0 ? dy : std::int64_t(dy) + dh + 1;
    const int x0 = int(std::clamp<std::int64_t>(firstX, 0, clipW));
    const int x1 = int(std::clamp<std::int64_t>(firstX + adw, 0, clipW));
    const int y0 = int(std::clamp<std::int64_t>(firstY, 0, clipH));
    const int y1 = int(std::clamp<std::int64_t>(firstY + adh, 0, clipH));
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    // Source column for each destination column x0..x1-1 (-1: outside src).
    thread_local std::vector<int> colMap;
    thread_local std::vector<int> rowMap;
    colMap.resize(std::size_t(x1 - x0));
    rowMap.resize(std::size_t(y1 - y0));
    // One axis of the mapping: destination positions lo..hi-1 to source
    // positions (-1 outside the source), and the range of sources used.
    const auto mapAxis = [](std::vector<int>& map, int lo, int hi, int d, bool forward, int s, int sLen,
                             std::int64_t extent, int srcSize, int& usedMin, int& usedMax) {
        usedMin = std::numeric_limits<int>::max();
        usedMax = -1;
        for (int p = lo; p < hi; ++p) {
            const std::int64_t j = forward ? p - std::int64_t(d) : std::int64_t(d) - p;
            // Samples at the centre of destination pixel j. Enlarging 2 columns to 4 gives (2j +
            // 1) * 2 / 8 = 0, 0, 1, 1. A negative sLen walks backwards from s, and j counts from
            // the unclipped start, so clipping does not shift the picture.
            const std::int64_t c = std::int64_t(s) + ((2 * j + 1) * sLen) / (2 * extent);
            const bool inside = c >= 0 && c < srcSize;
            map[std::size_t(p - lo)] = inside ? int(c) : -1;
            if (inside) {
                usedMin = std::min(usedMin, int(c));
                usedMax = std::max(usedMax, int(c));
            }
        }
    };
    int srcMinX = 0;
    int srcMaxX = 0;
    int srcMinY = 0;
    int srcMaxY = 0;
    mapAxis(colMap, x0, x1, dx, dw > 0, sx, sw, adw, src.width(), srcMinX, srcMaxX);
    mapAxis(rowMap, y0, y1, dy, dh > 0, sy, sh, adh, src.height(), srcMinY, srcMaxY);
    // A maximum still at -1 means no destination pixel on that axis falls inside the source, so
    // the minimum is unusable too.
    if (srcMaxX < 0 || srcMaxY < 0) {
        return;
    }
    // Drawing a frame onto itself reads from a copy of the sampled block.
    const quint32* srcBase = src.row(0);
    std::ptrdiff_t srcStride = src.stride();
    if (&src == &dst) {
        thread_local std::vector<quint32> scratch;
        const int bw = srcMaxX - srcMinX + 1;
        const int bh = srcMaxY - srcMinY + 1;
        scratch.resize(std::size_t(bw) * std::size_t(bh));
        for (int r = srcMinY; r <= srcMaxY; ++r) {
            std::memcpy(scratch.data() + std::size_t(r - srcMinY) * std::size_t(bw), src.row(r) + srcMinX,
                std::size_t(bw) * sizeof(quint32));
        }
        // The maps must now index the copied block, whose first column and row are srcMinX and
        // srcMinY; entries of -1 keep their meaning.
        for (int& c : colMap) {
            if (c >= 0) {
                c -= srcMinX;
            }
        }
        for (int& r : rowMap) {
            if (r >= 0) {
                r -= srcMinY;
            }
        }
        srcBase = scratch.data();
        srcStride = bw;
    }
    // The row-repeat shortcut depends on this: with skipped columns, copying the row above would
    // also bring along that row's own untouched pixels.
    const bool allColumns = std::find(colMap.begin(), colMap.end(), -1) == colMap.end();
    const int n = x1 - x0;
    const int* cm = colMap.data();
    int lastRow = -1; // source row of the destination row above, when it was drawn whole
    for (int y = y0; y < y1; ++y) {
        const int r = rowMap[std::size_t(y - y0)];
        if (r < 0) {
            // The row above is now one that was not drawn, so it must not serve as a source for
            // the next.
            lastRow = -1;
            continue;
        }
        quint32* d = dst.row(y) + x0;
        const quint32* s = srcBase + std::ptrdiff_t(r) * srcStride;
        if (clip == nullptr) {
            if (allColumns) {
                if (r == lastRow) {
                    // Enlarged rows repeat: copy the row drawn just before.
                    std::memcpy(d, dst.row(y - 1) + x0, std::size_t(n) * sizeof(quint32));
                } else {
                    for (int i = 0; i < n; ++i) {
                        d[i] = s[cm[i]];
                    }
                }
                lastRow = r;
            } else {
                for (int i = 0; i < n; ++i) {
                    if (cm[i] >= 0) {
                        d[i] = s[cm[i]];
                    }
                }
            }
        } else {
            const std::uint8_t* m = clip->maskRow(y) + x0;
            for (int i = 0; i < n; ++i) {
                if (m[i] != 0 && cm[i] >= 0) {
                    d[i] = s[cm[i]];
                }
            }
        }
    }
}

void maskedCopy(Frame32& dst, const Frame32& src, const Region& clip)
{
    // Both frames use the same coordinates, without an offset, so only their common top-left area
    // is copied.
    const int w = std::min(dst.width(), src.width());
    const int h = std::min(dst.height(), src.height());
    if (w <= 0 || h <= 0 || &dst == &src) {
        return;
    }
    if (clip.isNull()) {
        for (int y = 0; y < h; ++y) {
            std::memcpy(dst.row(y), src.row(y), std::size_t(w) * sizeof(quint32));
        }
        return;
    }
    // Pixels beyond the clip's own size keep their old value in dst, just like those where the
    // mask is 0.
    const int cw = std::min(w, clip.width());
    const int ch = std::min(h, clip.height());
    for (int y = 0; y < ch; ++y) {
        maskedRow(dst.row(y), src.row(y), clip.maskRow(y), cw);
    }
}

} // namespace vx
