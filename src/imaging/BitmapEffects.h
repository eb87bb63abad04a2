#pragma once

#include <QImage>

#include <array>

// The image editor's pixel routines. Every routine works on 32-bit pictures
// (QImage::Format_RGB32 or Format_ARGB32; any other format is converted to
// Format_RGB32 first) and only touches blue, green and red; the alpha byte of
// a pixel travels with it. Every routine takes any value of its arguments,
// INT_MIN and INT_MAX, NaN and the infinities included, and ends after work
// bounded by the pictures' sizes: an amount that would divide by zero, read
// or write outside a picture or never end leaves the picture unchanged, and
// an amount whose work would grow without end is held to a bound (the
// routine's comment says which).
//
// Arithmetic: "div" truncates toward zero, rounding is half to even, real
// parameters are long double; the fish-eye and the twist keep their
// coordinates in float.
namespace vx::fx {

// The three colour routines take any amount; every channel is held to 0..255.
// Channels pushed away from 127 (positive amounts) or toward it (negative).
void Contrast(QImage& image, int amount);
// Channels moved toward white by amount / 255 of their distance to 255.
void Lightness(QImage& image, int amount);
// Distance of each channel from the pixel's grey mean scaled by amount / 255.
void Saturation(QImage& image, int amount);
// Each channel draws its own number in -amount/2 .. amount/2 from the
// program-wide generator. A negative amount changes nothing.
void ColorNoise(QImage& image, int amount);
// One number per pixel, added to all three channels. Negative: nothing.
void MonoNoise(QImage& image, int amount);
// Every pixel becomes the mean of four neighbours `offset` away (rows above
// already blurred). An offset of 0 or less changes nothing.
void FourPointBlur(QImage& image, int offset);
// FourPointBlur(3), passes + 1 times, at most kMostBlurPasses times; it
// stops early once a pass changes nothing, as every further pass would.
// Negative passes change nothing.
constexpr int kMostBlurPasses = 1000;
void MultiPassBlur(QImage& image, int passes);
// Blocks of blockSize x blockSize take their top-left colour. Below 1: nothing.
void Mosaic(QImage& image, int blockSize);
// Blends the top band and the right band so that the picture tiles without a
// seam. A divisor below 1 changes nothing.
void SeamlessEdges(QImage& image, int divisor);
void Emboss(QImage& image);
// The tested channel becomes 255 when low < channel < high, else 0; FilterRed,
// FilterGreen and FilterBlue set the other two channels to 0, the FilterX
// routines keep them. Any bounds (with high <= low + 1 nothing passes).
void FilterRed(QImage& image, int low, int high);
void FilterGreen(QImage& image, int low, int high);
void FilterBlue(QImage& image, int low, int high);
void FilterXRed(QImage& image, int low, int high);
void FilterXGreen(QImage& image, int low, int high);
void FilterXBlue(QImage& image, int low, int high);
// Source into destination (the destination takes the source's size and
// format; source and destination may be the same picture). Pixels whose grey
// mean is above the threshold are inverted: any threshold (below 0 all, from
// 255 up none).
void Solarize(const QImage& source, QImage& destination, int threshold);
// A step below 1 copies the source unchanged.
void Posterize(const QImage& source, QImage& destination, int step);
// The destination keeps its size (a null destination takes the source's).
// A strength that is not finite copies the source; the radius (destination
// width times strength) is held to the range of float.
void FishEye(const QImage& source, QImage& destination, long double strength);
// The destination takes the source's size. An amount below 1 copies the source.
void Twist(const QImage& source, QImage& destination, int amount);
// Displaces every pixel by an offset chosen by the blue channel of the index
// picture. Index and destination must cover the picture, and scale and
// turbulence be finite; otherwise the destination is unchanged.
void Plasma(const QImage& picture, const QImage& index, QImage& destination, long double scale,
    long double turbulence);
// The whole picture shrunk into tiles drawn side by side; a tile size below 1
// (also a picture narrower or lower than 2 pixels) changes nothing.
void TileSplit(QImage& image, int tileSize);
void TileOverlapping(QImage& image, int tileSize);

// Does nothing.
void Void(QImage& image, int amount);
// Every channel of the destination = (1 - factor) * first + factor * second
// (low 8 bits); the destination takes the first picture's size. A second
// picture smaller than the first, or a factor that is not finite (or beyond a
// million), leaves the destination unchanged.
void Blend(const QImage& first, const QImage& second, QImage& destination, long double factor);
// Columns pushed down by a saw-tooth offset of up to min(height / 2, amount).
// A negative amount changes nothing.
void ShiftDown(QImage& image, int amount);
// As ShiftDown with random offsets; reseeds the program-wide generator from
// the clock first.
void ShiftDownRandom(QImage& image, int amount);
// Every pixel lifted by its brightness / 255 * amount rows; a pixel that
// would land outside the picture is dropped.
void LiftByBrightness(QImage& image, int amount);
// The picture becomes Format_ARGB32 with black as the transparent colour:
// MaskColor blacks out the pixels of the colour, MaskOtherColors every other
// pixel; then every black pixel is transparent, every other opaque.
void MaskColor(QImage& image, QRgb colour);
void MaskOtherColors(QImage& image, QRgb colour);

// Remaps from a source into a destination (source and destination may be the
// same picture; a null destination starts as a copy of the source). W x H is
// the source's size.

// Rows from H - 2 * amplitude - 1 up to amplitude moved down by a wave of
// height amplitude: mode 0 sine, mode 1 sine times cosine, mode 2 sine times
// a second sine whose frequency is inference times the first's. An amplitude
// below 1 or another mode changes nothing.
void Wave(QImage& image, int amplitude, int inference, int mode);
// The destination becomes a copy of the source, then every source pixel is
// copied again to a point displaced by waves of height scale and length
// period (each variant its own wave); points beyond the right or lower edge
// are dropped. A period below 1, a scale of 0 or one that is not finite only
// copies the source.
void Ripple1(const QImage& source, QImage& destination, long double scale, int period);
void Ripple2(const QImage& source, QImage& destination, long double scale, int period);
void Ripple3(const QImage& source, QImage& destination, long double scale, int period);
void Ripple4(const QImage& source, QImage& destination, long double scale, int period);
// As Ripple1, from the last pixel back to the first.
void Ripple5(const QImage& source, QImage& destination, long double scale, int period);
void Ripple6(const QImage& source, QImage& destination, long double scale, int period);
void Ripple7(const QImage& source, QImage& destination, long double scale, int period);
void Ripple8(const QImage& source, QImage& destination, long double scale, int period);
// The source turned by angle degrees (clockwise on screen) about the corner
// (centreX, centreY), bilinear, centred in the destination; destination
// pixels that fall outside the source keep their value. An angle that is not
// finite changes nothing.
void SmoothRotate(const QImage& source, QImage& destination, int centreX, int centreY, long double angle);
// Every source row stretched (nearest neighbour) into the columns left ..
// right - 1 of the same destination row, the span set by kind: 7 both sides
// in by amount; 8 narrowing toward the bottom, 9 toward the top; 10 narrow in
// the middle, 11 wide in the middle; 12 and 13 a round shape (one and two
// lobes) about the middle column. Other kinds, and columns outside the span,
// leave the destination as it is. Any amount: a span reaching beyond the row
// is cut at its edges, an empty or reversed one draws nothing.
void SqueezeRows(const QImage& source, QImage& destination, int amount, int kind);
// The left and right halves of every source row squeezed toward the two
// edges into e columns each (kind 14 widest in the middle, 15 at top and
// bottom, any other kind one column). An amount of 0 copies the source; the
// amount is held to half the width, and a negative one leaves kinds 14 and 15
// no columns to draw into.
void SplitRows(const QImage& source, QImage& destination, int amount, int kind);
// Mandelbrot (or Julia, for c = i) set over x0 .. x1, y0 .. y1, coloured by
// the iteration count from FractalColor. The limit is held to 16 .. 65536;
// corners that are not finite change nothing.
void DrawFractal(QImage& image, int limit, long double x0, long double y0, long double x1, long double y1,
    bool mandelbrot);
// Sixteen colours (0 black .. 14 yellow); every other index is white.
QRgb FractalColor(int index);
// Runs of each row take the colour of their first pixel, the run lengths
// changing from row to row (amounts below 5 count as 5).
void Smear(QImage& image, int amount);

// Resampling kernels: weight at distance x, nonzero within -support .. support.
struct ResampleFilter {
    const char* name;
    double (*kernel)(double);
    double support;
};
const std::array<ResampleFilter, 7>& ResampleFilters();

} // namespace vx::fx
