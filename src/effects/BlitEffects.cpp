// The blit effects: each frame is one to four rectangular copies or
// stretches of the new picture (and, for the push and slide-out effects, of
// the old picture already in the frame). Nothing here draws random numbers or
// looks at the progress other than through the extents X and Y.

#include "effects/TransEffect.h"

#include <algorithm>

namespace vx {

namespace {

// One frame being drawn, with the four block operations the effects are
// written in:
// - N: a block of the new picture copied into the frame;
// - NS: a block of the new picture stretched onto a block of the frame (a
//   negative destination width or height mirrors, the block then reaching
//   left of / above the start point);
// - F, FS: the same with the frame itself as the source (moving or
//   squeezing the old picture; overlap is safe).
// Blocks reaching beyond the picture are clipped by the raster layer.
struct Blit {
    Frame32& frame;
    const Frame32& image;
    int W, H, X, Y;

    void N(int dx, int dy, int w, int h, int sx, int sy) const { blit(frame, dx, dy, w, h, image, sx, sy); }
    void NS(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const
    {
        stretchBlit(frame, dx, dy, dw, dh, image, sx, sy, sw, sh);
    }
    void F(int dx, int dy, int w, int h, int sx, int sy) const { blit(frame, dx, dy, w, h, frame, sx, sy); }
    void FS(int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const
    {
        stretchBlit(frame, dx, dy, dw, dh, frame, sx, sy, sw, sh);
    }
};

int half(int v)
{
    return v / 2;
}

// Width of the roll of the unroll effects: a tenth of the picture, no more
// than what is revealed so far, and half of what remains once less than two
// rolls' worth remains.
int rollWidth(int tenth, int revealed, int remaining)
{
    int r = tenth;
    if (revealed < r) {
        r = revealed;
    } else if (remaining < 2 * r) {
        r = half(remaining);
    }
    return r;
}

constexpr int kRollShade = 64;

// --- Expand: the whole new picture squeezed into a growing block.

void expandFromRight(const Blit& b)
{
    b.NS(b.W - b.X, 0, b.X, b.H, 0, 0, b.W, b.H);
}
void expandFromLeft(const Blit& b)
{
    b.NS(0, 0, b.X, b.H, 0, 0, b.W, b.H);
}
void expandOutFromMiddle(const Blit& b)
{
    b.NS(half(b.W - b.X), 0, b.X, b.H, 0, 0, b.W, b.H);
}
void expandFromBottom(const Blit& b)
{
    b.NS(0, b.H - b.Y, b.W, b.Y, 0, 0, b.W, b.H);
}
void expandFromTop(const Blit& b)
{
    b.NS(0, 0, b.W, b.Y, 0, 0, b.W, b.H);
}
void expandOutFromMiddleHorizontal(const Blit& b)
{
    b.NS(0, half(b.H - b.Y), b.W, b.Y, 0, 0, b.W, b.H);
}
void expandFromBottomRight(const Blit& b)
{
    b.NS(b.W - b.X, b.H - b.Y, b.X, b.Y, 0, 0, b.W, b.H);
}
void expandFromTopRight(const Blit& b)
{
    b.NS(b.W - b.X, 0, b.X, b.Y, 0, 0, b.W, b.H);
}
void expandFromTopLeft(const Blit& b)
{
    b.NS(0, 0, b.X, b.Y, 0, 0, b.W, b.H);
}
void expandFromBottomLeft(const Blit& b)
{
    b.NS(0, b.H - b.Y, b.X, b.Y, 0, 0, b.W, b.H);
}
void expandOutFromCentre(const Blit& b)
{
    b.NS(half(b.W - b.X), half(b.H - b.Y), b.X, b.Y, 0, 0, b.W, b.H);
}

// --- Slide in: the new picture at its own size moving in over the old one.

void slideInFromRight(const Blit& b)
{
    b.N(b.W - b.X, 0, b.W, b.H, 0, 0);
}
void slideInFromLeft(const Blit& b)
{
    b.N(b.X - b.W, 0, b.W, b.H, 0, 0);
}
void slideInFromBottom(const Blit& b)
{
    b.N(0, b.H - b.Y, b.W, b.H, 0, 0);
}
void slideInFromTop(const Blit& b)
{
    b.N(0, b.Y - b.H, b.W, b.H, 0, 0);
}
void slideInFromBottomRight(const Blit& b)
{
    b.N(b.W - b.X, b.H - b.Y, b.W, b.H, 0, 0);
}
void slideInFromTopRight(const Blit& b)
{
    b.N(b.W - b.X, b.Y - b.H, b.W, b.H, 0, 0);
}
void slideInFromTopLeft(const Blit& b)
{
    b.N(b.X - b.W, b.Y - b.H, b.W, b.H, 0, 0);
}
void slideInFromBottomLeft(const Blit& b)
{
    b.N(b.X - b.W, b.H - b.Y, b.W, b.H, 0, 0);
}

// --- Reveal: the new picture unmoved, seen through a growing window.

void revealFromLeft(const Blit& b)
{
    b.N(0, 0, b.X, b.H, 0, 0);
}
void revealFromRight(const Blit& b)
{
    b.N(b.W - b.X, 0, b.X, b.H, b.W - b.X, 0);
}
void revealOutFromMiddle(const Blit& b)
{
    const int x = half(b.W - b.X);
    b.N(x, 0, b.X, b.H, x, 0);
}
void revealInFromSides(const Blit& b)
{
    const int h = half(b.X);
    b.N(0, 0, h, b.H, 0, 0);
    b.N(b.W - h, 0, h, b.H, b.W - h, 0);
}
void revealFromTop(const Blit& b)
{
    b.N(0, 0, b.W, b.Y, 0, 0);
}
void revealFromBottom(const Blit& b)
{
    b.N(0, b.H - b.Y, b.W, b.Y, 0, b.H - b.Y);
}
void revealFromMiddleHorizontal(const Blit& b)
{
    const int y = half(b.H - b.Y);
    b.N(0, y, b.W, b.Y, 0, y);
}
void revealFromTopAndBottom(const Blit& b)
{
    const int h = half(b.Y);
    b.N(0, 0, b.W, h, 0, 0);
    b.N(0, b.H - h, b.W, h, 0, b.H - h);
}
void revealFromTopLeft(const Blit& b)
{
    b.N(0, 0, b.X, b.Y, 0, 0);
}
void revealFromBottomLeft(const Blit& b)
{
    b.N(0, b.H - b.Y, b.X, b.Y, 0, b.H - b.Y);
}
void revealFromBottomRight(const Blit& b)
{
    b.N(b.W - b.X, b.H - b.Y, b.X, b.Y, b.W - b.X, b.H - b.Y);
}
void revealFromTopRight(const Blit& b)
{
    b.N(b.W - b.X, 0, b.X, b.Y, b.W - b.X, 0);
}
void revealOutFromCentre(const Blit& b)
{
    const int x = half(b.W - b.X);
    const int y = half(b.H - b.Y);
    b.N(x, y, b.X, b.Y, x, y);
}

// --- Expand in / appear and contract: a part of the new picture magnified
// so that the visible window shrinks to the whole picture.

void expandInFromRight(const Blit& b)
{
    b.NS(0, 0, 2 * b.W - b.X, b.H, 0, 0, b.X, b.H);
}
void expandInFromLeft(const Blit& b)
{
    b.NS(b.X - b.W, 0, 2 * b.W - b.X, b.H, b.W - b.X, 0, b.X, b.H);
}
void expandInToMiddle(const Blit& b)
{
    b.NS(b.X - b.W, 0, 3 * b.W - 2 * b.X, b.H, half(b.W - b.X), 0, b.X, b.H);
}
void expandInFromSides(const Blit& b)
{
    const int h = half(b.X);
    const int s = half(b.W);
    b.NS(0, 0, h, b.H, 0, 0, s, b.H);
    b.NS(b.W - h, 0, h, b.H, s, 0, s, b.H);
}
void expandInFromBottom(const Blit& b)
{
    b.NS(0, 0, b.W, 2 * b.H - b.Y, 0, 0, b.W, b.Y);
}
void expandInFromTop(const Blit& b)
{
    b.NS(0, b.Y - b.H, b.W, 2 * b.H - b.Y, 0, b.H - b.Y, b.W, b.Y);
}
void expandInToMiddleHorizontal(const Blit& b)
{
    b.NS(0, b.Y - b.H, b.W, 3 * b.H - 2 * b.Y, 0, half(b.H - b.Y), b.W, b.Y);
}
void expandInFromTopAndBottom(const Blit& b)
{
    const int h = half(b.Y);
    const int s = half(b.H);
    b.NS(0, 0, b.W, h, 0, 0, b.W, s);
    b.NS(0, b.H - h, b.W, h, 0, s, b.W, s);
}
void contractToTopLeft(const Blit& b)
{
    b.NS(0, 0, 2 * b.W - b.X, 2 * b.H - b.Y, 0, 0, b.X, b.Y);
}
void contractToBottomLeft(const Blit& b)
{
    b.NS(0, b.Y - b.H, 2 * b.W - b.X, 2 * b.H - b.Y, 0, b.H - b.Y, b.X, b.Y);
}
void contractToBottomRight(const Blit& b)
{
    b.NS(b.X - b.W, b.Y - b.H, 2 * b.W - b.X, 2 * b.H - b.Y, b.W - b.X, b.H - b.Y, b.X, b.Y);
}
void contractToTopRight(const Blit& b)
{
    b.NS(b.X - b.W, 0, 2 * b.W - b.X, 2 * b.H - b.Y, b.W - b.X, 0, b.X, b.Y);
}
void contractToMiddle(const Blit& b)
{
    b.NS(b.X - b.W, b.Y - b.H, 3 * b.W - 2 * b.X, 3 * b.H - 2 * b.Y, half(b.W - b.X), half(b.H - b.Y), b.X,
        b.Y);
}

// --- Unroll: the revealed part plus the roll, a mirrored strip of the part
// that comes next, shaded like a rolled-up sheet.

void unrollFromLeft(const Blit& b)
{
    const int r = rollWidth(b.W / 10, b.X, b.W - b.X);
    b.NS(b.X + r - 1, 0, -r, b.H, b.X + r, 0, r, b.H);
    b.N(0, 0, b.X, b.H, 0, 0);
    ShadeVerticalBand(b.frame, kRollShade, b.X, r);
}

// The roll mirrors the 2r columns in front of the revealed part, shifted one
// column further out than the mirror image of the roll from the left. When
// exactly two rolls' worth remains that would start one column before the
// picture; the strip then starts at the picture's first column instead.
void unrollFromRight(const Blit& b)
{
    const int x = b.W - b.X;
    const int r = rollWidth(b.W / 10, b.X, x);
    b.NS(x - 1, 0, -r, b.H, std::max(x - 2 * r - 1, 0), 0, r, b.H);
    b.N(x, 0, b.X, b.H, x, 0);
    ShadeVerticalBand(b.frame, kRollShade, x - r, r);
}

void unrollFromTop(const Blit& b)
{
    const int r = rollWidth(b.H / 10, b.Y, b.H - b.Y);
    b.NS(0, b.Y + r - 1, b.W, -r, 0, b.Y + r, b.W, r);
    b.N(0, 0, b.W, b.Y, 0, 0);
    ShadeHorizontalBand(b.frame, kRollShade, b.Y, r);
}

// As unrollFromRight, on rows.
void unrollFromBottom(const Blit& b)
{
    const int y = b.H - b.Y;
    const int r = rollWidth(b.H / 10, b.Y, y);
    b.NS(0, y - 1, b.W, -r, 0, std::max(y - 2 * r - 1, 0), b.W, r);
    b.N(0, y, b.W, b.Y, 0, y);
    ShadeHorizontalBand(b.frame, kRollShade, y - r, r);
}

// --- Build up: the revealed part plus the rest of the frame filled with a
// strip of the new picture at most a tenth of the picture wide (high).

void buildUpFromRight(const Blit& b)
{
    b.N(0, 0, b.X, b.H, 0, 0);
    b.NS(b.X, 0, b.W - b.X, b.H, b.X, 0, std::min(b.W - b.X, b.W / 10), b.H);
}
void buildUpFromLeft(const Blit& b)
{
    const int d = b.W - b.X;
    b.N(d, 0, b.X, b.H, d, 0);
    const int s = std::max(d - b.W / 10, 0);
    b.NS(0, 0, d, b.H, s, 0, d - s, b.H);
}
void buildUpFromBottom(const Blit& b)
{
    b.N(0, 0, b.W, b.Y, 0, 0);
    b.NS(0, b.Y, b.W, b.H - b.Y, 0, b.Y, b.W, std::min(b.H - b.Y, b.H / 10));
}
void buildUpFromTop(const Blit& b)
{
    const int d = b.H - b.Y;
    b.N(0, d, b.W, b.Y, 0, d);
    const int s = std::max(d - b.H / 10, 0);
    b.NS(0, 0, b.W, d, 0, s, b.W, d - s);
}

// --- Quarters: the four corner quarters handled separately.

void quartersRevealInToMiddle(const Blit& b)
{
    const int hx = half(b.X);
    const int hy = half(b.Y);
    b.N(0, 0, hx, hy, 0, 0);
    b.N(0, b.H - hy, hx, hy, 0, b.H - hy);
    b.N(b.W - hx, b.H - hy, hx, hy, b.W - hx, b.H - hy);
    b.N(b.W - hx, 0, hx, hy, b.W - hx, 0);
}
void quartersExpandToMiddle(const Blit& b)
{
    const int hx = half(b.X);
    const int hy = half(b.Y);
    const int sw = half(b.W);
    const int sh = half(b.H);
    b.NS(0, 0, hx, hy, 0, 0, sw, sh);
    b.NS(0, b.H - hy, hx, hy, 0, sh, sw, sh);
    b.NS(b.W - hx, b.H - hy, hx, hy, sw, sh, sw, sh);
    b.NS(b.W - hx, 0, hx, hy, sw, 0, sw, sh);
}
void quartersSlideInToMiddle(const Blit& b)
{
    const int hx = half(b.X);
    const int hy = half(b.Y);
    const int sw = half(b.W);
    const int sh = half(b.H);
    b.N(hx - sw, 0, sw, sh, 0, 0);
    b.N(sw, hy - sh, sw, sh, sw, 0);
    b.N(b.W - hx, sh, sw, sh, sw, sh);
    b.N(0, b.H - hy, sw, sh, 0, sh);
}

// --- Push and squeeze: the old picture moved (or squeezed) out by the new one.

void pushRight(const Blit& b)
{
    b.F(b.X, 0, b.W - b.X, b.H, 0, 0);
    b.N(0, 0, b.X, b.H, b.W - b.X, 0);
}
void pushLeft(const Blit& b)
{
    b.F(0, 0, b.W - b.X, b.H, b.X, 0);
    b.N(b.W - b.X, 0, b.X, b.H, 0, 0);
}
void pushAndSqueezeRight(const Blit& b)
{
    b.FS(b.X, 0, b.W - b.X, b.H, 0, 0, b.W, b.H);
    b.N(0, 0, b.X, b.H, b.W - b.X, 0);
}
void pushAndSqueezeLeft(const Blit& b)
{
    b.FS(0, 0, b.W - b.X, b.H, 0, 0, b.W, b.H);
    b.N(b.W - b.X, 0, b.X, b.H, 0, 0);
}
void pushDown(const Blit& b)
{
    b.F(0, b.Y, b.W, b.H - b.Y, 0, 0);
    b.N(0, 0, b.W, b.Y, 0, b.H - b.Y);
}
void pushUp(const Blit& b)
{
    b.F(0, 0, b.W, b.H - b.Y, 0, b.Y);
    b.N(0, b.H - b.Y, b.W, b.Y, 0, 0);
}
void pushAndSqueezeDown(const Blit& b)
{
    b.FS(0, b.Y, b.W, b.H - b.Y, 0, 0, b.W, b.H);
    b.N(0, 0, b.W, b.Y, 0, b.H - b.Y);
}
void pushAndSqueezeUp(const Blit& b)
{
    b.FS(0, 0, b.W, b.H - b.Y, 0, 0, b.W, b.H);
    b.N(0, b.H - b.Y, b.W, b.Y, 0, 0);
}

// --- Slide out: the old picture moves out and uncovers the unmoved new one.

void slideOutFromRight(const Blit& b)
{
    b.F(b.X, 0, b.W - b.X, b.H, 0, 0);
    b.N(0, 0, b.X, b.H, 0, 0);
}
void slideOutFromLeft(const Blit& b)
{
    const int w = b.W - b.X;
    b.F(0, 0, w, b.H, b.X, 0);
    b.N(w, 0, b.X, b.H, w, 0);
}
void slideOutFromBottom(const Blit& b)
{
    b.F(0, b.Y, b.W, b.H - b.Y, 0, 0);
    b.N(0, 0, b.W, b.Y, 0, 0);
}
void slideOutFromTop(const Blit& b)
{
    const int h = b.H - b.Y;
    b.F(0, 0, b.W, h, 0, b.Y);
    b.N(0, h, b.W, b.Y, 0, h);
}

using BlitBody = void (*)(const Blit&);

// The effect procedure around one of the bodies above.
template <BlitBody Body>
void blitEffect(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int /*progress*/)
{
    Body(Blit { display, image, W, H, X, Y });
}

} // namespace

void RegisterBlitEffects(EffectProcTable& procs)
{
    procs[1] = blitEffect<expandFromRight>;
    procs[2] = blitEffect<expandFromLeft>;
    procs[3] = blitEffect<slideInFromRight>;
    procs[4] = blitEffect<slideInFromLeft>;
    procs[5] = blitEffect<revealFromLeft>;
    procs[6] = blitEffect<revealFromRight>;
    procs[7] = blitEffect<expandInFromRight>;
    procs[8] = blitEffect<expandInFromLeft>;
    procs[9] = blitEffect<expandInToMiddle>;
    procs[10] = blitEffect<expandOutFromMiddle>;
    procs[11] = blitEffect<revealOutFromMiddle>;
    procs[12] = blitEffect<revealInFromSides>;
    procs[13] = blitEffect<expandInFromSides>;
    procs[14] = blitEffect<unrollFromLeft>;
    procs[15] = blitEffect<unrollFromRight>;
    procs[16] = blitEffect<buildUpFromRight>;
    procs[17] = blitEffect<buildUpFromLeft>;
    procs[18] = blitEffect<expandFromBottom>;
    procs[19] = blitEffect<expandFromTop>;
    procs[20] = blitEffect<slideInFromBottom>;
    procs[21] = blitEffect<slideInFromTop>;
    procs[22] = blitEffect<revealFromTop>;
    procs[23] = blitEffect<revealFromBottom>;
    procs[24] = blitEffect<expandInFromBottom>;
    procs[25] = blitEffect<expandInFromTop>;
    procs[26] = blitEffect<expandInToMiddleHorizontal>;
    procs[27] = blitEffect<expandOutFromMiddleHorizontal>;
    procs[28] = blitEffect<revealFromMiddleHorizontal>;
    procs[29] = blitEffect<revealFromTopAndBottom>;
    procs[30] = blitEffect<expandInFromTopAndBottom>;
    procs[31] = blitEffect<unrollFromTop>;
    procs[32] = blitEffect<unrollFromBottom>;
    procs[33] = blitEffect<buildUpFromBottom>;
    procs[34] = blitEffect<buildUpFromTop>;
    procs[35] = blitEffect<expandFromBottomRight>;
    procs[36] = blitEffect<expandFromTopRight>;
    procs[37] = blitEffect<expandFromTopLeft>;
    procs[38] = blitEffect<expandFromBottomLeft>;
    procs[39] = blitEffect<slideInFromBottomRight>;
    procs[40] = blitEffect<slideInFromTopRight>;
    procs[41] = blitEffect<slideInFromTopLeft>;
    procs[42] = blitEffect<slideInFromBottomLeft>;
    procs[43] = blitEffect<revealFromTopLeft>;
    procs[44] = blitEffect<revealFromBottomLeft>;
    procs[45] = blitEffect<revealFromBottomRight>;
    procs[46] = blitEffect<revealFromTopRight>;
    procs[47] = blitEffect<contractToTopLeft>;
    procs[48] = blitEffect<contractToBottomLeft>;
    procs[49] = blitEffect<contractToBottomRight>;
    procs[50] = blitEffect<contractToTopRight>;
    procs[51] = blitEffect<contractToMiddle>;
    procs[52] = blitEffect<expandOutFromCentre>;
    procs[53] = blitEffect<revealOutFromCentre>;
    procs[55] = blitEffect<quartersRevealInToMiddle>;
    procs[56] = blitEffect<quartersExpandToMiddle>;
    procs[57] = blitEffect<quartersSlideInToMiddle>;
    procs[129] = blitEffect<pushRight>;
    procs[130] = blitEffect<pushLeft>;
    procs[131] = blitEffect<pushAndSqueezeRight>;
    procs[132] = blitEffect<pushAndSqueezeLeft>;
    procs[133] = blitEffect<pushDown>;
    procs[134] = blitEffect<pushUp>;
    procs[135] = blitEffect<pushAndSqueezeDown>;
    procs[136] = blitEffect<pushAndSqueezeUp>;
    procs[173] = blitEffect<slideOutFromRight>;
    procs[174] = blitEffect<slideOutFromLeft>;
    procs[175] = blitEffect<slideOutFromBottom>;
    procs[176] = blitEffect<slideOutFromTop>;
}

} // namespace vx
