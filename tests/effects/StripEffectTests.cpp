// Strip and random-region effects: each one is registered, and the new
// picture shows exactly where its rectangles say. The expected regions are
// worked out here from the rules, rectangle by rectangle, into a plain pixel
// set, independently of the region builders and the raster layer.

#include "effects/TransEffect.h"

#include "common/NumberUtils.h"
#include "common/RandomGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace {

using vx::Frame32;
using vx::MulDiv;
using vx::RandomGen;

// The 58 effects of the family.
const std::set<int>& stripNumbers()
{
    // Both ends of a range belong to the family, so the six ranges hold 9 + 9 + 24 + 5 + 7 + 4 =
    // 58 numbers. The set is built on the first call and shared afterwards.
    static const std::set<int> numbers = [] {
        std::set<int> n;
        for (const auto& [first, last] :
            { std::pair { 60, 68 }, { 71, 79 }, { 86, 109 }, { 124, 128 }, { 137, 143 }, { 146, 149 } }) {
            for (int i = first; i <= last; ++i) {
                n.insert(i);
            }
        }
        return n;
    }();
    return numbers;
}

const vx::EffectProcTable& stripProcs()
{
    // The table starts out value-initialised, so a slot that registration does not fill stays
    // null. The registration test relies on this to tell members from other numbers.
    static const vx::EffectProcTable procs = [] {
        vx::EffectProcTable p {};
        vx::RegisterStripEffects(p);
        return p;
    }();
    return procs;
}

// ---- Pictures --------------------------------------------------------------------

// Every pixel tells where it sits and whether it belongs to the new picture,
// so a frame can be checked pixel by pixel.
constexpr quint32 kNewTag = 0x800000u;

// Packs x into bits 0 to 10, y into bits 11 to 22 and the new-picture tag into bit 23, under a
// full top byte. Codes are unique up to 2048 columns and 4096 rows, so a pixel copied from the
// wrong place is caught as well as one from the wrong picture. A larger test size would make codes
// repeat.
quint32 pixelCode(int x, int y, bool isNew)
{
    return 0xFF000000u | (isNew ? kNewTag : 0u) | (quint32(y & 0xFFF) << 11) | quint32(x & 0x7FF);
}

// The token matters for effect 128, whose expected squares are drawn from a generator seeded with
// it. Tests that don't care leave it at 0.
Frame32 picture(int W, int H, bool isNew, quint32 token = 0)
{
    Frame32 frame(W, H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            frame.setPixel(x, y, pixelCode(x, y, isNew));
        }
    }
    frame.setToken(token);
    return frame;
}

struct Extents {
    int X, Y;
};

// The longer side takes P percent directly and the shorter one is scaled from that already rounded
// result, so rounding happens twice. For 400 x 10 at 4 %, X = 16 and Y = MulDiv(16, 10, 400) = 0.
// Computing Y straight from H and P could differ by a pixel and fail the comparisons.
Extents extentsAt(int W, int H, int P)
{
    if (H <= W) {
        const int X = MulDiv(W, P, 100);
        return { X, MulDiv(X, H, W) };
    }
    const int Y = MulDiv(H, P, 100);
    return { MulDiv(Y, W, H), Y };
}

// Runs effect `number` for one frame on a display holding the old picture.
Frame32 renderFrame(int number, const Frame32& image, int P)
{
    const int W = image.width(), H = image.height();
    Frame32 display = picture(W, H, false);
    const Extents e = extentsAt(W, H, P);
    // The procedure draws over the old picture in place, and the changed display is the result.
    // The table entry is called without a null check, so number must belong to the family.
    stripProcs()[std::size_t(number)](display, image, W, H, e.X, e.Y, P);
    return display;
}

// ---- Expected regions ------------------------------------------------------------

// The union of rectangles (L <= x < R, T <= y < B) clipped to the picture;
// "none" until the first rectangle is added, even an empty one.
class PixelSet {
public:
    PixelSet(int W, int H)
        : m_w(W)
        , m_h(H)
        , m_in(std::size_t(W) * std::size_t(H), false)
    {
    }

