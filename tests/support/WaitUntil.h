#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace vx::test {

// Waits for a state while the program's windows and processes work; false
// only when the generous ceiling passed without it, so that a loaded machine
// makes a test slower, never wrong.
inline bool waitUntil(const std::function<bool()>& state, int ceilingMs = 60000)
{
    const QDeadlineTimer ceiling(ceilingMs);
    while (!state()) {
        if (ceiling.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace vx::test
