/*
 * A socket notifier on the pipe's read end wakes the event loop, which drains the pipe and runs
 * the callback. The handler reaches the write end only through a file-wide descriptor, so a second
 * watch would take it over. Set-up publishes that descriptor before it installs the handler;
 * teardown restores the default first and closes the pipe last.
 */
#include "platform/EndSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

volatile sig_atomic_t g_endPipe = -1;

extern "C" void onEndSignal(int)
{
    // write may change errno under the code that the signal interrupted.
    const int saved = errno;
    if (g_endPipe >= 0) {
        const char byte = 'T';
        [[maybe_unused]] const ssize_t n = ::write(g_endPipe, &byte, 1);
    }
    errno = saved;
}

} // namespace

EndSignalWatch::EndSignalWatch(std::function<void()> onEnd, QObject* parent)
    : QObject(parent)
    , m_onEnd(std::move(onEnd))
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Several signals may have left several bytes by now; reading them all turns them into one
        // call.
        while (::read(m_pipe[0], bytes, sizeof bytes) > 0) { }
        if (m_onEnd) {
            m_onEnd();
        }
    });
    g_endPipe = m_pipe[1];
    struct sigaction action { };
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        g_endPipe = -1;
        delete m_notifier;
        m_notifier = nullptr;
    }
}

EndSignalWatch::~EndSignalWatch()
{
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    g_endPipe = -1;
    delete m_notifier;
    for (const int fd : m_pipe) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

} // namespace vx
