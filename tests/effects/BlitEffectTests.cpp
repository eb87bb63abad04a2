// Blit effects: frames worked out by hand on small pictures whose pixels say
// where they came from, the roll of the unroll effects (also where it meets
// the picture's edge), the build-up strip, and reveals that only ever grow.

#include "EffectTestPictures.h"

#include "effects/TransEffect.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <set>
#include <string>
#include <vector>

namespace {

using vx::Frame32;
using vx::test::decodeTaggedPixel;
using vx::test::makeTaggedPicture;
using vx::test::taggedPixel;

const vx::EffectProcTable& blitProcs()
{
    static const vx::EffectProcTable procs = [] {
        vx::EffectProcTable p {};
        vx::RegisterBlitEffects(p);
        return p;
    }();
    return procs;
}

// One frame of effect `number` over tagged pictures of W x H; progress is not
// read by these effects.
Frame32 renderBlit(int number, int W, int H, int X, int Y)
{
    Frame32 frame = makeTaggedPicture(W, H, false);
    const Frame32 image = makeTaggedPicture(W, H, true);
    blitProcs()[std::size_t(number)](frame, image, W, H, X, Y, 50);
    return frame;
}

// A token of an expectation: "." the old pixel at the same place, "nK" the
// new picture's column (row) K, "oK" the old picture's column (row) K.
struct Token {
    bool same = true;
    bool isNew = false;
    int index = 0;
};

std::vector<Token> parseTokens(const std::string& text)
{
    std::vector<Token> tokens;
    for (const QString& part : QString::fromStdString(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Token t;
        if (part != QLatin1String(".")) {
            t.same = false;
            t.isNew = part.startsWith(QLatin1Char('n'));
            t.index = part.mid(1).toInt();
        }
        tokens.push_back(t);
    }
    return tokens;
}

// The expected frame from a column map and a row map (nullptr: every column
// or row shows its own). A pixel whose column or row token is "." keeps the
// old picture; otherwise it is the pixel (column K, row K') of the picture the
// tokens name.
Frame32 expectedFrame(int W, int H, const char* cols, const char* rows)
{
    const std::vector<Token> c = cols ? parseTokens(cols) : std::vector<Token> {};
    const std::vector<Token> r = rows ? parseTokens(rows) : std::vector<Token> {};
    EXPECT_TRUE(cols == nullptr || int(c.size()) == W) << cols;
    EXPECT_TRUE(rows == nullptr || int(r.size()) == H) << rows;
    Frame32 f(W, H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Token ct = cols && x < int(c.size()) ? c[std::size_t(x)] : Token { false, false, x };
            const Token rt = rows && y < int(r.size()) ? r[std::size_t(y)] : Token { false, false, y };
            const bool keep = (cols && ct.same) || (rows && rt.same);
            const bool isNew = cols ? ct.isNew : rt.isNew;
            f.setPixel(x, y, keep ? taggedPixel(x, y, false) : taggedPixel(ct.index, rt.index, isNew));
        }
    }
    return f;
}

QString describe(quint32 value)
{
    const auto o = decodeTaggedPixel(value);
    if (!o.valid) {
        return QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0'));
    }
    return QStringLiteral("%1(%2,%3)")
        .arg(o.isNew ? QStringLiteral("new") : QStringLiteral("old"))
        .arg(o.x)
        .arg(o.y);
}

// Empty when the frames agree, else the first few differing pixels.
std::string differences(const Frame32& actual, const Frame32& expected)
{
    QStringList out;
    for (int y = 0; y < expected.height() && out.size() < 6; ++y) {
        for (int x = 0; x < expected.width() && out.size() < 6; ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                out << QStringLiteral("(%1,%2) is %3, expected %4")
                           .arg(x)
                           .arg(y)
                           .arg(describe(actual.pixel(x, y)), describe(expected.pixel(x, y)));
            }
        }
    }
    return out.join(QStringLiteral("; ")).toStdString();
}

struct FrameCase {
    int effect;
    int W, H, X, Y;
    const char* cols; // nullptr: each column shows its own
    const char* rows; // nullptr: each row shows its own
};

