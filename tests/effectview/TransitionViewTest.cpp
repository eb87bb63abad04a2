/*
 * Drives TTransitionView through whole transitions and compares its frames, events and painted
 * pixels with expected ones. The usual path is setPicture, Execute, a series of frames, then
 * OnComplete and OnStop; the frames come from the shared TransitionClock, from a loop inside
 * Execute, or from setProgress calls in Manual mode. Manual mode gives tests an exact progress
 * without depending on time. Threaded tests wait with waitUntil, since part of their events reach
 * the GUI thread through its queue. The clock is shared by the process, so several tests also wait
 * for it to become idle before they end.
 */
#include "effectview/ViewTestSupport.h"

#include "common/ErrorLog.h"
#include "effects/TransEffect.h"
#include "effects/view/TransitionClock.h"
#include "effects/view/TransitionView.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>

using namespace vx;
using vx::test::EventLog;
using vx::test::newTestPicture;
using vx::test::oldTestPicture;
using vx::test::waitUntil;

namespace {

using Milestones = std::vector<std::string>;

const QColor kColor(10, 20, 30);

// The new picture as the control composes it (drawn on Color).
QImage onColor(const QImage& picture, const QColor& color = kColor)
{
    // QImage treats images of different formats as unequal, so the expected picture has to be
    // RGB32 like the control's frame.
    QImage canvas(picture.size(), QImage::Format_RGB32);
    canvas.fill(color.rgb());
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picture);
    return canvas;
}

QImage solid(int w, int h, QRgb rgb)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(rgb);
    return image;
}

bool clockIdle()
{
    return TransitionClock::instance().timerCount() == 0 && !TransitionClock::instance().threadRunning();
}

// A control with the test colour and no background picture, showing `from`
// (reached through a finished manual transition) and holding `to` as the
// next picture.
void showThenSet(TTransitionView& view, const QImage& from, const QImage& to)
{
    // Manual comes first so that Execute returns at once and the progress can be set to 100, which
    // puts the whole of `from` on the screen. Stop keeps that frame, and the next Execute can
    // start from it. Setting `to` at the end starts nothing: the caller still has to call Execute,
    // and has to switch Manual on again if it wants to step by hand.
    view.setColor(kColor);
    view.setManual(true);
    view.setPicture(from);
    view.Execute();
    view.setProgress(100);
    view.Stop();
    view.setManual(false);
    view.setPicture(to);
}

} // namespace

TEST(TransitionViewTest, ConstructorDefaults)
{
    TTransitionView view;
    EXPECT_EQ(view.Style(), 51);
    EXPECT_EQ(view.Step(), 4);
    EXPECT_EQ(view.Delay(), 40);
    EXPECT_FALSE(view.Manual());
    EXPECT_TRUE(view.Threaded());
    EXPECT_FALSE(view.ExactTiming());
    EXPECT_TRUE(view.OverDraw());
    EXPECT_FALSE(view.Reverse());
    EXPECT_EQ(view.BgMode(), bmTiled);
    EXPECT_EQ(view.FrameWidth(), 0);
    EXPECT_FALSE(view.Center());
    EXPECT_FALSE(view.Stretch());
    EXPECT_FALSE(view.Proportional());
    EXPECT_FALSE(view.AutoSize());
    EXPECT_EQ(view.size(), QSize(100, 100));
    EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(view.Busy());
    EXPECT_TRUE(view.Empty());
    EXPECT_EQ(view.Progress(), 0);
    EXPECT_TRUE(view.currentFrame().isNull());
}

TEST(TransitionViewTest, StyleIgnoresValuesOutsideTheTable)
{
    struct Case {
        int value;
        int expected;
    };
    // Each value goes to a new control, so a refused one is recognised by the default style 51.
    // Refused means ignored, not clamped: 177 does not become 176. 0 is valid and selects the
    // custom drawing.
    const Case cases[] = { { 177, 51 }, { -1, 51 }, { 255, 51 }, { 0, 0 }, { 176, 176 }, { 1, 1 } };
    for (const Case& c : cases) {
        TTransitionView view;
        view.setStyle(c.value);
        EXPECT_EQ(view.Style(), c.expected) << "value " << c.value;
    }
}

TEST(TransitionViewTest, StepIsClamped)
{
    struct Case {
        int value;
        int expected;
    };
    // The upper end is not a plain clamp: 100 is accepted, but anything above it becomes 99. Such
    // a step needs two frames, 99 and 100, where 100 needs one.
    const Case cases[]
        = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 50, 50 }, { 100, 100 }, { 101, 99 }, { 250, 99 } };
    for (const Case& c : cases) {
        TTransitionView view;
        view.setStep(c.value);
        EXPECT_EQ(view.Step(), c.expected) << "value " << c.value;
    }
}

