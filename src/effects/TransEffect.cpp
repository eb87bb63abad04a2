/*
 * Draws one frame of a picture transition and supplies the region and pixel tools for drawing
 * procedures. RenderEffectFrame settles progress 0 and 100 itself; in between it lays the old
 * picture into the display, and the chosen entry's procedure paints the new one over it, using the
 * distances from EffectExtents. The entries sit in a table filled on first use by the Register
 * functions. The region builders collect rectangles or points and turn them into a Region at the
 * end, while the pixel helpers work directly on frame rows.
 */
#include "effects/TransEffect.h"

#include "common/NumberUtils.h"
#include "common/RandomGen.h"
#include "effects/TransitionNames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

namespace {

// The entries whose library name differs from the name the user sees.
struct LibraryName {
    // Used unchecked as an index into EffectTable::entries, so it must lie in 1..kEffectCount.
    int number;
    const char* name;
};

constexpr LibraryName kLibraryNames[] = {
    { 26, "Expand in to middle (horizontal)" },
    { 27, "Expand out from middle (horizontal)" },
    { 28, "Reveal from middle (horizontal)" },
    { 29, "Slide in from top and bottom" },
    { 30, "Expand in from top and bottom" },
    { 67, "Uneven shred out from middle (horizontal)" },
    { 68, "Uneven shred in to middle (horizontal)" },
    { 76, "Unven shred from bottom" },
    { 104, "Uneven shred from horizon and right" },
    { 105, "Uneven shred from horizon and left" },
};

// The procedure of an entry no family has filled: the new picture at once.
void ShowNewPicture(
    Frame32& display, const Frame32& image, int W, int H, int /*X*/, int /*Y*/, int /*progress*/)
{
    blit(display, 0, 0, W, H, image, 0, 0);
}

struct EffectTable {
    // Effects count from 1, so one extra slot lets the number serve as the index; the constructor
    // leaves slot 0 unfilled.
    std::array<TEffect, kEffectCount + 1> entries;