    // Takes any coordinates: parts outside the picture are clipped, and a rectangle whose right or
    // bottom does not exceed its left or top marks no pixel. Callers depend on this for negative
    // lengths and for bars that run past the last row or column.
    void add(int left, int top, int right, int bottom)
    {
        // Cleared before clipping, so a rectangle that marks nothing still counts as a region.
        // frameShows treats an empty region and no region differently.
        m_none = false;
        for (int y = std::max(top, 0); y < std::min(bottom, m_h); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, m_w); ++x) {
                m_in[std::size_t(y) * std::size_t(m_w) + std::size_t(x)] = true;
            }
        }
    }
    // Both sets must have the same size, as pixels are matched by index. The none flag is left
    // alone, so an intersection without a single pixel remains a region and asks for the old
    // picture everywhere.
    void intersect(const PixelSet& other)
    {
        for (std::size_t i = 0; i < m_in.size(); ++i) {
            m_in[i] = m_in[i] && other.m_in[i];
        }
    }
    bool none() const { return m_none; }
    bool contains(int x, int y) const { return m_in[std::size_t(y) * std::size_t(m_w) + std::size_t(x)]; }
    int width() const { return m_w; }
    int height() const { return m_h; }

private:
    int m_w, m_h;
    bool m_none = true;
    std::vector<bool> m_in;
};

// Splits the picture into bars of t pixels and returns the union of the row bars and the column
// bars; a kind of 0 leaves that direction out. An extent up to the side length moves the first
// phase, and one beyond it, up to twice the side, moves the second. Kinds 1 and 2 keep one
// direction through both phases, 4 and 5 turn round for the second, and 3 moves neighbouring bars
// in opposite directions at once.
PixelSet expectedBars(int XExt, int YExt, int W, int H, int HKind, int VKind)
{
    PixelSet s(W, H);
    const int t = std::min(W, H) / 50 + 1;
    if (HKind != 0) {
        // An extent equal to the width still belongs to the first phase: even bars are complete
        // and odd ones have not started.
        if (XExt <= W) {
            for (int g = 0; g < H + t; g += 2 * t) {
                if (HKind == 1 || HKind == 5) {
                    s.add(W - XExt, g, W, g + t);
                } else if (HKind == 2 || HKind == 4) {
                    s.add(0, g, XExt, g + t);
                } else {
                    s.add(0, g + t, XExt, g + 2 * t);
                    s.add(W - XExt, g, W, g + t);
                }
            }
        } else {
            // Here g is the top of an odd bar, and the even bar above it is filled whole. The
            // bound is H + t because the last even bar may be cut by the edge: with H = 300 and t
            // = 7, only g = 301 fills rows 294 to 299.
            for (int g = t; g < H + t; g += 2 * t) {
                s.add(0, g - t, W, g);
                if (HKind == 1 || HKind == 4) {
                    // The part of the extent beyond W is what the odd bar shows. With W = 400 and
                    // XExt = 600 it covers columns 200 to 399.
                    s.add(2 * W - XExt, g, W, g + t);
                } else if (HKind == 2 || HKind == 5) {
                    s.add(0, g, XExt - W, g + t);
                }
            }
        }
    }
    if (VKind != 0) {
        if (YExt <= H) {
            for (int l = 0; l < W + t; l += 2 * t) {
                if (VKind == 1 || VKind == 5) {
                    s.add(l, H - YExt, l + t, H);
                } else if (VKind == 2 || VKind == 4) {
                    s.add(l, 0, l + t, YExt);
                } else {
                    s.add(l, H - YExt, l + t, H);
                    s.add(l + t, 0, l + 2 * t, YExt);
                }
            }
        } else {
            for (int l = t; l < W + t; l += 2 * t) {
                s.add(l - t, 0, l, H);
                if (VKind == 1 || VKind == 4) {
                    s.add(l, 2 * H - YExt, l + t, H);
                } else if (VKind == 2 || VKind == 5) {
                    s.add(l, 0, l + t, YExt - H);
                }
            }
        }
    }
    return s;
}

