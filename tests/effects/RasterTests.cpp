// The raster layer under the transition effects: frames, mask regions with
// the pixel rules of the Windows region calls, block copies and
// nearest-neighbour stretches. Expectations are worked out by hand on tiny
// pictures.

#include "effects/Raster.h"

#include "EffectTestPictures.h"
#include "common/RandomGen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::Frame32;
using vx::Region;
using vx::test::maskRows;
using Rows = std::vector<std::string>;

// A w x h frame whose pixel (x, y) is 0xFF000000 | (y * 16 + x + 1).
Frame32 numbered(int w, int h)
{
    Frame32 f(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The + 1 keeps the low byte from being 0, so a 0 in the expected tables can stand for
            // an untouched pixel of a 0xFF000000 frame.
            f.setPixel(x, y, 0xFF000000u | quint32(y * 16 + x + 1));
        }
    }
    return f;
}

// The frame as rows of small numbers (the low byte of each pixel).
std::vector<std::vector<int>> values(const Frame32& f)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < f.height(); ++y) {
        std::vector<int> row;
        for (int x = 0; x < f.width(); ++x) {
            // The low byte is enough to tell the pixels of numbered() apart as long as the frame
            // is at most 15 wide and 16 high; the other channels are not compared.
            row.push_back(int(f.pixel(x, y) & 0xFFu));
        }
        rows.push_back(row);
    }
    return rows;
}

// An 'X' sets a pixel and anything else leaves it clear. The width comes from the first row, so no
// later row may be shorter: the index is not checked.
Region fromRows(const Rows& rows)
{
    const int h = int(rows.size());
    const int w = h > 0 ? int(rows[0].size()) : 0;
    // It has to start from an empty region with a size. A default Region is null, and addRect
    // leaves a null region null.
    Region r = Region::empty(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (rows[std::size_t(y)][std::size_t(x)] == 'X') {
                r.addRect(x, y, x + 1, y + 1);
            }
        }
    }
    return r;
}

// ---------------------------------------------------------------------------
// Frame32

TEST(Frame32Test, SizeFillAndDeepCopyOfImage)
{
    Frame32 f(3, 2, 0xFF112233u);
    EXPECT_EQ(f.width(), 3);
    EXPECT_EQ(f.height(), 2);
    EXPECT_EQ(f.pixel(2, 1), 0xFF112233u);
    EXPECT_EQ(f.image().format(), QImage::Format_RGB32);
    // A zero or negative side gives an empty frame, not an error.
    EXPECT_TRUE(Frame32(0, 5).isEmpty());
    EXPECT_TRUE(Frame32(5, -1).isEmpty());

    QImage source(2, 2, QImage::Format_RGB32);
    source.fill(0xFF0000FFu);
    Frame32 copy(source);
    // QImage shares its pixels between copies until one is written through its own interface, so a
    // frame that writes pixels must own a separate buffer.
    copy.setPixel(0, 0, 0xFF00FF00u);
    EXPECT_EQ(source.pixel(0, 0), 0xFF0000FFu)
        << "writing the frame must not change the image it was made from";

    // Copies own their pixels.
    Frame32 second = f;
    second.setPixel(0, 0, 0xFF000001u);
    EXPECT_EQ(f.pixel(0, 0), 0xFF112233u);
    Frame32 third;
    // Assignment is tested apart from copy construction because it replaces an existing frame.
    // Writing to third afterwards must leave second as it was, while the pixel set in second must
    // have come across.
    third = second;
    third.setPixel(1, 0, 0xFF000002u);
    EXPECT_EQ(second.pixel(1, 0), 0xFF112233u);
    EXPECT_EQ(third.pixel(0, 0), 0xFF000001u);
    const Frame32 moved = std::move(third);
    EXPECT_EQ(moved.pixel(1, 0), 0xFF000002u);

    QImage argb(1, 1, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 255));
    // An ARGB source is taken over too: 10, 20, 30 with alpha 255 become the bytes 0A, 14, 1E
    // under FF.
    EXPECT_EQ(Frame32(argb).pixel(0, 0), 0xFF0A141Eu);
}

// ---------------------------------------------------------------------------
// Regions