    EffectTable()
    {
        // Starts with null procedures, so the loop below can tell which slots the four Register
        // calls left unfilled.
        EffectProcTable procs {};
        RegisterBlitEffects(procs);
        RegisterStripEffects(procs);
        RegisterShapeEffects(procs);
        RegisterPixelEffects(procs);
        for (int i = 1; i <= kEffectCount; ++i) {
            entries[std::size_t(i)].Name = EnglishEffectName(i);
            entries[std::size_t(i)].Proc
                = procs[std::size_t(i)] != nullptr ? procs[std::size_t(i)] : &ShowNewPicture;
        }
        // Must follow the loop above, which writes a name into every slot from 1 up and would
        // overwrite these.
        for (const LibraryName& n : kLibraryNames) {
            entries[std::size_t(n.number)].Name = QString::fromLatin1(n.name);
        }
    }
};

// Gives dst the size of src, reallocating only when the sizes differ, and copies by rows because a
// frame's stride is separate from its width. The token is not handled here, so RenderEffectFrame
// sets it after each call.
void copyFrame(Frame32& dst, const Frame32& src)
{
    if (&dst == &src) {
        return;
    }
    if (dst.width() != src.width() || dst.height() != src.height()) {
        dst = Frame32(src.width(), src.height());
    }
    for (int y = 0; y < src.height(); ++y) {
        std::memcpy(dst.row(y), src.row(y), std::size_t(src.width()) * sizeof(quint32));
    }
}

// Pins a 64-bit coordinate to the int range, so a huge radius or a far point ends at the limit
// instead of wrapping round.
int clampInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// The table is built once, on the first call, and the reference stays valid until the program
// exits. A number out of range asserts in a debug build and otherwise falls to the nearest entry,
// so 0 gives entry 1.
const TEffect& TransEffects(int number)
{
    static const EffectTable table;
    Q_ASSERT(number >= 1 && number <= kEffectCount);
    return table.entries[std::size_t(std::clamp(number, 1, kEffectCount))];
}

// Scales the longer side by the percentage and derives the shorter from that result, which keeps
// the frame's proportions. At 1920 x 1080 and progress 50, x is 960 and y is 960 * 1080 / 1920 =
// 540.
QPoint EffectExtents(int W, int H, int progress)
{
    if (W <= 0 || H <= 0) {
        return QPoint(0, 0);
    }
    if (H <= W) {
        const int x = MulDiv(W, progress, 100);
        return QPoint(x, MulDiv(x, H, W));
    }
    const int y = MulDiv(H, progress, 100);
    return QPoint(MulDiv(y, W, H), y);
}

// display may be oldPicture itself, since copyFrame then returns at once. Below 100 it must not be
// image, because the old picture would overwrite the new one before the procedure reads it.
void RenderEffectFrame(
    int number, Frame32& display, const Frame32& oldPicture, const Frame32& image, int progress)
{
    progress = std::clamp(progress, 0, 100);
    // The end frame bypasses the procedure, so it matches image exactly whatever rounding the
    // effect uses, and display takes image's size even if the old picture had another.
    if (progress == 100) {
        copyFrame(display, image);
        display.setToken(image.token());
        return;
    }
    copyFrame(display, oldPicture);
    display.setToken(oldPicture.token());
    const int W = oldPicture.width();
    const int H = oldPicture.height();
    if (progress == 0 || W <= 0 || H <= 0) {
        return;
    }
    // An effect reads the new picture over the whole frame.
    Q_ASSERT(image.width() == W && image.height() == H);
    // Without asserts, a size mismatch leaves the old picture showing until progress reaches 100.
    if (image.width() != W || image.height() != H) {
        return;
    }
    const QPoint ext = EffectExtents(W, H, progress);
    TransEffects(number).Proc(display, image, W, H, ext.x(), ext.y(), progress);
}

// ---------------------------------------------------------------------------
// TComplexRegion

void TComplexRegion::Clear()
{
    // Assigning a fresh vector drops the storage as well as the items, so m_capacity has to return
    // to 0 with it.
    m_rects = std::vector<Rect>();
    m_count = 0;
    m_capacity = 0;
    // The bounds start inside out, so the first AddRect replaces all four through min and max.
    m_boundsLeft = 2147483647;
    m_boundsTop = 2147483647;
    m_boundsRight = -2147483647;
    m_boundsBottom = -2147483647;
}

void TComplexRegion::AddRect(int left, int top, int right, int bottom)
{
    // The list grows in fixed steps: the first call reserves 500 places and the 501st raises that
    // to 1000.
    if (m_count == m_capacity) {
        m_capacity += 500;
        m_rects.reserve(std::size_t(m_capacity));
    }
    m_rects.push_back({ left, top, right, bottom });
    ++m_count;
    m_boundsLeft = std::min(m_boundsLeft, left);
    m_boundsTop = std::min(m_boundsTop, top);
    m_boundsRight = std::max(m_boundsRight, right);
    m_boundsBottom = std::max(m_boundsBottom, bottom);
}

Region TComplexRegion::CreateRegion(int W, int H) const
{
    // With no rectangles the result is a default-constructed Region, not an empty one made for W
    // by H.
    if (m_count == 0) {
        return Region();
    }
    Region r = Region::empty(W, H);
    for (const Rect& rc : m_rects) {
        r.addRect(rc.left, rc.top, rc.right, rc.bottom);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Region builders

Region BarsRegion(int XExt, int YExt, int W, int H, int HKind, int VKind)
{
    // Bars are t thick and come in pairs, so each loop steps 2 * t; a shorter side of 1080 gives t
    // = 22 and a step of 44. One set of bars grows while the extent goes from 0 to the frame side,
    // the other while it goes on to twice the side. Kind 3 differs: both sets grow at once from
    // opposite edges and are complete when the extent equals the side.
    const int t = std::min(W, H) / 50 + 1;
    TComplexRegion list;
    if (HKind != 0) {
        if (XExt <= W) {
            for (int g = 0; g < H + t; g += 2 * t) {
                switch (HKind) {
                case 1:
                case 5:
                    list.AddRect(W - XExt, g, W, g + t);
                    break;
                case 2:
                case 4:
                    list.AddRect(0, g, XExt, g + t);
                    break;
                case 3:
                    list.AddRect(0, g + t, XExt, g + 2 * t);
                    list.AddRect(W - XExt, g, W, g + t);
                    break;
                default:
                    break;
                }
            }
        } else {
            // The first set is now full width and the second fills its gaps. Here g is the top of
            // a pair's second bar, hence the bound H + t: with H = 98 and t = 2 the last pair has
            // g = 98 and still has to cover rows 96 and 97.
            for (int g = t; g < H + t; g += 2 * t) {
                list.AddRect(0, g - t, W, g);
                // Kinds 1 and 2 keep the side they began from, while 4 and 5 switch to the
                // opposite one. With W = 100 and XExt = 130, kinds 1 and 4 add columns 70 to 99,
                // and kinds 2 and 5 add 0 to 29.
                switch (HKind) {
                case 1:
                case 4:
                    list.AddRect(2 * W - XExt, g, W, g + t);
                    break;
                case 2:
                case 5:
                    list.AddRect(0, g, XExt - W, g + t);
                    break;
                default:
                    break;
                }
            }
        }
    }
    if (VKind != 0) {
        // The same two phases turned on their side: kinds 1 and 5 first rise from the bottom, 2
        // and 4 drop from the top. Bars of both directions go into the one list.
        if (YExt <= H) {
            for (int l = 0; l < W + t; l += 2 * t) {
                switch (VKind) {
                case 1:
                case 5:
                    list.AddRect(l, H - YExt, l + t, H);
                    break;
                case 2:
                case 4:
                    list.AddRect(l, 0, l + t, YExt);
                    break;
                case 3:
                    list.AddRect(l, H - YExt, l + t, H);
                    list.AddRect(l + t, 0, l + 2 * t, YExt);
                    break;
                default:
                    break;
                }
            }
        } else {
            for (int l = t; l < W + t; l += 2 * t) {
                list.AddRect(l - t, 0, l, H);
                switch (VKind) {
                case 1:
                case 4:
                    list.AddRect(l, 2 * H - YExt, l + t, H);
                    break;
                case 2:
                case 5:
                    list.AddRect(l, 0, l + t, YExt - H);
                    break;
                default:
                    break;
                }
            }
        }
    }
    return list.CreateRegion(W, H);
}

// Covers the frame in thin strips, each with its own random length around the extent, which makes
// the edge ragged. Kind 1 grows from the right or bottom, 2 from the left or top, 3 outward from
// the middle and 4 inward from both sides; 3 and 4 split the length between two pieces.
Region ShredRegion(int XExt, int YExt, int W, int H, int HKind, int VKind)
{
    const int t = std::min(W, H) / 200 + 1;
    const int hw = W / 2;
    const int rh = H % t;
    const int rw = W % t;
    TComplexRegion list;
    if (HKind != 0) {
        // The margin of randomness drops to 0 once the extent reaches the full side, so that no
        // strip falls short at the end.
        const int m = XExt < W ? W / 10 : 0;
        for (int r = 0; r < H; r += t) {
            // Taking m off again centres the random part on the extent. While XExt is below m the
            // length can be negative, and the rectangle then has its left edge beyond its right.
            int len = Random(2 * m) + XExt - m;
            // The remainder rh deepens each strip, so it runs into the next: for H = 1081 and t =
            // 6, strips 7 rows deep start every 6 rows.
            const int b = r + t + rh;
            switch (HKind) {
            case 1:
                list.AddRect(W - len, r, W, b);
                break;
            case 2:
                list.AddRect(0, r, len, b);
                break;
            case 3:
                len /= 2;
                list.AddRect(hw - len, r, hw, b);
                list.AddRect(hw, r, hw + len, b);
                break;
            case 4:
                len /= 2;
                list.AddRect(W - len, r, W, b);
                list.AddRect(0, r, len, b);
                break;
            default:
                break;
            }
        }
    }
    if (VKind != 0) {
        const int m = YExt < H ? H / 10 : 0;
        const int v = H / 2;
        for (int c = 0; c < W; c += t) {
            int len = Random(2 * m) + YExt - m;
            const int rr = c + t + rw;
            switch (VKind) {
            case 1:
                list.AddRect(c, H - len, rr, H);
                break;
            case 2:
                list.AddRect(c, 0, rr, len);
                break;
            case 3:
                len /= 2;
                list.AddRect(c, v - len, rr, v);
                list.AddRect(c, v, rr, v + len);
                break;
            case 4:
                len /= 2;
                list.AddRect(c, H - len, rr, H);
                list.AddRect(c, 0, rr, len);
                break;
            default:
                break;
            }
        }
    }
    return list.CreateRegion(W, H);
}

// Draws a solid part as deep as the extent and, ahead of it, a zone of scattered squares that thin
// out with distance. Kind 1 comes from the right or bottom, kind 2 from the left or top. At full
// extent the zone is 0 and only the solid part remains.
Region SpeckleRegion(int XExt, int YExt, int W, int H, int HKind, int VKind)
{
    TComplexRegion list;
    // A square at distance i from the solid edge is drawn when Random(i) is
    // at most 1 within the first m squares, 0 beyond them.
    const auto drawn = [](int i, int m) { return Random(i) <= (i <= m ? 1 : 0); };
    if (HKind != 0) {
        const int zone = XExt < W ? W / 10 : 0;
        // The minimum of 2 matters twice: s is a divisor below, and s / 2 is the loop step, which
        // would be 0 for s = 1 and never end. For W = 1920 the zone is 192, s is 9, n is 21 and m
        // is 16.
        const int s = std::max(zone / 20, 2);
        const int n = zone / s;
        const int m = (zone * 3) / (s * 4);
        // Advancing by half a square makes the squares of neighbouring rows overlap.
        for (int r = 0; r < H; r += s / 2) {
            if (HKind == 1) {
                list.AddRect(W - XExt, r, W, r + s);
                for (int i = n; i >= 1; --i) {
                    if (drawn(i, m)) {
                        const int l = W - XExt - s * i;
                        list.AddRect(l, r, l + s, r + s);
                    }
                }
            } else if (HKind == 2) {
                list.AddRect(0, r, XExt, r + s);
                for (int i = n; i >= 1; --i) {
                    if (drawn(i, m)) {
                        const int rr = XExt + s * i;
                        list.AddRect(rr - s, r, rr, r + s);
                    }
                }
            }
        }
    }
    if (VKind != 0) {
        // Worked out again from the height, so these squares may differ in size from the
        // horizontal ones.
        const int zone = YExt < H ? H / 10 : 0;
        const int s = std::max(zone / 20, 2);
        const int n = zone / s;
        const int m = (zone * 3) / (s * 4);
        for (int c = 0; c < W; c += s / 2) {
            if (VKind == 1) {
                list.AddRect(c, H - YExt, c + s, H);
                for (int i = n; i >= 1; --i) {
                    if (drawn(i, m)) {
                        const int t = H - YExt - s * i;
                        list.AddRect(c, t, c + s, t + s);
                    }
                }
            } else if (VKind == 2) {
                list.AddRect(c, 0, c + s, YExt);
                for (int i = n; i >= 1; --i) {
                    if (drawn(i, m)) {
                        const int b = YExt + s * i;
                        list.AddRect(c, b - s, c + s, b);
                    }
                }
            }
        }
    }
    return list.CreateRegion(W, H);
}

// Builds a fan from the centre and Steps points on the arc, with angles in radians. The last point
// falls one step short of EndAngle: a full turn in 4 steps yields points at 0, 90, 180 and 270
// degrees. With Steps of 0 or less only the centre is left.
Region ArcSweepRegion(int W, int H, int CX, int CY, int R, double StartAngle, double EndAngle, int Steps)
{
    std::vector<QPoint> points;
    points.reserve(std::size_t(std::max(Steps, 0)) + 1);
    points.emplace_back(CX, CY);
    for (int k = 0; k < Steps; ++k) {
        const double a = StartAngle + k * (EndAngle - StartAngle) / Steps;
        points.emplace_back(clampInt(qint64(CX) + roundHalfEven(std::cos(a) * R)),
            clampInt(qint64(CY) + roundHalfEven(std::sin(a) * R)));
    }
    return Region::polygon(W, H, points);
}

// Takes x and y alternately; an odd value left at the end is ignored.
Region PolygonRegion(int W, int H, std::span<const int> Coords)
{
    std::vector<QPoint> points;
    points.reserve(Coords.size() / 2);
    for (std::size_t i = 0; i + 1 < Coords.size(); i += 2) {
        points.emplace_back(Coords[i], Coords[i + 1]);
    }
    return Region::polygon(W, H, points);
}

// ---------------------------------------------------------------------------
// Pixel helpers

namespace {

// The tent of a rolled band: offset -Amount at the start edge, rising to 0
// at index Count div 2 and falling again. Computed exactly, so the middle
// is never brightened nor left darkened by the integer steps.
std::vector<int> bandOffsets(int Amount, int Count)
{
    std::vector<int> o(static_cast<std::size_t>(Count));
    // Count must be at least 2, since n is a divisor; both callers return early for less. With
    // Amount 100, a Count of 4 gives -100, -50, 0, -50, and a Count of 5 adds a closing -100.
    const int n = Count / 2;
    for (int k = 0; k < Count; ++k) {
        const int d = std::min(k, 2 * n - k);
        o[std::size_t(k)] = -Amount + int((qint64(Amount) * d) / n);
    }
    return o;
}

// Adds `offset` to blue, green and red of n pixels, each clamped to 0..255.
void shadeRun(quint32* p, int n, int offset)
{
    if (offset == 0) {
        return;
    }
    if (offset < 0) {
        const quint32 sub = quint32(-offset);
#if defined(__SSE2__)
        // The top byte of v is 0, so the saturating subtraction leaves alpha alone and stops each
        // colour at 0. A sub above 255 would spill into the next channel; the callers prevent that
        // by clamping Amount.
        const __m128i v = _mm_set1_epi32(int(sub | (sub << 8) | (sub << 16)));
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_subs_epu8(px, v));
        }
        p += i;
        n -= i;
#endif
        for (int k = 0; k < n; ++k) {
            const quint32 c = p[k];
            const quint32 b = c & 0xFF;
            const quint32 g = (c >> 8) & 0xFF;
            const quint32 r = (c >> 16) & 0xFF;
            p[k] = (c & 0xFF000000u) | ((r > sub ? r - sub : 0) << 16) | ((g > sub ? g - sub : 0) << 8)
                | (b > sub ? b - sub : 0);
        }
        return;
    }
    const quint32 add = quint32(offset);
    for (int i = 0; i < n; ++i) {
        const quint32 c = p[i];
        const quint32 b = std::min<quint32>((c & 0xFF) + add, 255);
        const quint32 g = std::min<quint32>(((c >> 8) & 0xFF) + add, 255);
        const quint32 r = std::min<quint32>(((c >> 16) & 0xFF) + add, 255);
        p[i] = (c & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
}

} // namespace

// Darkens Count columns, strongest at Left and not at all in the middle. A band partly outside the
// frame is cut, not squeezed: with Left = -10, column 0 takes offset o[10].
void ShadeVerticalBand(Frame32& bitmap, int Amount, int Left, int Count)
{
    Amount = std::clamp(Amount, 0, 255);
    if (Count <= 1 || Amount == 0) {
        return;
    }
    const std::vector<int> o = bandOffsets(Amount, Count);
    const int x0 = std::max(Left, 0);
    const int x1 = int(std::min<qint64>(qint64(Left) + Count, bitmap.width()));
    if (x0 >= x1) {
        return;
    }
    // Runs of equal offset, shaded row by row.
    struct Run {
        int x, n, offset;
    };
    // Every row needs the same offsets, so equal neighbours are grouped once and shadeRun gets
    // longer stretches. With Amount 100 and Count 800 the first four columns share -100.
    std::vector<Run> runs;
    for (int x = x0; x < x1;) {
        const int off = o[std::size_t(x - Left)];
        int e = x + 1;
        while (e < x1 && o[std::size_t(e - Left)] == off) {
            ++e;
        }
        runs.push_back({ x, e - x, off });
        x = e;
    }
    for (int y = 0; y < bitmap.height(); ++y) {
        quint32* row = bitmap.row(y);
        for (const Run& r : runs) {
            shadeRun(row + r.x, r.n, r.offset);
        }
    }
}

void ShadeHorizontalBand(Frame32& bitmap, int Amount, int Top, int Count)
{
    Amount = std::clamp(Amount, 0, 255);
    if (Count <= 1 || Amount == 0) {
        return;
    }
    const std::vector<int> o = bandOffsets(Amount, Count);
    // Counted from the band's bottom row upward.
    const qint64 bottom = qint64(Top) + Count - 1;
    // The direction matters for an even Count: with Amount 100 and Count 4 the bottom row gets
    // -100 but the top one only -50.
    for (int k = 0; k < Count; ++k) {
        const qint64 y = bottom - k;
        if (y < 0 || y >= bitmap.height()) {
            continue;
        }
        shadeRun(bitmap.row(int(y)), bitmap.width(), o[std::size_t(k)]);
    }
}

void BlendRect(Frame32& display, const Frame32& image, int Percent, int Left, int Top, int Width, int Height)
{
    // The weight is in 256ths, so the division becomes a shift: 50 percent gives 128. At 100
    // percent w is 256 and the formula yields the image's colour exactly.
    const int w = MulDiv(256, std::clamp(Percent, 0, 100), 100);
    const int x0 = std::max(Left, 0);
    const int y0 = std::max(Top, 0);
    const int x1 = int(std::min<qint64>({ qint64(Left) + Width, display.width(), image.width() }));
    const int y1 = int(std::min<qint64>({ qint64(Top) + Height, display.height(), image.height() }));
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const int n = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        quint32* d = display.row(y) + x0;
        const quint32* s = image.row(y) + x0;
        int i = 0;
#if defined(__SSE2__)
        // Per 16-bit lane: d + ((w * (s - d)) >> 8), the shift arithmetic
        // (a floor). Both factors fit 16 signed bits; the full 32-bit
        // product comes from the low and high halves.
        const __m128i zero = _mm_setzero_si128();
        // The arguments run from lane 7 down to lane 0. Lanes 3 and 7 hold alpha and get weight 0,
        // so the display's alpha comes through unchanged.
        const __m128i weight
            = _mm_set_epi16(0, short(w), short(w), short(w), 0, short(w), short(w), short(w));
        for (; i + 4 <= n; i += 4) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            __m128i res[2];
            for (int half = 0; half < 2; ++half) {
                const __m128i d16 = half == 0 ? _mm_unpacklo_epi8(dv, zero) : _mm_unpackhi_epi8(dv, zero);
                const __m128i s16 = half == 0 ? _mm_unpacklo_epi8(sv, zero) : _mm_unpackhi_epi8(sv, zero);
                const __m128i diff = _mm_sub_epi16(s16, d16);
                // 32-bit products, then an arithmetic shift by 8.
                const __m128i lo = _mm_mullo_epi16(diff, weight);
                const __m128i hi = _mm_mulhi_epi16(diff, weight);
                const __m128i p0 = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 8);
                const __m128i p1 = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 8);
                res[half] = _mm_add_epi16(d16, _mm_packs_epi32(p0, p1));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(res[0], res[1]));
        }
#endif
        for (; i < n; ++i) {
            const quint32 dp = d[i];
            const quint32 sp = s[i];
            quint32 out = dp & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int dc = int((dp >> shift) & 0xFF);
                const int sc = int((sp >> shift) & 0xFF);
                // Must round like the SSE2 path, or the last pixels of a row would differ from the
                // rest. For dc = 200, sc = 101 and w = 128 the product -12672 shifts down to -50,
                // giving 150. The result lies between dc and sc, so it needs no clamp.
                const int v = dc + ((w * (sc - dc)) >> 8);
                out |= quint32(v) << shift;
            }
            d[i] = out;
        }
    }
}

