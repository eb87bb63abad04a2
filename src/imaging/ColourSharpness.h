#pragma once

#include <QImage>

namespace vx {

// The colour and sharpness corrections of the image editor. Every routine
// takes any picture and returns a new 32-bit RGB picture of the same size;
// the picture passed in is left as it is. Large pictures are worked on in
// bands of rows on the usable cores, with the same result as on one.

// Each channel multiplied by its own percentage (0..100 and beyond, clamped
// to 255; below 0 counts as 0), rounded half to even: a channel never takes
// light from another.
QImage balancedColours(const QImage& picture, int redPercent, int greenPercent, int bluePercent);

// The picture in 256 greys (0.299 red + 0.587 green + 0.114 blue), stored in
// all three channels.
QImage greyPicture(const QImage& picture);

// The picture in greys tinted brown: the grey picture balanced to red 100 %,
// green 83 %, blue 34 %.
QImage sepiaPicture(const QImage& picture);

// A Gaussian blur with sigma half the radius: up to radius 3 with the exact
// weights reaching `radius` pixels on each side, beyond with three box blurs
// in each direction, which come close to it at a fixed cost per pixel. The
// picture's edge pixels continue beyond it. A radius of 0 or less returns the
// picture; one beyond kMostBlurRadius blurs as kMostBlurRadius.
constexpr int kMostBlurRadius = 10000;
QImage gaussianBlurred(const QImage& picture, int radius);

// An unsharp mask: each pixel pushed away from the average of its 3 x 3
// neighbourhood by amount / 500 of the difference (amount 0..1000; 1000
// doubles it; larger amounts push further, every channel held to 0..255).
// An amount of 0 or less returns the picture.
QImage sharpened(const QImage& picture, int amount);

// The sharpness slider of the editor (-1000..1000): below 0 a Gaussian blur
// of radius round(-value / 5), else sharpening by the value. Any value is
// taken, INT_MIN too.
int blurRadiusForSharpness(int value);
QImage sharpnessApplied(const QImage& picture, int value);

} // namespace vx