TEST(TransitionViewTest, StyleNameReadsAndLooksUpIgnoringCase)
{
    TTransitionView view;
    view.setStyle(0);
    EXPECT_EQ(view.StyleName(), "Custom");
    view.setStyle(76);
    EXPECT_EQ(view.StyleName(), "Unven shred from bottom");

    view.setStyleName("cUSTOM");
    EXPECT_EQ(view.Style(), 0);
    // The lookup ignores case here, unlike TransitionNumberFromName, which wants the exact name.
    // An unknown or empty name leaves the style as it was, so 76 stays through the last two calls.
    view.setStyleName(TransEffects(43).Name.toUpper());
    EXPECT_EQ(view.Style(), 43);
    view.setStyleName("Unven shred from bottom");
    EXPECT_EQ(view.Style(), 76);
    view.setStyleName("no such effect");
    EXPECT_EQ(view.Style(), 76);
    view.setStyleName(QString());
    EXPECT_EQ(view.Style(), 76);
}

TEST(TransitionViewTest, CalcDisplayRectCases)
{
    struct Case {
        const char* name;
        QSize client;
        int frame;
        QSize picture;
        bool proportional, stretch, center;
        QRect expected;
    };
    // Centred: (200 - 50) / 2 = 75 and (200 - 40) / 2 = 80. Stretched inside a frame of 3: 200 - 6
    // = 194 by 100 - 6 = 94. When the height limits, 400 x 300 in 300 x 100 is scaled by 100 / 300
    // to 133 x 100, and the left margin of 83.5 is cut to 83. A client of 10 with a frame of 6
    // would leave -2, which becomes an empty rectangle and not a negative size.
    const Case cases[] = {
        { "plain: picture size at the corner", { 200, 200 }, 0, { 50, 40 }, false, false, false,
            { 0, 0, 50, 40 } },
        { "centred", { 200, 200 }, 0, { 50, 40 }, false, false, true, { 75, 80, 50, 40 } },
        { "frame moves the corner", { 200, 200 }, 5, { 50, 40 }, false, false, false, { 5, 5, 50, 40 } },
        { "stretch fills inside the frame", { 200, 100 }, 3, { 50, 40 }, false, true, false,
            { 3, 3, 194, 94 } },
        { "proportional shrinks a large picture", { 200, 200 }, 0, { 400, 300 }, true, false, false,
            { 0, 0, 200, 150 } },
        { "proportional, centred", { 200, 200 }, 0, { 400, 300 }, true, false, true, { 0, 25, 200, 150 } },
        { "proportional keeps a small picture", { 200, 200 }, 0, { 40, 30 }, true, false, true,
            { 80, 85, 40, 30 } },
        { "proportional with stretch enlarges", { 200, 200 }, 0, { 40, 30 }, true, true, false,
            { 0, 0, 200, 150 } },
        { "proportional, height limits", { 300, 100 }, 0, { 400, 300 }, true, false, true,
            { 83, 0, 133, 100 } },
        { "picture larger than client, no scaling", { 100, 100 }, 0, { 400, 300 }, false, false, true,
            { -150, -100, 400, 300 } },
        { "odd margin truncates", { 101, 101 }, 0, { 50, 50 }, false, false, true, { 25, 25, 50, 50 } },
        { "no picture", { 100, 100 }, 2, { 0, 0 }, true, false, false, { 2, 2, 0, 0 } },
        { "client smaller than the frame", { 10, 10 }, 6, { 50, 40 }, false, true, false, { 6, 6, 0, 0 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TTransitionView::CalcDisplayRect(
                      c.client, c.frame, c.picture, c.proportional, c.stretch, c.center),
            c.expected)
            << c.name;
    }
}

TEST(TransitionViewTest, StepArithmetic)
{
    struct ExactCase {
        int step;
        qint64 elapsed;
        int delay;
        int expected;
    };
    // The step is Step * elapsed / Delay, rounded: 4 * 100 / 40 = 10, and 3 * 50 / 40 = 3.75 gives
    // 4. The result is limited to 100, so even 2^40 ms at a Delay of 1 gives 100 instead of an
    // overflowing int. An elapsed time of 0 gives a step of 0, which leaves the progress where it
    // is.
    const ExactCase exact[] = {
        { 4, 100, 40, 10 }, // the example: Step 4, Delay 40, 100 ms
        { 4, 40, 40, 4 }, { 4, 0, 40, 0 }, { 4, 50, 40, 5 }, // 5.0
        { 3, 50, 40, 4 }, // 3.75 rounds up
        { 4, 123, 0, 4 }, // no Delay: Step itself, never -1
        { 4, 5, 0, 4 }, { 100, qint64(1) << 40, 1, 100 }, // huge pause: the whole rest
    };
    for (const ExactCase& c : exact) {
        EXPECT_EQ(TTransitionView::ExactStep(c.step, c.elapsed, c.delay), c.expected)
            << c.step << " " << c.elapsed << " " << c.delay;
    }

    struct NextCase {
        int progress, step;
        bool reverse;
        int expected;
    };
    // Forward adds the step and reverse subtracts it: 95 + 4 = 99, and 5 - 4 = 1. A step that
    // would pass the end is not in this table, but the runs below contain some: 98 + 7 stops at
    // 100, and 10 - 30 stops at 0.
    const NextCase next[] = {
        { 0, 4, false, 4 },
        { 95, 4, false, 99 },
        { 96, 4, false, 100 },
        { 0, 100, false, 100 },
        { 50, 0, false, 50 },
        { 100, 4, true, 96 },
        { 5, 4, true, 1 },
        { 4, 4, true, 0 },
        { 100, 100, true, 0 },
    };
    for (const NextCase& c : next) {
        EXPECT_EQ(TTransitionView::NextProgress(c.progress, c.step, c.reverse), c.expected)
            << c.progress << " " << c.step << " " << c.reverse;
    }
}

// A timer run and a run stepped by hand give the same frame at the same
// progress; covers the custom drawing and two real effects.
TEST(TransitionViewTest, ManualSteppingMatchesTimerRun)
{
    for (const int style : { 0, 5, 43 }) {
        SCOPED_TRACE("style " + std::to_string(style));
        const QImage from = oldTestPicture(40, 30);
        const QImage to = newTestPicture(40, 30);

        std::mutex mutex;
        std::map<int, QImage> timed;
        {
            // The block destroys the control before the map is read. Destroying it waits for the
            // clock's callback, so the reads below need no lock.
            TTransitionView view;
            view.setColor(kColor);
            view.setStyle(style);
            view.setOnCustomDraw(vx::test::leftPartNew);
            view.setDelay(2);
            // Fourteen steps of 7 reach 98 and the fifteenth is cut to 100, hence the 15 frames
            // expected below.
            view.setStep(7);
            // Both runs must start from the same picture. Without OverDraw that is the background,
            // whatever the control showed before.
            view.setOverDraw(false);
            view.setOnAfterNewFrame([&](TTransitionView& s, const Frame32&, Frame32& screen) {
                std::lock_guard lock(mutex);
                // copy() gives the map pixels of its own, so drawing the next frame cannot change
                // the ones kept here. The lock is needed because this handler runs on the clock's
                // thread.
                timed[s.Progress()] = screen.image().copy();
            });
            bool stopped = false;
            view.setOnStop([&](TTransitionView&) { stopped = true; });
            view.setPicture(to);
            view.Execute();
            ASSERT_TRUE(waitUntil([&] { return stopped; }));
        }
        // The timed control is gone: its clock thread no longer writes.
        ASSERT_EQ(timed.size(), 15u); // 7, 14, ..., 98, 100
        EXPECT_EQ(timed.begin()->first, 7);
        EXPECT_EQ(timed.rbegin()->first, 100);
        EXPECT_EQ(timed[100], onColor(to));

        TTransitionView view;
        view.setColor(kColor);
        view.setStyle(style);
        view.setOnCustomDraw(vx::test::leftPartNew);
        view.setManual(true);
        view.setOverDraw(false);
        view.setPicture(to);
        view.Execute();
        ASSERT_TRUE(view.Busy());
        // The map is sorted, so the manual run visits the same positions in the same ascending
        // order as the timer did.
        for (const auto& [progress, frame] : timed) {
            view.setProgress(progress);
            EXPECT_EQ(view.currentFrame(), frame) << "progress " << progress;
        }
        view.Stop();
    }
}

TEST(TransitionViewTest, HeadlessRenderMatchesTheControl)
{
    const QImage from = oldTestPicture(40, 30);
    const QImage to = newTestPicture(40, 30);
    TTransitionView view;
    view.setStyle(5);
    showThenSet(view, from, to);
    // showThenSet leaves Manual off, so it has to be switched on again before Execute; otherwise
    // the clock would move the progress between the comparisons.
    view.setManual(true);
    view.Execute();
    for (const int progress : { 0, 1, 37, 99, 100 }) {
        view.setProgress(progress);
        EXPECT_EQ(RenderTransitionFrame(from, to, 5, progress, kColor), view.currentFrame())
            << "progress " << progress;
    }
    view.Stop();
}

TEST(TransitionViewTest, HeadlessRenderRules)
{
    const QImage from = oldTestPicture(8, 6);
    QImage to(8, 6, QImage::Format_ARGB32);
    to.fill(Qt::transparent);
    // One opaque pixel in a transparent picture: at 100 it must keep its own colour while its
    // neighbours show the background colour.
    to.setPixel(1, 1, qRgba(200, 100, 50, 255));

    // Transparent parts of the new picture show the colour.
    const QImage last = RenderTransitionFrame(from, to, 5, 100, kColor);
    EXPECT_EQ(last.pixel(1, 1), qRgb(200, 100, 50));
    EXPECT_EQ(last.pixel(0, 0), kColor.rgb());
    EXPECT_EQ(RenderTransitionFrame(from, to, 5, 0, kColor), onColor(from));
    // An old picture of another size: the frame starts from the colour.
    EXPECT_EQ(RenderTransitionFrame(oldTestPicture(3, 3), to, 5, 0, kColor), solid(8, 6, kColor.rgb()));
    // Style 0 (no custom drawing headless) shows the old picture until 100.
    EXPECT_EQ(RenderTransitionFrame(from, to, 0, 50, kColor), onColor(from));
    // Without a new picture there is no frame size, so the result is a null image.
    EXPECT_TRUE(RenderTransitionFrame(from, QImage(), 5, 50, kColor).isNull());

    // Another size: stretched, each pixel repeated.
    const QImage big = RenderTransitionFrame(from, to, 5, 0, kColor, QSize(16, 12));
    ASSERT_EQ(big.size(), QSize(16, 12));
    // 16 x 12 is twice 8 x 6, so the target pixels 0 and 1 both come from source pixel 0. Any
    // smoothing would mix neighbours and fail here.
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(big.pixel(x, y), from.pixel(x / 2, y / 2)) << x << "," << y;
        }
    }
}