TEST(RegionTest, NullAndEmptyAreDistinct)
{
    // A null region means no limit: it contains every point, has no mask row to read and does not
    // count as empty. Code that takes maskRow() has to handle the null pointer.
    const Region none;
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.isEmpty());
    EXPECT_TRUE(none.contains(5, 5));
    EXPECT_EQ(none.maskRow(0), nullptr);

    struct Case {
        const char* what;
        Region region;
    };
    const std::array<QPoint, 3> line { QPoint(0, 0), QPoint(2, 2), QPoint(4, 4) };
    const std::array<QPoint, 2> two { QPoint(0, 0), QPoint(3, 3) };
    // Shapes without area must come back as empty regions that keep the frame size, not as null
    // ones. A null region does not clip, so confusing the two would turn drawing nothing into
    // drawing everything.
    const Case cases[] = {
        { "empty", Region::empty(4, 3) },
        { "inverted rect", Region::rect(4, 3, 3, 0, 1, 2) },
        { "rect without height", Region::rect(4, 3, 0, 2, 4, 2) },
        { "rect outside", Region::rect(4, 3, 5, 0, 9, 3) },
        { "polygon on a line", Region::polygon(4, 3, line) },
        { "polygon of two points", Region::polygon(4, 3, two) },
        { "polygon of no points", Region::polygon(4, 3, {}) },
        { "ellipse without width", Region::ellipse(4, 3, 2, 0, 2, 3) },
        { "round rect without height", Region::roundRect(4, 3, 0, 1, 4, 1, 2, 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.region.isNull());
        EXPECT_TRUE(c.region.isEmpty());
        EXPECT_FALSE(c.region.contains(1, 1));
        EXPECT_EQ(c.region.width(), 4);
        EXPECT_EQ(c.region.height(), 3);
    }
}

TEST(RegionTest, RectIsHalfOpenAndClipped)
{
    // The first two arguments are the mask size, the other four left, top, right and bottom.
    // Columns 1 and 2 of row 1 are set; column 3 and row 2 are already outside.
    EXPECT_EQ(maskRows(Region::rect(5, 3, 1, 1, 3, 2)), (Rows { ".....", ".XX..", "....." }));
    EXPECT_EQ(maskRows(Region::rect(5, 3, -4, -1, 2, 9)), (Rows { "XX...", "XX...", "XX..." }));
    EXPECT_EQ(maskRows(Region::rect(5, 3, 4, 2, 100, 100)), (Rows { ".....", ".....", "....X" }));
}

