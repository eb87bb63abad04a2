#pragma once

// Results made on worker threads out of order and handed out in order.

#include "video/WorkerThreads.h"

#include <functional>
#include <vector>

namespace vx {

// The state of a worker thread when its results need none.
struct NoThreadState { };

// Makes results 0 .. count - 1 on worker threads, at most `window` ahead of
// the one taken last, and hands them out in order. Each thread brings a
// `PerThread` of its own, kept from one result to the next (a scaler, a
// decoder).
template <class Result, class PerThread = NoThreadState> class OrderedWorkers {
public:
    using Make = std::function<Result(int index, PerThread& state)>;

    OrderedWorkers(int count, int threads, int window, Make make)
        : m_make(std::move(make))
        , m_count(count)
        , m_window(window)
        , m_results(size_t(count))
        , m_ready(size_t(count), 0)
    {
        m_workers.start(threads, [this] { work(); });
    }
    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    // Result k, waiting for it when needed.
    Result take(int k)
    {
        WorkerThreads::Lock guard = m_workers.lock();
        m_workers.wait(guard, [&] { return m_ready[size_t(k)] != 0; });
        Result result = std::move(m_results[size_t(k)]);
        m_taken = k + 1;
        guard.unlock();
        m_workers.notify();
        return result;
    }

    // True once the workers are told to stop (the taker has gone).
    bool quitting() const { return m_workers.quitting(); }

private:
    void work()
    {
        PerThread state;
        for (;;) {
            int k = 0;
            {
                WorkerThreads::Lock guard = m_workers.lock();
                if (!m_workers.waitUnlessQuit(
                        guard, [&] { return m_next >= m_count || m_next < m_taken + m_window; })
                    || m_next >= m_count) {
                    break;
                }
                k = m_next++;
            }
            Result result = m_make(k, state);
            {
                WorkerThreads::Lock guard = m_workers.lock();
                m_results[size_t(k)] = std::move(result);
                m_ready[size_t(k)] = 1;
            }
            m_workers.notify();
        }
    }

    const Make m_make;
    const int m_count;
    const int m_window;
    std::vector<Result> m_results;
    std::vector<char> m_ready;
    int m_next = 0;
    int m_taken = 0;
    WorkerThreads m_workers; // last: its threads use the members above
};

} // namespace vx