// 10 x 6 pictures: (X, Y) = (3, 2) at progress 30, (7, 4) at 70. 8 x 8: X = Y.
// Stretches sample the source column sx + ((2j + 1) sw) div (2 |dw|) for the
// destination column j counted from the block's start edge.
const FrameCase kFrameCases[] = {
    // Expand
    { 1, 10, 6, 3, 2, ". . . . . . . n1 n5 n8", nullptr },
    { 2, 10, 6, 7, 4, "n0 n2 n3 n5 n6 n7 n9 . . .", nullptr },
    { 10, 10, 6, 3, 2, ". . . n1 n5 n8 . . . .", nullptr },
    { 18, 10, 6, 3, 2, nullptr, ". . . . n1 n4" },
    { 19, 10, 6, 7, 4, nullptr, "n0 n2 n3 n5 . ." },
    { 27, 10, 6, 3, 2, nullptr, ". . n1 n4 . ." },
    { 35, 8, 8, 2, 2, ". . . . . . n2 n6", ". . . . . . n2 n6" },
    { 36, 8, 8, 2, 2, ". . . . . . n2 n6", "n2 n6 . . . . . ." },
    { 37, 8, 8, 6, 6, "n0 n2 n3 n4 n6 n7 . .", "n0 n2 n3 n4 n6 n7 . ." },
    { 38, 8, 8, 2, 2, "n2 n6 . . . . . .", ". . . . . . n2 n6" },
    { 52, 8, 8, 2, 2, ". . . n2 n6 . . .", ". . . n2 n6 . . ." },
    // Slide in
    { 3, 10, 6, 3, 2, ". . . . . . . n0 n1 n2", nullptr },
    { 4, 10, 6, 3, 2, "n7 n8 n9 . . . . . . .", nullptr },
    { 20, 10, 6, 3, 2, nullptr, ". . . . n0 n1" },
    { 21, 10, 6, 3, 2, nullptr, "n4 n5 . . . ." },
    { 39, 8, 8, 2, 2, ". . . . . . n0 n1", ". . . . . . n0 n1" },
    { 40, 8, 8, 2, 2, ". . . . . . n0 n1", "n6 n7 . . . . . ." },
    { 41, 8, 8, 2, 2, "n6 n7 . . . . . .", "n6 n7 . . . . . ." },
    { 42, 8, 8, 2, 2, "n6 n7 . . . . . .", ". . . . . . n0 n1" },
    // Reveal
    { 5, 10, 6, 3, 2, "n0 n1 n2 . . . . . . .", nullptr },
    { 6, 10, 6, 3, 2, ". . . . . . . n7 n8 n9", nullptr },
    { 11, 10, 6, 3, 2, ". . . n3 n4 n5 . . . .", nullptr },
    { 12, 10, 6, 7, 4, "n0 n1 n2 . . . . n7 n8 n9", nullptr },
    { 22, 10, 6, 3, 2, nullptr, "n0 n1 . . . ." },
    { 23, 10, 6, 3, 2, nullptr, ". . . . n4 n5" },
    { 28, 10, 6, 3, 2, nullptr, ". . n2 n3 . ." },
    { 29, 10, 6, 7, 4, nullptr, "n0 n1 . . n4 n5" },
    { 43, 8, 8, 2, 2, "n0 n1 . . . . . .", "n0 n1 . . . . . ." },
    { 44, 8, 8, 2, 2, "n0 n1 . . . . . .", ". . . . . . n6 n7" },
    { 45, 8, 8, 2, 2, ". . . . . . n6 n7", ". . . . . . n6 n7" },
    { 46, 8, 8, 2, 2, ". . . . . . n6 n7", "n0 n1 . . . . . ." },
    { 53, 8, 8, 2, 2, ". . . n3 n4 . . .", ". . . n3 n4 . . ." },
    // Expand in / appear and contract
    { 7, 10, 6, 7, 4, "n0 n0 n1 n1 n2 n2 n3 n4 n4 n5", nullptr },
    { 8, 10, 6, 7, 4, "n4 n5 n5 n6 n7 n7 n8 n8 n9 n9", nullptr },
    { 9, 10, 6, 7, 4, "n2 n2 n3 n3 n4 n4 n5 n5 n6 n6", nullptr },
    { 13, 10, 6, 7, 4, "n0 n2 n4 . . . . n5 n7 n9", nullptr },
    { 24, 10, 6, 7, 4, nullptr, "n0 n0 n1 n1 n2 n2" },
    { 25, 10, 6, 7, 4, nullptr, "n3 n3 n4 n4 n5 n5" },
    { 26, 10, 6, 7, 4, nullptr, "n2 n2 n2 n3 n3 n4" },
    { 30, 10, 6, 7, 4, nullptr, "n0 n2 . . n3 n5" },
    { 47, 8, 8, 6, 6, "n0 n0 n1 n2 n2 n3 n3 n4", "n0 n0 n1 n2 n2 n3 n3 n4" },
    { 48, 8, 8, 6, 6, "n0 n0 n1 n2 n2 n3 n3 n4", "n3 n4 n4 n5 n5 n6 n7 n7" },
    { 49, 8, 8, 6, 6, "n3 n4 n4 n5 n5 n6 n7 n7", "n3 n4 n4 n5 n5 n6 n7 n7" },
    { 50, 8, 8, 6, 6, "n3 n4 n4 n5 n5 n6 n7 n7", "n0 n0 n1 n2 n2 n3 n3 n4" },
    { 51, 8, 8, 6, 6, "n2 n2 n3 n3 n4 n4 n5 n5", "n2 n2 n3 n3 n4 n4 n5 n5" },
    // Build up (a tenth of 10 is one column; of 20 rows, two)
    { 16, 10, 6, 7, 4, "n0 n1 n2 n3 n4 n5 n6 n7 n7 n7", nullptr },
    { 16, 10, 6, 3, 2, "n0 n1 n2 n3 n3 n3 n3 n3 n3 n3", nullptr },
    { 17, 10, 6, 7, 4, "n2 n2 n2 n3 n4 n5 n6 n7 n8 n9", nullptr },
    { 17, 10, 6, 3, 2, "n6 n6 n6 n6 n6 n6 n6 n7 n8 n9", nullptr },
    { 33, 4, 20, 2, 10, nullptr, "n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n10 n10 n10 n10 n11 n11 n11 n11 n11" },
    { 34, 4, 20, 2, 10, nullptr, "n8 n8 n8 n8 n8 n9 n9 n9 n9 n9 n10 n11 n12 n13 n14 n15 n16 n17 n18 n19" },
    // A tenth of 6 rows is none: the strip has no height and the rest stays old
    { 33, 10, 6, 7, 4, nullptr, "n0 n1 n2 n3 . ." },
    // Quarters
    { 55, 8, 8, 6, 6, "n0 n1 n2 . . n5 n6 n7", "n0 n1 n2 . . n5 n6 n7" },
    { 56, 8, 8, 6, 6, "n0 n2 n3 . . n4 n6 n7", "n0 n2 n3 . . n4 n6 n7" },
    // Push and squeeze: the old picture moved or squeezed out
    { 129, 10, 6, 3, 2, "n7 n8 n9 o0 o1 o2 o3 o4 o5 o6", nullptr },
    { 130, 10, 6, 3, 2, "o3 o4 o5 o6 o7 o8 o9 n0 n1 n2", nullptr },
    { 131, 10, 6, 3, 2, "n7 n8 n9 o0 o2 o3 o5 o6 o7 o9", nullptr },
    { 132, 10, 6, 3, 2, "o0 o2 o3 o5 o6 o7 o9 n0 n1 n2", nullptr },
    { 133, 10, 6, 3, 2, nullptr, "n4 n5 o0 o1 o2 o3" },
    { 134, 10, 6, 3, 2, nullptr, "o2 o3 o4 o5 n0 n1" },
    { 135, 10, 6, 3, 2, nullptr, "n4 n5 o0 o2 o3 o5" },
    { 136, 10, 6, 3, 2, nullptr, "o0 o2 o3 o5 n0 n1" },
    // Slide out: the new picture stays where it is
    { 173, 10, 6, 3, 2, "n0 n1 n2 o0 o1 o2 o3 o4 o5 o6", nullptr },
    { 174, 10, 6, 3, 2, "o3 o4 o5 o6 o7 o8 o9 n7 n8 n9", nullptr },
    { 175, 10, 6, 3, 2, nullptr, "n0 n1 o0 o1 o2 o3" },
    { 176, 10, 6, 3, 2, nullptr, "o2 o3 o4 o5 n4 n5" },
};

