#include "PlayerEngine.h"

#include "effects/TransitionNames.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace vx {
namespace {

// A stage that shows every picture at once: each transition ends on the next
// turn of the event loop, and what was asked for is kept.
struct Shown {
    int index;
    int effect;
};

class EngineTest : public ::testing::Test {
protected:
    static PlayerSlide slide(const QString& name, const QString& effect, int seconds)
    {
        return { "/pictures/" + name, name, QString(), effect, seconds };
    }

    // Pictures named in `unreadable` cannot be made. A test that steps by
    // hand gives the seconds the length of an hour, so that no hold can run
    // out however slowly the machine runs it.
    void make(std::vector<PlayerSlide> slides, bool loop, QStringList unreadable = {}, int secondMs = kSecondMs)
    {
        engine = std::make_unique<PlayerEngine>(
            slides,
            [slides, unreadable](int i, QString* error) {
                if (unreadable.contains(slides[std::size_t(i)].fileName)) {
                    *error = "broken";
                    return QImage();
                }
                QImage image(8, 8, QImage::Format_RGB32);
                image.fill(Qt::blue);
                return image;
            },
            loop, nullptr, secondMs);
        QObject::connect(
            engine.get(), &PlayerEngine::showPicture, [this](int index, const QImage&, int effect) {
                shown.push_back({ index, effect });
                if (autoFinish && shown.size() < finishUpTo) {
                    QTimer::singleShot(0, engine.get(), [this] { engine->transitionFinished(); });
                }
            });
        QObject::connect(engine.get(), &PlayerEngine::pictureSkipped,
            [this](int index, const QString& reason) { skipped << QString::number(index) + ":" + reason; });
    }

    std::vector<int> shownIndexes() const
    {
        std::vector<int> out;
        for (const Shown& s : shown) {
            out.push_back(s.index);
        }
        return out;
    }

    static constexpr int kSecondMs = 20;
    static constexpr int kHourMs = 3600 * 1000;
    // Only guards against a hang: every wait is for a state.
    static constexpr int kWatchdogMs = 120000;
    std::unique_ptr<PlayerEngine> engine;
    std::vector<Shown> shown;
    QStringList skipped;
    bool autoFinish = true;
    // The transition into the picture shown as number `finishUpTo` never
    // ends, so the show stops there whatever the event loop did meanwhile.
    std::size_t finishUpTo = std::numeric_limits<std::size_t>::max();
};

TEST_F(EngineTest, PlaysEachPictureInOrderWithItsOwnTransitionAndEnds)
{
    make({ slide("a.jpg", "Fade", 1), slide("b.jpg", EnglishEffectName(7), 2),
             slide("c.jpg", GermanEffectName(30), 0), slide("d.jpg", "deactivated", 1),
             slide("e.jpg", "no such effect", 1), slide("f.jpg", "Random", 1) },
        false);
    QSignalSpy finished(engine.get(), &PlayerEngine::finished);
    engine->start();
    ASSERT_TRUE(finished.wait(kWatchdogMs));
    ASSERT_EQ(shownIndexes(), std::vector<int>({ 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(shown[0].effect, 119);
    EXPECT_EQ(shown[1].effect, 7);
    EXPECT_EQ(shown[2].effect, 30);
    // Without a transition, and for a name no effect has, the picture is cut in.
    EXPECT_EQ(shown[3].effect, 0);
    EXPECT_EQ(shown[4].effect, 0);
    EXPECT_GE(shown[5].effect, 1);
    EXPECT_LE(shown[5].effect, 176);
    EXPECT_TRUE(engine->isFinished());
}

TEST_F(EngineTest, EachPictureStaysForItsSecondsAfterItsTransition)
{
    make({ slide("a.jpg", "Fade", 10), slide("b.jpg", "Fade", 1) }, false);
    autoFinish = false;
    engine->start();
    ASSERT_EQ(shown.size(), 0u); // the picture is made on a worker first
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, kWatchdogMs));
    // The hold starts only when the transition has been shown.
    QTest::qWait(15 * kSecondMs);
    ASSERT_EQ(shown.size(), 1u);
    QElapsedTimer clock;
    clock.start();
    engine->transitionFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, kWatchdogMs));
    EXPECT_GE(clock.elapsed(), 10 * kSecondMs - 5);
}

