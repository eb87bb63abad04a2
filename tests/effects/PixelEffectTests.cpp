// Pixel effects: fade and channel mix values worked out by hand, the pivots'
// turning direction, pixelate's magnified blocks, and the seed rule of
// dissolve, random bars and channel mix (one pattern per new picture, drawn
// in scan-line order from the bottom row, the program's generator left
// alone).

#include "EffectTestPictures.h"

#include "common/NumberUtils.h"
#include "common/RandomGen.h"
#include "effects/TransEffect.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

namespace {

using vx::Frame32;
using vx::RandomGen;
using vx::test::decodeTaggedPixel;
using vx::test::makeTaggedPicture;
using vx::test::sameFrames;

const vx::EffectProcTable& pixelProcs()
{
    static const vx::EffectProcTable procs = [] {
        vx::EffectProcTable p {};
        vx::RegisterPixelEffects(p);
        return p;
    }();
    return procs;
}

Frame32 copyOf(const Frame32& f)
{
    Frame32 c(f.width(), f.height());
    for (int y = 0; y < f.height(); ++y) {
        std::copy_n(f.row(y), f.width(), c.row(y));
    }
    c.setToken(f.token());
    return c;
}

// One frame of effect `number` at `progress`, with the extents the control
// hands over.
Frame32 renderPixel(int number, const Frame32& oldPicture, const Frame32& image, int progress)
{
    Frame32 frame = copyOf(oldPicture);
    const QPoint ext = vx::EffectExtents(image.width(), image.height(), progress);
    pixelProcs()[std::size_t(number)](
        frame, image, image.width(), image.height(), ext.x(), ext.y(), progress);
    return frame;
}

quint32 rgb(int fourth, int r, int g, int b)
{
    return (quint32(fourth) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// d moved toward n by weight w: d + floor(w (n - d) / 256).
int toward(int d, int n, int w)
{
    const int t = w * (n - d);
    return d + (t / 256) - ((t % 256 != 0 && t < 0) ? 1 : 0);
}

// Blue, green and red (channels 0, 1, 2) of d moved toward n by their own
// weights; the fourth byte of d kept.
quint32 towardPixel(quint32 d, quint32 n, std::array<int, 3> weights)
{
    quint32 out = d & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const int shift = 8 * c;
        out |= quint32(toward(int((d >> shift) & 0xFF), int((n >> shift) & 0xFF), weights[std::size_t(c)]))
            << shift;
    }
    return out;
}

Frame32 noisePicture(int w, int h, quint32 seed)
{
    RandomGen gen(seed);
    Frame32 f(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            f.setPixel(x, y, quint32(gen.draw(65536)) << 16 | quint32(gen.draw(65536)));
        }
    }
    return f;
}

// ---- Fade -------------------------------------------------------------------

struct FadeCase {
    int progress;
    quint32 oldPixel, newPixel, expected;
};

// Weight MulDiv(256, P, 100): 3 at 1, 128 at 50, 253 at 99. Rounding is a
// floor also below zero (10 - 300/256 gives 98, not 99); the fourth byte of
// the frame stays.
const FadeCase kFadeCases[] = {
    { 50, rgb(0x5A, 0, 255, 100), rgb(0xFF, 255, 0, 100), rgb(0x5A, 127, 127, 100) },
    { 50, rgb(0xFF, 0, 0, 0), rgb(0xFF, 255, 255, 255), rgb(0xFF, 127, 127, 127) },
    { 1, rgb(0x5A, 10, 100, 0), rgb(0x00, 20, 0, 255), rgb(0x5A, 10, 98, 2) },
    { 99, rgb(0x5A, 200, 0, 255), rgb(0x00, 100, 255, 0), rgb(0x5A, 101, 252, 2) },
};

TEST(PixelEffects, FadeMovesEveryChannelTowardTheNewPicture)
{
    for (const FadeCase& c : kFadeCases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress);
        // Wider than a few pixels, so that any block-wise inner loop is used too.
        const Frame32 oldPicture(19, 3, c.oldPixel);
        const Frame32 image(19, 3, c.newPixel);
        const Frame32 frame = renderPixel(119, oldPicture, image, c.progress);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 19; ++x) {
                ASSERT_EQ(frame.pixel(x, y), c.expected) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(PixelEffects, FadeIsTheBlendOfTheWholeFrame)
{
    const Frame32 oldPicture = noisePicture(37, 23, 1);
    const Frame32 image = noisePicture(37, 23, 2);
    for (const int p : { 1, 33, 50, 67, 99 }) {
        Frame32 expected = copyOf(oldPicture);
        vx::BlendRect(expected, image, p, 0, 0, 37, 23);
        EXPECT_TRUE(sameFrames(renderPixel(119, oldPicture, image, p), expected)) << "progress " << p;
    }
}

// ---- Pivot ------------------------------------------------------------------

qint64 countNew(const Frame32& frame)
{
    qint64 n = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            n += decodeTaggedPixel(frame.pixel(x, y)).isNew ? 1 : 0;
        }
    }
    return n;
}