TEST(BlitEffects, HandComputedFrames)
{
    for (const FrameCase& c : kFrameCases) {
        SCOPED_TRACE(testing::Message()
            << "effect " << c.effect << " on " << c.W << "x" << c.H << " at X " << c.X << ", Y " << c.Y);
        const Frame32 frame = renderBlit(c.effect, c.W, c.H, c.X, c.Y);
        EXPECT_EQ(differences(frame, expectedFrame(c.W, c.H, c.cols, c.rows)), "");
    }
}

// The four quarters slide in from four directions, so the frame does not
// split into a column map and a row map.
TEST(BlitEffects, QuartersSlideInToMiddle)
{
    // 8 x 8 at X = Y = 6: quarters of 4, each 3 pixels in.
    const char* const grid[8] = {
        "n10 n20 n30 . n41 n51 n61 n71",
        "n11 n21 n31 . n42 n52 n62 n72",
        "n12 n22 n32 . n43 n53 n63 n73",
        "n13 n23 n33 . . . . .",
        ". . . . . n44 n54 n64",
        "n04 n14 n24 n34 . n45 n55 n65",
        "n05 n15 n25 n35 . n46 n56 n66",
        "n06 n16 n26 n36 . n47 n57 n67",
    };
    Frame32 expected(8, 8);
    for (int y = 0; y < 8; ++y) {
        const QStringList cells = QString::fromLatin1(grid[y]).split(QLatin1Char(' '));
        ASSERT_EQ(cells.size(), 8);
        for (int x = 0; x < 8; ++x) {
            const QString& t = cells[x];
            expected.setPixel(x, y,
                t == QLatin1String(".") ? taggedPixel(x, y, false)
                                        : taggedPixel(t.mid(1, 1).toInt(), t.mid(2, 1).toInt(), true));
        }
    }
    EXPECT_EQ(differences(renderBlit(57, 8, 8, 6, 6), expected), "");
}