// Gives each strip of t pixels its own jittered length. The order of draws is part of the result:
// rows from the top, then columns from the left, one draw each. The caller's generator is
// advanced, so its final seed can be compared with the program's.
PixelSet expectedShreds(RandomGen& random, int XExt, int YExt, int W, int H, int HKind, int VKind)
{
    PixelSet s(W, H);
    const int t = std::min(W, H) / 200 + 1;
    const int hw = W / 2, rh = H % t, rw = W % t;
    if (HKind != 0) {
        // The jitter is a tenth of the side and drops to 0 once the extent reaches the side, so
        // that the finished part has a straight edge.
        const int m = XExt < W ? W / 10 : 0;
        for (int r = 0; r < H; r += t) {
            // Subtracting m lets the draw shorten a strip as well as lengthen it. For W = 400 and
            // XExt = 200, m is 40 and len is draw(80) + 160. Near the start len can fall below 0,
            // which makes the rectangle empty.
            int len = random.draw(2 * m) + XExt - m;
            // Every strip is taller by the remainder of H over t, so strips overlap the following
            // ones by that much and a pixel may be new because of the strip above it. The excess
            // of the last strip is clipped.
            const int b = r + t + rh;
            switch (HKind) {
            case 1:
                s.add(W - len, r, W, b);
                break;
            case 2:
                s.add(0, r, len, b);
                break;
            case 3:
                // Kinds 3 and 4 halve the length because they use it twice: kind 3 grows both ways
                // from the middle, kind 4 inwards from both edges. One draw serves both halves, so
                // they stay symmetric.
                len /= 2;
                s.add(hw - len, r, hw, b);
                s.add(hw, r, hw + len, b);
                break;
            default:
                len /= 2;
                s.add(W - len, r, W, b);
                s.add(0, r, len, b);
                break;
            }
        }
    }
    if (VKind != 0) {
        const int m = YExt < H ? H / 10 : 0;
        for (int c = 0; c < W; c += t) {
            int len = random.draw(2 * m) + YExt - m;
            const int rr = c + t + rw;
            switch (VKind) {
            case 1:
                s.add(c, H - len, rr, H);
                break;
            case 2:
                s.add(c, 0, rr, len);
                break;
            case 3: {
                len /= 2;
                const int v = H / 2;
                s.add(c, v - len, rr, v);
                s.add(c, v, rr, v + len);
                break;
            }
            default:
                len /= 2;
                s.add(c, H - len, rr, H);
                s.add(c, 0, rr, len);
                break;
            }
        }
    }
    return s;
}

struct SpeckleSizes {
    int s, n, m;
};

// Returns the square size s, the number n of squares across the fringe, and the limit m up to
// which squares are more likely. A zone of 40 gives 2, 20 and 15; a zone of 0 gives 2, 0 and 0,
// which means no squares and no draws. The minimum of 2 keeps s / 2 at 1 or more, without which
// the line loops would never advance.
SpeckleSizes speckleSizes(int zone)
{
    const int s = std::max(zone / 20, 2);
    return { s, zone / s, (zone * 3) / (s * 4) };
}

// Each line has a solid part up to the extent and, ahead of it, a fringe of n candidate squares
// that are shown or skipped by a draw. Lines are s thick but start every s / 2 pixels, so they
// overlap and a gap in one line may be covered by its neighbour.
PixelSet expectedSpeckles(RandomGen& random, int XExt, int YExt, int W, int H, int HKind, int VKind)
{
    PixelSet set(W, H);
    // Draws exactly once per square, shown or not. Squares numbered up to m accept a draw of up to
    // 1, those farther out only up to 0, and the growing range thins them out further.
    const auto shows = [&random](int i, int m) { return random.draw(i) <= (i <= m ? 1 : 0); };
    if (HKind != 0) {
        const auto [s, n, m] = speckleSizes(XExt < W ? W / 10 : 0);
        for (int r = 0; r < H; r += s / 2) {
            if (HKind == 1) {
                set.add(W - XExt, r, W, r + s);
                // Counts from the outermost square towards the solid part. The range of each draw
                // depends on i, so counting upwards would pair draws with other squares and change
                // the picture.
                for (int i = n; i >= 1; --i) {
                    if (shows(i, m)) {
                        // Square i = 1 touches the solid part, spanning W - XExt - s to W - XExt;
                        // higher numbers lie farther ahead of it.
                        set.add(W - XExt - s * i, r, W - XExt - s * i + s, r + s);
                    }
                }
            } else {
                set.add(0, r, XExt, r + s);
                for (int i = n; i >= 1; --i) {
                    if (shows(i, m)) {
                        set.add(XExt + s * i - s, r, XExt + s * i, r + s);
                    }
                }
            }
        }
    }
    if (VKind != 0) {
        const auto [s, n, m] = speckleSizes(YExt < H ? H / 10 : 0);
        for (int c = 0; c < W; c += s / 2) {
            if (VKind == 1) {
                set.add(c, H - YExt, c + s, H);
                for (int i = n; i >= 1; --i) {
                    if (shows(i, m)) {
                        set.add(c, H - YExt - s * i, c + s, H - YExt - s * i + s);
                    }
                }
            } else {
                set.add(c, 0, c + s, YExt);
                for (int i = n; i >= 1; --i) {
                    if (shows(i, m)) {
                        set.add(c, YExt + s * i - s, c + s, YExt + s * i);
                    }
                }
            }
        }
    }
    return set;
}