// OnStart, then per frame OnBeforeNewFrame / OnAfterNewFrame / OnProgress,
// then OnComplete and OnStop, in both animated modes.
TEST(TransitionViewTest, EventOrderOfOneTransition)
{
    for (const bool threaded : { true, false }) {
        SCOPED_TRACE(threaded ? "threaded" : "loop");
        TTransitionView view;
        EventLog log;
        log.attach(view);
        view.setThreaded(threaded);
        view.setStyle(5);
        view.setDelay(2);
        view.setStep(25);
        view.setPicture(newTestPicture(20, 10));
        view.Execute();
        ASSERT_TRUE(waitUntil([&] { return !view.Busy(); }));
        // Delivers what is still queued, so that a progress call arriving after OnComplete would
        // be in the log when it is read.
        QCoreApplication::processEvents();

        std::vector<std::string> expected = { "start", "before 25", "after 25", "progress", "before 50",
            "after 50", "progress", "before 75", "after 75", "progress", "before 100", "after 100",
            "progress", "complete", "stop" };
        std::vector<std::string> events = log.snapshot();
        if (threaded) {
            // OnProgress is queued to the GUI thread: it may come after the
            // next frame, but never after OnComplete.
            EXPECT_EQ(std::count(events.begin(), events.end(), "progress"), 4);
            const auto completed = std::find(events.begin(), events.end(), "complete");
            EXPECT_EQ(std::count(completed, events.end(), "progress"), 0);
            // Once the count and the end position are checked, the progress entries are taken out
            // of both lists. What remains has a fixed order in threaded mode too. The loop mode
            // keeps them and is compared in full.
            std::erase(events, "progress");
            std::erase(expected, "progress");
        }
        EXPECT_EQ(events, expected);
        EXPECT_EQ(view.Progress(), 100);
        EXPECT_EQ(view.currentFrame(), onColor(newTestPicture(20, 10), view.Color()));
    }
    EXPECT_TRUE(waitUntil(clockIdle));
}

