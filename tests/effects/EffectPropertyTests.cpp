// The effect table and properties every one of its 176 effects must keep:
// no crash or stray access at any size (also 1 x 1), the old picture at
// progress 0 and the new one at 100, and frames made only of pixels of the
// two pictures. The pictures are tagged (each pixel encodes its place and
// whether it is old or new), so a frame can be checked pixel by pixel.

#include "effects/TransEffect.h"

#include "EffectTestPictures.h"
#include "common/RandomGen.h"
#include "effects/TransitionNames.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

using vx::Frame32;
using vx::kEffectCount;
using vx::RenderEffectFrame;
using vx::TransEffects;

// Effects that move or stretch pictures: a pixel may come from any place of
// the old or the new picture.
const std::set<int>& movingEffects()
{
    static const std::set<int> numbers = [] {
        std::set<int> n { 1, 2, 3, 4, 7, 8, 9, 10, 13, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 30, 33, 34, 52,
            56, 57 };
        for (int i = 35; i <= 42; ++i) {
            n.insert(i);
        }
        for (int i = 47; i <= 51; ++i) {
            n.insert(i);
        }
        for (int i = 120; i <= 123; ++i) { // pivots
            n.insert(i);
        }
        for (int i = 129; i <= 136; ++i) { // pushes
            n.insert(i);
        }
        for (int i = 173; i <= 176; ++i) { // slide-outs
            n.insert(i);
        }
        return n;
    }();
    return numbers;
}

// Effects that shade or blend pixels: only the run itself is checked.
const std::set<int>& blendingEffects()
{
    static const std::set<int> numbers { 14, 15, 31, 32, 119, 168, 172 };
    return numbers;
}

using vx::test::SeedGuard;

struct PicturePair {
    Frame32 oldPicture;
    Frame32 newPicture;
};

const PicturePair& pictures(int w, int h)
{
    static std::map<std::pair<int, int>, PicturePair> cache;
    auto it = cache.find({ w, h });
    if (it == cache.end()) {
        PicturePair p { vx::test::makeTaggedPicture(w, h, false, 0x1000u),
            vx::test::makeTaggedPicture(w, h, true, 0x2345u) };
        it = cache.emplace(std::make_pair(w, h), std::move(p)).first;
    }
    return it->second;
}

// Empty when every pixel keeps the fourth byte of the pictures.
QString checkFourthByte(const Frame32& frame)
{
    for (int y = 0; y < frame.height(); ++y) {
        const quint32* row = frame.row(y);
        for (int x = 0; x < frame.width(); ++x) {
            if ((row[x] >> 24) != 0xFFu) {
                return QStringLiteral("pixel (%1, %2) has fourth byte %3").arg(x).arg(y).arg(row[x] >> 24);
            }
        }
    }
    return {};
}

// The provenance check that fits effect `number`; empty when it holds.
QString checkFrame(int number, const Frame32& frame, const PicturePair& p)
{
    if (frame.width() != p.oldPicture.width() || frame.height() != p.oldPicture.height()) {
        return QStringLiteral("frame is %1x%2").arg(frame.width()).arg(frame.height());
    }
    if (blendingEffects().count(number) != 0) {
        return checkFourthByte(frame);
    }
    if (movingEffects().count(number) != 0) {
        return vx::test::checkFromOldOrNewAnywhere(frame, frame.width(), frame.height());
    }
    return vx::test::checkOldOrNewAtSamePlace(frame, p.oldPicture, p.newPicture);
}

// ---------------------------------------------------------------------------
// The table

TEST(EffectTableTest, NamesAreTheEnglishNamesExceptTenLibraryNames)
{
    const std::map<int, QString> libraryOnly {
        { 26, QStringLiteral("Expand in to middle (horizontal)") },
        { 27, QStringLiteral("Expand out from middle (horizontal)") },
        { 28, QStringLiteral("Reveal from middle (horizontal)") },
        { 29, QStringLiteral("Slide in from top and bottom") },
        { 30, QStringLiteral("Expand in from top and bottom") },
        { 67, QStringLiteral("Uneven shred out from middle (horizontal)") },
        { 68, QStringLiteral("Uneven shred in to middle (horizontal)") },
        { 76, QStringLiteral("Unven shred from bottom") },
        { 104, QStringLiteral("Uneven shred from horizon and right") },
        { 105, QStringLiteral("Uneven shred from horizon and left") },
    };
    for (int i = 1; i <= kEffectCount; ++i) {
        const auto it = libraryOnly.find(i);
        EXPECT_EQ(TransEffects(i).Name, it != libraryOnly.end() ? it->second : vx::EnglishEffectName(i)) << i;
        EXPECT_FALSE(TransEffects(i).Name.isEmpty()) << i;
        EXPECT_NE(TransEffects(i).Proc, nullptr) << i;
    }
    // 33 and 34 have names of their own.
    EXPECT_NE(TransEffects(33).Name, TransEffects(18).Name);
    EXPECT_NE(TransEffects(34).Name, TransEffects(25).Name);
    EXPECT_NE(TransEffects(33).Name, TransEffects(34).Name);
}