// The new picture swings in from the side the name gives, about a point
// just outside a neighbouring corner: half-way, the corner it comes from is
// covered and the opposite one not; near the start hardly anything is
// covered, near the end nearly all.
TEST(PixelEffects, PivotsSwingInFromTheirCorner)
{
    struct Case {
        int effect;
        QPoint covered, uncovered;
    };
    const Case cases[] = {
        { 120, { 0, 0 }, { 15, 15 } },
        { 121, { 0, 15 }, { 15, 0 } },
        { 122, { 15, 0 }, { 0, 15 } },
        { 123, { 15, 15 }, { 0, 0 } },
    };
    const Frame32 oldPicture = makeTaggedPicture(16, 16, false);
    const Frame32 image = makeTaggedPicture(16, 16, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect);
        const Frame32 half = renderPixel(c.effect, oldPicture, image, 50);
        EXPECT_TRUE(decodeTaggedPixel(half.pixel(c.covered.x(), c.covered.y())).isNew);
        EXPECT_FALSE(decodeTaggedPixel(half.pixel(c.uncovered.x(), c.uncovered.y())).isNew);
        EXPECT_LE(countNew(renderPixel(c.effect, oldPicture, image, 1)), 256 / 10);
        EXPECT_GE(countNew(renderPixel(c.effect, oldPicture, image, 99)), 256 * 8 / 10);
        EXPECT_EQ(vx::test::checkFromOldOrNewAnywhere(half, 16, 16), QString());
    }
}

// ---- Pixelate ---------------------------------------------------------------

struct PixelateCase {
    int W, H, progress;
    char from; // 'o' the old picture, 'n' the new one, 'b' old moved toward new by `percent`
    int percent;
    std::vector<int> cols, rows; // the source pixel of each frame column and row
};

// 10 x 6 pictures. At 20 and 80: k 147, block (3, 1, 4, 4) stretched onto
// (-6, -2, 22, 10). At 45 and 50: block (5, 3, 2, 2) onto (-10, -6, 30, 18),
// blended first. At 55: block (4, 2, 2, 2) onto (-8, -4, 26, 14), the frame's
// block blended with the new picture and magnified. Pictures of 3 pixels or
// less: the 2 x 2 block would reach past the last column and row and is moved
// back inside.
const PixelateCase kPixelateCases[] = {
    { 10, 6, 20, 'o', 0, { 4, 4, 4, 4, 4, 5, 5, 5, 5, 5 }, { 2, 2, 2, 3, 3, 4 } },
    { 10, 6, 80, 'n', 0, { 4, 4, 4, 4, 4, 5, 5, 5, 5, 5 }, { 2, 2, 2, 3, 3, 4 } },
    { 10, 6, 45, 'b', 25, { 5, 5, 5, 5, 5, 6, 6, 6, 6, 6 }, { 3, 3, 3, 4, 4, 4 } },
    { 10, 6, 50, 'b', 50, { 5, 5, 5, 5, 5, 6, 6, 6, 6, 6 }, { 3, 3, 3, 4, 4, 4 } },
    { 10, 6, 55, 'b', 75, { 4, 4, 4, 4, 4, 5, 5, 5, 5, 5 }, { 2, 2, 2, 3, 3, 3 } },
    { 10, 6, 1, 'o', 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 0, 1, 2, 3, 4, 5 } },
    { 1, 1, 50, 'b', 50, { 0 }, { 0 } },
    { 2, 2, 50, 'b', 50, { 0, 1 }, { 0, 1 } },
    { 3, 3, 50, 'b', 50, { 1, 2, 2 }, { 1, 2, 2 } },
};

