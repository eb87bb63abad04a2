// The rectangle list and the region builders the effect families share:
// bars, uneven shreds, speckled fronts, swept arcs and polygons.

#include "effects/TransEffect.h"

#include "EffectTestPictures.h"
#include "common/RandomGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using vx::Region;
using vx::TComplexRegion;
using vx::test::maskRows;
using Rows = std::vector<std::string>;

using vx::test::SeedGuard;

// The seed after `draws` draws from `seed`.
quint32 seedAfter(quint32 seed, int draws)
{
    vx::RandomGen g(seed);
    for (int i = 0; i < draws; ++i) {
        g.draw(1);
    }
    return g.seed();
}

// ---------------------------------------------------------------------------
// TComplexRegion

TEST(ComplexRegionTest, NothingAddedGivesNoRegion)
{
    TComplexRegion list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.BoundsLeft(), 2147483647);
    EXPECT_EQ(list.BoundsTop(), 2147483647);
    EXPECT_EQ(list.BoundsRight(), -2147483647);
    EXPECT_EQ(list.BoundsBottom(), -2147483647);
    EXPECT_TRUE(list.CreateRegion(4, 3).isNull());

    list.AddRect(0, 0, 1, 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.BoundsLeft(), 2147483647);
    EXPECT_TRUE(list.CreateRegion(4, 3).isNull());
}

TEST(ComplexRegionTest, RoomGrowsInBlocksOfFiveHundred)
{
    TComplexRegion list;
    struct Step {
        int count;
        int capacity;
    };
    const Step steps[] = { { 1, 500 }, { 500, 500 }, { 501, 1000 }, { 1000, 1000 }, { 1001, 1500 } };
    for (const Step& s : steps) {
        while (list.Count() < s.count) {
            list.AddRect(list.Count(), 0, list.Count() + 1, 1);
        }
        EXPECT_EQ(list.Capacity(), s.capacity) << "after " << s.count << " rectangles";
    }
    EXPECT_EQ(list.BoundsRight(), 1001);
}

TEST(ComplexRegionTest, RegionIsTheUnionAndInvertedRectanglesAddNothing)
{
    TComplexRegion list;
    list.AddRect(0, 0, 2, 2);
    list.AddRect(1, 1, 3, 2);
    list.AddRect(3, 2, 1, 3); // inverted: counted, bounds include it, nothing drawn
    list.AddRect(2, 0, 2, 3); // no width
    list.AddRect(-5, 2, 1, 9); // clipped to the frame
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.BoundsLeft(), -5);
    EXPECT_EQ(list.BoundsTop(), 0);
    EXPECT_EQ(list.BoundsRight(), 3);
    EXPECT_EQ(list.BoundsBottom(), 9);
    EXPECT_EQ(maskRows(list.CreateRegion(4, 3)), (Rows { "XX..", "XXX.", "X..." }));

    TComplexRegion onlyEmpty;
    onlyEmpty.AddRect(3, 0, 1, 2);
    const Region r = onlyEmpty.CreateRegion(4, 3);
    EXPECT_FALSE(r.isNull());
    EXPECT_TRUE(r.isEmpty());
}