// A slow custom drawing (on the clock thread) keeps the run going long
// enough to interrupt it: its hundred frames take at least five seconds, so
// an end within half of that cannot have waited for the run.
constexpr auto kSlowFrame = std::chrono::milliseconds(50);
constexpr auto kPromptEnd = std::chrono::milliseconds(2500);

// The sleep comes before the drawing, so most of a frame's time is spent inside this callback, and
// Stop or the destructor will normally have to deal with a frame in progress.
static void slowDraw(TTransitionView& sender, const Frame32& picture, Frame32& screen)
{
    std::this_thread::sleep_for(kSlowFrame);
    vx::test::leftPartNew(sender, picture, screen);
}

TEST(TransitionViewTest, StopDuringThreadedRunEndsPromptlyWithoutComplete)
{
    TTransitionView view;
    EventLog log;
    log.attach(view);
    std::atomic<int> frames { 0 };
    view.setOnAfterNewFrame([&](TTransitionView&, const Frame32&, Frame32&) { ++frames; });
    view.setStyle(0);
    view.setOnCustomDraw(slowDraw);
    view.setDelay(1);
    view.setStep(1);
    view.setPicture(newTestPicture(40, 30));
    view.Execute();
    // Waits for a few frames so that the run is well under way. At step 1 it would need 100 of
    // them, so it is still far from its end.
    ASSERT_TRUE(waitUntil([&] { return frames >= 3; }));

    const auto started = std::chrono::steady_clock::now();
    view.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, kPromptEnd);
    EXPECT_FALSE(view.Busy());

    // Read after Stop has returned. If a callback were still running then, or a further tick came,
    // the count would differ after the pause.
    const int framesAtStop = frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, framesAtStop);
    EXPECT_EQ(log.milestones(), (Milestones { "start", "stop" }));
    // Queued progress calls of the stopped run are dropped: OnStop is last.
    EXPECT_EQ(log.snapshot().back(), "stop");
    EXPECT_TRUE(waitUntil(clockIdle));
}

TEST(TransitionViewTest, DestroyingDuringThreadedRunEndsPromptlyAndSilently)
{
    auto view = std::make_unique<TTransitionView>();
    EventLog log;
    log.attach(*view);
    std::atomic<int> frames { 0 };
    view->setOnBeforeNewFrame([&](TTransitionView&, const Frame32&, Frame32&) { ++frames; });
    view->setStyle(0);
    view->setOnCustomDraw(slowDraw);
    view->setDelay(1);
    view->setStep(1);
    view->setPicture(newTestPicture(40, 30));
    view->show();
    view->Execute();
    ASSERT_TRUE(waitUntil([&] { return frames >= 3; }));

    const auto started = std::chrono::steady_clock::now();
    // The destructor has to end the run by itself. It reports neither OnComplete nor OnStop, so
    // "start" stays the only milestone, and handlers are not called with a control that is being
    // destroyed.
    view.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, kPromptEnd);
    // Calls queued for the destroyed control are dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.milestones(), (Milestones { "start" }));
    EXPECT_TRUE(waitUntil(clockIdle));
}

