// Shape-region effects: each one is registered, the new picture shows exactly
// inside the shape (worked out here from the region primitives with the
// effect's coordinates, and turned points computed here on their own), the
// plain reveals only ever grow, and tiny pictures and shapes that have no
// area yet leave the old picture.

#include "effects/TransEffect.h"

#include "common/NumberUtils.h"
#include "effects/EffectTestPictures.h"

#include <gtest/gtest.h>

#include <QPoint>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

namespace {

using vx::Frame32;
using vx::MulDiv;
using vx::Region;
using vx::test::makeTaggedPicture;

// The 40 effects of the family.
const std::set<int>& shapeNumbers()
{
    static const std::set<int> numbers = [] {
        std::set<int> n { 54, 58, 59, 69, 70, 144, 145 };
        // Both ends of a range are included: 6, 9 and 18 numbers, with the 7 single ones above,
        // make the 40 that the registration test expects.
        for (const auto& [first, last] : { std::pair { 80, 85 }, { 110, 118 }, { 150, 167 } }) {
            for (int i = first; i <= last; ++i) {
                n.insert(i);
            }
        }
        return n;
    }();
    return numbers;
}

// The two pictures of one transition. They stay unchanged while frames are rendered, so a single
// pair serves every progress value of a test.
struct Pictures {
    Frame32 oldPicture;
    Frame32 newPicture;
};

// The token is passed for the new picture only. The turning effects take their direction from its
// lowest bit, as expectedTurn() does.
Pictures pictures(int W, int H, quint32 token = 0)
{
    return { makeTaggedPicture(W, H, false), makeTaggedPicture(W, H, true, token) };
}

// Each call starts from a fresh display frame, so a result cannot depend on a frame rendered
// earlier at another progress.
Frame32 render(int number, const Pictures& p, int progress)
{
    Frame32 display;
    vx::RenderEffectFrame(number, display, p.oldPicture, p.newPicture, progress);
    return display;
}

// Empty when the frame shows the new picture exactly where `expected` is set
// and the old one everywhere else; otherwise the first wrong pixel and the
// number of wrong ones.
QString compareWithRegion(const Frame32& frame, const Pictures& p, const Region& expected)
{
    QString first;
    int wrong = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const bool wantNew = expected.contains(x, y);
            const quint32 want = wantNew ? p.newPicture.pixel(x, y) : p.oldPicture.pixel(x, y);
            if (frame.pixel(x, y) != want) {
                // The post-increment lets only the first mismatch in, while every mismatch is
                // still counted. Rows are scanned from the top and from the left, so the one
                // reported is the topmost, then the leftmost.
                if (wrong++ == 0) {
                    first
                        = QStringLiteral("(%1, %2) should be %3").arg(x).arg(y).arg(wantNew ? "new" : "old");
                }
            }
        }
    }
    return wrong == 0 ? QString() : QStringLiteral("%1 wrong pixels, first %2").arg(wrong).arg(first);
}

// The pixels that show the new picture.
std::vector<bool> newPixels(const Frame32& frame, const Pictures& p)
{
    std::vector<bool> set;
    set.reserve(std::size_t(frame.width()) * std::size_t(frame.height()));
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            // Stored row by row, so index i stands for x = i % W and y = i / W;
            // PlainRevealsOnlyGrow turns it back that way. A pixel with the same value in both
            // pictures would count as new.
            set.push_back(frame.pixel(x, y) == p.newPicture.pixel(x, y));
        }
    }
    return set;
}

// ---- Expected shapes, built from the region primitives -----------------------------

struct Geometry {
    // W and H are the picture size and P the progress in percent. X and Y are the extents
    // EffectExtents() gives for that progress: 200 x 100 at 50 has X 100 and Y 50.
    int W, H, X, Y, P;
    quint32 token;
    // Integer halves: a width of 97 gives 48, so 2 * cx() can be one less than W. Shapes written
    // with multiples of cx() depend on that and must not be rewritten with W.
    int cx() const { return W / 2; }
    int cy() const { return H / 2; }
};

Region poly(const Geometry& g, std::vector<QPoint> points)
{
    return Region::polygon(g.W, g.H, points);
}

// Returns a new region each time, so the "whole frame but" shapes can exclusive-or into it. A
// shape inside the frame is cut out by that.
Region wholeFrame(const Geometry& g)
{
    return Region::rect(g.W, g.H, 0, 0, g.W, g.H);
}

