// Strip and random-region effects: the new picture shows through a region
// made of many rectangles - regular bars, uneven shreds, speckled fronts and
// rectangle patterns (blinds, slats, squares). Every frame builds its region
// and copies the whole new picture onto the frame through it.

#include "effects/TransEffect.h"

#include "common/NumberUtils.h"
#include "common/RandomGen.h"

#include <algorithm>
#include <utility>

namespace vx {

namespace {

// Reveals the new picture through a region the effect built itself. A list
// that never got a rectangle gives no region at all, and then the frame stays
// the old picture (instead of showing the whole new one, as drawing without
// a clip would).
void RevealListed(Frame32& display, const Frame32& image, const TComplexRegion& list, int W, int H)
{
    const Region region = list.CreateRegion(W, H);
    if (region.isNull()) {
        return;
    }
    maskedCopy(display, image, region);
}

// ---- Bars ------------------------------------------------------------------

// The extents are X or 2X (Y or 2Y): with the doubled extent the even bars
// fill in the first half of the transition and the odd ones in the second.
template <int XMul, int YMul, int HKind, int VKind>
void BarsEffect(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int /*progress*/)
{
    maskedCopy(display, image, BarsRegion(XMul * X, YMul * Y, W, H, HKind, VKind));
}

// A run [lo, hi) along one side; empty when lo >= hi.
struct Span {
    int lo, hi;
};

Span meet(Span a, Span b)
{
    return { std::max(a.lo, b.lo), std::min(a.hi, b.hi) };
}

// The part of bar number `bar` (counted from 0 across the bars) that bars
// of length L with the doubled extent E cover: kind 1 grows in from the far
// end, kind 2 from the near end; the even bars fill first, then the odd ones.
Span barSpan(int kind, int bar, int E, int L)
{
    const bool even = bar % 2 == 0;
    if (E <= L) {
        if (!even) {
            return { 0, 0 };
        }
        return kind == 1 ? Span { L - E, L } : Span { 0, E };
    }
    if (even) {
        return { 0, L };
    }
    return kind == 1 ? Span { 2 * L - E, L } : Span { 0, E - L };
}

// Criss cross from bottom left and top right: only where the bars coming in
// from the right and bottom (kinds 1, 1) meet those coming in from the left
// and top (kinds 2, 2), both with the doubled extents. Rather than building
// both bar regions and intersecting them, the intersection is listed
// directly, rectangle by rectangle, which gives the same pixels: with the
// row bars H1, H2 and the column bars V1, V2 it is
// (H1 and H2) or (H1 and V2) or (V1 and H2) or (V1 and V2).
void CrissCrossBottomLeftTopRight(
    Frame32& display, const Frame32& image, int W, int H, int X, int Y, int /*progress*/)
{
    const int t = std::min(W, H) / 50 + 1;
    const int rowBars = (H + t - 1) / t;
    const int columnBars = (W + t - 1) / t;
    TComplexRegion list;
    const auto add = [&list](Span across, Span down) {
        if (across.lo < across.hi && down.lo < down.hi) {
            list.AddRect(across.lo, down.lo, across.hi, down.hi);
        }
    };
    for (int k = 0; k < rowBars; ++k) {
        const Span rows { k * t, k * t + t };
        const Span h1 = barSpan(1, k, 2 * X, W);
        const Span h2 = barSpan(2, k, 2 * X, W);
        add(meet(h1, h2), rows);
        if (h1.lo >= h1.hi && h2.lo >= h2.hi) {
            continue;
        }
        for (int j = 0; j < columnBars; ++j) {
            const Span columns { j * t, j * t + t };
            add(meet(h1, columns), meet(rows, barSpan(2, j, 2 * Y, H)));
            add(meet(h2, columns), meet(rows, barSpan(1, j, 2 * Y, H)));
        }
    }
    for (int j = 0; j < columnBars; ++j) {
        add({ j * t, j * t + t }, meet(barSpan(1, j, 2 * Y, H), barSpan(2, j, 2 * Y, H)));
    }
    // Nothing listed: the bars do not meet anywhere yet.
    const Region region = list.CreateRegion(W, H);
    if (!region.isNull()) {
        maskedCopy(display, image, region);
    }
}

// ---- Uneven shreds and speckles ----------------------------------------------

// Shred lengths (and speckles) are drawn from the program-wide generator in
// every frame, so the ragged front flickers as it moves.
template <int HKind, int VKind>
void ShredEffect(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int /*progress*/)
{
    maskedCopy(display, image, ShredRegion(HKind != 0 ? X : 0, VKind != 0 ? Y : 0, W, H, HKind, VKind));
}

template <int HKind, int VKind>
void SpeckleEffect(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int /*progress*/)
{
    maskedCopy(display, image, SpeckleRegion(X, Y, W, H, HKind, VKind));
}

// ---- Rectangle patterns --------------------------------------------------------

// Squares in a grid, each showing once its number comes up below the
// progress. The numbers come from a generator of its own seeded with the new
// picture's token: the same squares in every frame of one transition (more of
// them as the progress grows), another pattern in the next transition, and
// the program's own random sequence stays where it was.
void RandomSquares(Frame32& display, const Frame32& image, int W, int H, int /*X*/, int /*Y*/, int progress)
{
    RandomGen random(image.token());
    const int q = (std::min(W, H) / 50) * 2 + 2;
    TComplexRegion list;
    for (int x0 = 0; x0 < W; x0 += q) {
        for (int y0 = 0; y0 < H; y0 += q) {
            if (random.draw(100) < progress) {
                list.AddRect(x0, y0, x0 + q, y0 + q);
            }
        }
    }
    RevealListed(display, image, list, W, H);
}

// Slats every 2n pixels that open from their middle line.
void BlindVertically(Frame32& display, const Frame32& image, int W, int H, int /*X*/, int /*Y*/, int progress)
{
    const int n = W / 40 + 1;
    const int a = MulDiv(n, progress, 100);
    TComplexRegion list;
    for (int s = 0; s < W; s += 2 * n) {
        list.AddRect(s + n - a, 0, s + n + a, H);
    }
    RevealListed(display, image, list, W, H);
}

void BlindHorizontally(
    Frame32& display, const Frame32& image, int W, int H, int /*X*/, int /*Y*/, int progress)
{
    const int n = H / 40 + 1;
    const int a = MulDiv(n, progress, 100);
    TComplexRegion list;
    for (int s = 0; s < H; s += 2 * n) {
        list.AddRect(0, s + n - a, W, s + n + a);
    }
    RevealListed(display, image, list, W, H);
}

// Uneven blinds: the slat pitch is the extent itself and each slat is that
// pitch times progress / 100 wide, so the slats move apart and widen as the
// transition goes on.
void AddSlatsFromLeft(TComplexRegion& list, int W, int H, int pitch, int width)
{
    for (int s = 0; s < W; s += pitch) {
        list.AddRect(s, 0, s + width, H);
    }
}

void AddSlatsFromRight(TComplexRegion& list, int W, int H, int pitch, int width)
{
    for (int c = W; c > 0; c -= pitch) {
        list.AddRect(c - width, 0, c, H);
    }
}

void AddSlatsFromTop(TComplexRegion& list, int W, int H, int pitch, int width)
{
    for (int s = 0; s < H; s += pitch) {
        list.AddRect(0, s, W, s + width);
    }
}

void AddSlatsFromBottom(TComplexRegion& list, int W, int H, int pitch, int width)
{
    for (int c = H; c > 0; c -= pitch) {
        list.AddRect(0, c - width, W, c);
    }
}

using AddSlats = void (*)(TComplexRegion&, int, int, int, int);

template <AddSlats Add>
void UnevenBlindAcross(Frame32& display, const Frame32& image, int W, int H, int X, int /*Y*/, int progress)
{
    if (X == 0) {
        return;
    }
    TComplexRegion list;
    Add(list, W, H, X, MulDiv(X, progress, 100));
    RevealListed(display, image, list, W, H);
}

template <AddSlats Add>
void UnevenBlindDown(Frame32& display, const Frame32& image, int W, int H, int /*X*/, int Y, int progress)
{
    if (Y == 0) {
        return;
    }
    TComplexRegion list;
    Add(list, W, H, Y, MulDiv(Y, progress, 100));
    RevealListed(display, image, list, W, H);
}

// Squares centred every 2n pixels in both directions, growing from their
// centres.
void RectangularShred(
    Frame32& display, const Frame32& image, int W, int H, int /*X*/, int /*Y*/, int progress)
{
    const int n = std::min(W, H) / 10 + 1;
    const int a = MulDiv(n, progress, 100);
    TComplexRegion list;
    for (int x0 = 0; x0 < W; x0 += 2 * n) {
        for (int y0 = 0; y0 < H; y0 += 2 * n) {
            list.AddRect(x0 + n - a, y0 + n - a, x0 + n + a, y0 + n + a);
        }
    }
    RevealListed(display, image, list, W, H);
}

// Thin cross bands (pitch three times their base half-width n, growing from
// their middle lines) plus uneven blind slats at right angles to them.
template <AddSlats Add>
void RectanglesAcross(Frame32& display, const Frame32& image, int W, int H, int X, int /*Y*/, int progress)
{
    const int n = H / 20;
    if (X == 0 || n == 0) {
        return;
    }
    const int a = MulDiv(n, progress, 100);
    TComplexRegion list;
    for (int c = -n; c < H; c += 3 * n) {
        list.AddRect(0, c - a, W, c + a);
    }
    Add(list, W, H, X, MulDiv(X, progress, 100));
    RevealListed(display, image, list, W, H);
}

template <AddSlats Add>
void RectanglesDown(Frame32& display, const Frame32& image, int W, int H, int /*X*/, int Y, int progress)
{
    const int n = W / 20;
    if (Y == 0 || n == 0) {
        return;
    }
    const int a = MulDiv(n, progress, 100);
    TComplexRegion list;
    for (int c = -n; c < W; c += 3 * n) {
        list.AddRect(c - a, 0, c + a, H);
    }
    Add(list, W, H, Y, MulDiv(Y, progress, 100));
    RevealListed(display, image, list, W, H);
}

} // namespace

void RegisterStripEffects(EffectProcTable& procs)
{
    static constexpr std::pair<int, TEffectProc> kEffects[] = {
        // Bars
        { 60, &BarsEffect<2, 0, 1, 0> },
        { 61, &BarsEffect<2, 0, 2, 0> },
        { 62, &BarsEffect<2, 0, 4, 0> },
        { 63, &BarsEffect<2, 0, 5, 0> },
        { 64, &BarsEffect<1, 0, 3, 0> },
        { 71, &BarsEffect<0, 2, 0, 1> },
        { 72, &BarsEffect<0, 2, 0, 2> },
        { 73, &BarsEffect<0, 2, 0, 4> },
        { 74, &BarsEffect<0, 2, 0, 5> },
        { 75, &BarsEffect<0, 1, 0, 3> },
        { 86, &BarsEffect<2, 2, 1, 1> },
        { 87, &BarsEffect<2, 2, 1, 2> },
        { 88, &BarsEffect<2, 2, 2, 1> },
        { 89, &BarsEffect<2, 2, 2, 2> },
        { 90, &BarsEffect<2, 2, 4, 4> },
        { 91, &BarsEffect<2, 2, 4, 5> },
        { 92, &BarsEffect<2, 2, 5, 4> },
        { 93, &BarsEffect<2, 2, 5, 5> },
        { 94, &BarsEffect<1, 1, 1, 3> },
        { 95, &BarsEffect<1, 1, 2, 3> },
        { 96, &BarsEffect<1, 1, 3, 1> },
        { 97, &BarsEffect<1, 1, 3, 2> },
        { 98, &BarsEffect<1, 1, 3, 3> },
        { 99, &CrissCrossBottomLeftTopRight },
        // Uneven shreds
        { 65, &ShredEffect<1, 0> },
        { 66, &ShredEffect<2, 0> },
        { 67, &ShredEffect<3, 0> },
        { 68, &ShredEffect<4, 0> },
        { 76, &ShredEffect<0, 1> },
        { 77, &ShredEffect<0, 2> },
        { 78, &ShredEffect<0, 3> },
        { 79, &ShredEffect<0, 4> },
        { 100, &ShredEffect<1, 1> },
        { 101, &ShredEffect<1, 2> },
        { 102, &ShredEffect<2, 1> },
        { 103, &ShredEffect<2, 2> },
        { 104, &ShredEffect<1, 3> },
        { 105, &ShredEffect<2, 3> },
        { 106, &ShredEffect<3, 1> },
        { 107, &ShredEffect<3, 2> },
        { 108, &ShredEffect<3, 3> },
        { 109, &ShredEffect<4, 4> },
        // Speckles
        { 124, &SpeckleEffect<1, 0> },
        { 125, &SpeckleEffect<2, 0> },
        { 126, &SpeckleEffect<0, 1> },
        { 127, &SpeckleEffect<0, 2> },
        // Rectangle patterns
        { 128, &RandomSquares },
        { 137, &BlindVertically },
        { 138, &BlindHorizontally },
        { 139, &UnevenBlindAcross<&AddSlatsFromLeft> },
        { 140, &UnevenBlindAcross<&AddSlatsFromRight> },
        { 141, &UnevenBlindDown<&AddSlatsFromTop> },
        { 142, &UnevenBlindDown<&AddSlatsFromBottom> },
        { 143, &RectangularShred },
        { 146, &RectanglesAcross<&AddSlatsFromLeft> },
        { 147, &RectanglesAcross<&AddSlatsFromRight> },
        { 148, &RectanglesDown<&AddSlatsFromTop> },
        { 149, &RectanglesDown<&AddSlatsFromBottom> },
    };
    for (const auto& [number, proc] : kEffects) {
        procs[std::size_t(number)] = proc;
    }
}

} // namespace vx