TEST(TransitionViewTest, DestroyingInsideTheGuiLoopLeavesExecuteSafely)
{
    auto* view = new TTransitionView;
    QPointer<TTransitionView> alive(view);
    EventLog log;
    log.attach(*view);
    view->setThreaded(false);
    view->setStyle(5);
    view->setDelay(5);
    view->setStep(2);
    view->setPicture(newTestPicture(20, 10));
    // The run needs 100 / 2 = 50 frames with a Delay of 5 ms each, about 250 ms, so the timer
    // fires while Execute is handling events in its wait. After the delete, the loop must not
    // touch a member again. QPointer turns null by itself, so a late timer would delete nothing.
    QTimer::singleShot(20, [&] { delete alive.data(); });
    view->Execute(); // returns once the control is gone
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(log.milestones(), (Milestones { "start" }));
}

// Stop and a new Execute from an event handled while the loop waits: the
// first loop must not step or finish the second transition.
TEST(TransitionViewTest, GuiLoopStopAndRestartDuringTheWait)
{
    TTransitionView view;
    EventLog log;
    log.attach(view);
    view.setThreaded(false);
    view.setStyle(5);
    view.setDelay(3);
    view.setStep(10);
    view.setPicture(newTestPicture(20, 10));
    bool restarted = false;
    view.setOnProgress([&](TTransitionView& s) {
        log.add("progress");
        // The flag keeps the second run, which also passes 30, from scheduling another restart.
        if (!restarted && s.Progress() >= 30) {
            restarted = true;
            // A timer of 0 ms moves the restart out of OnProgress and into the event handling of
            // the first loop's wait. The order that follows is: Stop logs "stop", the inner
            // Execute logs "start", "complete" and "stop", and then the outer Execute returns
            // without logging anything.
            QTimer::singleShot(0, &view, [&] {
                view.Stop();
                view.setPicture(oldTestPicture(20, 10));
                view.Execute(); // runs to its end inside the first loop's wait
            });
        }
    });
    view.Execute();
    EXPECT_TRUE(restarted);
    EXPECT_FALSE(view.Busy());
    EXPECT_EQ(log.milestones(), (Milestones { "start", "stop", "start", "complete", "stop" }));
    EXPECT_EQ(view.currentFrame(), onColor(oldTestPicture(20, 10), view.Color()));
}