// (x, y) turned about (px, py) through `a` (clockwise on the screen for a > 0).
QPoint turned(QPoint p, int px, int py, double a)
{
    const double dx = p.x() - px;
    const double dy = p.y() - py;
    // The offset from the pivot is rounded, not the final coordinate, and halves go to the even
    // number in the default rounding mode. Turning (188, 188) about (200, 200) by 0.12 pi gives
    // offsets of -6.74 and -15.57, hence (193, 184).
    return QPoint(px + int(std::nearbyint(std::cos(a) * dx - std::sin(a) * dy)),
        py + int(std::nearbyint(std::sin(a) * dx + std::cos(a) * dy)));
}

// P percent of a full turn: 25 gives pi / 2. An odd token negates the angle. At 50 the two
// directions are both half a turn, so they can only be told apart at other progress values.
double expectedTurn(const Geometry& g)
{
    const double a = g.P * std::numbers::pi / 50;
    return (g.token & 1u) != 0 ? -a : a;
}

// Each corner is turned and rounded to a whole pixel before the polygon is filled. The filled area
// is therefore that of the rounded corners, not of the exact turned shape.
Region turnedPolygon(const Geometry& g, std::vector<QPoint> points, int px, int py)
{
    for (QPoint& q : points) {
        q = turned(q, px, py, expectedTurn(g));
    }
    return poly(g, points);
}

// The sector from the top: the centre and one corner per percent, the last
// one a step short of P percent of the full turn.
Region sector(const Geometry& g, int sign)
{
    // Half the diagonal rounded up, so the arc reaches the frame's corners. For 97 x 61 that is
    // the root of 48 * 48 + 30 * 30, about 56.6, hence 57.
    const int r = int(std::ceil(std::sqrt(double(g.cx()) * g.cx() + double(g.cy()) * g.cy())));
    std::vector<QPoint> points { { g.cx(), g.cy() } };
    // One corner every 3.6 degrees, starting straight up. At P 25 the last one is at 24 * 3.6 =
    // 86.4 degrees; at P 1 there is one corner and the centre, which has no area. With y pointing
    // down, a growing angle (sign 1) runs clockwise.
    for (int k = 0; k < g.P; ++k) {
        const double a = -std::numbers::pi / 2 + sign * k * std::numbers::pi / 50;
        points.emplace_back(
            g.cx() + int(std::nearbyint(std::cos(a) * r)), g.cy() + int(std::nearbyint(std::sin(a) * r)));
    }
    return poly(g, points);
}

// The rectangle is always centred in the frame and about X by Y in size; only the pivot differs
// between 150 and 152. The halves are truncated, so an X or Y of 1 still gives no area.
Region rectangleOf150(const Geometry& g, int px, int py)
{
    const int hx = g.X / 2;
    const int hy = g.Y / 2;
    const int cx = g.cx();
    const int cy = g.cy();
    return turnedPolygon(g,
        { { cx - hx, cy - hy }, { cx + hx, cy - hy }, { cx + hx, cy + hy }, { cx - hx, cy + hy } }, px, py);
}

// The expected region is computed from the geometry alone; the shape text only serves the failure
// message.
struct ShapeCase {
    int number;
    const char* shape;
    std::function<Region(const Geometry&)> region;
};