TEST_F(EngineTest, TheMakersPictureFadesInLast)
{
    std::vector<PlayerSlide> slides { slide("a.jpg", "Fade", 0) };
    slides.push_back({ QString(), QString(), QString(), QString(), 0 });
    make(slides, false);
    QSignalSpy finished(engine.get(), &PlayerEngine::finished);
    engine->start();
    ASSERT_TRUE(finished.wait(kWatchdogMs));
    ASSERT_EQ(shownIndexes(), std::vector<int>({ 0, 1 }));
    EXPECT_EQ(shown[1].effect, PlayerEngine::kFadeEffect);
}

TEST_F(EngineTest, StepsWithNextAndPreviousAndLoopsRoundWhenAsked)
{
    struct Case {
        bool loop;
        std::vector<int> expected; // after start, next, next, next (and previous when it loops)
    };
    for (const Case& c : { Case { true, { 0, 1, 2, 0, 2 } }, Case { false, { 0, 1, 2 } } }) {
        shown.clear();
        make({ slide("a.jpg", "Fade", 100), slide("b.jpg", "Fade", 100), slide("c.jpg", "Fade", 100) },
            c.loop, {}, kHourMs);
        QSignalSpy finished(engine.get(), &PlayerEngine::finished);
        engine->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, kWatchdogMs));
        for (int step = 0; step < 3; ++step) {
            const std::size_t before = shown.size();
            engine->next();
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() > before || engine->isFinished(); }, kWatchdogMs));
        }
        // Past the last picture a show that does not loop ends.
        EXPECT_EQ(engine->isFinished(), !c.loop);
        if (!c.loop) {
            EXPECT_EQ(finished.count(), 1);
        } else {
            const std::size_t before = shown.size();
            engine->previous();
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() > before; }, kWatchdogMs));
        }
        EXPECT_EQ(shownIndexes(), c.expected) << "loop " << c.loop;
    }
}

TEST_F(EngineTest, PreviousOnTheFirstPictureStaysThere)
{
    make({ slide("a.jpg", "Fade", 100), slide("b.jpg", "Fade", 100) }, false, {}, kHourMs);
    engine->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, kWatchdogMs));
    engine->previous();
    QTest::qWait(50);
    EXPECT_EQ(shownIndexes(), std::vector<int>({ 0 }));
    EXPECT_FALSE(engine->isFinished());
}

TEST_F(EngineTest, PauseHoldsThePictureAndGoesOnWithTheTimeLeft)
{
    // The first picture would stay an hour a second: the pause must come
    // while it is held, never after its time ran out. The second one has no
    // time of its own, so what is left of it when the pause ends is nothing.
    make({ slide("a.jpg", "Fade", 10), slide("b.jpg", "Fade", 0) }, false, {}, kHourMs);
    autoFinish = false;
    QSignalSpy paused(engine.get(), &PlayerEngine::pausedChanged);
    engine->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, kWatchdogMs));
    engine->transitionFinished();
    engine->togglePause();
    EXPECT_TRUE(engine->paused());
    QTest::qWait(20 * kSecondMs);
    EXPECT_EQ(shown.size(), 1u);
    // Stepping while paused shows the next picture and stays paused.
    engine->next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 2; }, kWatchdogMs));
    engine->transitionFinished();
    QTest::qWait(20 * kSecondMs);
    EXPECT_FALSE(engine->isFinished());
    engine->togglePause();
    EXPECT_FALSE(engine->paused());
    QSignalSpy finished(engine.get(), &PlayerEngine::finished);
    ASSERT_TRUE(finished.wait(kWatchdogMs));
    EXPECT_EQ(paused.count(), 2);
}

TEST_F(EngineTest, APictureThatCannotBeMadeIsSkippedAndReportedOnce)
{
    make({ slide("a.jpg", "Fade", 0), slide("bad.jpg", "Fade", 0), slide("c.jpg", "Fade", 0) }, true,
        { "bad.jpg" });
    finishUpTo = 4;
    engine->start();
    // Twice round the show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 4; }, kWatchdogMs));
    engine->stop();
    EXPECT_EQ(shownIndexes(), std::vector<int>({ 0, 2, 0, 2 }));
    EXPECT_EQ(skipped, QStringList { "1:broken" });
}

TEST_F(EngineTest, AShowOfNothingButUnreadablePicturesEnds)
{
    make({ slide("a.jpg", "Fade", 0), slide("b.jpg", "Fade", 0) }, true, { "a.jpg", "b.jpg" });
    QSignalSpy finished(engine.get(), &PlayerEngine::finished);
    engine->start();
    ASSERT_TRUE(finished.wait(kWatchdogMs));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(skipped, QStringList({ "0:broken", "1:broken" }));
}

} // namespace
} // namespace vx