// The rectangle patterns, straight from their rules.
PixelSet expectedPattern(int number, int W, int H, int X, int Y, int P, quint32 token)
{
    PixelSet s(W, H);
    switch (number) {
    case 128: {
        // Seeded from the picture's token instead of the program-wide generator, so all frames of
        // one transition see the same draws. Since a square shows when its draw is below P, a
        // higher P can only add squares.
        RandomGen random(token);
        const int q = (std::min(W, H) / 50) * 2 + 2;
        for (int x0 = 0; x0 < W; x0 += q) {
            // Columns of squares are the outer loop, so the draws run down each column first.
            // Swapping the loops would give the same number of draws but other squares.
            for (int y0 = 0; y0 < H; y0 += q) {
                if (random.draw(100) < P) {
                    s.add(x0, y0, x0 + q, y0 + q);
                }
            }
        }
        break;
    }
    case 137: {
        // Slats repeat every 2n columns and open from their middle, x + n, by a on each side. At
        // 100 % a would equal n and neighbouring slats would meet without a gap.
        const int n = W / 40 + 1, a = MulDiv(n, P, 100);
        for (int x = 0; x < W; x += 2 * n) {
            s.add(x + n - a, 0, x + n + a, H);
        }
        break;
    }
    case 138: {
        const int n = H / 40 + 1, a = MulDiv(n, P, 100);
        for (int y = 0; y < H; y += 2 * n) {
            s.add(0, y + n - a, W, y + n + a);
        }
        break;
    }
    case 139:
    case 140:
        // X is the loop step, so 0 would never end. Skipping the loop also leaves the set at
        // "none", which for these patterns means the old picture stays.
        if (X != 0) {
            // The stripe spacing and the stripe width both grow with P. For W = 400, 25 % gives
            // stripes of 25 columns every 100, and 50 % gives stripes of 100 every 200.
            const int a = MulDiv(X, P, 100);
            if (number == 139) {
                for (int x = 0; x < W; x += X) {
                    s.add(x, 0, x + a, H);
                }
            } else {
                for (int c = W; c > 0; c -= X) {
                    s.add(c - a, 0, c, H);
                }
            }
        }
        break;
    case 141:
    case 142:
        if (Y != 0) {
            const int a = MulDiv(Y, P, 100);
            if (number == 141) {
                for (int y = 0; y < H; y += Y) {
                    s.add(0, y, W, y + a);
                }
            } else {
                for (int c = H; c > 0; c -= Y) {
                    s.add(0, c - a, W, c);
                }
            }
        }
        break;
    case 143: {
        // Squares grow from the centres of cells 2n wide. For 400 x 300 at 50 %, n = 31 and a =
        // 16, so the first square covers 15 to 46 in both directions.
        const int n = std::min(W, H) / 10 + 1, a = MulDiv(n, P, 100);
        for (int x0 = 0; x0 < W; x0 += 2 * n) {
            for (int y0 = 0; y0 < H; y0 += 2 * n) {
                s.add(x0 + n - a, y0 + n - a, x0 + n + a, y0 + n + a);
            }
        }
        break;
    }
    case 146:
    case 147:
        // Both steps must be non-zero for either loop to run, so a picture under 20 rows loses the
        // vertical stripes too, not just the cross bands.
        if (X != 0 && H / 20 != 0) {
            const int n = H / 20, a = MulDiv(n, P, 100), b = MulDiv(X, P, 100);
            // Band centres lie 3n apart starting at -n. For H = 300 they are -15, 30, 75 and so
            // on, and at 50 % the band around 30 covers rows 22 to 37. The one at -n stays outside
            // the picture, as a never exceeds n here.
            for (int c = -n; c < H; c += 3 * n) {
                s.add(0, c - a, W, c + a);
            }
            if (number == 146) {
                for (int x = 0; x < W; x += X) {
                    s.add(x, 0, x + b, H);
                }
            } else {
                for (int c = W; c > 0; c -= X) {
                    s.add(c - b, 0, c, H);
                }
            }
        }
        break;
    case 148:
    case 149:
        if (Y != 0 && W / 20 != 0) {
            const int n = W / 20, a = MulDiv(n, P, 100), b = MulDiv(Y, P, 100);
            for (int c = -n; c < W; c += 3 * n) {
                s.add(c - a, 0, c + a, H);
            }
            if (number == 148) {
                for (int y = 0; y < H; y += Y) {
                    s.add(0, y, W, y + b);
                }
            } else {
                for (int c = H; c > 0; c -= Y) {
                    s.add(0, c - b, W, c);
                }
            }
        }
        break;
    default:
        // Reached when a family number is in none of the tables. The failure does not stop the
        // test, and the set returned is empty.
        ADD_FAILURE() << "no rectangle pattern " << number;
    }
    return s;
}

