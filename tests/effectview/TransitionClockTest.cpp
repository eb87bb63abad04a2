/*
 * Runs timers on the one TransitionClock that the whole process shares, and checks when its thread
 * starts and ends and what kill guarantees. The callbacks count in atomics, because they run on
 * the clock's thread while the test reads. They also capture locals by reference, so a timer has
 * to be killed before its test returns.
 */
#include "effectview/ViewTestSupport.h"

#include "effects/view/TransitionClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace vx;
using vx::test::waitUntil;

namespace {

bool clockIdle()
{
    return TransitionClock::instance().timerCount() == 0 && !TransitionClock::instance().threadRunning();
}

} // namespace

TEST(TransitionClockTest, TicksPeriodicallyAndEndsItsThreadWhenIdle)
{
    TransitionClock& clock = TransitionClock::instance();
    // The clock is shared, so an earlier test's thread may still be ending.
    ASSERT_TRUE(waitUntil(clockIdle));
    std::atomic<int> a { 0 };
    std::atomic<int> b { 0 };
    const unsigned first = clock.start(2, [&] { ++a; });
    const unsigned second = clock.start(3, [&] { ++b; });
    EXPECT_NE(first, second);
    EXPECT_TRUE(clock.threadRunning());
    EXPECT_TRUE(waitUntil([&] { return a >= 5 && b >= 5; }));
    clock.kill(first);
    const int aAtKill = a;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(a, aAtKill);
    EXPECT_TRUE(clock.threadRunning()); // the second timer still runs
    clock.kill(second);
    clock.kill(second); // twice: ignored
    clock.kill(0);
    EXPECT_TRUE(waitUntil(clockIdle));

    // A new timer starts a new thread.
    std::atomic<int> c { 0 };
    const unsigned third = clock.start(1, [&] { ++c; });
    EXPECT_TRUE(waitUntil([&] { return c >= 2; }));
    clock.kill(third);
    EXPECT_TRUE(waitUntil(clockIdle));
}

TEST(TransitionClockTest, KillWaitsForTheRunningCallback)
{
    TransitionClock& clock = TransitionClock::instance();
    std::atomic<bool> inside { false };
    std::atomic<bool> finished { false };
    const unsigned id = clock.start(1, [&] {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    ASSERT_TRUE(waitUntil([&] { return inside.load(); }));
    // kill must not return while the callback sleeps, otherwise finished would still be false on
    // the next line.
    clock.kill(id);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(waitUntil(clockIdle));
}

TEST(TransitionClockTest, CallbackMayKillItsOwnTimer)
{
    TransitionClock& clock = TransitionClock::instance();
    std::atomic<int> calls { 0 };
    std::atomic<unsigned> id { 0 };
    // Here kill is called from inside the callback it would normally wait for, so it must return
    // at once. Exactly 3 calls show that no tick follows.
    id = clock.start(1, [&] {
        if (++calls == 3) {
            TransitionClock::instance().kill(id);
        }
    });
    EXPECT_TRUE(waitUntil(clockIdle));
    EXPECT_EQ(calls, 3);
}