// The vector is built once and every call returns the same one, which the search by number needs,
// as it compares iterators from separate calls. Family members without an entry are still covered
// by the tests that run on plain numbers.
const std::vector<ShapeCase>& shapeCases()
{
    static const std::vector<ShapeCase> cases {
        { 54, "whole frame but the central rectangle",
            [](const Geometry& g) {
                Region r = wholeFrame(g);
                // The rectangle lies inside the frame, so the exclusive or removes it. It shrinks
                // by X / 2 on each side and closes as X nears W.
                r.xorWith(Region::rect(g.W, g.H, g.X / 2, g.Y / 2, g.W - g.X / 2, g.H - g.Y / 2));
                return r;
            } },
        { 58, "rounded rectangle from the left",
            [](const Geometry& g) {
                // Only the right end is in view; the left corners lie beyond -W. The edge is at 2
                // * X because the corner curve is W wide: the edge touches the right side at 50,
                // and the curve needs the second half to leave the frame.
                return Region::roundRect(g.W, g.H, -2 * g.W, 0, 2 * g.X, g.H + 1, 2 * g.W, 2 * g.W);
            } },
        { 70, "rounded rectangle from the bottom",
            [](const Geometry& g) {
                // The upright counterpart of 58: the top edge rises by 2 * Y, and the rounded
                // lower corners stay below the frame.
                return Region::roundRect(g.W, g.H, 0, g.H - 2 * g.Y, g.W + 1, 3 * g.H, 2 * g.H, 2 * g.H);
            } },
        { 83, "rounded rectangle from the bottom right",
            [](const Geometry& g) {
                // As X and Y near W and H, the corner ellipse, with half-axes W and H, is centred
                // near (W / 2, H / 2). The frame's top-left corner then gives 1/4 + 1/4, below 1,
                // so it is covered before the end.
                return Region::roundRect(
                    g.W, g.H, g.W - 3 * g.X / 2, g.H - 3 * g.Y / 2, 2 * g.W, 2 * g.H, 2 * g.W, 2 * g.H);
            } },
        { 84, "centred rounded rectangle",
            [](const Geometry& g) {
                // The rectangle is 2 * X by 2 * Y and its corner ellipse nine tenths of that. The
                // edges meet the frame at 50; after that only the corners are still to be filled.
                return Region::roundRect(g.W, g.H, g.cx() - g.X, g.cy() - g.Y, g.cx() + g.X, g.cy() + g.Y,
                    9 * g.X / 5, 9 * g.Y / 5);
            } },
        { 85, "whole frame but a shrinking rounded rectangle",
            [](const Geometry& g) {
                Region r = wholeFrame(g);
                // The old picture's rectangle starts at about twice the frame size and comes in to
                // the frame's edges at 50. On 200 x 100 it is then (0, 0, 200, 100) with a 180 x
                // 90 ellipse, the same shape that 84 has at 50.
                r.xorWith(Region::roundRect(g.W, g.H, g.X - g.cx(), g.Y - g.cy(), 3 * g.cx() - g.X,
                    3 * g.cy() - g.Y, 9 * (g.W - g.X) / 5, 9 * (g.H - g.Y) / 5));
                return r;
            } },
        { 110, "triangle at the top left",
            [](const Geometry& g) {
                // The middle of the slanted edge is at (X, Y), so it arrives at the opposite
                // corner as X and Y reach W and H. At 50 the edge is the frame's diagonal.
                return poly(g, { { 0, 0 }, { 2 * g.X, 0 }, { 0, 2 * g.Y } });
            } },
        { 113, "triangle at the bottom right",
            [](const Geometry& g) {
                return poly(g, { { g.W, g.H }, { g.W - 2 * g.X, g.H }, { g.W, g.H - 2 * g.Y } });
            } },
        { 114, "two triangles from opposite corners",
            [](const Geometry& g) {
                // Both slanted edges run parallel, W - X apart in every row, and close on the
                // diagonal from the top left to the bottom right, so the triangles meet without
                // overlapping.
                Region r = poly(g, { { 0, g.H }, { 0, 0 }, { g.X, g.H } });
                r.unite(poly(g, { { g.W, g.H }, { g.W, 0 }, { g.W - g.X, 0 } }));
                return r;
            } },
        { 115, "two triangles from the other corners",
            [](const Geometry& g) {
                // The same with rows and columns exchanged: the gap is H - Y in every column and
                // closes on the same diagonal.
                Region r = poly(g, { { g.W, 0 }, { 0, 0 }, { g.W, g.Y } });
                r.unite(poly(g, { { g.W, g.H }, { 0, g.H }, { 0, g.H - g.Y } }));
                return r;
            } },
        { 116, "four triangles from the centre, clockwise",
            [](const Geometry& g) {
                // Each triangle fills one of the four parts the diagonals cut. Its base starts at
                // a corner and runs along one edge: right along the top, up the left, left along
                // the bottom and down the right.
                const QPoint c(g.cx(), g.cy());
                Region r = poly(g, { c, { 0, 0 }, { g.X, 0 } });
                r.unite(poly(g, { c, { 0, g.H }, { 0, g.H - g.Y } }));
                r.unite(poly(g, { c, { g.W, g.H }, { g.W - g.X, g.H } }));
                r.unite(poly(g, { c, { g.W, 0 }, { g.W, g.Y } }));
                return r;
            } },
        { 117, "four triangles from the centre",
            [](const Geometry& g) {
                // The bases start at the same corners as in 116 but run along the other edge, so
                // the parts fill anticlockwise.
                const QPoint c(g.cx(), g.cy());
                Region r = poly(g, { c, { 0, 0 }, { 0, g.Y } });
                r.unite(poly(g, { c, { 0, g.H }, { g.X, g.H } }));
                r.unite(poly(g, { c, { g.W, g.H }, { g.W, g.H - g.Y } }));
                r.unite(poly(g, { c, { g.W, 0 }, { g.W - g.X, 0 } }));
                return r;
            } },
        { 118, "grid of triangles",
            [](const Geometry& g) {
                // The + 1 keeps the cell size above zero for pictures under 10 pixels; without it
                // the loops below would not advance.
                const int sx = g.W / 10 + 1;
                const int sy = g.H / 10 + 1;
                const int dx = MulDiv(sx, g.P, 50);
                const int dy = MulDiv(sy, g.P, 50);
                Region r = Region::empty(g.W, g.H);
                for (int x = sx; x - sx < g.W; x += 2 * sx) {
                    // One more row of cells than the frame needs. The triangles are widest at the
                    // top, and after 50, when dy exceeds sy, those below the frame reach up into
                    // it. With H 100, sy is 11 and the centres run 11, 33 and so on to 121.
                    for (int y = sy; y - sy < g.H + sy; y += 2 * sy) {
                        r.unite(poly(g, { { x - dx, y - dy }, { x, y + dy }, { x + dx, y - dy } }));
                    }
                }
                return r;
            } },
        { 144, "sector clockwise from the top", [](const Geometry& g) { return sector(g, 1); } },
        { 145, "sector anticlockwise from the top", [](const Geometry& g) { return sector(g, -1); } },
        { 150, "rectangle turned about the centre",
            [](const Geometry& g) { return rectangleOf150(g, g.cx(), g.cy()); } },
        { 151, "star turned about the centre",
            [](const Geometry& g) {
                const int cx = g.cx();
                const int cy = g.cy();
                const int hx = g.X / 2;
                const int hy = g.Y / 2;
                // The inner corners are those of the rectangle in 150, and the tips are four times
                // as far out. On 200 x 100 at 50 the tips are 200 and 100 from the centre, already
                // outside the frame before the turn.
                return turnedPolygon(g,
                    { { cx - 2 * g.X, cy }, { cx - hx, cy - hy }, { cx, cy - 2 * g.Y }, { cx + hx, cy - hy },
                        { cx + 2 * g.X, cy }, { cx + hx, cy + hy }, { cx, cy + 2 * g.Y },
                        { cx - hx, cy + hy } },
                    cx, cy);
            } },
        { 152, "rectangle turned about (X, Y)",
            [](const Geometry& g) { return rectangleOf150(g, g.X, g.Y); } },
        { 153, "grid of circles",
            [](const Geometry& g) {
                const int s = std::min(g.W, g.H) / 10 + 1;
                // The radius grows to one and a half times s. Circles touch when it equals s, at
                // about 67, and the gaps close once it passes the 1.42 * s from a cell's centre to
                // its corner.
                const int c = MulDiv(3 * s, g.P, 200);
                Region r = Region::empty(g.W, g.H);
                for (int x0 = 0; x0 < g.W; x0 += 2 * s) {
                    for (int y0 = 0; y0 < g.H; y0 += 2 * s) {
                        r.unite(Region::ellipse(g.W, g.H, x0 + s - c, y0 + s - c, x0 + s + c, y0 + s + c));
                    }
                }
                return r;
            } },
        { 155, "V from the right",
            [](const Geometry& g) {
                // The tip reaches the left side at 50 and goes on to -W. There the arms cross x =
                // 0 at Y / 2 from the middle, which is just enough to cover the left corners.
                return poly(g, { { g.W, g.cy() - g.Y }, { g.W - 2 * g.X, g.cy() }, { g.W, g.cy() + g.Y } });
            } },
        { 158, "two V from left and right, overlapping late",
            [](const Geometry& g) {
                // The tips pass each other after 50. Near the end every column is covered by
                // whichever V is at least half the frame high there.
                Region r = poly(g, { { 0, g.cy() - g.Y }, { g.X, g.cy() }, { 0, g.cy() + g.Y } });
                r.unite(poly(g, { { g.W, g.cy() - g.Y }, { g.W - g.X, g.cy() }, { g.W, g.cy() + g.Y } }));
                return r;
            } },
        { 159, "two V from top and bottom",
            [](const Geometry& g) {
                // The tips go 2 * Y deep, so these two meet at 25 already, not at 50 as in 158.
                Region r = poly(g, { { g.cx() - g.X, 0 }, { g.cx(), 2 * g.Y }, { g.cx() + g.X, 0 } });
                r.unite(poly(g, { { g.cx() - g.X, g.H }, { g.cx(), g.H - 2 * g.Y }, { g.cx() + g.X, g.H } }));
                return r;
            } },
        { 160, "four triangles in from the edges",
            [](const Geometry& g) {
                const int hx = g.X / 2;
                const int hy = g.Y / 2;
                const int cx = g.cx();
                const int cy = g.cy();
                Region r = poly(g, { { 0, cy - hy }, { hx, cy }, { 0, cy + hy } });
                r.unite(poly(g, { { g.W, cy - hy }, { g.W - hx, cy }, { g.W, cy + hy } }));
                r.unite(poly(g, { { cx - hx, 0 }, { cx, hy }, { cx + hx, 0 } }));
                r.unite(poly(g, { { cx - hx, g.H }, { cx, g.H - hy }, { cx + hx, g.H } }));
                return r;
            } },
        { 161, "whole frame but four shrinking triangles",
            [](const Geometry& g) {
                // The size left to go, half of W - X and H - Y, so these are about the triangles
                // 160 has at 100 - P. A pixel inside two of them would be flipped twice and show
                // the new picture.
                const int gx = (g.W - g.X) / 2;
                const int gy = (g.H - g.Y) / 2;
                const int cx = g.cx();
                const int cy = g.cy();
                Region r = wholeFrame(g);
                r.xorWith(poly(g, { { 0, cy - gy }, { gx, cy }, { 0, cy + gy } }));
                r.xorWith(poly(g, { { g.W, cy - gy }, { g.W - gx, cy }, { g.W, cy + gy } }));
                r.xorWith(poly(g, { { cx - gx, 0 }, { cx, gy }, { cx + gx, 0 } }));
                r.xorWith(poly(g, { { cx - gx, g.H }, { cx, g.H - gy }, { cx + gx, g.H } }));
                return r;
            } },
        { 162, "horizontal zigzag band",
            [](const Geometry& g) {
                const int step = g.W / 10;
                const int n = g.H / 10;
                // The added share of n makes up for the teeth: at the end d is n + H / 2, so even
                // the inward points reach the frame's edge. For H 100 at 50, d is 5 + 25 = 30 and
                // the upper edge alternates between 30 and 10.
                const int d = MulDiv(n, g.P, 100) + g.Y / 2;
                std::vector<QPoint> points;
                // Twelve points, not eleven, because step is truncated: for W 97 it is 9, and the
                // eleventh point would stop at 90, while the twelfth is at 99.
                for (int k = 0; k <= 11; ++k) {
                    points.emplace_back(k * step, g.cy() - d + (k % 2 == 0 ? n : -n));
                }
                // Back from right to left so that the outline does not cross itself. The teeth
                // keep the same sign as above, which makes the band 2 * d high everywhere.
                for (int k = 11; k >= 0; --k) {
                    points.emplace_back(k * step, g.cy() + d + (k % 2 == 0 ? n : -n));
                }
                return poly(g, points);
            } },
        { 164, "grid of diamonds",
            [](const Geometry& g) {
                const int s = std::min(g.W, g.H) / 10 + 1;
                // At 50 c equals s and neighbouring diamonds touch at their tips. At the end it is
                // 2 * s, which a diamond needs to cover the corners of its cell.
                const int c = MulDiv(s, g.P, 50);
                Region r = Region::empty(g.W, g.H);
                for (int x = s; x - s < g.W; x += 2 * s) {
                    for (int y = s; y - s < g.H; y += 2 * s) {
                        r.unite(poly(g, { { x - c, y }, { x, y - c }, { x + c, y }, { x, y + c } }));
                    }
                }
                return r;
            } },
        { 165, "centred diamond",
            [](const Geometry& g) {
                // The tips touch the frame's edges at 50; the half-diagonals must go on to W and H
                // before the corners are covered.
                return poly(g,
                    { { g.cx() - g.X, g.cy() }, { g.cx(), g.cy() - g.Y }, { g.cx() + g.X, g.cy() },
                        { g.cx(), g.cy() + g.Y } });
            } },
        { 166, "whole frame but a shrinking diamond",
            [](const Geometry& g) {
                Region r = wholeFrame(g);
                // Half-diagonals of 2 * cx - X and 2 * cy - Y: the diamond starts through the
                // frame's corners, so these turn new first, and shrinks to the centre.
                r.xorWith(poly(g,
                    { { g.X - g.cx(), g.cy() }, { g.cx(), g.Y - g.cy() }, { 3 * g.cx() - g.X, g.cy() },
                        { g.cx(), 3 * g.cy() - g.Y } }));
                return r;
            } },
        { 167, "frame of a diamond growing outward",
            [](const Geometry& g) {
                const int hx = g.X / 2;
                const int hy = g.Y / 2;
                const int cx = g.cx();
                const int cy = g.cy();
                // Both outlines start as the diamond through the middles of the edges. On 200 x
                // 100 at 50 the outer one spans -50 to 250 and the inner one 50 to 150; the
                // exclusive or keeps what lies between them.
                Region r = poly(g, { { -hx, cy }, { cx, -hy }, { 2 * cx + hx, cy }, { cx, 2 * cy + hy } });
                r.xorWith(poly(g, { { hx, cy }, { cx, hy }, { 2 * cx - hx, cy }, { cx, 2 * cy - hy } }));
                return r;
            } },
    };
    return cases;
}

