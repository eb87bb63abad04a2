#pragma once

// The small raster layer the transition effects draw through: 32-bit frames,
// clip regions as per-pixel masks with the pixel rules of the Windows region
// calls, plain and nearest-neighbour stretched block copies. Everything is
// integer-exact, so one input always gives the same bytes on every machine,
// and nothing here touches a widget: effects run on the transition clock
// thread.

#include <QImage>
#include <QPoint>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vx {

// A picture of 32-bit pixels, rows top-down, each pixel the bytes blue,
// green, red and a fourth byte (0xFF in frames made here). Backed by a
// QImage of Format_RGB32 that this object alone owns, so writing never
// detaches a shared copy behind the caller's back.
class Frame32 {
public:
    Frame32() = default;
    // A w x h frame filled with `fill`; a size of 0 or less in either
    // direction gives an empty frame.
    Frame32(int w, int h, quint32 fill = 0xFF000000u);
    // A deep copy of `image` converted to Format_RGB32.
    explicit Frame32(const QImage& image);
    // Copies are deep (each frame owns its pixels); moves are cheap.
    Frame32(const Frame32& other);
    Frame32& operator=(const Frame32& other);
    Frame32(Frame32&& other) noexcept;
    Frame32& operator=(Frame32&& other) noexcept;
    ~Frame32() = default;

    int width() const { return m_w; }
    int height() const { return m_h; }
    bool isEmpty() const { return m_w <= 0 || m_h <= 0; }

    // Row y (0 at the top), width() pixels; rows follow each other
    // stride() pixels apart.
    quint32* row(int y) { return m_bits + std::ptrdiff_t(y) * m_stride; }
    const quint32* row(int y) const { return m_bits + std::ptrdiff_t(y) * m_stride; }
    std::ptrdiff_t stride() const { return m_stride; }
    quint32 pixel(int x, int y) const { return row(y)[x]; }
    void setPixel(int x, int y, quint32 value) { row(y)[x] = value; }
    void fill(quint32 value);

    // Stands in for the bitmap handle of the new picture: the seed of the
    // effects that draw one pattern per transition, and the turning
    // direction of the turning polygons. Stays the same for one transition.
    quint32 token() const { return m_token; }
    void setToken(quint32 token) { m_token = token; }

    // The frame as an image (a shallow copy; copy it before keeping it while
    // the frame is drawn on).
    const QImage& image() const { return m_image; }

private:
    void adopt(QImage image);

    QImage m_image;
    quint32* m_bits = nullptr; // m_image's pixels, owned by this frame alone
    std::ptrdiff_t m_stride = 0;
    int m_w = 0;
    int m_h = 0;
    quint32 m_token = 0;
};

// A clip region over a frame of a given size, kept as one byte per pixel
// (0 outside, 0xFF inside). A region is either null ("no region": drawing
// through it is not clipped at all) or a mask, which may be empty. Every
// shape is clipped to [0, width) x [0, height) when it is built.
class Region {
public:
    // The null region ("no region"): no clipping.
    Region() = default;
    // An empty (not null) region over a w x h frame.
    static Region empty(int w, int h);
    // The rectangle L <= x < R, T <= y < B. L >= R or T >= B gives an empty region.
    static Region rect(int w, int h, int left, int top, int right, int bottom);
    // A polygon filled with the nonzero winding rule, sampled at pixel
    // centres: the centre on a left or top edge is inside, on a right or
    // bottom edge outside. Fewer than three points or no area: empty.
    static Region polygon(int w, int h, std::span<const QPoint> points);
    // The ellipse inscribed in (L, T, R, B): pixel (x, y) is inside when
    // (2x+1-L-R)^2 (B-T)^2 + (2y+1-T-B)^2 (R-L)^2 <= (R-L)^2 (B-T)^2.
    // Corners given the other way round are swapped first. No width or no
    // height: empty.
    static Region ellipse(int w, int h, int left, int top, int right, int bottom);
    // The rectangle with its corners rounded by ellipses ew wide and eh
    // high (each at most the rectangle's width / height); a pixel is cut only
    // when its centre lies in a corner's quadrant zone and outside that
    // corner's ellipse (for the top-left corner: 2x+1 < 2L+ew,
    // 2y+1 < 2T+eh, outside the ellipse in (L, T, L+ew, T+eh)). Corners
    // given the other way round are swapped first; ew or eh of 0 or less
    // gives the plain rectangle. No width or no height: empty.
    static Region roundRect(int w, int h, int left, int top, int right, int bottom, int ew, int eh);

    bool isNull() const { return m_null; }
    bool isEmpty() const; // a mask with no pixel set (a null region is not empty)
    int width() const { return m_w; }
    int height() const { return m_h; }
    bool contains(int x, int y) const; // false outside the mask; true everywhere for a null region
    const std::uint8_t* maskRow(int y) const; // nullptr for a null region

    // Union, intersection and exclusive or, byte by byte. Both must have the
    // same size; combining with a null region leaves this region as it is
    // (the Windows call fails and changes nothing).
    Region& unite(const Region& other);
    Region& intersect(const Region& other);
    Region& xorWith(const Region& other);
    // Removes the rectangle L <= x < R, T <= y < B (excluding it from the
    // clip); on a null region, first makes the region the whole frame of
    // the given size.
    Region& subtractRect(int w, int h, int left, int top, int right, int bottom);
    // Adds the rectangle (as unite with rect()).
    Region& addRect(int left, int top, int right, int bottom);

private:
    Region(int w, int h);
    // Combines the masks byte by byte; a null region on either side changes nothing.
    template <typename Op> Region& combineWith(const Region& other, Op op);
    std::uint8_t* mutableRow(int y) { return m_mask.data() + std::size_t(y) * std::size_t(m_w); }

    bool m_null = true;
    int m_w = 0;
    int m_h = 0;
    std::vector<std::uint8_t> m_mask;
};

// Plain block copy (SRCCOPY): the w x h block of `src` at (sx, sy) to `dst`
// at (dx, dy). The destination is clipped to `dst` and to `clip` (nullptr or a
// null region: no clip); a pixel whose source lies outside `src` stays as it
// is. `src` may be `dst`: the copy behaves as if the whole source block were
// read first.
void blit(Frame32& dst, int dx, int dy, int w, int h, const Frame32& src, int sx, int sy,
    const Region* clip = nullptr);

// Nearest-neighbour stretch (COLORONCOLOR): the block (sx, sy, sw, sh) of `src`
// onto the block (dx, dy, dw, dh) of `dst`. A negative dw covers the columns
// dx + dw + 1 .. dx, mirrored (dh likewise for rows); a zero size anywhere
// draws nothing. Destination column j (counted from the start edge) samples
// source column sx + ((2j + 1) * sw) div (2 * |dw|), rows alike; clipping
// never shifts that mapping; samples outside `src` leave the destination
// pixel as it is. A negative sw reads the columns sx + sw + 1 .. sx
// mirrored (the same formula; sh likewise). `src` may be `dst`: the
// sampled block is read before anything is written.
void stretchBlit(Frame32& dst, int dx, int dy, int dw, int dh, const Frame32& src, int sx, int sy, int sw,
    int sh, const Region* clip = nullptr);

// The whole of `src` onto `dst` (same size) where `clip` is set; a null
// region copies everything. The common frame step of the region effects.
void maskedCopy(Frame32& dst, const Frame32& src, const Region& clip);

} // namespace vx
