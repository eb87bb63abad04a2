#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {

// The periodic clock that steps animated transitions: one service thread
// shared by every picture-show control, which runs the callbacks of all
// running timers one after the other. The thread starts with the first timer
// and ends as soon as no timer is left, so an idle program has no clock
// thread.
//
// A callback may kill its own timer (a transition that reaches its end does).
// kill() from any other thread returns only after a callback of that timer
// that is running at the time has returned, so the owner can free what the
// callback uses right after kill(). Never call kill() for a timer whose
// callback may be waiting for a lock the caller holds.
class TransitionClock {
public:
    using Callback = std::function<void()>;

    // Shortest and longest period the clock accepts, in milliseconds. Callers
    // clamp their period to this range; tests may narrow it.
    struct Caps {
        int minPeriod = 1;
        int maxPeriod = 1000000;
    };

    static TransitionClock& instance();

    TransitionClock() = default;
    TransitionClock(const TransitionClock&) = delete;
    TransitionClock& operator=(const TransitionClock&) = delete;
    ~TransitionClock();

    Caps caps() const;
    void setCaps(Caps caps);

    // Starts a periodic timer; the first call comes one period from now, and
    // after a late callback the missed periods are skipped. Returns the
    // timer's identifier (never 0).
    unsigned start(int periodMs, Callback callback);
    // Ends a timer; unknown identifiers and 0 are ignored. See above for
    // the wait.
    void kill(unsigned id);

    bool threadRunning() const;
    int timerCount() const;
    bool onClockThread() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        unsigned id;
        Clock::duration period;
        Clock::time_point due;
        Callback callback;
    };

    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // timers changed or the clock is ending
    std::condition_variable m_callbackDone;
    std::vector<Timer> m_timers;
    Caps m_caps;
    unsigned m_nextId = 1;
    unsigned m_running = 0; // the timer whose callback runs now
    bool m_threadAlive = false;
    bool m_quit = false;
    std::thread::id m_threadId;
    std::jthread m_thread;
};

} // namespace vx