// A finish posted by the clock for a transition that was then stopped must
// not end the next transition.
TEST(TransitionViewTest, StaleFinishOfAStoppedRunIsDropped)
{
    TTransitionView view;
    EventLog log;
    log.attach(view);
    view.setStyle(5);
    view.setDelay(1);
    view.setStep(100); // ends on the first tick
    view.setPicture(newTestPicture(20, 10));
    view.Execute();
    // The tick reaches the end and posts its finish; it is not delivered yet.
    // Waits without handling events, so the finish stays queued.
    for (int i = 0; i < 120000 && !(view.Progress() == 100 && TransitionClock::instance().timerCount() == 0);
         ++i) {
        // Sleeping here in place of waitUntil is essential: handling events would deliver the
        // finish and end the first transition normally, so nothing stale would be left for the
        // second one.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(view.Progress(), 100);
    // Progress already reads 100 when the loop ends; the short pause gives the clock's thread time
    // to post the finish as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    view.Stop();
    // A manual transition does not end by itself, so if Busy turned false below, only the old
    // finish could have caused it.
    view.setManual(true);
    view.Execute();
    ASSERT_TRUE(view.Busy());
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(view.Busy());
    EXPECT_EQ(log.milestones(), (Milestones { "start", "stop", "start" }));
    view.Stop();
}

TEST(TransitionViewTest, StopFromOnStartLeavesNoTimer)
{
    TTransitionView view;
    EventLog log;
    log.attach(view);
    // This replaces the handler that attach had set, so "start" is logged by hand. Execute calls
    // it before the clock's timer exists, and must notice afterwards that the transition is over,
    // or it would start a timer for a stopped run.
    view.setOnStart([&](TTransitionView& s, const Frame32&, Frame32&) {
        log.add("start");
        s.Stop();
    });
    view.setDelay(1);
    view.setPicture(newTestPicture(20, 10));
    view.Execute();
    EXPECT_FALSE(view.Busy());
    EXPECT_EQ(TransitionClock::instance().timerCount(), 0);
    EXPECT_EQ(log.milestones(), (Milestones { "start", "stop" }));
    EXPECT_TRUE(waitUntil(clockIdle));
}

TEST(TransitionViewTest, ManualTransitionWaitsForTheCaller)
{
    for (const bool threaded : { false, true }) {
        SCOPED_TRACE(threaded ? "threaded" : "loop");
        const QImage to = newTestPicture(20, 10);
        TTransitionView view;
        EventLog log;
        log.attach(view);
        view.setThreaded(threaded);
        view.setDelay(1);
        view.setStyle(5);
        view.setManual(true);
        view.setPicture(to);
        view.Execute();
        EXPECT_TRUE(view.Busy());
        // Reaching 100 in Manual mode shows the finished picture but does not end the transition.
        // It stays busy with no timer running, even when Threaded is on.
        view.setProgress(100);
        EXPECT_EQ(view.currentFrame(), onColor(to, view.Color()));
        QCoreApplication::processEvents();
        EXPECT_EQ(log.milestones(), (Milestones { "start" }));
        EXPECT_EQ(TransitionClock::instance().timerCount(), 0);

        // Instant display: Manual off makes the next step end it.
        view.setManual(false);
        ASSERT_TRUE(waitUntil([&] { return !view.Busy(); }));
        EXPECT_EQ(log.milestones(), (Milestones { "start", "complete", "stop" }));
    }
}

TEST(TransitionViewTest, ProgressWritesWhileIdleAreIgnored)
{
    TTransitionView view;
    view.setPicture(newTestPicture(20, 10));
    view.setProgress(50);
    EXPECT_EQ(view.Progress(), 0);
    // Manual set while idle resets the position to the start.
    view.setReverse(true);
    view.setManual(true);
    EXPECT_EQ(view.Progress(), 100);
    view.setReverse(false);
    view.setManual(false);
    EXPECT_EQ(view.Progress(), 0);

    view.setManual(true);
    view.Execute();
    // During a manual transition a value out of range is limited, not ignored: 250 becomes 100 and
    // -7 becomes 0.
    view.setProgress(250);
    EXPECT_EQ(view.Progress(), 100);
    view.setProgress(-7);
    EXPECT_EQ(view.Progress(), 0);
    view.Stop();
}

TEST(TransitionViewTest, ReverseStartsWithTheNewPictureAndEndsWithTheOld)
{
    const QImage from = oldTestPicture(20, 10);
    const QImage to = newTestPicture(20, 10);
    TTransitionView view;
    view.setStyle(5);
    showThenSet(view, from, to);
    view.setReverse(true);
    std::vector<int> seen;
    view.setOnProgress([&](TTransitionView& s) { seen.push_back(s.Progress()); });
    view.setManual(true);
    view.Execute();
    EXPECT_EQ(view.Progress(), 100);
    EXPECT_EQ(view.currentFrame(), onColor(to));

    view.setThreaded(false);
    view.setDelay(1);
    view.setStep(30);
    // In loop mode this setter runs the rest of the transition before it returns. From 100 with a
    // step of 30 that is 70, 40, 10, and then 0 instead of -20. The list has no 100 in it, because
    // Execute showed the start frame without calling OnProgress.
    view.setManual(false); // runs to the end in the loop
    EXPECT_FALSE(view.Busy());
    EXPECT_EQ(seen, (std::vector<int> { 70, 40, 10, 0 }));
    EXPECT_EQ(view.currentFrame(), onColor(from));
}

TEST(TransitionViewTest, OverDrawStartsFromTheFrameOnScreenOrTheBackground)
{
    const QImage first = oldTestPicture(20, 10);
    TTransitionView view;
    view.setStyle(5);

    // Same size: from the frame on screen.
    showThenSet(view, first, newTestPicture(20, 10));
    view.setManual(true);
    view.Execute();
    EXPECT_EQ(view.currentFrame(), onColor(first));
    view.Stop();

    // Another size: from the background behind the display rectangle.
    showThenSet(view, first, newTestPicture(30, 12));
    view.setManual(true);
    view.Execute();
    EXPECT_EQ(view.currentFrame(), solid(30, 12, kColor.rgb()));
    view.Stop();

    // The same with a background picture stretched over the control.
    showThenSet(view, first, newTestPicture(30, 12));
    // One plain green, so stretching cannot change its pixels and the expected start frame is
    // simply a green rectangle.
    view.setBgPicture(solid(7, 7, qRgb(0, 255, 0)));
    view.setBgMode(bmStretched);
    view.setManual(true);
    view.Execute();
    EXPECT_EQ(view.currentFrame(), solid(30, 12, qRgb(0, 255, 0)));
    view.Stop();

    // OverDraw off: always from the background.
    showThenSet(view, first, newTestPicture(20, 10));
    // The green picture is still set, but this mode does not show it, so the start is the plain
    // colour again. The sizes match in this case, which leaves OverDraw as the one reason for not
    // starting from the screen.
    view.setBgMode(bmNone);
    view.setOverDraw(false);
    view.setManual(true);
    view.Execute();
    EXPECT_EQ(view.currentFrame(), solid(20, 10, kColor.rgb()));
    view.Stop();
}

TEST(TransitionViewTest, CustomStyleWithoutHandlerShowsOldUntilTheEnd)
{
    const QImage from = oldTestPicture(20, 10);
    const QImage to = newTestPicture(20, 10);
    TTransitionView view;
    view.setStyle(0);
    showThenSet(view, from, to);
    view.setManual(true);
    view.Execute();
    for (const int progress : { 1, 50, 99 }) {
        view.setProgress(progress);
        EXPECT_EQ(view.currentFrame(), onColor(from)) << progress;
    }
    view.setProgress(100);
    EXPECT_EQ(view.currentFrame(), onColor(to));
    // Changing the style of a manual transition renders the frame again.
    view.setProgress(50);
    view.setStyle(5);
    EXPECT_EQ(view.currentFrame(), RenderTransitionFrame(from, to, 5, 50, kColor));
    view.Stop();
}

TEST(TransitionViewTest, ExecuteDoesNothingWhenBusyOrEmpty)
{
    TTransitionView view;
    EventLog log;
    log.attach(view);
    // There is no picture yet, so nothing starts and nothing is logged. The second of the two
    // later calls finds the control busy, and a single "start" shows that it did not begin again.
    view.Execute();
    EXPECT_FALSE(view.Busy());
    view.setManual(true);
    view.setPicture(newTestPicture(20, 10));
    view.Execute();
    view.Execute();
    EXPECT_TRUE(view.Busy());
    EXPECT_EQ(log.milestones(), (Milestones { "start" }));
    view.Stop();
}

// With ExactTiming and no Delay (possible in the GUI loop) every step is
// Step; a scaled step of MulDiv(..., 0) = -1 would never end.
TEST(TransitionViewTest, ExactTimingWithoutDelayStillAdvances)
{
    TTransitionView view;
    view.setThreaded(false);
    view.setExactTiming(true);
    view.setDelay(0);
    view.setStep(10);
    view.setStyle(5);
    view.setPicture(newTestPicture(20, 10));
    std::vector<int> seen;
    bool completed = false;
    view.setOnProgress([&](TTransitionView& s) { seen.push_back(s.Progress()); });
    view.setOnComplete([&](TTransitionView&) { completed = true; });
    QTimer::singleShot(120000, &view, [&] { view.Stop(); }); // watchdog against a hang
    view.Execute();
    EXPECT_TRUE(completed);
    EXPECT_EQ(seen, (std::vector<int> { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }));
}

TEST(TransitionViewTest, ExactTimingScalesStepsByElapsedTime)
{
    TTransitionView view;
    view.setThreaded(false);
    view.setExactTiming(true);
    view.setDelay(20);
    view.setStep(5);
    view.setStyle(5);
    view.setPicture(newTestPicture(20, 10));
    std::vector<int> seen;
    view.setOnProgress([&](TTransitionView& s) {
        // With Step 5 and Delay 20, a wait of about 20 ms gives a step of 5. The second frame
        // sleeps for 60 ms more, so about 80 ms pass before the third, which gives 5 * 80 / 20 =
        // 20.
        seen.push_back(s.Progress());
        // A slow frame: the next step makes up for it.
        if (seen.size() == 2) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    });
    view.Execute();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.back(), 100);
    // After 60 ms more than the Delay the step is about four times as large.
    EXPECT_GE(seen[2] - seen[1], 15);
}