// ---- Tests -------------------------------------------------------------------------

TEST(ShapeEffectTest, RegistersExactlyTheFamilyAndTheTableUsesIt)
{
    // The braces set every entry to null, so any entry that is not null afterwards was put there
    // by the registration.
    vx::EffectProcTable procs {};
    vx::RegisterShapeEffects(procs);
    EXPECT_EQ(shapeNumbers().size(), 40u);
    for (int i = 0; i <= vx::kEffectCount; ++i) {
        const bool ours = shapeNumbers().contains(i);
        EXPECT_EQ(procs[std::size_t(i)] != nullptr, ours) << "effect " << i;
        if (ours) {
            EXPECT_EQ(vx::TransEffects(i).Proc, procs[std::size_t(i)]) << "effect " << i;
        }
    }
}

TEST(ShapeEffectTest, NewPictureShowsExactlyInsideTheShape)
{
    const std::vector<std::pair<int, int>> sizes { { 97, 61 }, { 61, 97 }, { 40, 40 }, { 203, 101 } };
    for (const ShapeCase& c : shapeCases()) {
        for (const auto& [W, H] : sizes) {
            // One even and one odd token, so both turning directions are compared.
            for (const quint32 token : { 6u, 7u }) {
                const Pictures p = pictures(W, H, token);
                for (const int P : { 1, 13, 37, 50, 64, 88, 99 }) {
                    // The extents come from the library itself; this test checks the shape drawn
                    // from them, not the extents.
                    const QPoint ext = vx::EffectExtents(W, H, P);
                    const Geometry g { W, H, ext.x(), ext.y(), P, token };
                    EXPECT_EQ(compareWithRegion(render(c.number, p, P), p, c.region(g)), QString())
                        << "effect " << c.number << " (" << c.shape << ") on " << W << "x" << H << " at " << P
                        << ", token " << token;
                }
            }
        }
    }
}

