#include "common/ThreadEx.h"

#include "common/ErrorLog.h"

#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <array>
#include <climits>
#include <utility>

namespace vx {

namespace {

// Indexed by TThreadPriority.
constexpr std::array<QThread::Priority, 7> kPriorities = {
    QThread::IdlePriority,
    QThread::LowestPriority,
    QThread::LowPriority,
    QThread::NormalPriority,
    QThread::HighPriority,
    QThread::HighestPriority,
    QThread::TimeCriticalPriority,
};

QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

// One run of the component. The events live here so that a renewed object
// takes them over; they are read by the worker and set on the main thread,
// hence the lock.
class TEventThread final : public QThread {
public:
    enum Event { ExecuteEvent, ExceptionEvent, TerminateEvent, EventCount };

    explicit TEventThread(TThreadEx& owner)
        : m_owner(owner)
    {
    }

    // The component waits for every run it started before it frees the
    // object; this only keeps a stray running thread from being destroyed.
    ~TEventThread() override
    {
        terminated = true;
        wait();
    }

    TThreadEx::TNotifyEvent event(Event which) const
    {
        std::lock_guard lock(m_eventMutex);
        return m_events[which];
    }

    bool hasEvent(Event which) const
    {
        std::lock_guard lock(m_eventMutex);
        return bool(m_events[which]);
    }

    void call(Event which, TThreadEx* sender) const
    {
        if (const TThreadEx::TNotifyEvent handler = event(which)) {
            handler(sender);
        }
    }

    void setEvent(Event which, TThreadEx::TNotifyEvent handler)
    {
        std::lock_guard lock(m_eventMutex);
        m_events[which] = std::move(handler);
    }

    void takeOverEvents(const TEventThread& other)
    {
        std::scoped_lock lock(m_eventMutex, other.m_eventMutex);
        m_events = other.m_events;
    }

