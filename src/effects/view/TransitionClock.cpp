#include "effects/view/TransitionClock.h"

#include <algorithm>
#include <exception>

namespace vx {

TransitionClock& TransitionClock::instance()
{
    static TransitionClock clock;
    return clock;
}

TransitionClock::~TransitionClock()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable() && std::this_thread::get_id() != m_thread.get_id()) {
        m_thread.join();
    }
}

TransitionClock::Caps TransitionClock::caps() const
{
    std::lock_guard lock(m_mutex);
    return m_caps;
}

void TransitionClock::setCaps(Caps caps)
{
    std::lock_guard lock(m_mutex);
    m_caps = caps;
}

unsigned TransitionClock::start(int periodMs, Callback callback)
{
    std::unique_lock lock(m_mutex);
    const unsigned id = m_nextId++;
    if (m_nextId == 0) {
        m_nextId = 1;
    }
    const auto period = std::chrono::milliseconds(std::max(periodMs, 1));
    m_timers.push_back(Timer { id, period, Clock::now() + period, std::move(callback) });
    if (!m_threadAlive) {
        // The previous thread has already left its loop (it cleared the flag
        // under this lock as its last step), so this join does not wait long.
        if (m_thread.joinable()) {
            m_thread.join();
        }
        m_threadAlive = true;
        m_thread = std::jthread([this] { run(); });
    }
    lock.unlock();
    m_wake.notify_all();
    return id;
}

void TransitionClock::kill(unsigned id)
{
    if (id == 0) {
        return;
    }
    std::unique_lock lock(m_mutex);
    std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
    if (std::this_thread::get_id() != m_threadId) {
        m_callbackDone.wait(lock, [&] { return m_running != id; });
    }
    lock.unlock();
    m_wake.notify_all();
}

bool TransitionClock::threadRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_threadAlive;
}

int TransitionClock::timerCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_timers.size());
}

bool TransitionClock::onClockThread() const
{
    std::lock_guard lock(m_mutex);
    return m_threadAlive && std::this_thread::get_id() == m_threadId;
}

void TransitionClock::run()
{
    std::unique_lock lock(m_mutex);
    m_threadId = std::this_thread::get_id();
    while (!m_quit && !m_timers.empty()) {
        auto next = std::min_element(
            m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
        const auto now = Clock::now();
        if (next->due > now) {
            // A copy: while the wait has the lock released, start() may add
            // a timer and move the vector the iterator points into.
            const auto due = next->due;
            m_wake.wait_until(lock, due);
            continue;
        }
        const unsigned id = next->id;
        Callback callback = next->callback;
        while (next->due <= now) {
            next->due += next->period;
        }
        m_running = id;
        lock.unlock();
        try {
            callback();
        } catch (...) {
            // A callback must not take the clock down for every control;
            // the owners catch and report their own errors.
        }
        lock.lock();
        m_running = 0;
        m_callbackDone.notify_all();
    }
    m_threadId = std::thread::id();
    m_threadAlive = false;
}

} // namespace vx