namespace {

// C++ division truncates toward zero, so an inexact negative quotient has to go one lower: -7 / 2
// is -3, but its floor is -4.
std::int64_t floorDivSigned(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b) != 0 && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

// Truncation already rounds a negative quotient up, so only an inexact positive one needs the
// extra step, as 7 / 2 goes from 3 to 4.
std::int64_t ceilDivSigned(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b) != 0 && ((a < 0) == (b < 0))) {
        ++q;
    }
    return q;
}

// Narrows [lo, hi] to the x with lower <= a0 + c x <= upper.
void limitLinear(std::int64_t a0, std::int64_t c, std::int64_t lower, std::int64_t upper, std::int64_t& lo,
    std::int64_t& hi)
{
    if (c == 0) {
        // With no slope either every x fits or none does; hi below lo marks the empty range, which
        // RotateBitmap skips.
        if (a0 < lower || a0 > upper) {
            hi = lo - 1;
        }
        return;
    }
    if (c > 0) {
        lo = std::max(lo, ceilDivSigned(lower - a0, c));
        hi = std::min(hi, floorDivSigned(upper - a0, c));
    } else {
        // Dividing by a negative c reverses the inequalities, so upper sets the low end. For a0 =
        // 10, c = -2 and limits 0..7, x runs from 2 to 5, giving values from 6 down to 0.
        lo = std::max(lo, ceilDivSigned(upper - a0, c));
        hi = std::min(hi, floorDivSigned(lower - a0, c));
    }
}

} // namespace