TEST(TransitionViewTest, HugePictureIsRefusedAndLogged)
{
    TTransitionView view;
    EventLog log;
    log.attach(view);
    // At one bit per pixel the picture itself is small, while a 32-bit frame of that size would
    // take 224 MB. setPicture accepts it; the refusal comes in Execute, before OnStart, and leaves
    // one log entry that names the size.
    view.setPicture(QImage(8000, 7000, QImage::Format_Mono)); // 56 million pixels, 7 MB
    const qsizetype entries = ProgramErrorLog().entries().size();
    view.Execute();
    EXPECT_FALSE(view.Busy());
    EXPECT_TRUE(log.snapshot().empty());
    const QStringList after = ProgramErrorLog().entries();
    ASSERT_EQ(after.size(), entries + 1);
    EXPECT_TRUE(after.last().contains("8000 x 7000")) << after.last().toStdString();
}

TEST(TransitionViewTest, DelayIsBroughtIntoTheClockRange)
{
    TransitionClock& clock = TransitionClock::instance();
    // The limits belong to the shared clock, so they are saved here and put back at the end;
    // otherwise later tests would run with a Delay between 5 and 30.
    const TransitionClock::Caps saved = clock.caps();
    clock.setCaps({ 5, 30 });
    struct Case {
        int delay;
        int expected;
    };
    for (const Case c : { Case { 100, 30 }, Case { 2, 5 }, Case { 0, 5 }, Case { 20, 20 } }) {
        TTransitionView view;
        view.setDelay(c.delay);
        view.setPicture(newTestPicture(20, 10));
        // Execute is what adapts the Delay, and the changed value can be read back afterwards: 100
        // becomes 30, 2 and 0 become 5, and 20 lies within the limits and stays.
        view.Execute();
        view.Stop();
        EXPECT_EQ(view.Delay(), c.expected) << c.delay;
    }
    clock.setCaps(saved);
}