TEST(PixelEffects, PixelateMagnifiesTheMiddleBlock)
{
    for (const PixelateCase& c : kPixelateCases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " at progress " << c.progress);
        const Frame32 oldPicture = makeTaggedPicture(c.W, c.H, false);
        const Frame32 image = makeTaggedPicture(c.W, c.H, true);
        const Frame32 frame = renderPixel(168, oldPicture, image, c.progress);
        const int w = vx::MulDiv(256, c.percent, 100);
        for (int y = 0; y < c.H; ++y) {
            for (int x = 0; x < c.W; ++x) {
                const int sx = c.cols[std::size_t(x)];
                const int sy = c.rows[std::size_t(y)];
                const quint32 expected = c.from == 'o' ? oldPicture.pixel(sx, sy)
                    : c.from == 'n'                    ? image.pixel(sx, sy)
                                    : towardPixel(oldPicture.pixel(sx, sy), image.pixel(sx, sy), { w, w, w });
                ASSERT_EQ(frame.pixel(x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}

// ---- Seed rule: dissolve, random bars, channel mix ---------------------------

constexpr quint32 kToken = 0x5EED1234u;

// Old pixels tagged, new ones tagged with a fourth byte of 0x5A, so that a
// copy of all four bytes shows.
Frame32 newPictureWithFourthByte(int w, int h, quint32 token)
{
    Frame32 f = makeTaggedPicture(w, h, true, token);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            f.setPixel(x, y, (f.pixel(x, y) & 0x00FFFFFFu) | 0x5A000000u);
        }
    }
    return f;
}

// Which pixels the draws of the token choose, in the order the effect draws:
// 169 per pixel from the bottom row up, each row from the left; 170 per row
// from the bottom up; 171 per column from the left.
std::vector<bool> chosenByDraws(int effect, int W, int H, quint32 token, int progress)
{
    RandomGen gen(token);
    std::vector<bool> chosen(std::size_t(W * H), false);
    if (effect == 169) {
        for (int y = H - 1; y >= 0; --y) {
            for (int x = 0; x < W; ++x) {
                chosen[std::size_t(y * W + x)] = gen.draw(100) < progress;
            }
        }
    } else if (effect == 170) {
        for (int y = H - 1; y >= 0; --y) {
            const bool take = gen.draw(100) < progress;
            for (int x = 0; x < W; ++x) {
                chosen[std::size_t(y * W + x)] = take;
            }
        }
    } else {
        for (int x = 0; x < W; ++x) {
            const bool take = gen.draw(100) < progress;
            for (int y = 0; y < H; ++y) {
                chosen[std::size_t(y * W + x)] = take;
            }
        }
    }
    return chosen;
}

TEST(PixelEffects, RandomEffectsCopyWhatTheTokensDrawsChoose)
{
    const int W = 7;
    const int H = 5;
    const Frame32 oldPicture = makeTaggedPicture(W, H, false);
    const Frame32 image = newPictureWithFourthByte(W, H, kToken);
    for (const int effect : { 169, 170, 171 }) {
        for (const int p : { 1, 30, 50, 99 }) {
            SCOPED_TRACE(testing::Message() << "effect " << effect << " at progress " << p);
            const std::vector<bool> chosen = chosenByDraws(effect, W, H, kToken, p);
            const Frame32 frame = renderPixel(effect, oldPicture, image, p);
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    const Frame32& from = chosen[std::size_t(y * W + x)] ? image : oldPicture;
                    ASSERT_EQ(frame.pixel(x, y), from.pixel(x, y)) << "at " << x << ", " << y;
                }
            }
        }
    }
}

// The same new picture gives the same frame whatever the program's generator
// holds, and the generator is left where it was; another picture gives
// another pattern.
TEST(PixelEffects, SeedRuleKeepsTheProgramsGeneratorAndRepeatsPerPicture)
{
    const Frame32 oldPicture = makeTaggedPicture(40, 30, false);
    const Frame32 image = makeTaggedPicture(40, 30, true, kToken);
    const Frame32 other = makeTaggedPicture(40, 30, true, kToken + 1);
    for (const int effect : { 169, 170, 171, 172 }) {
        SCOPED_TRACE(testing::Message() << "effect " << effect);
        vx::SetRandSeed(12345u);
        const Frame32 first = renderPixel(effect, oldPicture, image, 40);
        EXPECT_EQ(vx::RandSeed(), 12345u);
        vx::SetRandSeed(999u);
        const Frame32 second = renderPixel(effect, oldPicture, image, 40);
        EXPECT_EQ(vx::RandSeed(), 999u);
        EXPECT_TRUE(sameFrames(first, second));
        if (effect != 172) { // three channels give only six orders
            EXPECT_FALSE(sameFrames(first, renderPixel(effect, oldPicture, other, 40)));
        }
    }
}

