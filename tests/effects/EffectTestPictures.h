#pragma once

// Test pictures for the transition effects whose pixels say where they came
// from: each pixel encodes its own column, row and whether it belongs to the
// old or the new picture, so a rendered frame can be checked pixel by pixel.

#include "common/RandomGen.h"
#include "effects/Raster.h"

#include <QString>

#include <string>
#include <vector>

namespace vx::test {

// Largest width and height the encoding holds.
constexpr int kTaggedMaxSize = 2048;

// Bits 0-10 the column, 11-21 the row, bit 22 set in the new picture, bit 23
// the parity of bits 0-22 (so most mixed colours do not decode), fourth
// byte 0xFF.
quint32 taggedPixel(int x, int y, bool isNew);

struct PixelOrigin {
    bool valid = false; // parity holds
    bool isNew = false;
    int x = 0;
    int y = 0;
};
PixelOrigin decodeTaggedPixel(quint32 value);

// A w x h picture of tagged pixels (w, h <= kTaggedMaxSize) with `token`.
Frame32 makeTaggedPicture(int w, int h, bool isNew, quint32 token = 0);

// Empty when every pixel of `frame` equals the pixel at the same place of
// `oldPicture` or of `newPicture`; otherwise a description of the first one
// that does not.
QString checkOldOrNewAtSamePlace(const Frame32& frame, const Frame32& oldPicture, const Frame32& newPicture);

// Empty when every pixel of `frame` is a pixel of a tagged w x h picture
// (old or new, any place); otherwise a description of the first one that
// is not.
QString checkFromOldOrNewAnywhere(const Frame32& frame, int w, int h);

// Number of pixels of `frame` that equal the pixel at the same place of
// `picture`.
qint64 countSameAs(const Frame32& frame, const Frame32& picture);

// The mask of `region` as text, one string per row, 'X' for a pixel inside
// and '.' outside; no rows for a null region.
std::vector<std::string> maskRows(const Region& region);

// True when the frames have the same size and the same pixels.
bool sameFrames(const Frame32& a, const Frame32& b);

// Sets the program-wide generator's seed for a test and restores it after.
class SeedGuard {
public:
    explicit SeedGuard(quint32 seed)
        : m_saved(RandSeed())
    {
        SetRandSeed(seed);
    }
    ~SeedGuard() { SetRandSeed(m_saved); }
    SeedGuard(const SeedGuard&) = delete;
    SeedGuard& operator=(const SeedGuard&) = delete;

private:
    quint32 m_saved;
};

} // namespace vx::test