TEST(TransitionViewTest, PictureChangesFireOnChangeAndAutoSize)
{
    TTransitionView view;
    int changes = 0;
    view.setOnChange([&](TTransitionView&) { ++changes; });
    view.setPicture(newTestPicture(30, 20));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view.size(), QSize(100, 100));
    view.setFrameWidth(4);
    // Switching AutoSize on resizes at once, without waiting for the next picture. The frame
    // counts on both sides: 30 + 2 * 4 = 38 and 20 + 2 * 4 = 28. Clearing the picture still
    // reports a change but keeps the last size, so the control does not shrink to its frame.
    view.setAutoSize(true);
    EXPECT_EQ(view.size(), QSize(38, 28));
    view.setPicture(newTestPicture(50, 10));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(view.size(), QSize(58, 18));
    view.Picture()->clear();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(view.size(), QSize(58, 18));
    EXPECT_TRUE(view.Empty());
}

TEST(TransitionViewTest, ClearEmptiesAnIdleControl)
{
    TTransitionView view;
    view.setManual(true);
    view.setPicture(newTestPicture(20, 10));
    view.Execute();
    // A running transition still needs its frame, so Clear does nothing until Stop has been
    // called. After that it drops the frame together with both rectangles.
    view.Clear(); // busy: ignored
    EXPECT_FALSE(view.currentFrame().isNull());
    view.Stop();
    view.Clear();
    EXPECT_TRUE(view.currentFrame().isNull());
    EXPECT_TRUE(view.displayRect().isEmpty());
    EXPECT_TRUE(view.pictureRect().isEmpty());
}

TEST(TransitionViewTest, PaintsFrameBorderAndBackground)
{
    const QRgb border = qRgb(0, 0, 255);
    TTransitionView view;
    view.resize(60, 40);
    view.setColor(kColor);
    view.setBgMode(bmNone);
    view.setFrameWidth(3);
    view.setFrameColor(QColor(border));
    view.setCenter(true);
    view.setStretch(true);
    view.setManual(true);
    const QImage picture = newTestPicture(10, 5);
    view.setPicture(picture);
    view.Execute();
    view.setProgress(100);
    view.Stop();
    // The frame takes 3 pixels on each side: 60 - 6 = 54 and 40 - 6 = 34. Picture pixels therefore
    // run from 3 to 56 across and from 3 to 36 down.
    ASSERT_EQ(view.displayRect(), QRect(3, 3, 54, 34));

    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(60, 40));
    // Stretched 54/10 x 34/5 without smoothing: each source pixel repeats.
    EXPECT_EQ(shot.pixel(3, 3), picture.pixel(0, 0));
    EXPECT_EQ(shot.pixel(56, 36), picture.pixel(9, 4));
    EXPECT_EQ(shot.pixel(30, 20), picture.pixel(5, 2));
    for (const QPoint p : { QPoint(0, 0), QPoint(2, 20), QPoint(59, 39), QPoint(30, 1), QPoint(57, 37) }) {
        EXPECT_EQ(shot.pixel(p), border) << p.x() << "," << p.y();
    }

    // Without a frame and stretching the background shows around the picture.
    view.setFrameWidth(0);
    view.setStretch(false);
    const QImage plain = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(plain.pixel(0, 0), kColor.rgb());
    // Centring still applies: (60 - 10) / 2 = 25 and (40 - 5) / 2 = 17.5, cut to 17. The next
    // check looks one pixel to the left, where the background must begin.
    EXPECT_EQ(plain.pixel(25, 17), picture.pixel(0, 0));
    EXPECT_EQ(plain.pixel(24, 17), kColor.rgb());
}

TEST(TransitionViewTest, BackgroundModes)
{
    // A 2 x 2 tile of four colours.
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    tile.setPixel(1, 0, qRgb(0, 255, 0));
    tile.setPixel(0, 1, qRgb(0, 0, 255));
    tile.setPixel(1, 1, qRgb(255, 255, 0));

    TTransitionView view;
    view.resize(10, 8);
    view.setColor(kColor);
    view.setBgPicture(tile);

    view.setBgMode(bmTiled);
    QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The pattern starts in the control's top left corner, so the remainder of the
            // position by 2 picks the tile pixel.
            ASSERT_EQ(shot.pixel(x, y), tile.pixel(x % 2, y % 2)) << x << "," << y;
        }
    }

    view.setBgMode(bmCentered);
    shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The tile lies once in the middle, at (10 - 2) / 2 = 4 and (8 - 2) / 2 = 3, so it covers (4,
    // 3) to (5, 4). The corners show the colour.
    EXPECT_EQ(shot.pixel(4, 3), tile.pixel(0, 0));
    EXPECT_EQ(shot.pixel(5, 4), tile.pixel(1, 1));
    EXPECT_EQ(shot.pixel(0, 0), kColor.rgb());
    EXPECT_EQ(shot.pixel(9, 7), kColor.rgb());

    // The tile stays set, so this shows that the mode alone decides whether it is painted.
    view.setBgMode(bmNone);
    shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot, solid(10, 8, kColor.rgb()));
}