// The grids of triangles, circles and diamonds and the other unions and
// exclusive ors are drawn without one mask per shape; they must still be
// exactly the combination of their shapes, also where neighbours overlap
// late in the transition and on pictures small enough for X to reach W.
TEST(ShapeEffectTest, CombinedShapesMatchTheirShapeByShapeCombinationAtEveryProgress)
{
    for (const int number : { 114, 115, 116, 117, 118, 153, 158, 159, 160, 161, 164, 166, 167 }) {
        const auto c = std::find_if(
            shapeCases().begin(), shapeCases().end(), [&](const ShapeCase& s) { return s.number == number; });
        // Must stop the test here, since c is dereferenced below: every number listed needs an
        // entry in shapeCases().
        ASSERT_NE(c, shapeCases().end());
        for (const auto& [W, H] :
            { std::pair { 97, 61 }, { 30, 77 }, { 321, 200 }, { 5, 4 }, { 2, 3 }, { 41, 40 }, { 48, 48 } }) {
            const Pictures p = pictures(W, H);
            for (int P = 1; P <= 99; ++P) {
                const QPoint ext = vx::EffectExtents(W, H, P);
                const Geometry g { W, H, ext.x(), ext.y(), P, 0 };
                EXPECT_EQ(compareWithRegion(render(number, p, P), p, c->region(g)), QString())
                    << "effect " << number << " on " << W << "x" << H << " at " << P;
            }
        }
    }
}

