#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QEventLoop;

namespace vx {

class TEventThread;

// Runs its OnExecute handler on a worker thread and delivers OnTerminate and
// OnException on the thread the component lives in (the main thread). The
// worker hands work that touches the user interface to the main thread with
// Synchronize, which blocks until the call has run there.
//
// Every run has a thread object of its own: each stop renews it, keeping the
// priority and the three events, so the component can be executed again. The
// component owns that object; nothing frees itself behind its back.
//
// Stopping is cooperative. Terminate sets a request that the body reads with
// Terminated() (or its owner's own cancel flag); a thread is never killed and a
// running thread is never suspended from outside, as neither can be done
// without risking a lock held forever.
//
// Every wait of the main thread for the worker keeps serving the worker's
// synchronised calls, so a worker blocked in Synchronize always gets through
// and a stop cannot deadlock. Two calls cannot wait for the run and therefore
// only request the stop: Terminate(true) and Execute made from the worker
// itself or from inside one of this component's synchronised calls (the
// worker is blocked on that very call). Delete the component from its own
// handlers only with deleteLater().
class TThreadEx : public QObject {
    Q_OBJECT
public:
    enum class TThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };
    using TNotifyEvent = std::function<void(TThreadEx* sender)>;
    using TWaitTimeoutEvent = std::function<void(TThreadEx* sender, bool& terminateThread)>;

    explicit TThreadEx(QObject* parent = nullptr);
    // Stops a running thread (its pending synchronised calls and OnTerminate
    // are dropped, as for a destroyed owner) and frees the thread object.
    ~TThreadEx() override;

    // With true, errors of OnExecute and OnTerminate go to OnException and
    // errors of synchronised calls stay on the main thread. With false, an
    // error of a synchronised call is raised again in the worker, and an error
    // of OnExecute ends the body without OnException; OnTerminate still runs.
    bool HandleExceptions() const { return m_handleExceptions; }
    void setHandleExceptions(bool value) { m_handleExceptions = value; }

    // Applied when the run starts, and at once to a running thread. Reading
    // gives Normal while the thread takes the main thread's scheduling.
    TThreadPriority Priority() const;
    void setPriority(TThreadPriority value);

    // True until the current thread object has been started (by Execute, or
    // by setting false). Setting true on a started thread changes nothing.
    bool Suspended() const;
    void setSuspended(bool value);

    // Execute waits for the run to end, the event loop running meanwhile.
    bool WaitThread() const { return m_waitThread; }
    void setWaitThread(bool value) { m_waitThread = value; }
    // Limit of that wait in milliseconds, measured from the start; 0 = none.
    quint32 WaitTimeout() const { return m_waitTimeout; }
    void setWaitTimeout(quint32 milliseconds) { m_waitTimeout = milliseconds; }

    // Runs on the worker.
    TNotifyEvent OnExecute() const;
    void setOnExecute(TNotifyEvent handler);
    // Runs on the main thread after an error of OnExecute or OnTerminate;
    // lastErrorText() says which.
    TNotifyEvent OnException() const;
    void setOnException(TNotifyEvent handler);
    // Runs on the main thread when a run ends, however it ended.
    TNotifyEvent OnTerminate() const;
    void setOnTerminate(TNotifyEvent handler);
    // Called when the wait of Execute runs out; leave terminateThread true to
    // stop the run, set it false to let it go on.
    TWaitTimeoutEvent OnWaitTimeoutExpired() const { return m_onWaitTimeoutExpired; }
    void setOnWaitTimeoutExpired(TWaitTimeoutEvent handler) { m_onWaitTimeoutExpired = std::move(handler); }

    // Stops a running thread, then starts a new run. Returns false only when
    // the wait timed out and the run was stopped (or when called where it
    // cannot wait, see above).
    bool Execute();
    // Called on the worker: runs method on the main thread and returns when it
    // has run. Does nothing while the owner is being destroyed.
    void Synchronize(const std::function<void()>& method);
    // Requests the stop; with stop, also waits for the run to end and renews
    // the thread object.
    void Terminate(bool stop);
    // The stop request of the current run, for the body to test.
    bool Terminated() const;
    // True while the thread procedure runs.
    bool Running() const;

    // The message of the last error caught from OnExecute, OnTerminate or a
    // synchronised call; OnException itself is only told the sender. Each
    // such error is also written to the program's error log, once: an error
    // of a synchronised call that is raised again in the worker is logged
    // only when it leaves the body there.
    QString lastErrorText() const;

    // The owning window sets this at the start of its teardown: from then on
    // synchronised calls and OnTerminate are dropped and no new body starts.
    void setOwnerDestroying(bool destroying);
    bool ownerDestroying() const { return m_destroying; }

private:
    friend class TEventThread;

    struct SyncCall {
        const std::function<void()>& method;
        std::exception_ptr error;
        bool done = false;
    };

    void threadProcedure(TEventThread& run);
    void executeStep(TEventThread& run);
    void terminateStep(TEventThread& run);
    // Runs an event; with HandleExceptions an error is kept and false returned.
    bool runHandled(const TNotifyEvent& handler);
    void startThread();
    bool startAndWait();
    void waitForProcedureEnd();
    void renewThread();
    bool canWaitForRun() const;
    bool onOwnThread() const;
    void drainSyncCalls();
    void runSyncCall(SyncCall& call);
    void rememberError(const std::exception_ptr& error);
    // Writes an error that would otherwise go unnoticed into the program's
    // error log, naming the component by its object name.
    void logError(const std::exception_ptr& error) const noexcept;

    std::unique_ptr<TEventThread> m_thread;
    std::atomic<bool> m_handleExceptions { true };
    std::atomic<bool> m_destroying { false };
    bool m_waitThread = false;
    quint32 m_waitTimeout = 0;
    TWaitTimeoutEvent m_onWaitTimeoutExpired;
    QEventLoop* m_waitLoop = nullptr; // the innermost wait of Execute, main thread only
    int m_syncDepth = 0; // synchronised calls running now, main thread only

    // Standard primitives rather than Qt's so that ThreadSanitizer sees them.
    std::mutex m_syncMutex; // guards m_syncQueue and every run's procedureEnded
    std::condition_variable m_syncCond;
    std::deque<SyncCall*> m_syncQueue;

    mutable std::mutex m_errorMutex;
    QString m_lastErrorText;
};

} // namespace vx