TEST(EffectTableTest, ExtentsFollowTheLongerSide)
{
    struct Case {
        int w, h, progress;
        QPoint expected;
    };
    const Case cases[] = {
        { 1920, 1080, 50, { 960, 540 } },
        { 1920, 1080, 1, { 19, 11 } }, // MulDiv(1920, 1, 100) = 19.2 -> 19; 19 * 1080 / 1920 = 10.69 -> 11
        { 200, 100, 50, { 100, 50 } },
        { 100, 100, 99, { 99, 99 } },
        { 61, 97, 50, { 31, 49 } }, // Y = 48.5 -> 49 (halves away from zero); X = 49 * 61 / 97 = 30.8 -> 31
        { 97, 61, 50, { 49, 31 } },
        { 1, 7, 49, { 0, 3 } },
        { 7, 1, 99, { 7, 1 } },
        { 1, 1, 1, { 0, 0 } },
        { 0, 0, 50, { 0, 0 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::EffectExtents(c.w, c.h, c.progress), c.expected)
            << c.w << "x" << c.h << " at " << c.progress;
    }
}

TEST(EffectTableTest, RenderShowsOldAtZeroAndNewAtHundred)
{
    const PicturePair& p = pictures(9, 9);
    for (int number : { 1, 60, 119, 176 }) {
        for (const auto& [progress, wantNew] : { std::pair { 0, false }, std::pair { -5, false },
                 std::pair { 100, true }, std::pair { 250, true } }) {
            SCOPED_TRACE(testing::Message() << number << " at " << progress);
            Frame32 display(3, 2, 0xFF123456u); // another size: made the pictures' size
            RenderEffectFrame(number, display, p.oldPicture, p.newPicture, progress);
            EXPECT_TRUE(vx::test::sameFrames(display, wantNew ? p.newPicture : p.oldPicture));
        }
    }
}

// ---------------------------------------------------------------------------
// Every effect

TEST(EffectPropertyTest, EveryEffectAtSmallSizesDrawsOnlyPicturePixels)
{
    const std::pair<int, int> sizes[]
        = { { 1, 1 }, { 1, 7 }, { 7, 1 }, { 2, 2 }, { 3, 2 }, { 9, 9 }, { 97, 61 }, { 61, 97 } };
    const int progresses[] = { 1, 2, 49, 50, 51, 98, 99 };
    const SeedGuard guard(42);
    Frame32 display;
    int failures = 0;
    for (int number = 1; number <= kEffectCount; ++number) {
        for (const auto& [w, h] : sizes) {
            const PicturePair& p = pictures(w, h);
            for (int progress : progresses) {
                RenderEffectFrame(number, display, p.oldPicture, p.newPicture, progress);
                const QString fault = checkFrame(number, display, p);
                if (!fault.isEmpty() && ++failures <= 30) {
                    ADD_FAILURE() << "effect " << number << " (" << TransEffects(number).Name.toStdString()
                                  << ") " << w << "x" << h << " at " << progress << ": "
                                  << fault.toStdString();
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(EffectPropertyTest, EveryEffectDrawsTheSameFrameForTheSameInput)
{
    // No state between frames: the same pictures, progress and generator
    // seed give the same frame, also after other frames in between.
    const PicturePair& p = pictures(97, 61);
    Frame32 first;
    Frame32 other;
    Frame32 second;
    for (int number = 1; number <= kEffectCount; ++number) {
        {
            const SeedGuard guard(7);
            RenderEffectFrame(number, first, p.oldPicture, p.newPicture, 37);
        }
        RenderEffectFrame(number, other, p.oldPicture, p.newPicture, 81);
        {
            const SeedGuard guard(7);
            RenderEffectFrame(number, second, p.oldPicture, p.newPicture, 37);
        }
        EXPECT_TRUE(vx::test::sameFrames(first, second)) << "effect " << number;
    }
}

TEST(EffectPropertyTest, EveryEffectAtFullSizeWithOddSides)
{
    const PicturePair& p = pictures(1921, 1081);
    const SeedGuard guard(42);
    Frame32 display;
    for (int number = 1; number <= kEffectCount; ++number) {
        RenderEffectFrame(number, display, p.oldPicture, p.newPicture, 50);
        const QString fault = checkFrame(number, display, p);
        EXPECT_TRUE(fault.isEmpty()) << "effect " << number << ": " << fault.toStdString();
    }
}

} // namespace
