#pragma once

// Worker threads that share one lock and one condition with the object that
// owns them. The owner starts them on a body; the bodies and the owner keep
// their shared state under the lock, say every change through notify() and
// wait on the condition for the state they need. quit() tells the bodies to
// end, wakes every wait and joins the threads.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {

class WorkerThreads {
public:
    using Lock = std::unique_lock<std::mutex>;

    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    // Quits. An owner declares its workers after everything their bodies
    // use, so that the threads have ended before that goes.
    ~WorkerThreads();

    // Starts `count` threads, each running `body`.
    void start(int count, const std::function<void()>& body);

    // Tells the bodies to end, wakes every wait and joins the threads. The
    // owner calls it before it frees anything the bodies use; a second call
    // does nothing.
    void quit();

    // True once quit() has been called; for a body's long work between two
    // waits.
    bool quitting() const;

    // The shared lock, taken.
    Lock lock() const { return Lock(m_lock); }

    // Wakes every wait; called after a change made under the lock, once the
    // lock is given back.
    void notify() { m_changed.notify_all(); }

    // On the owner's side: waits under `guard` until `ready()` holds.
    template <class Ready> void wait(Lock& guard, Ready ready) { m_changed.wait(guard, ready); }

    // In a body: waits under `guard` until `ready()` holds or quit() is
    // called; false when the body is to end.
    template <class Ready> bool waitUnlessQuit(Lock& guard, Ready ready)
    {
        m_changed.wait(guard, [&] { return m_quit || ready(); });
        return !m_quit;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_quit = false; // under m_lock
    std::vector<std::thread> m_threads; // the owner's thread only
};

} // namespace vx