struct UnrollCase {
    int effect;
    int W, H, X, Y;
    const char* map; // columns (14, 15) or rows (31, 32)
    int shadeFrom, shadeCount; // the rolled band, darkened at its edges
};

// 20 x 2 and 2 x 20 pictures: a roll is at most 2 pixels.
const UnrollCase kUnrollCases[] = {
    // Less revealed than a roll: the roll is as wide as what is revealed.
    { 14, 20, 2, 1, 0, "n0 n2 . . . . . . . . . . . . . . . . . .", 1, 1 },
    { 14, 20, 2, 10, 1, "n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 n13 n12 . . . . . . . .", 10, 2 },
    { 14, 20, 2, 16, 2, "n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n19 n18 . .", 16, 2 },
    // Less than two rolls remain: half of the rest.
    { 14, 20, 2, 17, 2, "n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n16 n18 . .", 17, 1 },
    { 15, 20, 2, 10, 1, ". . . . . . . . n6 n5 n10 n11 n12 n13 n14 n15 n16 n17 n18 n19", 8, 2 },
    { 15, 20, 2, 17, 2, ". . n0 n3 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n16 n17 n18 n19", 2, 1 },
    // Exactly two rolls remain: the strip would start one column before the
    // picture and starts at its first column instead.
    { 15, 20, 2, 16, 2, ". . n1 n0 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n16 n17 n18 n19", 2, 2 },
    { 31, 2, 20, 1, 10, "n0 n1 n2 n3 n4 n5 n6 n7 n8 n9 n13 n12 . . . . . . . .", 10, 2 },
    { 32, 2, 20, 1, 10, ". . . . . . . . n6 n5 n10 n11 n12 n13 n14 n15 n16 n17 n18 n19", 8, 2 },
    { 32, 2, 20, 2, 16, ". . n1 n0 n4 n5 n6 n7 n8 n9 n10 n11 n12 n13 n14 n15 n16 n17 n18 n19", 2, 2 },
};