    std::atomic<bool> terminated { false };
    std::atomic<bool> running { false };
    std::atomic<bool> started { false };
    bool procedureEnded = false; // guarded by the owner's m_syncMutex
    QThread::Priority priority = QThread::InheritPriority; // main thread only

protected:
    void run() override { m_owner.threadProcedure(*this); }

private:
    TThreadEx& m_owner;
    mutable std::mutex m_eventMutex;
    std::array<TThreadEx::TNotifyEvent, EventCount> m_events;
};

TThreadEx::TThreadEx(QObject* parent)
    : QObject(parent)
    , m_thread(std::make_unique<TEventThread>(*this))
{
}

TThreadEx::~TThreadEx()
{
    m_destroying = true;
    if (m_waitLoop) {
        m_waitLoop->quit();
    }
    m_thread->terminated = true;
    waitForProcedureEnd();
}

TThreadEx::TThreadPriority TThreadEx::Priority() const
{
    for (std::size_t i = 0; i < kPriorities.size(); ++i) {
        if (kPriorities[i] == m_thread->priority) {
            return TThreadPriority(i);
        }
    }
    return TThreadPriority::Normal;
}

void TThreadEx::setPriority(TThreadPriority value)
{
    m_thread->priority = kPriorities[std::size_t(value)];
    if (m_thread->isRunning()) {
        m_thread->setPriority(m_thread->priority);
    }
}

bool TThreadEx::Suspended() const
{
    return !m_thread->started;
}

void TThreadEx::setSuspended(bool value)
{
    if (!value) {
        startThread();
    }
}

TThreadEx::TNotifyEvent TThreadEx::OnExecute() const
{
    return m_thread->event(TEventThread::ExecuteEvent);
}

void TThreadEx::setOnExecute(TNotifyEvent handler)
{
    m_thread->setEvent(TEventThread::ExecuteEvent, std::move(handler));
}

TThreadEx::TNotifyEvent TThreadEx::OnException() const
{
    return m_thread->event(TEventThread::ExceptionEvent);
}

void TThreadEx::setOnException(TNotifyEvent handler)
{
    m_thread->setEvent(TEventThread::ExceptionEvent, std::move(handler));
}

TThreadEx::TNotifyEvent TThreadEx::OnTerminate() const
{
    return m_thread->event(TEventThread::TerminateEvent);
}

void TThreadEx::setOnTerminate(TNotifyEvent handler)
{
    m_thread->setEvent(TEventThread::TerminateEvent, std::move(handler));
}

bool TThreadEx::Execute()
{
    if (!canWaitForRun()) {
        m_thread->terminated = true;
        qWarning("TThreadEx::Execute: cannot restart the run from the worker or a synchronised call");
        return false;
    }
    Terminate(true);
    if (!m_waitThread) {
        startThread();
        return true;
    }
    return startAndWait();
}

void TThreadEx::Synchronize(const std::function<void()>& method)
{
    if (m_destroying || !method) {
        return;
    }
    SyncCall call { method };
    if (onOwnThread()) {
        runSyncCall(call);
    } else {
        std::unique_lock lock(m_syncMutex);
        m_syncQueue.push_back(&call);
        // A stop wait picks the call up through the condition, the event loop
        // through the queued nudge.
        m_syncCond.notify_all();
        QMetaObject::invokeMethod(
            this, [this] { drainSyncCalls(); }, Qt::QueuedConnection);
        m_syncCond.wait(lock, [&call] { return call.done; });
    }
    if (call.error && !m_handleExceptions) {
        std::rethrow_exception(call.error);
    }
}

void TThreadEx::Terminate(bool stop)
{
    m_thread->terminated = true;
    if (!stop) {
        return;
    }
    if (!canWaitForRun()) {
        qWarning("TThreadEx::Terminate: cannot wait for the run from the worker or a synchronised call");
        return;
    }
    waitForProcedureEnd();
    renewThread();
}

bool TThreadEx::Terminated() const
{
    return m_thread->terminated;
}

bool TThreadEx::Running() const
{
    return m_thread->running;
}

QString TThreadEx::lastErrorText() const
{
    std::lock_guard lock(m_errorMutex);
    return m_lastErrorText;
}

void TThreadEx::setOwnerDestroying(bool destroying)
{
    m_destroying = destroying;
    if (destroying && m_waitLoop) {
        m_waitLoop->quit();
    }
}

void TThreadEx::threadProcedure(TEventThread& run)
{
    run.running = true;
    // Without HandleExceptions an error ends the body as it would end the
    // thread, but an exception may not leave a thread's function: it would
    // abort the whole program.
    try {
        executeStep(run);
    } catch (...) {
        rememberError(std::current_exception());
        logError(std::current_exception());
    }
    run.running = false;
    try {
        terminateStep(run);
    } catch (...) {
        rememberError(std::current_exception());
        logError(std::current_exception());
    }
    // Notified under the lock: once the main thread sees the end, this
    // thread no longer touches the component.
    std::lock_guard lock(m_syncMutex);
    run.procedureEnded = true;
    m_syncCond.notify_all();
}

void TThreadEx::executeStep(TEventThread& run)
{
    if (m_destroying) {
        return;
    }
    if (!runHandled(run.event(TEventThread::ExecuteEvent)) && !m_destroying
        && run.hasEvent(TEventThread::ExceptionEvent)) {
        Synchronize([this, &run] { run.call(TEventThread::ExceptionEvent, this); });
    }
}

void TThreadEx::terminateStep(TEventThread& run)
{
    if (!run.hasEvent(TEventThread::TerminateEvent)) {
        return;
    }
    Synchronize([this, &run] {
        if (!runHandled(run.event(TEventThread::TerminateEvent))) {
            run.call(TEventThread::ExceptionEvent, this);
        }
    });
}

bool TThreadEx::runHandled(const TNotifyEvent& handler)
{
    if (!handler) {
        return true;
    }
    if (!m_handleExceptions) {
        handler(this);
        return true;
    }
    try {
        handler(this);
        return true;
    } catch (...) {
        rememberError(std::current_exception());
        logError(std::current_exception());
        return false;
    }
}

void TThreadEx::startThread()
{
    if (!m_thread->started.exchange(true)) {
        m_thread->start(m_thread->priority);
    }
}

bool TThreadEx::startAndWait()
{
    QPointer<TEventThread> run(m_thread.get());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    bool timedOut = false;
    // Connected before the start so that a short run cannot end unnoticed;
    // a nested Execute that renews the object ends this wait as well.
    connect(run, &QThread::finished, &loop, &QEventLoop::quit);
    connect(run, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QEventLoop* const outerLoop = std::exchange(m_waitLoop, &loop);
    startThread();
    if (m_waitTimeout > 0) {
        timer.start(int(std::min<quint32>(m_waitTimeout, INT_MAX)));
    }
    // Also ends when the application quits or the owner is being destroyed.
    loop.exec();
    m_waitLoop = outerLoop;

    // A renewed object (the run pointer cleared) means the run was stopped meanwhile.
    if (!timedOut || run != m_thread.get() || m_destroying) {
        return true;
    }
    {
        std::lock_guard lock(m_syncMutex);
        if (m_thread->procedureEnded) {
            return true;
        }
    }
    bool terminateThread = true;
    if (m_onWaitTimeoutExpired) {
        m_onWaitTimeoutExpired(this, terminateThread);
    }
    if (terminateThread) {
        Terminate(true);
    }
    return !terminateThread;
}

void TThreadEx::waitForProcedureEnd()
{
    TEventThread& run = *m_thread;
    if (!run.started) {
        return;
    }
    if (onOwnThread()) {
        // Only this component's synchronised calls are let through here: the
        // worker may be blocked in one of them, and nothing else may run
        // while the caller believes it is waiting.
        std::unique_lock lock(m_syncMutex);
        while (!run.procedureEnded) {
            if (m_syncQueue.empty()) {
                m_syncCond.wait(lock);
                continue;
            }
            lock.unlock();
            drainSyncCalls();
            lock.lock();
        }
    }
    run.wait();
}

// Kept out of line: the thread sanitizer cannot see that QThread::wait()
// ordered Qt's own clean-up of the finished thread before the old object is
// freed here (Qt is not instrumented), and scripts/tsan.supp names this
// function for that report.
[[gnu::noinline]] void TThreadEx::renewThread()
{
    auto fresh = std::make_unique<TEventThread>(*this);
    fresh->priority = m_thread->priority;
    fresh->takeOverEvents(*m_thread);
    m_thread = std::move(fresh);
}

bool TThreadEx::canWaitForRun() const
{
    if (QThread::currentThread() == m_thread.get()) {
        return false;
    }
    return !onOwnThread() || m_syncDepth == 0;
}

bool TThreadEx::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

void TThreadEx::drainSyncCalls()
{
    std::unique_lock lock(m_syncMutex);
    while (!m_syncQueue.empty()) {
        SyncCall* const call = m_syncQueue.front();
        m_syncQueue.pop_front();
        lock.unlock();
        runSyncCall(*call);
        lock.lock();
        // The worker may return, and its call vanish, as soon as this is seen.
        call->done = true;
        m_syncCond.notify_all();
    }
}

void TThreadEx::runSyncCall(SyncCall& call)
{
    if (m_destroying) {
        return;
    }
    ++m_syncDepth;
    try {
        call.method();
    } catch (...) {
        call.error = std::current_exception();
        rememberError(call.error);
        if (m_handleExceptions) {
            // Kept here, the worker never sees it: the log is all that is left.
            logError(call.error);
        }
    }
    --m_syncDepth;
}

void TThreadEx::rememberError(const std::exception_ptr& error)
{
    const QString text = errorText(error);
    std::lock_guard lock(m_errorMutex);
    m_lastErrorText = text;
}

void TThreadEx::logError(const std::exception_ptr& error) const noexcept
{
    try {
        const QString name = objectName();
        ProgramErrorLog().add(ProgramErrorLog().category(),
            QStringLiteral("Worker thread") + (name.isEmpty() ? QString() : QLatin1Char(' ') + name)
                + QStringLiteral(": ") + errorText(error));
    } catch (...) {
        // nothing more can be done for it
    }
}

} // namespace vx