TEST(RegionTest, PolygonSamplesPixelCentresWithTopLeftEdgesInside)
{
    struct Case {
        const char* what;
        std::vector<QPoint> points;
        Rows expected;
    };
    // Row 0 of the first triangle is sampled at y = 0.5, where the slanted edge stands at x = 3.5.
    // The centre of column 3 lies exactly on that right edge and is outside, so columns 0 to 2
    // remain.
    const Case cases[] = {
        // Slanted edge x = 4 - y: centres strictly left of it are inside.
        { "triangle", { { 0, 0 }, { 4, 0 }, { 0, 4 } }, { "XXX..", "XX...", "X....", ".....", "....." } },
        // Diagonal through the pixel centres: on the right edge outside ...
        { "lower triangle", { { 0, 0 }, { 4, 4 }, { 0, 4 } },
            { ".....", "X....", "XX...", "XXX..", "....." } },
        // ... and on the left edge inside, so the two halves tile the square.
        { "upper triangle", { { 0, 0 }, { 4, 0 }, { 4, 4 } },
            { "XXXX.", ".XXX.", "..XX.", "...X.", "....." } },
        { "square clockwise", { { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } },
            { ".....", ".XX..", ".XX..", ".....", "....." } },
        { "square anticlockwise", { { 1, 1 }, { 1, 3 }, { 3, 3 }, { 3, 1 } },
            { ".....", ".XX..", ".XX..", ".....", "....." } },
        // Twice around: winding number 2, still inside (even-odd would be empty).
        { "square twice round",
            { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 }, { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } },
            { "XX...", "XX...", ".....", ".....", "....." } },
        // Clipped to the frame.
        { "beyond the frame", { { -10, -10 }, { 20, -10 }, { 20, 2 }, { -10, 2 } },
            { "XXXXX", "XXXXX", ".....", ".....", "....." } },
        // Left edge x = 2y / 5: the first pixel whose centre is not left of it.
        { "wedge", { { 0, 0 }, { 5, 0 }, { 5, 5 }, { 2, 5 } },
            { "XXXXX", ".XXXX", ".XXXX", ".XXXX", "..XXX" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The point lists do not repeat their first point at the end; the last edge back to the
        // start is implied.
        EXPECT_EQ(maskRows(Region::polygon(5, 5, c.points)), c.expected);
    }
}

TEST(RegionTest, PolygonWithHugeCoordinatesStaysExact)
{
    // A thin sliver whose slanted edges pass through the frame from far away:
    // the edge x = y (from (-1e9,-1e9) to (1e9,1e9)) and x = y + 2.
    const std::vector<QPoint> band { { -1000000000, -1000000000 }, { 1000000000, 1000000000 },
        { 1000000002, 1000000000 }, { -999999998, -1000000000 } };
    // At y = 0.5 the edges stand at x = 0.5 and x = 2.5, both exactly on pixel centres. The first
    // is inside and the second outside, so the slightest rounding error from the distant corners
    // would gain or lose a pixel.
    EXPECT_EQ(maskRows(Region::polygon(5, 3, band)), (Rows { "XX...", ".XX..", "..XX." }));
}

TEST(RegionTest, PolygonMatchesTheWindingRuleForRandomShapes)
{
    // Reference: the winding number at the pixel centre counts the edges
    // crossing the centre line at or left of the centre; exact in integers
    // (doubled coordinates). A pixel is inside when it is not 0.
    const int w = 12;
    const int h = 10;
    // The generator starts from a fixed value, so a failing round number leads back to the same
    // shape.
    vx::RandomGen g(17);
    for (int round = 0; round < 400; ++round) {
        std::vector<QPoint> points;
        const int n = 3 + g.draw(6);
        for (int i = 0; i < n; ++i) {
            // The subtractions let corners fall left of and above the mask, so clipping is tested
            // along with the winding rule.
            points.emplace_back(g.draw(20) - 4, g.draw(16) - 3);
        }
        const Region r = Region::polygon(w, h, points);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int winding = 0;
                for (int i = 0; i < n; ++i) {
                    QPoint a = points[std::size_t(i)];
                    QPoint b = points[std::size_t((i + 1) % n)];
                    int dir = 1;
                    // The edge is turned so that a is its upper end, and dir keeps the original
                    // direction. Without the sign, shapes that wind back over themselves could not
                    // cancel.
                    if (a.y() > b.y()) {
                        std::swap(a, b);
                        dir = -1;
                    }
                    // An edge covers the rows from a.y up to but not including b.y, so a corner
                    // shared by two edges is counted once. Skipping level edges also guarantees
                    // that ddy is above 0.
                    if (a.y() == b.y() || y < a.y() || y >= b.y()) {
                        continue;
                    }
                    const long ddy = b.y() - a.y();
                    // This is the crossing x at the centre line y + 1/2, multiplied by 2 * ddy to
                    // stay whole. For the edge (4, 0) to (0, 4) at y = 0 it is 32 - 4 = 28, and 28
                    // / 8 = 3.5.
                    const long crossing2 = 2L * a.x() * ddy + long(b.x() - a.x()) * (2L * y + 1 - 2L * a.y());
                    // Equality counts as crossed, which puts a centre on a left edge inside and
                    // one on a right edge outside: there both edges are counted and their
                    // directions cancel to 0.
                    if (crossing2 <= (2L * x + 1) * ddy) {
                        winding += dir;
                    }
                }
                ASSERT_EQ(r.contains(x, y), winding != 0) << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

TEST(RegionTest, EllipseOnTenBySix)
{
    // Row 0 has its centre 2.5 above the middle of a half height of 3, which leaves a half width
    // of about 2.76 around x = 5. The centres 2.5 to 7.5 fit, so columns 2 to 7 are set.
    EXPECT_EQ(maskRows(Region::ellipse(10, 6, 0, 0, 10, 6)),
        (Rows { "..XXXXXX..", ".XXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX.", "..XXXXXX.." }));
    // Corners given the other way round describe the same ellipse.
    EXPECT_EQ(maskRows(Region::ellipse(10, 6, 10, 6, 0, 0)), maskRows(Region::ellipse(10, 6, 0, 0, 10, 6)));
    // In a frame half as wide: the left half of the same shape.
    EXPECT_EQ(maskRows(Region::ellipse(5, 6, 0, 0, 10, 6)),
        (Rows { "..XXX", ".XXXX", "XXXXX", "XXXXX", ".XXXX", "..XXX" }));
}

TEST(RegionTest, RoundRectCutsOnlyInsideTheCornerZones)
{
    // With 4 x 4 corners the radius is 2 around (2, 2). The centre of pixel (0, 0) is 1.5 away in
    // both directions, and 2.25 + 2.25 exceeds 4, so it is cut; pixel (1, 0) gives 0.25 + 2.25 and
    // stays.
    const Rows cornersOnly { ".XXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX",
        ".XXXXXXXX." };
    struct Case {
        int ew, eh;
        Rows expected;
    };
    // Corner size 0 must give the plain rectangle. At the other end, 20 x 20 and 10 x 6 must
    // agree, since the larger size is cut down to the 10 x 6 rectangle.
    const Case cases[] = {
        { 0, 0, Rows(6, "XXXXXXXXXX") },
        { 4, 4, cornersOnly },
        // The corner boxes overlap (8 of 10 columns each); pixels of one
        // corner's box that lie in the other's zone are not cut.
        { 8, 4, cornersOnly },
        // Corner sizes beyond the rectangle are clamped to it: the ellipse.
        { 20, 20, { "..XXXXXX..", ".XXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX.", "..XXXXXX.." } },
        { 10, 6, { "..XXXXXX..", ".XXXXXXXX.", "XXXXXXXXXX", "XXXXXXXXXX", ".XXXXXXXX.", "..XXXXXX.." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ew << "x" << c.eh);
        EXPECT_EQ(maskRows(Region::roundRect(10, 6, 0, 0, 10, 6, c.ew, c.eh)), c.expected);
    }
}

TEST(RegionTest, CombinationsWorkPixelByPixel)
{
    const Region a = Region::rect(4, 3, 0, 0, 3, 2);
    const Region b = Region::rect(4, 3, 1, 1, 4, 3);
    // Region(a) makes a fresh copy for each line, so a keeps its shape for the checks that follow.
    EXPECT_EQ(maskRows(Region(a).unite(b)), (Rows { "XXX.", "XXXX", ".XXX" }));
    EXPECT_EQ(maskRows(Region(a).intersect(b)), (Rows { "....", ".XX.", "...." }));
    EXPECT_EQ(maskRows(Region(a).xorWith(b)), (Rows { "XXX.", "X..X", ".XXX" }));
    // The size 4 x 3 comes first, then the rectangle; its bottom of 9 is clipped, so column 1 is
    // cleared over the full height.
    EXPECT_EQ(maskRows(Region(a).subtractRect(4, 3, 1, 0, 2, 9)), (Rows { "X.X.", "X.X.", "...." }));
    EXPECT_EQ(maskRows(Region(a).addRect(3, 2, 9, 9)), (Rows { "XXX.", "XXX.", "...X" }));

    // Combining with no region changes nothing, in either role.
    EXPECT_EQ(maskRows(Region(a).unite(Region())), maskRows(a));
    EXPECT_EQ(maskRows(Region(a).intersect(Region())), maskRows(a));
    EXPECT_EQ(maskRows(Region(a).xorWith(Region())), maskRows(a));
    // A null region on the left stays null even under intersect, so a mask cannot be built up from
    // Region(). Start from Region::empty or one of the shapes instead.
    EXPECT_TRUE(Region().unite(a).isNull());
    EXPECT_TRUE(Region().intersect(a).isNull());
    EXPECT_TRUE(Region().addRect(0, 0, 2, 2).isNull());
    // Excluding from no region starts from the whole frame.
    EXPECT_EQ(maskRows(Region().subtractRect(4, 3, 1, 1, 3, 2)), (Rows { "XXXX", "X..X", "XXXX" }));
}

// ---------------------------------------------------------------------------
// blit

TEST(BlitTest, ClipsToBothFramesAndTheRegion)
{
    const Frame32 src = numbered(3, 2); // 1 2 3 / 17 18 19
    struct Case {
        const char* what;
        int dx, dy, w, h, sx, sy;
        bool clipped;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        { "inside", 1, 1, 3, 2, 0, 0, false, { { 0, 0, 0, 0 }, { 0, 1, 2, 3 }, { 0, 17, 18, 19 } } },
        { "left of the frame", -1, 1, 3, 2, 0, 0, false,
            { { 0, 0, 0, 0 }, { 2, 3, 0, 0 }, { 18, 19, 0, 0 } } },
        { "below the frame", 0, 2, 3, 2, 0, 0, false, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 1, 2, 3, 0 } } },
        // Pixels whose source lies outside the source frame stay.
        { "source partly outside", 0, 0, 3, 2, 1, 1, false,
            { { 18, 19, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { "source left of the frame", 0, 0, 3, 1, -2, 0, false,
            { { 0, 0, 1, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { "zero size", 0, 0, 0, 2, 0, 0, false, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { "through a clip", 1, 1, 3, 2, 0, 0, true, { { 0, 0, 0, 0 }, { 0, 1, 0, 3 }, { 0, 0, 18, 0 } } },
    };
    // In the clipped case the block lands at (1, 1). Row 1 lets 1 and 3 through and blocks 2 at
    // column 2; row 2 is open only at column 2, so 18 alone arrives.
    const Region clip = fromRows({ "XXXX", "XX.X", "..X." });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fill has a low byte of 0, which no pixel of src has, so every 0 in the results is a
        // pixel that was not written.
        Frame32 dst(4, 3, 0xFF000000u);
        // Clipping on the left must move the source start as well: with dx = -1, column 0 of the
        // frame gets source column 1, value 2, and not value 1.
        vx::blit(dst, c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, c.clipped ? &clip : nullptr);
        EXPECT_EQ(values(dst), c.expected);
    }
    // A null region does not clip.
    Frame32 dst(4, 3, 0xFF000000u);
    const Region none;
    // A pointer to a null region has to act just like a null pointer.
    vx::blit(dst, 0, 0, 3, 2, src, 0, 0, &none);
    EXPECT_EQ(
        values(dst), (std::vector<std::vector<int>> { { 1, 2, 3, 0 }, { 17, 18, 19, 0 }, { 0, 0, 0, 0 } }));
}

TEST(BlitTest, OverlappingCopyWithinOneFrameReadsTheSourceFirst)
{
    struct Case {
        const char* what;
        int dx, dy, sx, sy;
    };
    // Each shift needs a different safe copy order. Going left to right while moving right, for
    // instance, would read pixels that the same copy has already replaced, so all directions are
    // tried.
    const Case cases[] = {
        { "right", 1, 0, 0, 0 },
        { "left", 0, 0, 1, 0 },
        { "down", 0, 1, 0, 0 },
        { "up", 0, 0, 0, 1 },
        { "down right", 2, 1, 0, 0 },
        { "up left", 0, 0, 1, 2 },
    };
    const Region clip = fromRows({ "XXXXX", "XX.XX", "X.X.X", "XXXXX", ".XXX." });
    for (const Case& c : cases) {
        for (bool clipped : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.what << (clipped ? " clipped" : ""));
            const Frame32 original = numbered(5, 5);
            Frame32 f = numbered(5, 5);
            // Source and destination are the same frame here, and original is a separate frame
            // because f no longer holds the old pixels when the check runs.
            vx::blit(f, c.dx, c.dy, 4, 3, f, c.sx, c.sy, clipped ? &clip : nullptr);
            // Expected: every covered pixel from the untouched original.
            for (int y = 0; y < 5; ++y) {
                for (int x = 0; x < 5; ++x) {
                    // The source position needs no bounds check: in all six cases the covered
                    // pixels read from inside the 5 x 5 frame. A new case that reads outside would
                    // need one.
                    const bool covered = x >= c.dx && x < c.dx + 4 && y >= c.dy && y < c.dy + 3
                        && (!clipped || clip.contains(x, y));
                    const quint32 want
                        = covered ? original.pixel(x - c.dx + c.sx, y - c.dy + c.sy) : original.pixel(x, y);
                    ASSERT_EQ(f.pixel(x, y), want) << "at " << x << "," << y;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// stretchBlit

TEST(StretchBlitTest, NearestCentreSampling)
{
    const Frame32 src = numbered(4, 2); // 1 2 3 4 / 17 18 19 20
    struct Case {
        const char* what;
        int dx, dy, dw, dh, sx, sy, sw, sh;
        std::vector<std::vector<int>> expected; // 4 x 2 destination, 0 = untouched
    };
    // Destination pixel j reads source pixel (2j + 1) * sw / (2 * dw), the one under its centre.
    // Shrinking 4 to 2 gives indexes 1 and 3, values 2 and 4; enlarging 2 to 4 gives 0, 0, 1, 1.
    const Case cases[] = {
        { "same size", 0, 0, 4, 2, 0, 0, 4, 2, { { 1, 2, 3, 4 }, { 17, 18, 19, 20 } } },
        { "twice as wide", 0, 0, 4, 1, 1, 0, 2, 1, { { 2, 2, 3, 3 }, { 0, 0, 0, 0 } } },
        { "twice as high", 0, 0, 1, 2, 2, 1, 1, 1, { { 19, 0, 0, 0 }, { 19, 0, 0, 0 } } },
        { "half as wide", 0, 0, 2, 1, 0, 0, 4, 1, { { 2, 4, 0, 0 }, { 0, 0, 0, 0 } } },
        { "half as high", 0, 0, 1, 1, 0, 0, 1, 2, { { 17, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        // Negative destination extent: columns dx + dw + 1 .. dx, mirrored.
        { "mirrored", 3, 0, -4, 1, 0, 0, 4, 1, { { 4, 3, 2, 1 }, { 0, 0, 0, 0 } } },
        { "upside down", 0, 1, 4, -2, 0, 0, 4, 2, { { 17, 18, 19, 20 }, { 1, 2, 3, 4 } } },
        { "mirrored and enlarged", 3, 0, -4, 1, 0, 1, 2, 1, { { 18, 18, 17, 17 }, { 0, 0, 0, 0 } } },
        // Negative source extent: columns sx + sw + 1 .. sx, mirrored.
        { "mirrored source", 0, 0, 2, 1, 1, 0, -2, 1, { { 2, 1, 0, 0 }, { 0, 0, 0, 0 } } },
        // Clipping never shifts the mapping.
        { "clipped on the left", -1, 0, 4, 1, 0, 0, 2, 1, { { 1, 2, 2, 0 }, { 0, 0, 0, 0 } } },
        { "clipped at the bottom", 0, 1, 2, 2, 0, 0, 1, 2, { { 0, 0, 0, 0 }, { 1, 1, 0, 0 } } },
        // Samples outside the source leave the destination alone.
        { "source partly outside", 0, 0, 4, 1, -1, 0, 4, 1, { { 0, 1, 2, 3 }, { 0, 0, 0, 0 } } },
        { "zero width", 0, 0, 0, 1, 0, 0, 4, 1, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
        { "zero source", 0, 0, 4, 1, 0, 0, 4, 0, { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame32 dst(4, 2, 0xFF000000u);
        // With dx = -1 in the clipped case, frame column 0 is j = 1 of the block. It must keep
        // that number, giving 1, 2, 2; counting again from the frame edge would give 1, 1, 2.
        vx::stretchBlit(dst, c.dx, c.dy, c.dw, c.dh, src, c.sx, c.sy, c.sw, c.sh);
        EXPECT_EQ(values(dst), c.expected);
    }
}

TEST(StretchBlitTest, ThroughAClipAndOntoItself)
{
    const Frame32 src = numbered(2, 1);
    Frame32 dst(4, 2, 0xFF000000u);
    const Region clip = fromRows({ "X.XX", "XXXX" });
    // The clip works on destination pixels after the mapping: column 1 of row 0 is left out, and
    // the columns after it still show 2.
    vx::stretchBlit(dst, 0, 0, 4, 2, src, 0, 0, 2, 1, &clip);
    EXPECT_EQ(values(dst), (std::vector<std::vector<int>> { { 1, 0, 2, 2 }, { 1, 1, 2, 2 } }));

    // Enlarging a frame onto itself reads the source block before writing:
    // reading in place would smear the first pixel over all four.
    Frame32 f = numbered(4, 1);
    vx::stretchBlit(f, 0, 0, 4, 1, f, 0, 0, 2, 1);
    EXPECT_EQ(values(f), (std::vector<std::vector<int>> { { 1, 1, 2, 2 } }));
    Frame32 g = numbered(4, 1);
    // Mirroring in place is the harder case: writing 1 into column 3 destroys the 4 that column 0
    // still needs.
    vx::stretchBlit(g, 3, 0, -4, 1, g, 0, 0, 4, 1);
    EXPECT_EQ(values(g), (std::vector<std::vector<int>> { { 4, 3, 2, 1 } }));
}

TEST(StretchBlitTest, EnlargingByAWholeFactorRepeatsEveryPixelEqually)
{
    const Frame32 src = numbered(7, 3);
    // No fill colour is given, as the stretch covers the whole frame and every pixel is compared.
    Frame32 dst(21, 6);
    vx::stretchBlit(dst, 0, 0, 21, 6, src, 0, 0, 7, 3);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 21; ++x) {
            // Sampling at centres keeps the groups even: for factor 3, columns 0 to 2 map to 1/6,
            // 3/6 and 5/6, all pixel 0, and column 3 maps to 7/6, pixel 1.
            ASSERT_EQ(dst.pixel(x, y), src.pixel(x / 3, y / 2)) << x << "," << y;
        }
    }
}

TEST(StretchBlitTest, MatchesTheSamplingRuleForManyBlocks)
{
    // The rule of the header, pixel by pixel, for blocks that enlarge,
    // shrink, mirror and reach beyond both frames, plain, clipped and onto
    // the same frame.
    const int w = 13;
    const int h = 9;
    const Frame32 picture = vx::test::makeTaggedPicture(w, h, true);
    Region clip = Region::empty(w, h);
    for (int y = 0; y < h; ++y) {
        // Every row gets one run of 4 to 6 pixels whose start jumps about, so no two neighbouring
        // rows share the same clip.
        clip.addRect((y * 5) % 7, y, (y * 5) % 7 + 4 + y % 3, y + 1);
    }
    vx::RandomGen g(3);
    for (int round = 0; round < 600; ++round) {
        const int dx = g.draw(30) - 10;
        const int dy = g.draw(24) - 8;
        // The extents are shifted below zero on purpose, so zero and mirrored sizes come up as
        // well as plain ones.
        const int dw = g.draw(41) - 20;
        const int dh = g.draw(31) - 15;
        const int sx = g.draw(20) - 4;
        const int sy = g.draw(14) - 3;
        const int sw = g.draw(33) - 16;
        const int sh = g.draw(23) - 11;
        const bool clipped = g.draw(3) == 0;
        const bool self = g.draw(3) == 0;
        // The whole block is printed with a failure, so it can be rebuilt by hand without
        // replaying the rounds before it.
        SCOPED_TRACE(testing::Message()
            << "dst " << dx << "," << dy << " " << dw << "x" << dh << " src " << sx << "," << sy << " " << sw
            << "x" << sh << (clipped ? " clipped" : "") << (self ? " self" : ""));
        Frame32 dst = self ? picture : vx::test::makeTaggedPicture(w, h, false);
        // Expected pixels come from this copy, which works because frames own their pixels. When
        // the frame is stretched onto itself it also stands in as the untouched source.
        const Frame32 before = dst;
        const Frame32& from = self ? before : picture;
        // Both branches of the conditional are existing frames, so it yields a reference and no
        // copy. In the self case the function really gets one frame as source and destination.
        vx::stretchBlit(dst, dx, dy, dw, dh, self ? dst : picture, sx, sy, sw, sh, clipped ? &clip : nullptr);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                quint32 want = before.pixel(x, y);
                // Steps counted from the anchor in the drawing direction. With a negative extent
                // they run leftwards, so dx = 3 and dw = -4 give column 3 step 0 and column 0 step
                // 3.
                const long jx = dw > 0 ? x - dx : dx - x;
                const long jy = dh > 0 ? y - dy : dy - y;
                const long adw = std::abs(dw);
                const long adh = std::abs(dh);
                // Zero extents are ruled out before the divisions below, where adw and adh are
                // divisors.
                if (dw != 0 && dh != 0 && sw != 0 && sh != 0 && jx >= 0 && jx < adw && jy >= 0 && jy < adh
                    && (!clipped || clip.contains(x, y))) {
                    // The quotient must be cut towards zero, as C++ does. For sx = 1, sw = -2 and
                    // dw = 2 the terms are -0.5 and -1.5, giving columns 1 and 0; rounding down
                    // would give 0 and -1.
                    const long cx = sx + ((2 * jx + 1) * sw) / (2 * adw);
                    const long cy = sy + ((2 * jy + 1) * sh) / (2 * adh);
                    // A sample that misses the source leaves want at the old destination pixel; it
                    // is not moved to the nearest edge.
                    if (cx >= 0 && cx < w && cy >= 0 && cy < h) {
                        want = from.pixel(int(cx), int(cy));
                    }
                }
                ASSERT_EQ(dst.pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(BlitTest, MatchesTheCopyRuleForManyBlocks)
{
    const int w = 11;
    const int h = 8;
    const Frame32 picture = vx::test::makeTaggedPicture(w, h, true);
    Region clip = Region::empty(w, h);
    for (int y = 0; y < h; ++y) {
        // Runs of 5 pixels starting at columns 0 to 4 always fit the width of 11, so every row has
        // both open and blocked pixels.
        clip.addRect((y * 3) % 5, y, (y * 3) % 5 + 5, y + 1);
    }
    vx::RandomGen g(8);
    for (int round = 0; round < 600; ++round) {
        const int dx = g.draw(26) - 8;
        const int dy = g.draw(20) - 6;
        // Sizes of zero and below are included. For them x < dx + bw can never hold together with
        // x >= dx, so nothing is expected to change.
        const int bw = g.draw(16) - 2;
        const int bh = g.draw(12) - 2;
        const int sx = g.draw(26) - 8;
        const int sy = g.draw(20) - 6;
        const bool clipped = g.draw(3) == 0;
        // Source and destination are one frame in part of the rounds, with offsets in any
        // direction, which extends the six fixed overlaps tested above.
        const bool self = g.draw(2) == 0;
        SCOPED_TRACE(testing::Message()
            << "dst " << dx << "," << dy << " " << bw << "x" << bh << " src " << sx << "," << sy
            << (clipped ? " clipped" : "") << (self ? " self" : ""));
        Frame32 dst = self ? picture : vx::test::makeTaggedPicture(w, h, false);
        const Frame32 before = dst;
        const Frame32& from = self ? before : picture;
        vx::blit(dst, dx, dy, bw, bh, self ? dst : picture, sx, sy, clipped ? &clip : nullptr);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                quint32 want = before.pixel(x, y);
                const int cx = x - dx + sx;
                const int cy = y - dy + sy;
                // Destination block, source frame and clip must all agree before a pixel changes.
                // A block that lies partly outside the source still copies the part that is
                // inside.
                if (x >= dx && x < dx + bw && y >= dy && y < dy + bh && cx >= 0 && cx < w && cy >= 0 && cy < h
                    && (!clipped || clip.contains(x, y))) {
                    want = from.pixel(cx, cy);
                }
                ASSERT_EQ(dst.pixel(x, y), want) << x << "," << y;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// maskedCopy

TEST(MaskedCopyTest, CopiesWhereTheMaskIsSet)
{
    const Frame32 src = numbered(3, 2);
    Frame32 dst(3, 2, 0xFF000000u);
    vx::maskedCopy(dst, src, fromRows({ "X.X", ".X." }));
    EXPECT_EQ(values(dst), (std::vector<std::vector<int>> { { 1, 0, 3 }, { 0, 18, 0 } }));
    // dst carries over between the three calls: the empty region must leave the first result
    // alone, and the null region after it must then fill in the rest.
    vx::maskedCopy(dst, src, Region::empty(3, 2));
    EXPECT_EQ(values(dst), (std::vector<std::vector<int>> { { 1, 0, 3 }, { 0, 18, 0 } }));
    vx::maskedCopy(dst, src, Region());
    EXPECT_EQ(values(dst), values(src));
}

TEST(MaskedCopyTest, LongRowsMatchThePixelRule)
{
    // Rows long enough for any wide inner loop, with a mask of irregular runs.
    const int w = 67;
    const Frame32 src = vx::test::makeTaggedPicture(w, 3, true);
    const Frame32 old = vx::test::makeTaggedPicture(w, 3, false);
    Region clip = Region::empty(w, 3);
    for (int x = 0; x < w; ++x) {
        // The test holds for x % 5 equal to 0 or 3, which mixes gaps of one and two pixels.
        if ((x * 7) % 5 < 2) {
            // The run starts at row x % 3 and goes to the bottom, so row 0 gets only every third
            // of the chosen columns and row 2 gets them all. Each row thus has its own pattern.
            clip.addRect(x, x % 3, x + 1, 3);
        }
    }
    Frame32 dst = old;
    vx::maskedCopy(dst, src, clip);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < w; ++x) {
            // Blocked pixels are compared with the old picture, so a wide write that spills over
            // the edge of a run is caught too.
            ASSERT_EQ(dst.pixel(x, y), clip.contains(x, y) ? src.pixel(x, y) : old.pixel(x, y))
                << x << "," << y;
        }
    }
}

} // namespace