// Bars: extents as multiples of X and Y, and the kinds.
struct BarsCase {
    int number, xMul, yMul, hKind, vKind;
};
// A multiplier of 2 lets the extent pass the side and run both phases. Rows with kind 3 use 1,
// since both sets of bars travel together and are done when the extent reaches the side. Effect 99
// is not listed because it is an intersection, not a union.
const BarsCase kBars[] = {
    { 60, 2, 0, 1, 0 },
    { 61, 2, 0, 2, 0 },
    { 62, 2, 0, 4, 0 },
    { 63, 2, 0, 5, 0 },
    { 64, 1, 0, 3, 0 },
    { 71, 0, 2, 0, 1 },
    { 72, 0, 2, 0, 2 },
    { 73, 0, 2, 0, 4 },
    { 74, 0, 2, 0, 5 },
    { 75, 0, 1, 0, 3 },
    { 86, 2, 2, 1, 1 },
    { 87, 2, 2, 1, 2 },
    { 88, 2, 2, 2, 1 },
    { 89, 2, 2, 2, 2 },
    { 90, 2, 2, 4, 4 },
    { 91, 2, 2, 4, 5 },
    { 92, 2, 2, 5, 4 },
    { 93, 2, 2, 5, 5 },
    { 94, 1, 1, 1, 3 },
    { 95, 1, 1, 2, 3 },
    { 96, 1, 1, 3, 1 },
    { 97, 1, 1, 3, 2 },
    { 98, 1, 1, 3, 3 },
};

struct KindsCase {
    // The kind numbers are those of the builder the table feeds: 3 and 4 mean something else for
    // shreds than for bars, and speckles use only 1 and 2.
    int number, hKind, vKind;
};
// Shreds take X for a row kind and Y for a column kind (0 otherwise).
const KindsCase kShreds[] = {
    { 65, 1, 0 },
    { 66, 2, 0 },
    { 67, 3, 0 },
    { 68, 4, 0 },
    { 76, 0, 1 },
    { 77, 0, 2 },
    { 78, 0, 3 },
    { 79, 0, 4 },
    { 100, 1, 1 },
    { 101, 1, 2 },
    { 102, 2, 1 },
    { 103, 2, 2 },
    { 104, 1, 3 },
    { 105, 2, 3 },
    { 106, 3, 1 },
    { 107, 3, 2 },
    { 108, 3, 3 },
    { 109, 4, 4 },
};
// Speckles take X and Y as they are.
const KindsCase kSpeckles[] = {
    { 124, 1, 0 },
    { 125, 2, 0 },
    { 126, 0, 1 },
    { 127, 0, 2 },
};
// Besides the expected region, this list decides how frameShows reads a missing region, so a new
// rectangle pattern has to be added here as well as to expectedPattern.
const int kPatterns[] = { 128, 137, 138, 139, 140, 141, 142, 143, 146, 147, 148, 149 };

bool isPattern(int number)
{
    return std::find(std::begin(kPatterns), std::end(kPatterns), number) != std::end(kPatterns);
}

// The region of effect `number` for one frame; shreds and speckles draw from
// `global`, a stand-in for the program-wide generator.
PixelSet expectedRegion(int number, int W, int H, int P, RandomGen& global, quint32 token)
{
    // The extents are worked out once and each group scales or drops them as its table says. Only
    // the shred and speckle branches advance global; the others must leave its seed untouched,
    // because callers compare it afterwards.
    const Extents e = extentsAt(W, H, P);
    for (const BarsCase& c : kBars) {
        if (c.number == number) {
            return expectedBars(c.xMul * e.X, c.yMul * e.Y, W, H, c.hKind, c.vKind);
        }
    }
    if (number == 99) {
        PixelSet s = expectedBars(2 * e.X, 2 * e.Y, W, H, 1, 1);
        s.intersect(expectedBars(2 * e.X, 2 * e.Y, W, H, 2, 2));
        return s;
    }
    for (const KindsCase& c : kShreds) {
        if (c.number == number) {
            return expectedShreds(
                global, c.hKind != 0 ? e.X : 0, c.vKind != 0 ? e.Y : 0, W, H, c.hKind, c.vKind);
        }
    }
    for (const KindsCase& c : kSpeckles) {
        if (c.number == number) {
            return expectedSpeckles(global, e.X, e.Y, W, H, c.hKind, c.vKind);
        }
    }
    return expectedPattern(number, W, H, e.X, e.Y, P, token);
}

// Compares a frame with the old picture outside `region` and the new one
// inside it. With no region at all the rectangle patterns keep the old picture
// and the others show the whole new one.
::testing::AssertionResult frameShows(const Frame32& frame, const PixelSet& region, bool noRegionKeepsOld)
{
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const bool isNew = region.none() ? !noRegionKeepsOld : region.contains(x, y);
            const quint32 want = pixelCode(x, y, isNew);
            if (frame.pixel(x, y) != want) {
                if (wrong++ == 0) {
                    first << " first at (" << x << ", " << y << "): want " << (isNew ? "new" : "old");
                }
            }
        }
    }
    if (wrong == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong << " wrong pixels;" << first.str();
}