// Looks up a source pixel for each dest pixel, which leaves no holes; this inverse mapping is why
// Angle, in radians, is negated. A positive angle turns the picture counter-clockwise about a
// pivot whose CY counts up from the bottom. Dest pixels that map outside the source keep what they
// held.
void RotateBitmap(Frame32& dest, const Frame32& src, int CX, int CY, double Angle)
{
    const std::int64_t sn = std::int64_t(std::sin(-Angle) * 65536.0);
    const std::int64_t cs = std::int64_t(std::cos(-Angle) * 65536.0);
    const int W = src.width();
    const int H = src.height();
    if (W <= 0 || H <= 0 || dest.isEmpty()) {
        return;
    }
    // Rotating a frame onto itself reads from a copy.
    const quint32* base = src.row(0);
    std::ptrdiff_t stride = src.stride();
    thread_local std::vector<quint32> copy;
    if (&dest == &src) {
        // The buffer is kept per thread, so repeated in-place rotations of one size allocate once.
        // Its rows are packed, hence the stride of W.
        copy.resize(std::size_t(W) * std::size_t(H));
        for (int y = 0; y < H; ++y) {
            std::memcpy(
                copy.data() + std::size_t(y) * std::size_t(W), src.row(y), std::size_t(W) * sizeof(quint32));
        }
        base = copy.data();
        stride = W;
    }
    // gx = CX + ((cs dx - sn dy) >> 16) and gy = CY + ((cs dy + sn dx) >> 16)
    // with dx = x + 1 - CX, dy = H - CY - y; along a row both sums step by
    // cs and sn. 0 <= gx < W holds for
    // -CX * 65536 <= ax <= (W - CX) * 65536 - 1 (the shift is a floor), an
    // interval of x; likewise for gy, so each row copies one run.
    const std::int64_t gxLower = -std::int64_t(CX) * 65536;
    const std::int64_t gxUpper = (std::int64_t(W) - CX) * 65536 - 1;
    const std::int64_t gyLower = -std::int64_t(CY) * 65536;
    const std::int64_t gyUpper = (std::int64_t(H) - CY) * 65536 - 1;
    const std::int64_t dx0 = std::int64_t(1) - CX;
    for (int y = 0; y < dest.height(); ++y) {
        const std::int64_t dy = std::int64_t(H) - CY - y;
        const std::int64_t ax0 = cs * dx0 - sn * dy;
        const std::int64_t ay0 = cs * dy + sn * dx0;
        std::int64_t lo = 0;
        std::int64_t hi = dest.width() - 1;
        // Both calls narrow the same range, leaving the x whose source column and row are both
        // inside the picture. The copy loop relies on this and has no bounds test.
        limitLinear(ax0, cs, gxLower, gxUpper, lo, hi);
        limitLinear(ay0, sn, gyLower, gyUpper, lo, hi);
        if (lo > hi) {
            continue;
        }
        quint32* d = dest.row(y);
        std::int64_t ax = ax0 + cs * lo;
        std::int64_t ay = ay0 + sn * lo;
        // Source row H - 1 - gy, column gx.
        const quint32* origin = base + std::ptrdiff_t(H - 1 - CY) * stride + CX;
        for (std::int64_t x = lo; x <= hi; ++x, ax += cs, ay += sn) {
            d[x] = origin[-(ay >> 16) * stride + (ax >> 16)];
        }
    }
}

// Turns the points in their own x and y: a quarter turn takes (CX + 10, CY) to (CX, CY + 10). With
// y pointing down that is clockwise, the opposite of RotateBitmap. Results are rounded to whole
// pixels, so repeated small turns of the same points accumulate error.
void RotatePoints(std::span<QPoint> points, int CX, int CY, double Angle)
{
    const double c = std::cos(Angle);
    const double s = std::sin(Angle);
    for (QPoint& p : points) {
        const double x = double(p.x()) - CX;
        const double y = double(p.y()) - CY;
        p = QPoint(clampInt(qint64(CX) + roundHalfEven(c * x - s * y)),
            clampInt(qint64(CY) + roundHalfEven(s * x + c * y)));
    }
}

} // namespace vx
