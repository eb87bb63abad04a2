#include "support/WaitForState.h"
#include "video/OrderedWorkers.h"
#include "video/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace vx;

namespace {

// A number the test and the workers share; a wait for it ends on the
// watchdog at the latest, so that a fault fails the test instead of hanging.
class Shared {
public:
    void add()
    {
        {
            std::lock_guard guard(m_lock);
            ++m_value;
        }
        m_changed.notify_all();
    }
    int value() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }
    bool waitFor(int least) const
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(
            guard, std::chrono::milliseconds(test::kWatchdogMs), [&] { return m_value >= least; });
    }

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    int m_value = 0;
};

struct Counted {
    int made = 0; // results this thread has made
};

} // namespace

// The results come out in order although a later one is made first, each
// thread keeping its own state from one result to the next.
TEST(OrderedWorkers, HandsOutInOrderWhatIsMadeOutOfOrder)
{
    Shared laterMade;
    std::mutex seenLock;
    std::map<std::thread::id, const Counted*> stateOf;
    bool sameState = true;
    OrderedWorkers<int, Counted> workers(6, 3, 6, [&](int k, Counted& state) {
        {
            std::lock_guard guard(seenLock);
            const auto at = stateOf.emplace(std::this_thread::get_id(), &state).first;
            sameState = sameState && at->second == &state;
        }
        if (k == 0) {
            // Only ends once another thread has made result 1.
            EXPECT_TRUE(laterMade.waitFor(1));
        }
        ++state.made;
        if (k == 1) {
            laterMade.add();
        }
        return 10 * k;
    });
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(workers.take(k), 10 * k);
    }
    std::lock_guard guard(seenLock);
    EXPECT_TRUE(sameState);
    EXPECT_GE(stateOf.size(), 2u);
    std::map<const Counted*, int> owners;
    for (const auto& [thread, state] : stateOf) {
        ++owners[state];
    }
    EXPECT_EQ(owners.size(), stateOf.size()) << "two threads shared one state";
}

// No result is begun more than the window ahead of the one taken last,
// however many threads are idle.
TEST(OrderedWorkers, StaysWithinTheWindow)
{
    constexpr int kCount = 24;
    constexpr int kWindow = 2;
    std::atomic<int> limit { kWindow }; // raised before each take
    std::atomic<int> beyond { -1 };
    Shared made;
    OrderedWorkers<int> workers(kCount, 4, kWindow, [&](int k, NoThreadState&) {
        if (k >= limit.load()) {
            beyond = k;
        }
        made.add();
        return k;
    });
    // Idle threads have every chance to run ahead before the first take.
    ASSERT_TRUE(made.waitFor(kWindow));
    for (int k = 0; k < kCount; ++k) {
        limit = k + 1 + kWindow;
        ASSERT_EQ(workers.take(k), k);
    }
    EXPECT_EQ(beyond.load(), -1) << "result " << beyond.load() << " was begun beyond the window";
    EXPECT_EQ(made.value(), kCount);
}

// A taker that leaves before all is taken ends the workers: those waiting at
// the window and one in a long piece of work that asks quitting().
TEST(OrderedWorkers, EndsWithResultsLeftUntaken)
{
    std::atomic<OrderedWorkers<int>*> self { nullptr };
    Shared made;
    Shared longStarted;
    std::atomic<bool> longEnded { false };
    auto workers = std::make_unique<OrderedWorkers<int>>(100, 3, 3, [&](int k, NoThreadState&) {
        if (k == 1) {
            longStarted.add();
            while (self.load() == nullptr || !self.load()->quitting()) {
                std::this_thread::yield();
            }
            longEnded = true;
        }
        made.add();
        return k;
    });
    self = workers.get();
    ASSERT_TRUE(longStarted.waitFor(1));
    ASSERT_TRUE(made.waitFor(2)); // results 0 and 2; the third thread waits at the window
    EXPECT_FALSE(workers->quitting());
    workers.reset();
    EXPECT_TRUE(longEnded.load());
    EXPECT_EQ(made.value(), 3);
}

// The bodies go on when the owner's change is told; quit() wakes those that
// wait for a change that never comes, and joins them.
TEST(WorkerThreads, BodiesWaitForTheChangeOrTheQuit)
{
    WorkerThreads workers;
    int go = 0; // under the workers' lock, as the counts below
    int went = 0;
    int waiting = 0;
    int quitSeen = 0;
    workers.start(3, [&] {
        WorkerThreads::Lock guard = workers.lock();
        if (!workers.waitUnlessQuit(guard, [&] { return go != 0; })) {
            return;
        }
        ++went;
        ++waiting;
        workers.notify();
        if (!workers.waitUnlessQuit(guard, [] { return false; })) {
            ++quitSeen;
        }
    });
    {
        WorkerThreads::Lock guard = workers.lock();
        EXPECT_EQ(went, 0);
        go = 1;
    }
    workers.notify();
    {
        WorkerThreads::Lock guard = workers.lock();
        workers.wait(guard, [&] { return waiting == 3; });
    }
    EXPECT_FALSE(workers.quitting());
    workers.quit(); // returns once all three have ended
    EXPECT_TRUE(workers.quitting());
    EXPECT_EQ(went, 3);
    EXPECT_EQ(quitSeen, 3);
    workers.quit(); // a second time: nothing left to join
}