TEST(ShapeEffectTest, WorkedExamples)
{
    {
        // 54 at 50 on 200 x 100 (X 100, Y 50): the old picture only in (50, 25, 150, 75).
        const Pictures p = pictures(200, 100);
        const Frame32 f = render(54, p, 50);
        EXPECT_EQ(vx::test::countSameAs(f, p.oldPicture), 100 * 50);
        // Pixels on both sides of the edges: (149, 74) is the last one inside, as right and bottom
        // are exclusive.
        for (const auto& [x, y, isOld] : { std::tuple { 50, 25, true }, { 149, 74, true }, { 49, 25, false },
                 { 150, 74, false }, { 50, 24, false }, { 50, 75, false } }) {
            EXPECT_EQ(f.pixel(x, y), isOld ? p.oldPicture.pixel(x, y) : p.newPicture.pixel(x, y))
                << "(" << x << ", " << y << ")";
        }
    }
    {
        // 84 at 50 on 200 x 100: the rounded rectangle (0, 0, 200, 100) with a
        // 180 x 90 corner ellipse. The corners stay old; the middles of the
        // edges lie between the corner zones and are new.
        const Pictures p = pictures(200, 100);
        const Frame32 f = render(84, p, 50);
        // (5, 5) is old because it lies outside the corner ellipse centred at (90, 45): 85/90 and
        // 40/45 squared add up to about 1.68, above 1.
        for (const auto& [x, y, isNew] :
            { std::tuple { 0, 0, false }, { 5, 5, false }, { 199, 99, false }, { 100, 0, true },
                { 0, 50, true }, { 199, 50, true }, { 100, 99, true }, { 100, 50, true } }) {
            EXPECT_EQ(f.pixel(x, y), isNew ? p.newPicture.pixel(x, y) : p.oldPicture.pixel(x, y))
                << "(" << x << ", " << y << ")";
        }
    }
    {
        // The sweeps at 25 cover the quarter from the top toward the right
        // (144) or toward the left (145).
        const Pictures p = pictures(200, 200);
        const Frame32 clockwise = render(144, p, 25);
        const Frame32 anticlockwise = render(145, p, 25);
        // The sector ends at 86.4 degrees, not 90, so the points keep clear of its end: (195, 80)
        // is at about 78 degrees from the top.
        for (const auto& [x, y, rightQuarter] : { std::tuple { 150, 50, true }, { 110, 5, true },
                 { 195, 80, true }, { 50, 50, false }, { 150, 150, false }, { 50, 150, false } }) {
            const QString where = QStringLiteral("(%1, %2)").arg(x).arg(y);
            EXPECT_EQ(clockwise.pixel(x, y) == p.newPicture.pixel(x, y), rightQuarter) << qPrintable(where);
            const int mx = 199 - x; // the mirrored pixel
            EXPECT_EQ(anticlockwise.pixel(mx, y) == p.newPicture.pixel(mx, y), rightQuarter)
                << qPrintable(where);
        }
    }
}

