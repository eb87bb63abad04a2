/*
 * Runs the owner's threads and ends them by flag, wake-up and join.
 */
#include "video/WorkerThreads.h"

namespace vx {

WorkerThreads::~WorkerThreads()
{
    quit();
}

void WorkerThreads::start(int count, const std::function<void()>& body)
{
    for (int t = 0; t < count; ++t) {
        m_threads.emplace_back(body);
    }
}

void WorkerThreads::quit()
{
    {
        std::lock_guard guard(m_lock);
        // Set under the lock, or a body about to sleep could miss the wake-up.
        m_quit = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    // Joined threads must go, or the destructor's quit() would join them again.
    m_threads.clear();
}

bool WorkerThreads::quitting() const
{
    std::lock_guard guard(m_lock);
    return m_quit;
}

} // namespace vx
