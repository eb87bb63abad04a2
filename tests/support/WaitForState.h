#pragma once

// Tests wait for a state, never for a time: events keep flowing until the
// state holds. The limit only guards against a hang; a heavily loaded machine
// may take long to get anywhere.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace vx::test {

constexpr int kWatchdogMs = 120000;

// Processes events until done() holds; false once limitMs have passed.
template <class Done> bool processEventsUntil(Done done, int limitMs = kWatchdogMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace vx::test