TEST(ShapeEffectTest, TurningDirectionFollowsTheLowestBitOfTheToken)
{
    for (const int number : { 150, 151, 152 }) {
        for (const int P : { 10, 33 }) {
            const Frame32 even = render(number, pictures(97, 61, 2), P);
            EXPECT_TRUE(vx::test::sameFrames(even, render(number, pictures(97, 61, 40), P)))
                << "effect " << number << " at " << P;
            const Frame32 odd = render(number, pictures(97, 61, 3), P);
            EXPECT_TRUE(vx::test::sameFrames(odd, render(number, pictures(97, 61, 41), P)))
                << "effect " << number << " at " << P;
            EXPECT_FALSE(vx::test::sameFrames(even, odd)) << "effect " << number << " at " << P;
        }
    }
    // An even token turns clockwise on the screen. On 400 x 400 at 6 the
    // rectangle is a square of half-size 12 about (200, 200), turned by
    // 0.12 pi: its top edge runs from (193, 184) down to (216, 193), so just
    // below the top-left corner pixels above the unturned edge (row 188)
    // become new, while the same place on the right stays old; an odd token
    // gives the mirror image.
    const QPoint ext = vx::EffectExtents(400, 400, 6);
    // The pixels checked below follow from these extents, so the test stops if they differ.
    ASSERT_EQ(ext, QPoint(24, 24));
    const Pictures clockwise = pictures(400, 400, 0);
    const Pictures anticlockwise = pictures(400, 400, 1);
    const Frame32 cw = render(150, clockwise, 6);
    const Frame32 acw = render(150, anticlockwise, 6);
    // At x 196 the turned top edge is at about 185.4, above the pixel; at x 203 it is at about
    // 188.1, below it. The odd token swaps the two, as 203 is 399 - 196.
    EXPECT_EQ(cw.pixel(196, 186), clockwise.newPicture.pixel(196, 186));
    EXPECT_EQ(cw.pixel(203, 186), clockwise.oldPicture.pixel(203, 186));
    EXPECT_EQ(acw.pixel(196, 186), anticlockwise.oldPicture.pixel(196, 186));
    EXPECT_EQ(acw.pixel(203, 186), anticlockwise.newPicture.pixel(203, 186));
}

