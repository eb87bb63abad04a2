#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace vx {

// Turns SIGTERM (what a desktop sends at logout, what `kill` sends) into a
// call in the event loop of the thread that made this object, so that the
// program can end as on its own close. The signal handler only writes one
// byte into a pipe; nothing of Qt runs in it. While the object lives, SIGTERM
// no longer ends the process by itself; afterwards its default comes back.
// One at a time.
class EndSignalWatch : public QObject {
public:
    explicit EndSignalWatch(std::function<void()> onEnd, QObject* parent = nullptr);
    ~EndSignalWatch() override;
    EndSignalWatch(const EndSignalWatch&) = delete;
    EndSignalWatch& operator=(const EndSignalWatch&) = delete;

    // False when the pipe or the handler could not be set up: SIGTERM then
    // keeps its default.
    bool active() const { return m_notifier != nullptr; }

private:
    std::function<void()> m_onEnd;
    int m_pipe[2] = { -1, -1 };
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vx