// Whatever is new at one progress stays new at the next.
TEST(PixelEffects, RandomEffectsOnlyGrow)
{
    const Frame32 oldPicture = makeTaggedPicture(23, 17, false);
    const Frame32 image = makeTaggedPicture(23, 17, true, kToken);
    for (const int effect : { 169, 170, 171 }) {
        std::vector<bool> before(23 * 17, false);
        for (int p = 1; p <= 99; ++p) {
            const Frame32 frame = renderPixel(effect, oldPicture, image, p);
            bool grew = true;
            for (int y = 0; y < 17; ++y) {
                for (int x = 0; x < 23; ++x) {
                    const bool isNew = decodeTaggedPixel(frame.pixel(x, y)).isNew;
                    grew = grew && (isNew || !before[std::size_t(y * 23 + x)]);
                    before[std::size_t(y * 23 + x)] = isNew;
                }
            }
            EXPECT_TRUE(grew) << "effect " << effect << " at progress " << p;
        }
    }
}

// The channel order of a token: c1 := Random(3), c2 := Random(3) drawn again
// until it differs, c3 the rest.
std::array<int, 3> channelOrder(quint32 token)
{
    RandomGen gen(token);
    const int c1 = gen.draw(3);
    int c2 = gen.draw(3);
    while (c2 == c1) {
        c2 = gen.draw(3);
    }
    return { c1, c2, 3 - c1 - c2 };
}

TEST(PixelEffects, ChannelMixChangesChannelsOneByOne)
{
    const quint32 oldPixel = rgb(0x5A, 30, 20, 10);
    const quint32 newPixel = rgb(0xFF, 0, 140, 250);
    // Weights of (c1, c2, c3): MulDiv(256, P, 33), then MulDiv(256, P - 33, 33),
    // then MulDiv(256, P - 66, 33).
    const std::pair<int, std::array<int, 3>> phases[] = {
        { 1, { 8, 0, 0 } },
        { 20, { 155, 0, 0 } },
        { 33, { 256, 0, 0 } },
        { 34, { 256, 8, 0 } },
        { 50, { 256, 132, 0 } },
        { 66, { 256, 256, 0 } },
        { 80, { 256, 256, 109 } },
        { 99, { 256, 256, 256 } },
    };
    for (const quint32 token : { 0u, 1u, 2u, 7u, kToken }) {
        const std::array<int, 3> order = channelOrder(token);
        Frame32 image(5, 3, newPixel);
        image.setToken(token);
        for (const auto& [p, w] : phases) {
            SCOPED_TRACE(testing::Message() << "token " << token << " at progress " << p);
            std::array<int, 3> weights {};
            for (int i = 0; i < 3; ++i) {
                weights[std::size_t(order[std::size_t(i)])] = w[std::size_t(i)];
            }
            const Frame32 frame = renderPixel(172, Frame32(5, 3, oldPixel), image, p);
            EXPECT_EQ(frame.pixel(4, 2), towardPixel(oldPixel, newPixel, weights));
            EXPECT_EQ(frame.pixel(0, 0), frame.pixel(4, 2));
        }
    }
}

// Over many pictures every order of the three channels turns up, each time
// with c1 and c2 different, as the token's draws give it.
TEST(PixelEffects, ChannelMixOrderComesFromTheToken)
{
    std::set<std::array<int, 3>> seen;
    for (quint32 token = 0; token < 300; ++token) {
        Frame32 image(2, 1, rgb(0xFF, 255, 255, 255));
        image.setToken(token);
        const quint32 px = renderPixel(172, Frame32(2, 1, rgb(0xFF, 0, 0, 0)), image, 50).pixel(1, 0);
        // c1 complete (255), c2 moved by weight 132 (131), c3 untouched (0).
        std::array<int, 3> order { -1, -1, -1 };
        for (int c = 0; c < 3; ++c) {
            const int v = int((px >> (8 * c)) & 0xFF);
            const int rank = v == 255 ? 0 : v == 131 ? 1 : v == 0 ? 2 : -1;
            ASSERT_NE(rank, -1) << "token " << token << " channel " << c << " is " << v;
            order[std::size_t(rank)] = c;
        }
        ASSERT_EQ(order, channelOrder(token)) << "token " << token;
        seen.insert(order);
    }
    EXPECT_EQ(seen.size(), 6u);
}

} // namespace