TEST(ShapeEffectTest, PlainRevealsOnlyGrow)
{
    for (const int number : { 54, 110, 111, 112, 113, 144, 145, 154, 155, 156, 157, 165 }) {
        for (const auto& [W, H] :
            { std::pair { 97, 61 }, { 61, 97 }, { 33, 32 }, { 10, 10 }, { 7, 1 }, { 1, 7 } }) {
            const Pictures p = pictures(W, H);
            std::vector<bool> before = newPixels(render(number, p, 1), p);
            for (int P = 2; P <= 99; ++P) {
                const std::vector<bool> now = newPixels(render(number, p, P), p);
                // Comparing with the progress just before is enough: if no single step loses a
                // pixel, none is lost over the whole run. Only the first lost pixel of a step is
                // reported.
                for (std::size_t i = 0; i < now.size(); ++i) {
                    if (before[i] && !now[i]) {
                        ADD_FAILURE()
                            << "effect " << number << " on " << W << "x" << H << ": pixel (" << int(i) % W
                            << ", " << int(i) / W << ") new at " << P - 1 << ", old at " << P;
                        break;
                    }
                }
                before = now;
            }
        }
    }
}

// Shapes with no area yet give an empty region, never "no region", so the
// old picture stays instead of the whole new one flashing up.
TEST(ShapeEffectTest, ShapesWithoutAreaLeaveTheOldPicture)
{
    const struct {
        int number, W, H, P;
    } cases[] = {
        { 118, 10, 10, 1 }, { 118, 97, 61, 1 }, { 118, 200, 100, 1 }, // triangles of width 0
        { 153, 10, 10, 1 }, { 153, 97, 61, 1 }, { 153, 200, 100, 1 }, // circles of size 0
        { 164, 10, 10, 1 }, { 164, 97, 61, 1 }, { 164, 200, 100, 1 }, // diamonds of size 0
        { 144, 97, 61, 1 }, { 145, 97, 61, 1 }, // a sector of one corner and the centre
        { 150, 97, 61, 1 }, { 152, 97, 61, 1 }, // rectangle of half-size 0 x 0
        { 165, 100, 40, 1 }, { 110, 100, 40, 1 }, // X 1, Y 0
    };
    for (const auto& c : cases) {
        const Pictures p = pictures(c.W, c.H);
        EXPECT_TRUE(vx::test::sameFrames(render(c.number, p, c.P), p.oldPicture))
            << "effect " << c.number << " on " << c.W << "x" << c.H << " at " << c.P;
    }
}

TEST(ShapeEffectTest, TinyPicturesGiveOldOrNewPixelsOnly)
{
    const std::vector<std::pair<int, int>> sizes { { 1, 1 }, { 2, 2 }, { 3, 2 }, { 2, 3 }, { 1, 7 }, { 7, 1 },
        { 3, 3 } };
    // Runs over the whole family, including numbers without an expected shape, and so only asks
    // that each pixel comes from one of the pictures at its own place. Sizes below 10 make
    // divisions such as W / 10 give 0.
    for (const int number : shapeNumbers()) {
        for (const auto& [W, H] : sizes) {
            for (const quint32 token : { 0u, 1u }) {
                const Pictures p = pictures(W, H, token);
                for (const int P : { 1, 2, 49, 50, 51, 98, 99 }) {
                    const Frame32 f = render(number, p, P);
                    EXPECT_EQ(vx::test::checkOldOrNewAtSamePlace(f, p.oldPicture, p.newPicture), QString())
                        << "effect " << number << " on " << W << "x" << H << " at " << P << ", token "
                        << token;
                }
            }
        }
    }
}

} // namespace