TEST(ComplexRegionTest, UnionMatchesThePixelRuleForRandomRectangles)
{
    const int w = 23;
    const int h = 7;
    vx::RandomGen g(4);
    for (int round = 0; round < 200; ++round) {
        TComplexRegion list;
        struct R {
            int l, t, r, b;
        };
        std::vector<R> rects;
        const int n = 1 + g.draw(12);
        for (int i = 0; i < n; ++i) {
            // Mostly narrow ones, some wide, some inverted, many at the edges.
            const int l = g.draw(w + 6) - 3;
            const int t = g.draw(h + 4) - 2;
            const R rc { l, t, l + g.draw(i % 3 == 0 ? 30 : 10) - 1, t + g.draw(6) - 1 };
            rects.push_back(rc);
            list.AddRect(rc.l, rc.t, rc.r, rc.b);
        }
        const Region r = list.CreateRegion(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool inside = false;
                for (const R& rc : rects) {
                    inside = inside || (x >= rc.l && x < rc.r && y >= rc.t && y < rc.b);
                }
                ASSERT_EQ(r.contains(x, y), inside) << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// BarsRegion

TEST(BarsRegionTest, KindsAndPhasesOnOnePixelBars)
{
    // 6 x 4: bars one pixel thick (4 div 50 + 1).
    struct Case {
        const char* what;
        int xExt, yExt, hKind, vKind;
        Rows expected;
    };
    const Case cases[] = {
        { "H1 first phase", 2, 0, 1, 0, { "....XX", "......", "....XX", "......" } },
        { "H2 first phase", 2, 0, 2, 0, { "XX....", "......", "XX....", "......" } },
        { "H4 first phase", 2, 0, 4, 0, { "XX....", "......", "XX....", "......" } },
        { "H5 first phase", 2, 0, 5, 0, { "....XX", "......", "....XX", "......" } },
        { "H3 both sides", 2, 0, 3, 0, { "....XX", "XX....", "....XX", "XX...." } },
        { "H1 second phase", 8, 0, 1, 0, { "XXXXXX", "....XX", "XXXXXX", "....XX" } },
        { "H4 second phase", 8, 0, 4, 0, { "XXXXXX", "....XX", "XXXXXX", "....XX" } },
        { "H2 second phase", 8, 0, 2, 0, { "XXXXXX", "XX....", "XXXXXX", "XX...." } },
        { "H5 second phase", 8, 0, 5, 0, { "XXXXXX", "XX....", "XXXXXX", "XX...." } },
        { "H3 second phase", 8, 0, 3, 0, { "XXXXXX", "......", "XXXXXX", "......" } },
        { "H full", 12, 0, 1, 0, Rows(4, "XXXXXX") },
        { "V1 first phase", 0, 1, 0, 1, { "......", "......", "......", "X.X.X." } },
        { "V2 first phase", 0, 1, 0, 2, { "X.X.X.", "......", "......", "......" } },
        { "V3 both sides", 0, 2, 0, 3, { ".X.X.X", ".X.X.X", "X.X.X.", "X.X.X." } },
        { "V1 second phase", 0, 6, 0, 1, { "X.X.X.", "X.X.X.", "XXXXXX", "XXXXXX" } },
        { "V2 second phase", 0, 6, 0, 2, { "XXXXXX", "XXXXXX", "X.X.X.", "X.X.X." } },
        { "H and V together", 3, 1, 2, 2, { "XXX.X.", "......", "XXX...", "......" } },
        { "no extent", 0, 0, 1, 1, Rows(4, "......") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Region r = vx::BarsRegion(c.xExt, c.yExt, 6, 4, c.hKind, c.vKind);
        EXPECT_FALSE(r.isNull());
        EXPECT_EQ(maskRows(r), c.expected);
    }
    // No kind adds no rectangle at all: no region.
    EXPECT_TRUE(vx::BarsRegion(3, 3, 6, 4, 0, 0).isNull());
}

TEST(BarsRegionTest, BarThicknessFollowsTheShorterSide)
{
    // 500 x 300: 300 div 50 + 1 = 7 rows per bar.
    const Region r = vx::BarsRegion(500, 0, 500, 300, 2, 0);
    for (int y = 0; y < 300; ++y) {
        const bool evenBar = (y / 7) % 2 == 0;
        ASSERT_EQ(r.contains(0, y), evenBar) << "row " << y;
        ASSERT_EQ(r.contains(499, y), evenBar) << "row " << y;
    }
    // The same on columns of a tall picture (300 x 500).
    const Region v = vx::BarsRegion(0, 500, 300, 500, 0, 2);
    EXPECT_TRUE(v.contains(6, 499));
    EXPECT_FALSE(v.contains(7, 0));
    EXPECT_TRUE(v.contains(14, 0));
}

// ---------------------------------------------------------------------------
// ShredRegion

TEST(ShredRegionTest, RowLengthsComeFromOneDrawPerRowThenPerColumn)
{
    // 20 x 10: shreds one pixel thick, jitter W div 10 = 2 for rows and
    // H div 10 = 1 for columns.
    const quint32 seed = 12345;
    const SeedGuard guard(seed);
    const Region r = vx::ShredRegion(10, 4, 20, 10, 2, 2);
    vx::RandomGen g(seed);
    Region expected = Region::empty(20, 10);
    for (int row = 0; row < 10; ++row) {
        const int len = g.draw(4) + 10 - 2;
        expected.addRect(0, row, len, row + 1);
    }
    for (int col = 0; col < 20; ++col) {
        const int len = g.draw(2) + 4 - 1;
        expected.addRect(col, 0, col + 1, len);
    }
    EXPECT_EQ(maskRows(r), maskRows(expected));
    EXPECT_EQ(vx::RandSeed(), g.seed());
}

TEST(ShredRegionTest, DrawCountsAndSolidRegionsAtFullExtent)
{
    struct Case {
        int w, h, hKind, vKind;
        int draws; // rows (of thickness t) then columns
    };
    const Case cases[] = {
        { 20, 10, 1, 0, 10 },
        { 20, 10, 0, 1, 20 },
        { 20, 10, 3, 4, 30 },
        // 450 x 401: t = 401 div 200 + 1 = 3 -> 134 rows, 150 columns.
        { 450, 401, 4, 3, 134 + 150 },
        { 450, 401, 2, 0, 134 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " kinds " << c.hKind << "," << c.vKind);
        const SeedGuard guard(777);
        const Region r = vx::ShredRegion(c.w, c.h, c.w, c.h, c.hKind, c.vKind);
        EXPECT_EQ(vx::RandSeed(), seedAfter(777, c.draws));
        if (c.hKind == 1 || c.hKind == 2 || c.vKind == 1 || c.vKind == 2) {
            // A full extent has no jitter: every row (column) is complete,
            // including the partial last one.
            EXPECT_EQ(maskRows(r), Rows(std::size_t(c.h), std::string(std::size_t(c.w), 'X')));
        }
    }
}

TEST(ShredRegionTest, ShredsReachTheLastPartialRow)
{
    // 450 x 401, t = 3: 401 mod 3 = 2 extra rows on every shred, so the
    // last shred (rows 399, 400) covers the bottom row.
    const SeedGuard guard(1);
    const Region r = vx::ShredRegion(450, 0, 450, 401, 2, 0);
    for (int y = 0; y < 401; ++y) {
        ASSERT_TRUE(r.contains(449, y)) << "row " << y;
    }
}

// ---------------------------------------------------------------------------
// SpeckleRegion

TEST(SpeckleRegionTest, FullExtentGivesOnlyTheSolidPartWithoutDrawing)
{
    const SeedGuard guard(99);
    for (int kind : { 1, 2 }) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(maskRows(vx::SpeckleRegion(30, 0, 30, 12, kind, 0)), Rows(12, std::string(30, 'X')));
        EXPECT_EQ(maskRows(vx::SpeckleRegion(0, 12, 30, 12, 0, kind)), Rows(12, std::string(30, 'X')));
    }
    EXPECT_EQ(vx::RandSeed(), 99u);
}

TEST(SpeckleRegionTest, SquaresInFrontOfTheSolidPart)
{
    // 400 x 20, from the right with X = 100: zone 40, squares of 2, 20 of
    // them per row, the first 15 drawn with about twice the chance; rows
    // every pixel (half a square).
    const quint32 seed = 2024;
    const SeedGuard guard(seed);
    const Region r = vx::SpeckleRegion(100, 0, 400, 20, 1, 0);
    vx::RandomGen g(seed);
    Region expected = Region::empty(400, 20);
    for (int row = 0; row < 20; ++row) {
        expected.addRect(300, row, 400, row + 2);
        for (int i = 20; i >= 1; --i) {
            if (g.draw(i) <= (i <= 15 ? 1 : 0)) {
                expected.addRect(300 - 2 * i, row, 302 - 2 * i, row + 2);
            }
        }
    }
    EXPECT_EQ(maskRows(r), maskRows(expected));
    EXPECT_EQ(vx::RandSeed(), g.seed());
    // The square next to the solid part is always there; nothing lies
    // beyond the zone.
    for (int y = 0; y < 20; ++y) {
        EXPECT_TRUE(r.contains(298, y));
        EXPECT_FALSE(r.contains(259, y));
    }
}

TEST(SpeckleRegionTest, DrawCounts)
{
    struct Case {
        int xExt, yExt, w, h, hKind, vKind;
        int draws;
    };
    const Case cases[] = {
        // 400 x 20 rows: zone 40, s 2, n 20, a row every pixel: 20 x 20.
        { 100, 0, 400, 20, 2, 0, 400 },
        // Columns of 400 x 20: zone 2, s 2, n 1, a column every pixel: 400.
        { 0, 5, 400, 20, 0, 1, 400 },
        // 1000 x 500 both: rows zone 100, s 5, n 20, every 2 rows -> 250 x 20;
        // columns zone 50, s 2, n 25, every column -> 1000 x 25.
        { 300, 200, 1000, 500, 1, 2, 250 * 20 + 1000 * 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const SeedGuard guard(5);
        vx::SpeckleRegion(c.xExt, c.yExt, c.w, c.h, c.hKind, c.vKind);
        EXPECT_EQ(vx::RandSeed(), seedAfter(5, c.draws));
    }
}

// ---------------------------------------------------------------------------
// ArcSweepRegion and PolygonRegion

TEST(ArcSweepRegionTest, CentreAndStepsPointsOnTheArc)
{
    // A quarter turn from angle 0 in two steps: the centre, (10, 0) and
    // (Round(7.07), Round(7.07)); the last point stops one step short of the
    // end angle.
    const std::vector<QPoint> triangle { { 0, 0 }, { 10, 0 }, { 7, 7 } };
    EXPECT_EQ(maskRows(vx::ArcSweepRegion(12, 12, 0, 0, 10, 0.0, std::numbers::pi / 2, 2)),
        maskRows(Region::polygon(12, 12, triangle)));
    // From the top clockwise (y points down): the sector right of the centre.
    const Region half
        = vx::ArcSweepRegion(20, 20, 10, 10, 10, -std::numbers::pi / 2, std::numbers::pi / 2, 64);
    EXPECT_TRUE(half.contains(15, 10));
    EXPECT_FALSE(half.contains(5, 10));
    // No steps: only the centre, an empty region.
    const Region none = vx::ArcSweepRegion(12, 12, 5, 5, 10, 0.0, 1.0, 0);
    EXPECT_FALSE(none.isNull());
    EXPECT_TRUE(none.isEmpty());
}

TEST(PolygonRegionTest, CoordinatePairs)
{
    const std::vector<int> coords { 1, 0, 4, 0, 4, 3, 1, 3 };
    EXPECT_EQ(maskRows(vx::PolygonRegion(5, 3, coords)), (Rows { ".XXX.", ".XXX.", ".XXX." }));
    const std::vector<int> odd { 1, 0, 4, 0, 4, 3, 9 };
    const std::vector<QPoint> triangle { { 1, 0 }, { 4, 0 }, { 4, 3 } };
    EXPECT_EQ(maskRows(vx::PolygonRegion(5, 3, odd)), maskRows(Region::polygon(5, 3, triangle)));
    EXPECT_TRUE(vx::PolygonRegion(5, 3, std::vector<int> { 1, 1, 2, 2 }).isEmpty());
}

} // namespace