TEST(BlitEffects, UnrollShowsShadedMirroredRoll)
{
    for (const UnrollCase& c : kUnrollCases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " at X " << c.X << ", Y " << c.Y);
        const bool columns = c.effect == 14 || c.effect == 15;
        Frame32 expected = expectedFrame(c.W, c.H, columns ? c.map : nullptr, columns ? nullptr : c.map);
        if (columns) {
            vx::ShadeVerticalBand(expected, 64, c.shadeFrom, c.shadeCount);
        } else {
            vx::ShadeHorizontalBand(expected, 64, c.shadeFrom, c.shadeCount);
        }
        EXPECT_EQ(differences(renderBlit(c.effect, c.W, c.H, c.X, c.Y), expected), "");
    }
}

// On a 200-pixel-wide picture the roll is 10 at X 10 (only 10 revealed), 15
// at X 170 (30 remain, less than two rolls of 20) and 20 at X 100.
TEST(BlitEffects, UnrollRollWidthOnWidePicture)
{
    for (const auto& [X, r] : { std::pair { 10, 10 }, { 170, 15 }, { 100, 20 } }) {
        SCOPED_TRACE(testing::Message() << "X " << X);
        std::string cols;
        for (int x = 0; x < 200; ++x) {
            const int source = x < X ? x : x < X + r ? X + 2 * r - 1 - (x - X) : -1;
            cols += source < 0 ? ". " : "n" + std::to_string(source) + " ";
        }
        Frame32 expected = expectedFrame(200, 3, cols.c_str(), nullptr);
        vx::ShadeVerticalBand(expected, 64, X, r);
        EXPECT_EQ(differences(renderBlit(14, 200, 3, X, 2), expected), "");
    }
}

// At X 100 of a 200-pixel-wide picture, build up from right shows the new
// picture's columns 0-99 and stretches its columns 100-119 over 100-199.
TEST(BlitEffects, BuildUpStretchesATenthOverTheRest)
{
    std::string cols;
    for (int x = 0; x < 200; ++x) {
        cols += "n" + std::to_string(x < 100 ? x : 100 + (x - 100) / 5) + " ";
    }
    EXPECT_EQ(differences(renderBlit(16, 200, 3, 100, 2), expectedFrame(200, 3, cols.c_str(), nullptr)), "");
}

// The reveals show the new picture in a window that only grows: every pixel
// new at one progress is new at the next.
TEST(BlitEffects, RevealsOnlyGrow)
{
    for (const int effect : { 5, 6, 11, 22, 23, 28, 43, 44, 45, 46, 53 }) {
        for (const auto& [W, H] : { std::pair { 37, 23 }, { 23, 37 }, { 10, 6 } }) {
            SCOPED_TRACE(testing::Message() << "effect " << effect << " on " << W << "x" << H);
            std::vector<bool> before(std::size_t(W * H), false);
            for (int p = 1; p <= 99; ++p) {
                const QPoint ext = vx::EffectExtents(W, H, p);
                const Frame32 frame = renderBlit(effect, W, H, ext.x(), ext.y());
                bool grew = true;
                for (int y = 0; y < H; ++y) {
                    for (int x = 0; x < W; ++x) {
                        const bool isNew = decodeTaggedPixel(frame.pixel(x, y)).isNew;
                        grew = grew && (isNew || !before[std::size_t(y * W + x)]);
                        before[std::size_t(y * W + x)] = isNew;
                    }
                }
                EXPECT_TRUE(grew) << "at progress " << p;
            }
        }
    }
}

TEST(BlitEffects, FillExactlyTheirEntries)
{
    std::set<int> expected;
    for (int i = 1; i <= 57; ++i) {
        expected.insert(i);
    }
    expected.erase(54);
    for (int i = 129; i <= 136; ++i) {
        expected.insert(i);
    }
    for (int i = 173; i <= 176; ++i) {
        expected.insert(i);
    }
    std::set<int> filled;
    std::set<vx::TEffectProc> distinct;
    for (int i = 0; i <= vx::kEffectCount; ++i) {
        if (blitProcs()[std::size_t(i)] != nullptr) {
            filled.insert(i);
            distinct.insert(blitProcs()[std::size_t(i)]);
        }
    }
    EXPECT_EQ(filled, expected);
    EXPECT_EQ(distinct.size(), expected.size());
}

} // namespace
