/*
 * Exercises TThreadEx, which runs an OnExecute body on a worker thread and brings OnTerminate,
 * OnException and Synchronize calls to the main thread. The tests are the main thread themselves,
 * so those calls are served while a test pumps events, waits inside Execute or stops the run with
 * Terminate(true). Counter blocks without serving them, which lets a test hold the worker at a
 * chosen point; pumpUntil serves them while it waits. Values shared with a body are atomic,
 * locked, or read once the run or a Synchronize call has ended.
 */
#include "common/ThreadEx.h"

#include "common/ErrorLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using vx::TThreadEx;
using Priority = TThreadEx::TThreadPriority;

// Aborts the test program when a wait hangs, so that a deadlock fails the run
// instead of stalling it.
class Watchdog {
public:
    // The text and the limit are moved or copied into the lambda, because the constructor's
    // parameters are gone while the thread still waits.
    Watchdog(std::string what, std::chrono::seconds limit)
        : m_thread([this, what = std::move(what), limit] {
            std::unique_lock lock(m_mutex);
            // Returns the value of m_disarmed, so a spurious wake-up does not end the wait, and a
            // disarm that came before the wait began is still seen. False means that the limit has
            // passed.
            if (!m_cond.wait_for(lock, limit, [this] { return m_disarmed; })) {
                std::fprintf(stderr, "watchdog: %s did not return within %lld s\n", what.c_str(),
                    static_cast<long long>(limit.count()));
                // A test failure could not be reported from here, as the main thread hangs and
                // would not return to the test framework.
                std::abort();
            }
        })
    {
    }

    // The flag is set under the mutex so that the waiting thread cannot miss the change between
    // its test and its sleep. The join is needed because destroying a std::thread that is still
    // joinable ends the program.
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_disarmed = true;
        }
        m_cond.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_disarmed = false;
    // Declared last, since members are built in this order and the thread uses the mutex, the
    // condition and the flag as soon as it starts.
    std::thread m_thread;
};

// A count that one thread raises and another waits for, without touching the
// event loop.
class Counter {
public:
    // The lock is released before the notice, so that a woken waiter does not run straight into a
    // held mutex.
    void add()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_cond.notify_all();
    }

    // Waits for the total since construction, not for further raises: waitFor(2) returns at once
    // if the count is already 2. It gives up with false after five seconds, so a body held by it
    // ends even when its test has failed.
    bool waitFor(int count = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_cond.wait_for(lock, 5s, [&] { return m_count >= count; });
    }

    int count() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_count = 0;
};

// Events of both threads, in the order they happened.
class EventLog {
public:
    void add(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }

    // Returns a copy made under the lock, so a test can compare it while the worker goes on adding
    // entries.
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Takes the thread the application object lives in as the main one, so a QCoreApplication must
// exist before this is called.
bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the event loop until done() holds; false after five seconds.
bool pumpUntil(const std::function<bool()>& done)
{
    QTimer heartbeat; // wakes the wait when done() changes without an event
    heartbeat.start(5);
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Blocks until some event arrives. The heartbeat supplies one every few milliseconds, so
        // that both done() and the deadline are looked at again even if the worker only changed a
        // variable.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The body's side of a cooperative stop, as a scan tests its flag between files.
void workUntilStopped(TThreadEx* sender)
{
    // Ends only on a stop request, so a test that uses this body has to call Terminate, start a
    // new run or let the wait time out.
    while (!sender->Terminated()) {
        QThread::msleep(1);
    }
}

class ThreadExTest : public ::testing::Test {
protected:
    // Declared before component and therefore destroyed after it, so a hang in the component's
    // destructor is caught as well.
    Watchdog m_watchdog { "a ThreadEx test", 60s };
    // Outlives the locals of a test, which the handlers capture by reference; a run must be over
    // before the test body returns.
    TThreadEx component;
};

// A component that was never started counts as suspended. The WaitTimeout of 0 stands for no
// limit, which the test of waiting without a limit relies on.
TEST_F(ThreadExTest, Defaults)
{
    EXPECT_TRUE(component.HandleExceptions());
    EXPECT_EQ(component.Priority(), Priority::Normal);
    EXPECT_TRUE(component.Suspended());
    EXPECT_FALSE(component.WaitThread());
    EXPECT_EQ(component.WaitTimeout(), 0u);
    EXPECT_FALSE(component.Running());
    EXPECT_FALSE(component.Terminated());
}

// First sets the priority before each run and reads it from inside the body, then changes it while
// a body is running.
TEST_F(ThreadExTest, PriorityIsAppliedToTheRunAndToARunningThread)
{
    const Priority all[] = { Priority::Idle, Priority::Lowest, Priority::Lower, Priority::Normal,
        Priority::Higher, Priority::Highest, Priority::TimeCritical };
    for (Priority p : all) {
        component.setPriority(p);
        EXPECT_EQ(component.Priority(), p) << int(p);
    }

    // Idle is left out of the runs: on a busy machine an idle thread may wait long for a processor.
    const struct {
        Priority priority;
        QThread::Priority qt;
    } cases[] = {
        { Priority::Lowest, QThread::LowestPriority },
        { Priority::Normal, QThread::NormalPriority },
        { Priority::TimeCritical, QThread::TimeCriticalPriority },
    };
    // No QThread priority is negative, so -1 left here would show that the body never ran.
    std::atomic<int> seen { -1 };
    component.setOnExecute([&](TThreadEx*) { seen = QThread::currentThread()->priority(); });
    // Execute now returns after the body has ended, so seen can be compared right after it.
    component.setWaitThread(true);
    for (const auto& c : cases) {
        component.setPriority(c.priority);
        ASSERT_TRUE(component.Execute());
        EXPECT_EQ(seen, c.qt) << int(c.priority);
        EXPECT_EQ(component.Priority(), c.priority);
    }

    Counter started, changed;
    component.setOnExecute([&](TThreadEx*) {
        started.add();
        // Holds the body until the priority has been changed, so the value read next is the new
        // one and not the one it started with.
        changed.waitFor();
        seen = QThread::currentThread()->priority();
    });
    // Waiting has to be off here: the body waits for changed, which is raised only after Execute
    // has returned.
    component.setWaitThread(false);
    component.setPriority(Priority::Lower);
    ASSERT_TRUE(component.Execute());
    ASSERT_TRUE(started.waitFor());
    component.setPriority(Priority::Higher);
    changed.add();
    ASSERT_TRUE(pumpUntil([&] { return !component.Running(); }));
    EXPECT_EQ(seen, QThread::HighPriority);
}

// A second Execute first stops the run in progress, waits for its body and its OnTerminate, and
// only then starts the next one on a new thread object. The log shows this order across both
// threads.
TEST_F(ThreadExTest, ExecuteWhileRunningStopsTheOldRunBeforeStartingOnARenewedObject)
{
    EventLog log;
    Counter started;
    std::atomic<QThread*> worker[2] {};
    std::atomic<int> runs { 0 };
    std::atomic<int> priority { -1 };
    component.setPriority(Priority::Highest);
    component.setOnExecute([&](TThreadEx* sender) {
        const int run = ++runs;
        // Runs are numbered from 1, so the first goes to slot 0. The array has room for the two
        // runs this test starts.
        worker[run - 1] = QThread::currentThread();
        priority = QThread::currentThread()->priority();
        log.add("execute " + std::to_string(run));
        // Raised after the thread pointer and the priority are stored, so whoever is woken by it
        // reads the values of this run.
        started.add();
        workUntilStopped(sender);
        log.add("stopped " + std::to_string(run));
    });
    component.setOnTerminate([&](TThreadEx* sender) {
        EXPECT_TRUE(onMainThread());
        EXPECT_EQ(sender, &component);
        log.add("terminate");
    });

    ASSERT_TRUE(component.Execute());
    ASSERT_TRUE(started.waitFor(1));
    // A QPointer turns null when its object is destroyed, which a plain pointer could not show. It
    // is made while the first body still loops, so the object surely exists.
    const QPointer<QThread> firstRun(worker[0].load());

    ASSERT_TRUE(component.Execute());
    const std::vector<std::string> atReturn = log.entries();
    ASSERT_GE(atReturn.size(), 3u);
    // Compares the first three entries only, because the new worker may or may not have logged
    // "execute 2" by the time Execute returned.
    EXPECT_EQ(std::vector<std::string>(atReturn.begin(), atReturn.begin() + 3),
        (std::vector<std::string> { "execute 1", "stopped 1", "terminate" }));

    ASSERT_TRUE(started.waitFor(2));
    EXPECT_TRUE(firstRun.isNull()) << "the stopped run's thread object is freed";
    EXPECT_NE(worker[1].load(), nullptr);
    EXPECT_EQ(priority, QThread::HighestPriority);
    EXPECT_EQ(component.Priority(), Priority::Highest);

    // Serves OnTerminate before it returns, so the log is complete without pumping events.
    component.Terminate(true);
    EXPECT_EQ(log.entries(),
        (std::vector<std::string> {
            "execute 1", "stopped 1", "terminate", "execute 2", "stopped 2", "terminate" }));
    EXPECT_FALSE(component.Running());
}

TEST_F(ThreadExTest, ExecuteAfterAStopRunsAgainWithoutTheOldStopRequest)
{
    Counter started;
    std::atomic<QThread*> worker { nullptr };
    std::atomic<int> stoppedAtStart { 0 };
    std::atomic<int> terminates { 0 };
    component.setOnExecute([&](TThreadEx* sender) {
        worker = QThread::currentThread();
        // Adds 1 for a run that finds a stop request already set at its start; the sum must stay 0
        // over both runs.
        stoppedAtStart += sender->Terminated();
        started.add();
        // Only the first run loops until stopped. The second must end by itself, since the main
        // thread waits for it inside Execute and nobody would ask it to stop.
        if (started.count() == 1) {
            workUntilStopped(sender);
        }
    });
    component.setOnTerminate([&](TThreadEx*) { ++terminates; });

    ASSERT_TRUE(component.Execute());
    ASSERT_TRUE(started.waitFor(1));
    const QPointer<QThread> firstRun(worker.load());
    component.Terminate(true);
    EXPECT_FALSE(component.Terminated()) << "the renewed object carries no stop request";
    EXPECT_TRUE(firstRun.isNull());

    component.setWaitThread(true);
    ASSERT_TRUE(component.Execute());
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(stoppedAtStart, 0);
    // One from the stopped run and one from the run that was waited for.
    EXPECT_EQ(terminates, 2);
}

// Terminate(false) sets the request and returns at once. Unlike after Terminate(true), the request
// stays visible in Terminated() afterwards, because the object is not renewed.
TEST_F(ThreadExTest, TerminateWithoutStopOnlyRequestsIt)
{
    Counter started;
    std::atomic<int> terminates { 0 };
    component.setOnExecute([&](TThreadEx* sender) {
        started.add();
        workUntilStopped(sender);
    });
    component.setOnTerminate([&](TThreadEx*) { ++terminates; });

    ASSERT_TRUE(component.Execute());
    ASSERT_TRUE(started.waitFor());
    EXPECT_TRUE(component.Running());
    EXPECT_FALSE(component.Terminated());
    component.Terminate(false);
    EXPECT_TRUE(component.Terminated());
    // The body ends on its own; OnTerminate arrives through the event loop.
    ASSERT_TRUE(pumpUntil([&] { return terminates == 1; }));
    // Waited for separately, as a delivered OnTerminate does not yet prove that Running() has gone
    // back to false.
    EXPECT_TRUE(pumpUntil([&] { return !component.Running(); }));
    EXPECT_FALSE(component.Suspended()) << "the object is not renewed without a stop";
}

// Counts its paints in a Counter, so that a worker can wait for a repaint done by the main thread.
class PaintProbe : public QWidget {
public:
    Counter paints;

protected:
    void paintEvent(QPaintEvent*) override { paints.add(); }
};

TEST_F(ThreadExTest, WaitWithoutLimitReturnsAfterTheRunAndKeepsTheWindowPainting)
{
    PaintProbe window;
    window.resize(40, 30);
    window.show();
    // The first paint has to be over before the base count is taken, or it could pass for the
    // repaint that the worker waits for.
    ASSERT_TRUE(pumpUntil([&] { return window.paints.count() > 0; }));
    const int paintsBefore = window.paints.count();

    std::atomic<bool> sawRepaint { false };
    std::atomic<int> terminates { 0 };
    // With one paint so far the body waits for the second. The main thread is inside Execute at
    // that time, so the paint happens only if that wait keeps processing events; otherwise the
    // wait runs out and sawRepaint stays false.
    component.setOnExecute([&](TThreadEx*) { sawRepaint = window.paints.waitFor(paintsBefore + 1); });
    component.setOnTerminate([&](TThreadEx*) { ++terminates; });
    component.setWaitThread(true);

    window.update(); // can only be painted while Execute waits
    EXPECT_TRUE(component.Execute());
    EXPECT_TRUE(sawRepaint);
    EXPECT_EQ(terminates, 1);
    EXPECT_FALSE(component.Running());
}

// When the limit passes, the run is stopped and Execute returns false, unless a handler decides to
// keep it; then Execute returns true with the body still running. The body never ends by itself,
// so each case reaches the limit.
TEST_F(ThreadExTest, WaitTimeoutAsksTheHandlerWhetherToStop)
{
    const struct {
        const char* name;
        bool handler;
        bool keepRunning;
        bool result;
    } cases[] = {
        { "no handler", false, false, false },
        { "handler leaves the stop", true, false, false },
        { "handler keeps the run", true, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TThreadEx thread;
        std::atomic<int> bodiesEnded { 0 };
        thread.setOnExecute([&](TThreadEx* sender) {
            workUntilStopped(sender);
            ++bodiesEnded;
        });
        thread.setWaitThread(true);
        thread.setWaitTimeout(100);
        int handlerCalls = 0;
        if (c.handler) {
            thread.setOnWaitTimeoutExpired([&](TThreadEx* sender, bool& terminateThread) {
                ++handlerCalls;
                EXPECT_EQ(sender, &thread);
                // The flag arrives as true, so a handler that does not touch it lets the run be
                // stopped.
                EXPECT_TRUE(terminateThread);
                terminateThread = !c.keepRunning;
            });
        }

        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(thread.Execute(), c.result);
        // Only the lower bound is tested, since a busy machine may take any time beyond it.
        EXPECT_GE(clock.elapsed(), 100);
        EXPECT_EQ(handlerCalls, c.handler ? 1 : 0);
        EXPECT_EQ(thread.Running(), c.keepRunning);
        // A false result comes after the stop is complete: the body has already ended once. A kept
        // run is still looping, so its count is 0.
        EXPECT_EQ(bodiesEnded, c.keepRunning ? 0 : 1);
        // Ends the kept run. In the other two cases nothing runs any more, and the count must stay
        // at 1.
        thread.Terminate(true);
        EXPECT_EQ(bodiesEnded, 1);
    }
}

// An error in OnExecute is reported before OnTerminate, one in OnTerminate itself after it.
// Without HandleExceptions OnException is not called, but OnTerminate still is, Execute still
// returns true and the error's text is kept all the same.
TEST_F(ThreadExTest, ErrorsOfTheEventsGoToOnExceptionOnTheMainThread)
{
    const struct {
        const char* name;
        bool handleExceptions;
        bool failInExecute;
        std::vector<std::string> events;
    } cases[] = {
        { "handled, in OnExecute", true, true, { "exception", "terminate" } },
        { "handled, in OnTerminate", true, false, { "terminate", "exception" } },
        { "unhandled, in OnExecute", false, true, { "terminate" } },
        { "unhandled, in OnTerminate", false, false, { "terminate" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TThreadEx thread;
        thread.setHandleExceptions(c.handleExceptions);
        thread.setWaitThread(true);
        // Needs no lock: the handlers add to it on the main thread, where the test also reads it.
        std::vector<std::string> events;
        const auto record = [&](const std::string& name, TThreadEx* sender) {
            EXPECT_TRUE(onMainThread()) << name;
            EXPECT_EQ(sender, &thread) << name;
            events.push_back(name);
        };
        thread.setOnExecute([&](TThreadEx*) {
            if (c.failInExecute) {
                throw std::runtime_error("scan failed");
            }
        });
        thread.setOnException([&](TThreadEx* sender) { record("exception", sender); });
        thread.setOnTerminate([&](TThreadEx* sender) {
            record("terminate", sender);
            // Throws just when the body did not, so each case has exactly one error.
            if (!c.failInExecute) {
                throw std::runtime_error("scan failed");
            }
        });

        EXPECT_TRUE(thread.Execute());
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(thread.lastErrorText(), QStringLiteral("scan failed"));
        EXPECT_FALSE(thread.Running());
    }
}

// An error of a worker ends up in the program's error log exactly once,
// wherever it was caught; one the body catches itself is its own business.
TEST_F(ThreadExTest, ErrorsOfTheWorkerAreWrittenToTheErrorLogOnce)
{
    // The place where the error is thrown. The last value differs from SyncCall in that the body
    // catches the error before it can leave OnExecute.
    enum class Where { Execute, Terminate, SyncCall, SyncCallCaughtInBody };
    const struct {
        const char* name;
        bool handleExceptions;
        Where where;
        int logged;
    } cases[] = {
        { "handled, in OnExecute", true, Where::Execute, 1 },
        { "handled, in OnTerminate", true, Where::Terminate, 1 },
        { "handled, in a synchronised call", true, Where::SyncCall, 1 },
        { "unhandled, in OnExecute", false, Where::Execute, 1 },
        { "unhandled, in OnTerminate", false, Where::Terminate, 1 },
        { "unhandled, in a synchronised call", false, Where::SyncCall, 1 },
        { "unhandled, caught by the body", false, Where::SyncCallCaughtInBody, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TThreadEx thread;
        thread.setObjectName("PictureScan");
        thread.setHandleExceptions(c.handleExceptions);
        thread.setWaitThread(true);
        thread.setOnExecute([&](TThreadEx* sender) {
            switch (c.where) {
            case Where::Execute:
                throw std::runtime_error("disk gone");
            case Where::SyncCall:
                // With HandleExceptions the error is dealt with on the main side and the body goes
                // on; without it the error is thrown again in the body and leaves OnExecute. Both
                // ways must give one log entry, not one for each thread.
                sender->Synchronize([] { throw std::runtime_error("disk gone"); });
                break;
            case Where::SyncCallCaughtInBody:
                try {
                    // Tested only without HandleExceptions, because otherwise the error would not
                    // reach this catch.
                    sender->Synchronize([] { throw std::runtime_error("disk gone"); });
                } catch (const std::runtime_error&) {
                }
                break;
            case Where::Terminate:
                break;
            }
        });
        thread.setOnTerminate([&](TThreadEx*) {
            if (c.where == Where::Terminate) {
                throw std::runtime_error("disk gone");
            }
        });
        // The log belongs to the whole program and still holds the entries of earlier cases, so
        // only those added behind this count are judged.
        const QStringList before = vx::ProgramErrorLog().entries();
        EXPECT_TRUE(thread.Execute());
        const QStringList after = vx::ProgramErrorLog().entries();
        const QStringList added = after.mid(before.size());
        ASSERT_EQ(added.size(), c.logged) << added.join('\n').toStdString();
        if (c.logged > 0) {
            // Compares the end only, as the text before the > is not part of what is tested. The
            // object name set above tells which worker failed.
            EXPECT_TRUE(added.first().endsWith(">Worker thread PictureScan: disk gone"))
                << added.first().toStdString();
        }
    }
}

// Each call has to be finished when Synchronize returns, which the worker tests by looking at what
// the call has changed.
TEST_F(ThreadExTest, SynchronisedCallsRunOnTheMainThreadInOrderAndReturnAfterRunning)
{
    constexpr int calls = 50;
    std::vector<int> order;
    std::atomic<int> offMain { 0 };
    std::atomic<int> returnedEarly { 0 };
    component.setOnExecute([&](TThreadEx* sender) {
        for (int i = 0; i < calls; ++i) {
            sender->Synchronize([&order, &offMain, i] {
                offMain += !onMainThread();
                order.push_back(i);
            });
            // Reads the vector without a lock, which is sound only because the call that changed
            // it is over and the next is not yet made. After the call with i = 0 the size must be
            // 1; a call that was merely queued would leave it behind.
            returnedEarly += order.size() != std::size_t(i + 1);
        }
    });
    // The wait inside Execute also serves the calls; the worker would block in the first one if
    // nobody did.
    component.setWaitThread(true);

    ASSERT_TRUE(component.Execute());
    std::vector<int> expected(calls);
    for (int i = 0; i < calls; ++i) {
        expected[std::size_t(i)] = i;
    }
    EXPECT_EQ(order, expected);
    EXPECT_EQ(offMain, 0);
    EXPECT_EQ(returnedEarly, 0);

    bool ran = false;
    component.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran) << "a call made on the main thread runs at once";
}

// The same error takes two ways. With HandleExceptions Synchronize returns normally, so wentOn is
// set and caught stays empty; without it the body's catch gets the error and wentOn stays false.
// lastErrorText holds the message in both cases, even where the body caught the error.
TEST_F(ThreadExTest, SynchronisedErrorsReachTheWorkerOnlyWithoutHandleExceptions)
{
    for (const bool handleExceptions : { true, false }) {
        SCOPED_TRACE(handleExceptions ? "HandleExceptions" : "without HandleExceptions");
        TThreadEx thread;
        thread.setHandleExceptions(handleExceptions);
        thread.setWaitThread(true);
        std::atomic<bool> thrownOnMain { false };
        std::atomic<bool> wentOn { false };
        std::string caught;
        thread.setOnExecute([&](TThreadEx* sender) {
            try {
                sender->Synchronize([&] {
                    thrownOnMain = onMainThread();
                    throw std::runtime_error("grid full");
                });
                wentOn = true;
            } catch (const std::runtime_error& e) {
                caught = e.what();
            }
        });

        ASSERT_TRUE(thread.Execute());
        EXPECT_TRUE(thrownOnMain);
        EXPECT_EQ(wentOn, handleExceptions);
        EXPECT_EQ(caught, handleExceptions ? "" : "grid full");
        EXPECT_EQ(thread.lastErrorText(), QStringLiteral("grid full"));
    }
}

// Here the main thread waits for the worker while the worker waits for the main thread.
// Terminate(true) therefore has to serve pending calls during its wait, or neither would go on.
TEST_F(ThreadExTest, StopWhileTheWorkerIsInsideSynchronizeReturns)
{
    Counter started;
    std::atomic<int> served { 0 };
    std::atomic<int> terminates { 0 };
    component.setOnExecute([&](TThreadEx* sender) {
        started.add();
        // The call comes before the test of the flag, so at least one is made even if the stop
        // request is already set.
        do {
            sender->Synchronize([&] { ++served; });
        } while (!sender->Terminated());
    });
    component.setOnTerminate([&](TThreadEx*) { ++terminates; });

    ASSERT_TRUE(component.Execute());
    // No event is processed from here on: the worker is blocked in its first
    // call, or about to be, when the stop begins.
    ASSERT_TRUE(started.waitFor());
    {
        // A tighter limit than the fixture's. The braces end its life right after the stop, so the
        // checks below are not timed.
        Watchdog watchdog("Terminate(true) while the worker is inside Synchronize", 5s);
        component.Terminate(true);
    }
    EXPECT_GE(served, 1) << "the pending call was served";
    EXPECT_EQ(terminates, 1);
    EXPECT_FALSE(component.Running());
}

// With the owner marked as being destroyed, Synchronize drops its call and returns, OnTerminate is
// left out, and Execute reports success without starting a body.
TEST_F(ThreadExTest, WhileTheOwnerIsBeingDestroyedNothingRunsOnTheMainThread)
{
    Counter started, go, returned;
    std::atomic<bool> synchronisedRan { false };
    std::atomic<int> executes { 0 };
    std::atomic<int> terminates { 0 };
    component.setOnExecute([&](TThreadEx* sender) {
        ++executes;
        started.add();
        // Holds the body until the mark is set, so that its Synchronize call surely comes after
        // it.
        go.waitFor();
        sender->Synchronize([&] { synchronisedRan = true; });
        returned.add();
    });
    component.setOnTerminate([&](TThreadEx*) { ++terminates; });

    ASSERT_TRUE(component.Execute());
    ASSERT_TRUE(started.waitFor());
    component.setOwnerDestroying(true);
    go.add();
    // Not pumping: a call that waited for the main thread would never return.
    EXPECT_TRUE(returned.waitFor());
    component.Terminate(true);
    component.setWaitThread(true);
    // Returns true although nothing is started; the count of executes below shows that no second
    // body ran.
    EXPECT_TRUE(component.Execute());
    QCoreApplication::processEvents(); // stray nudges of the dropped calls
    EXPECT_FALSE(synchronisedRan);
    EXPECT_EQ(terminates, 0);
    EXPECT_EQ(executes, 1) << "no body starts while the owner is being destroyed";
}

// Unlike Terminate(true), which serves a pending call, the destructor drops it. The blocked worker
// must still be released and find the stop request, or its loop would not end and the destructor
// would wait for ever.
TEST_F(ThreadExTest, DestroyingTheComponentStopsAWorkerBlockedInSynchronize)
{
    auto thread = std::make_unique<TThreadEx>();
    Counter started;
    std::atomic<int> served { 0 };
    std::atomic<int> terminates { 0 };
    thread->setOnExecute([&](TThreadEx* sender) {
        started.add();
        do {
            sender->Synchronize([&] { ++served; });
        } while (!sender->Terminated());
    });
    thread->setOnTerminate([&](TThreadEx*) { ++terminates; });

    ASSERT_TRUE(thread->Execute());
    ASSERT_TRUE(started.waitFor());
    {
        Watchdog watchdog("destroying the component while the worker is inside Synchronize", 5s);
        // Destroys the component while the counters its handlers refer to are still alive.
        thread.reset();
    }
    QCoreApplication::processEvents(); // stray nudges of the dropped calls
    // The main thread has processed no event since the start, so a count above 0 could only come
    // from the destructor.
    EXPECT_EQ(served, 0) << "calls pending at destruction are dropped";
    EXPECT_EQ(terminates, 0);
}

// Setting Suspended to false starts a run as Execute does. Setting it to true during a run changes
// nothing: the body still goes on to its end.
TEST_F(ThreadExTest, SuspendedUntilStartedAndNeverSuspendedWhileRunning)
{
    Counter started, go, ended;
    component.setOnExecute([&](TThreadEx*) {
        started.add();
        // Keeps the run open while the test looks at Suspended and tries to set it.
        go.waitFor();
        ended.add();
    });

    EXPECT_TRUE(component.Suspended());
    component.setSuspended(false);
    ASSERT_TRUE(started.waitFor());
    EXPECT_FALSE(component.Suspended());
    component.setSuspended(true);
    EXPECT_FALSE(component.Suspended());
    go.add();
    EXPECT_TRUE(ended.waitFor()) << "the run went on";
    component.Terminate(true);
    EXPECT_TRUE(component.Suspended()) << "the renewed object waits to be started";
}

// The body and OnTerminate are themselves part of the run, so waiting there for its end would
// never finish. Terminate(true) then only sets the request, and Execute refuses with false instead
// of starting anew.
TEST_F(ThreadExTest, WhereTheRunCannotBeAwaitedAStopIsOnlyRequested)
{
    for (const bool fromBody : { true, false }) {
        SCOPED_TRACE(fromBody ? "from the body" : "from OnTerminate");
        TThreadEx thread;
        thread.setWaitThread(true);
        std::atomic<int> executes { 0 };
        // This flag and the next start out as the opposite of what is expected, so the test fails
        // if tryToRestart is never called.
        std::atomic<bool> restarted { true };
        std::atomic<bool> stopRequested { false };
        const auto tryToRestart = [&](TThreadEx* sender) {
            sender->Terminate(true);
            stopRequested = sender->Terminated();
            restarted = sender->Execute();
        };
        thread.setOnExecute([&](TThreadEx* sender) {
            ++executes;
            if (fromBody) {
                tryToRestart(sender);
            }
        });
        if (!fromBody) {
            thread.setOnTerminate(tryToRestart);
        }

        EXPECT_TRUE(thread.Execute());
        EXPECT_TRUE(stopRequested);
        EXPECT_FALSE(restarted);
        // The refused Execute must not have started a second body, neither at once nor later in
        // the wait.
        EXPECT_EQ(executes, 1);
    }
}

} // namespace
