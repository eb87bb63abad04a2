#pragma once

// The library of transition effects behind the picture-show control: the
// table of the 176 effects, the contract of an effect procedure, and the
// region builders and pixel helpers the effect families share.

#include "effects/Raster.h"

#include <QPoint>
#include <QString>

#include <array>
#include <span>
#include <vector>

namespace vx {

constexpr int kEffectCount = 176;

// An effect procedure draws one frame of a transition.
// - Called only for progress 1..99 (the control shows the old picture at 0
//   and the new one at 100), at most once per frame, under the control's
//   lock, possibly on the transition clock thread.
// - `display` is the W x H frame, holding a fresh copy of the old picture
//   when the procedure is entered; the procedure draws the frame on it.
// - `image` is the new picture, W x H, read only; its token is the seed of
//   the effects that draw one pattern per transition.
// - X, Y are the progress extents the control computes: for H <= W,
//   X = MulDiv(W, P, 100) and Y = MulDiv(X, H, W); otherwise
//   Y = MulDiv(H, P, 100) and X = MulDiv(Y, W, H).
// - A procedure keeps no state between frames.
using TEffectProc
    = void (*)(Frame32& display, const Frame32& image, int W, int H, int X, int Y, int progress);

struct TEffect {
    QString Name; // the library name (English), used by the control's StyleName
    TEffectProc Proc = nullptr;
};

// Entry 1..176; a number outside that range is a programming error (asserts).
const TEffect& TransEffects(int number);

// The extents X, Y for a picture of W x H at `progress`, as the control
// hands them to an effect procedure.
QPoint EffectExtents(int W, int H, int progress);

// Runs effect `number` for one frame by the contract above (the control's
// step for 1..99; progress 0 copies `oldPicture`, 100 `image`). `display` is
// made a copy of `oldPicture` first. Test and export code use this to get a
// frame without a control.
void RenderEffectFrame(
    int number, Frame32& display, const Frame32& oldPicture, const Frame32& image, int progress);

// A growing list of rectangles that becomes one region: the union of its
// rectangles. Room grows in blocks of 500 rectangles.
class TComplexRegion {
public:
    TComplexRegion() { Clear(); }

    void Clear();
    // Stored as given; an empty or inverted rectangle adds nothing to the
    // region but still counts.
    void AddRect(int left, int top, int right, int bottom);
    // The region over a W x H frame; the null region when nothing was added
    // since the last Clear.
    Region CreateRegion(int W, int H) const;

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    // Smallest left and top, largest right and bottom seen; starts at
    // (2147483647, 2147483647, -2147483647, -2147483647).
    int BoundsLeft() const { return m_boundsLeft; }
    int BoundsTop() const { return m_boundsTop; }
    int BoundsRight() const { return m_boundsRight; }
    int BoundsBottom() const { return m_boundsBottom; }

private:
    struct Rect {
        int left, top, right, bottom;
    };
    std::vector<Rect> m_rects;
    int m_count = 0;
    int m_capacity = 0;
    int m_boundsLeft = 0;
    int m_boundsTop = 0;
    int m_boundsRight = 0;
    int m_boundsBottom = 0;
};

// Region builders. Each returns a region over a W x H frame (the shapes are
// clipped to it).
Region BarsRegion(int XExt, int YExt, int W, int H, int HKind, int VKind);
// Draws from the program-wide generator: one draw per row, then per column.
Region ShredRegion(int XExt, int YExt, int W, int H, int HKind, int VKind);
// Draws from the program-wide generator.
Region SpeckleRegion(int XExt, int YExt, int W, int H, int HKind, int VKind);
// The centre and Steps points on the arc, winding fill; W, H: the frame.
Region ArcSweepRegion(int W, int H, int CX, int CY, int R, double StartAngle, double EndAngle, int Steps);
// Polygon over (Coords[0], Coords[1]), (Coords[2], Coords[3]), ..., winding fill.
Region PolygonRegion(int W, int H, std::span<const int> Coords);

// Pixel helpers; the shading and blending helpers never change the fourth
// byte, and everything is clipped to the frames.
//
// The band shading of a roll: Count columns from Left (rows from Top), the
// offset o[k] = -Amount + (Amount * min(k, 2n - k)) div n, n = Count div 2,
// added to blue, green and red (clamped to 0..255): -Amount at the start
// edge, 0 exactly in the middle (k = n), never above 0. The vertical band
// counts k from the left column, the horizontal band from its bottom row
// upward. Nothing when Count <= 1 or Amount is 0; Amount is taken within
// 0..255.
void ShadeVerticalBand(Frame32& bitmap, int Amount, int Left, int Count);
void ShadeHorizontalBand(Frame32& bitmap, int Amount, int Top, int Count);
// w = MulDiv(256, Percent, 100) with Percent taken within 0..100; each of
// blue, green and red: d := d + floor(w (i - d) / 256).
void BlendRect(Frame32& display, const Frame32& image, int Percent, int Left, int Top, int Width, int Height);
// 16.16 fixed-point rotation: sn = Trunc(sin(-Angle) 65536),
// cs = Trunc(cos(-Angle) 65536); for each pixel (x, y) of `dest`, with
// dx = x + 1 - CX, dy = H - CY - y (W, H: src's size),
// gx = CX + ((cs dx - sn dy) >> 16), gy = CY + ((cs dy + sn dx) >> 16); the
// pixel becomes src's pixel (gx, H - 1 - gy) when that lies inside `src`.
// (Angle 0 is therefore a copy shifted by one pixel.) `dest` may be `src`.
void RotateBitmap(Frame32& dest, const Frame32& src, int CX, int CY, double Angle);
// Each point turned about (CX, CY) by Angle (clockwise on screen), offsets
// rounded half to even.
void RotatePoints(std::span<QPoint> points, int CX, int CY, double Angle);

// The effect families fill their entries of the table.
using EffectProcTable = std::array<TEffectProc, kEffectCount + 1>;
void RegisterBlitEffects(EffectProcTable& procs); // 1-53, 55-57, 129-136, 173-176
void RegisterStripEffects(EffectProcTable& procs); // bars, shreds, speckles, rectangle patterns
void RegisterShapeEffects(EffectProcTable& procs); // rounded shapes, polygons, turning polygons, sweeps
void RegisterPixelEffects(EffectProcTable& procs); // 119-123, 168-172

} // namespace vx
