/*
 * Builds frames in which a pixel's value records its own origin, and compares rendered frames
 * against them. makeTaggedPicture fills a frame through taggedPixel; decodeTaggedPixel reverses
 * that encoding, and checkFromOldOrNewAnywhere uses it to accept pixels that moved.
 * checkOldOrNewAtSamePlace, countSameAs and sameFrames compare raw values instead, so they work on
 * untagged frames too. The functions keep no state between calls.
 */
#include "EffectTestPictures.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vx::test {

quint32 taggedPixel(int x, int y, bool isNew)
{
    // Each coordinate has 11 bits. A column of 2048 would set bit 11 and read back as column 0 of
    // an odd row.
    Q_ASSERT(x >= 0 && x < kTaggedMaxSize && y >= 0 && y < kTaggedMaxSize);
    quint32 v = quint32(x) | (quint32(y) << 11) | (isNew ? (1u << 22) : 0u);
    // The parity bit makes the count of ones in bits 0-23 even. Column 3, row 1 gives 0x000803
    // with three ones, so the old pixel becomes 0xFF800803; the new one has four and stays
    // 0xFF400803.
    v |= quint32(std::popcount(v) & 1) << 23;
    return 0xFF000000u | v;
}

PixelOrigin decodeTaggedPixel(quint32 value)
{
    const quint32 v = value & 0x7FFFFFu;
    PixelOrigin o;
    // Only parity decides validity. The fourth byte is ignored and x and y may reach 2047, so
    // callers check those themselves.
    o.valid = ((value >> 23) & 1u) == quint32(std::popcount(v) & 1);
    o.x = int(v & 0x7FFu);
    o.y = int((v >> 11) & 0x7FFu);
    o.isNew = ((v >> 22) & 1u) != 0;
    return o;
}

Frame32 makeTaggedPicture(int w, int h, bool isNew, quint32 token)
{
    Frame32 f(w, h);
    for (int y = 0; y < f.height(); ++y) {
        quint32* row = f.row(y);
        for (int x = 0; x < f.width(); ++x) {
            row[x] = taggedPixel(x, y, isNew);
        }
    }
    // The token leaves the pixels unchanged, so pictures differing only in token still pass
    // sameFrames.
    f.setToken(token);
    return f;
}

QString checkOldOrNewAtSamePlace(const Frame32& frame, const Frame32& oldPicture, const Frame32& newPicture)
{
    // Must come first: the loop indexes all three rows by the frame's width.
    if (frame.width() != oldPicture.width() || frame.height() != oldPicture.height()
        || frame.width() != newPicture.width() || frame.height() != newPicture.height()) {
        return QStringLiteral("size %1x%2 differs from the pictures").arg(frame.width()).arg(frame.height());
    }
    for (int y = 0; y < frame.height(); ++y) {
        const quint32* f = frame.row(y);
        const quint32* o = oldPicture.row(y);
        const quint32* n = newPicture.row(y);
        for (int x = 0; x < frame.width(); ++x) {
            if (f[x] != o[x] && f[x] != n[x]) {
                return QStringLiteral("pixel (%1, %2) is %3, neither old %4 nor new %5")
                    .arg(x)
                    .arg(y)
                    .arg(f[x], 8, 16, QLatin1Char('0'))
                    .arg(o[x], 8, 16, QLatin1Char('0'))
                    .arg(n[x], 8, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

QString checkFromOldOrNewAnywhere(const Frame32& frame, int w, int h)
{
    for (int y = 0; y < frame.height(); ++y) {
        const quint32* f = frame.row(y);
        for (int x = 0; x < frame.width(); ++x) {
            const PixelOrigin o = decodeTaggedPixel(f[x]);
            if ((f[x] >> 24) != 0xFFu || !o.valid || o.x >= w || o.y >= h) {
                return QStringLiteral("pixel (%1, %2) is %3, no pixel of a %4x%5 picture")
                    .arg(x)
                    .arg(y)
                    .arg(f[x], 8, 16, QLatin1Char('0'))
                    .arg(w)
                    .arg(h);
            }
        }
    }
    return {};
}

qint64 countSameAs(const Frame32& frame, const Frame32& picture)
{
    qint64 n = 0;
    // Only the overlap from the top left corner is compared, so differing sizes are allowed.
    const int w = std::min(frame.width(), picture.width());
    const int h = std::min(frame.height(), picture.height());
    for (int y = 0; y < h; ++y) {
        const quint32* a = frame.row(y);
        const quint32* b = picture.row(y);
        for (int x = 0; x < w; ++x) {
            n += a[x] == b[x] ? 1 : 0;
        }
    }
    return n;
}

std::vector<std::string> maskRows(const Region& region)
{
    std::vector<std::string> rows;
    if (region.isNull()) {
        return rows;
    }
    for (int y = 0; y < region.height(); ++y) {
        std::string row(std::size_t(region.width()), '.');
        const std::uint8_t* m = region.maskRow(y);
        for (int x = 0; x < region.width(); ++x) {
            if (m[x] != 0) {
                row[std::size_t(x)] = 'X';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

bool sameFrames(const Frame32& a, const Frame32& b)
{
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        // Compares whole pixels, fourth byte included, one row at a time, so rows need not be
        // adjacent in memory.
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * sizeof(quint32)) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace vx::test