// Number of draws that lead the generator from seed `from` to seed `to`.
std::optional<int> drawsBetween(quint32 from, quint32 to, int limit)
{
    RandomGen random(from);
    for (int n = 0; n <= limit; ++n) {
        if (random.seed() == to) {
            return n;
        }
        random.draw(1);
    }
    return std::nullopt;
}

// Keeps the program-wide seed as it was.
class StripEffectTest : public ::testing::Test {
protected:
    // Tests set the program-wide seed freely; saving it here and restoring it in TearDown keeps
    // them from influencing each other or other suites.
    void SetUp() override { m_savedSeed = vx::RandSeed(); }
    void TearDown() override { vx::SetRandSeed(m_savedSeed); }

    quint32 m_savedSeed = 0;
};

struct Size {
    int W, H;
};
// Wide and tall (the extents are computed differently), small and odd sizes.
const Size kSizes[] = { { 400, 300 }, { 97, 61 }, { 61, 97 }, { 250, 19 }, { 19, 250 }, { 13, 9 }, { 1, 1 } };
// Values around 50 straddle the change of phase of the doubled extents. At 50 % a width of 400
// gives 400, still the first phase, while a width of 97 gives 2 * 49 = 98, already the second.
const int kProgress[] = { 1, 2, 25, 49, 50, 51, 75, 98, 99 };

// ---- Tests -------------------------------------------------------------------------

TEST_F(StripEffectTest, RegistersExactlyTheFamilyAndTheTableUsesIt)
{
    const vx::EffectProcTable& procs = stripProcs();
    EXPECT_EQ(stripNumbers().size(), 58u);
    // Runs over non-members too, so an effect registered outside the family fails as surely as a
    // missing one. The bound is inclusive: kEffectCount itself is a valid index.
    for (int number = 0; number <= vx::kEffectCount; ++number) {
        const bool member = stripNumbers().count(number) != 0;
        EXPECT_EQ(procs[std::size_t(number)] != nullptr, member) << "effect " << number;
        if (member) {
            EXPECT_EQ(vx::TransEffects(number).Proc, procs[std::size_t(number)]) << "effect " << number;
        }
    }
    // Every member has a procedure of its own.
    std::set<vx::TEffectProc> distinct;
    for (int number : stripNumbers()) {
        distinct.insert(procs[std::size_t(number)]);
    }
    EXPECT_EQ(distinct.size(), stripNumbers().size());
}

TEST_F(StripEffectTest, NewPictureShowsExactlyThroughTheRegionOfEachEffect)
{
    const quint32 token = 0x5EED1234u;
    for (int number : stripNumbers()) {
        for (const Size size : kSizes) {
            const Frame32 image = picture(size.W, size.H, true, token);
            for (int P : kProgress) {
                // P stays below 1000, so every pair of effect and progress gets its own seed, and
                // a failure can be reproduced from the two numbers in its message.
                const quint32 seed = 1000u * quint32(number) + quint32(P);
                vx::SetRandSeed(seed);
                const Frame32 frame = renderFrame(number, image, P);
                // Starts where the program-wide generator stood before rendering. The expected
                // region then consumes its own draws, and equal seeds at the end show that the
                // effect drew as often as the rules say, even where the pixels alone would not
                // reveal it.
                RandomGen global(seed);
                const PixelSet region = expectedRegion(number, size.W, size.H, P, global, token);
                EXPECT_TRUE(frameShows(frame, region, isPattern(number)))
                    << "effect " << number << " on " << size.W << "x" << size.H << " at " << P;
                EXPECT_EQ(vx::RandSeed(), global.seed())
                    << "draws of effect " << number << " on " << size.W << "x" << size.H << " at " << P;
            }
        }
    }
}

