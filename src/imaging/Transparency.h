#pragma once

#include <QImage>

namespace vx {

// A picture's transparency as the editor and the write-back carry it.

// True when some pixel of the picture is not fully opaque.
bool hasTransparency(const QImage& picture);

// True when some pixel is neither fully opaque nor fully see-through.
bool hasPartialTransparency(const QImage& picture);

// The picture laid on white: what a change that works on opaque pixels only
// starts from, so that see-through parts become white, not black.
// Format_RGB32; a picture without alpha channel comes back converted only.
QImage flattenedOnWhite(const QImage& picture);

// `colours` with the alpha of `alpha` (the picture it was made from, pixel
// for pixel: a change of colour or sharpness moves no pixel). `colours`
// itself when `alpha` has no transparency or the sizes differ.
QImage withAlphaOf(const QImage& colours, const QImage& alpha);

} // namespace vx