TEST_F(StripEffectTest, BarsInFromRightFillEvenBarsThenOddBars)
{
    // 400 x 300: bars of 300 div 50 + 1 = 7 rows. At 25 % the extent is 200,
    // at 75 % it is 600 (the second phase).
    const Frame32 image = picture(400, 300, true);
    struct Case {
        int P;
        int evenFrom, oddFrom; // first new column of even / odd bars (400: none)
    };
    const Case cases[] = { { 25, 200, 400 }, { 75, 0, 200 } };
    for (const Case& c : cases) {
        const Frame32 frame = renderFrame(60, image, c.P);
        int wrong = 0;
        for (int y = 0; y < 300; ++y) {
            // Row y lies in bar y / 7. Even bars start at the top, and an oddFrom of 400 leaves
            // odd bars wholly old.
            const int from = (y / 7) % 2 == 0 ? c.evenFrom : c.oddFrom;
            for (int x = 0; x < 400; ++x) {
                wrong += frame.pixel(x, y) != pixelCode(x, y, x >= from) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "at " << c.P;
    }
}

TEST_F(StripEffectTest, CrissCrossFromBottomLeftTopRightIsWhereBothBarSetsMeetAtEveryProgress)
{
    // Listed as the intersection of two bar regions: checked against that at
    // every progress, on sizes whose sides are not whole numbers of bars.
    const Size sizes[] = { { 400, 300 }, { 123, 77 }, { 77, 123 }, { 160, 51 }, { 5, 3 } };
    for (const Size size : sizes) {
        const Frame32 image = picture(size.W, size.H, true);
        for (int P = 1; P <= 99; ++P) {
            const Extents e = extentsAt(size.W, size.H, P);
            PixelSet region = expectedBars(2 * e.X, 2 * e.Y, size.W, size.H, 1, 1);
            region.intersect(expectedBars(2 * e.X, 2 * e.Y, size.W, size.H, 2, 2));
            // The last argument has no influence here: expectedBars has added rectangles, so the
            // region is never "none", even where the two bar sets do not meet.
            EXPECT_TRUE(frameShows(renderFrame(99, image, P), region, false))
                << size.W << "x" << size.H << " at " << P;
        }
    }
}

TEST_F(StripEffectTest, BlindVerticallyOpensSlatsAroundTheirMiddleLines)
{
    // 400 wide: n = 11, slats centred on 11, 33, 55, ...; at 50 % half-width
    // MulDiv(11, 50, 100) = 6 (5.5 rounds away from zero).
    const Frame32 frame = renderFrame(137, picture(400, 30, true), 50);
    // The slats span the full height, so a single row is checked. The last slat is cut by the
    // edge: its centre would be 407, and columns 396 to 399 stay old.
    for (int x = 0; x < 400; ++x) {
        const int centre = (x / 22) * 22 + 11;
        const bool isNew = x >= centre - 6 && x < centre + 6;
        EXPECT_EQ(frame.pixel(x, 15), pixelCode(x, 15, isNew)) << "column " << x;
    }
}

TEST_F(StripEffectTest, PatternsWithNoRectangleKeepTheOldPicture)
{
    // Without a rectangle there is no region; drawing through it unclipped
    // would show the whole new picture.
    struct Case {
        int number, W, H, P;
    };
    const Case cases[] = {
        { 139, 40, 30, 1 }, // X = 0
        { 140, 40, 30, 1 }, { 141, 30, 40, 1 }, // Y = 0
        { 142, 30, 40, 1 }, { 141, 400, 10, 4 }, // X = 16 but Y = 0
        { 142, 400, 10, 4 }, { 146, 40, 30, 1 }, // X = 0
        { 147, 400, 19, 50 }, // less than 20 rows: no cross bands
        { 146, 400, 19, 99 }, { 148, 19, 400, 50 }, // less than 20 columns
        { 149, 19, 400, 99 }, { 149, 30, 40, 1 }, // Y = 0
    };
    for (const Case& c : cases) {
        // The expected PixelSet has had nothing added, so with the flag set to true every pixel
        // must still be the old one.
        const Frame32 frame = renderFrame(c.number, picture(c.W, c.H, true), c.P);
        EXPECT_TRUE(frameShows(frame, PixelSet(c.W, c.H), true))
            << "effect " << c.number << " on " << c.W << "x" << c.H << " at " << c.P;
    }

    // Random squares at 1 %: a token whose every square misses.
    const int W = 13, H = 9; // squares of 2: 7 x 5 draws
    quint32 token = 1;
    // X and Y are passed as 0 because this pattern ignores them. The search uses the same size and
    // progress as the render below, which must also carry the token found, or its squares would
    // differ.
    while (!expectedPattern(128, W, H, 0, 0, 1, token).none()) {
        ++token;
    }
    const Frame32 frame = renderFrame(128, picture(W, H, true, token), 1);
    EXPECT_TRUE(frameShows(frame, PixelSet(W, H), true)) << "token " << token;
}

TEST_F(StripEffectTest, ShredsDrawOncePerRowThenOncePerColumn)
{
    // Shreds of Min(W, H) div 200 + 1 pixels; the draws go on even once the
    // extent reaches the side and the jitter is 0.
    const Size sizes[] = { { 1920, 1080 }, { 400, 300 }, { 61, 97 }, { 3, 1 } };
    for (const Size size : sizes) {
        const Frame32 image = picture(size.W, size.H, true);
        const int t = std::min(size.W, size.H) / 200 + 1;
        // Rounded up, since a cut strip at the end still takes a draw. For 1920 x 1080, t = 6
        // gives 180 rows and 320 columns.
        const int rows = (size.H + t - 1) / t, columns = (size.W + t - 1) / t;
        for (const KindsCase& c : kShreds) {
            for (int P : { 1, 50, 99 }) {
                const quint32 seed = 77u + quint32(c.number);
                vx::SetRandSeed(seed);
                renderFrame(c.number, image, P);
                const int want = (c.hKind != 0 ? rows : 0) + (c.vKind != 0 ? columns : 0);
                // The limit is far above the largest count, 500 draws here. A sequence that does
                // not match within it yields nullopt, which compares unequal to want.
                EXPECT_EQ(drawsBetween(seed, vx::RandSeed(), 100000), want)
                    << "effect " << c.number << " on " << size.W << "x" << size.H << " at " << P;
            }
        }
    }
}

TEST_F(StripEffectTest, SpecklesDrawOncePerFringeSquareOfEveryLine)
{
    // Lines every s div 2 pixels, n = zone div s draws per line; no fringe
    // (and no draw) once the extent reaches the side.
    const Size sizes[] = { { 1920, 1080 }, { 400, 300 }, { 61, 97 }, { 1, 1 } };
    for (const Size size : sizes) {
        const Frame32 image = picture(size.W, size.H, true);
        for (const KindsCase& c : kSpeckles) {
            for (int P : { 1, 50, 99 }) {
                const Extents e = extentsAt(size.W, size.H, P);
                const int side = c.hKind != 0 ? size.W : size.H;
                const int across = c.hKind != 0 ? size.H : size.W;
                const int extent = c.hKind != 0 ? e.X : e.Y;
                // For 1920 columns the zone is 192, so s = 9 and n = 21; lines start every 4 rows,
                // giving 270 lines and 5670 draws.
                const SpeckleSizes z = speckleSizes(extent < side ? side / 10 : 0);
                const int lines = (across + z.s / 2 - 1) / (z.s / 2);
                const quint32 seed = 991u * quint32(c.number);
                vx::SetRandSeed(seed);
                renderFrame(c.number, image, P);
                EXPECT_EQ(drawsBetween(seed, vx::RandSeed(), 100000), lines * z.n)
                    << "effect " << c.number << " on " << size.W << "x" << size.H << " at " << P;
            }
        }
    }
}

TEST_F(StripEffectTest, EffectsWithoutShredsOrSpecklesLeaveTheProgramSequenceAlone)
{
    const Frame32 image = picture(97, 61, true, 42);
    for (int number : stripNumbers()) {
        // Effect 128 is random too but is left out of this list, because its squares come from the
        // token and must not move the program-wide seed.
        const bool draws = (number >= 65 && number <= 68) || (number >= 76 && number <= 79)
            || (number >= 100 && number <= 109) || (number >= 124 && number <= 127);
        if (draws) {
            continue;
        }
        vx::SetRandSeed(123456789u);
        renderFrame(number, image, 50);
        EXPECT_EQ(vx::RandSeed(), 123456789u) << "effect " << number;
    }
}

TEST_F(StripEffectTest, RandomSquaresRepeatForOneNewPictureAndChangeWithTheNext)
{
    const int W = 400, H = 300;
    vx::SetRandSeed(2024u);
    for (int P : { 10, 50, 90 }) {
        // Each call builds a fresh picture, so equal frames show that the squares follow the token
        // and not the picture object or the number of earlier calls.
        const Frame32 a = renderFrame(128, picture(W, H, true, 7), P);
        const Frame32 again = renderFrame(128, picture(W, H, true, 7), P);
        const Frame32 other = renderFrame(128, picture(W, H, true, 8), P);
        EXPECT_TRUE(a.image() == again.image()) << "at " << P;
        EXPECT_FALSE(a.image() == other.image()) << "at " << P;
    }
    EXPECT_EQ(vx::RandSeed(), 2024u);

    // The same squares in every frame: the new part only grows.
    const Frame32 image = picture(W, H, true, 7);
    Frame32 earlier = renderFrame(128, image, 1);
    for (int P = 2; P <= 99; ++P) {
        const Frame32 later = renderFrame(128, image, P);
        int lost = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Counts pixels that were new in the previous frame and have gone back to old.
                // Comparing neighbouring frames is enough, as a loss at any step would show
                // between two of them.
                lost += (earlier.pixel(x, y) & kNewTag) != 0 && (later.pixel(x, y) & kNewTag) == 0 ? 1 : 0;
            }
        }
        EXPECT_EQ(lost, 0) << "at " << P;
        earlier = later;
    }
}

} // namespace
