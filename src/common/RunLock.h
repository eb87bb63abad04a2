#pragma once

#include <QString>

namespace vx {

// What a run of the program is doing with a folder while it holds its lock.
enum class RunKind { Backup, Restore, Import };

// A lock between runs of the program on one folder (a shows root, a data
// folder): backups, restores and imports of one folder exclude each other.
// It lives in the program's state folder ("locks/", a file named after the
// folder's path), never beside the folder, and is held for as long as the
// object lives; a run that is killed lets go of it with its last breath.
class RunLock {
public:
    enum class State {
        Taken, // this run holds it
        HeldByAnother, // another run holds it: heldBy() tells what it does
        NotTaken, // none could be taken (the state folder cannot be written,
                  // or its file system keeps no locks): why() tells
    };

    RunLock() = default;
    ~RunLock();
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock of folder (a real path: the caller resolves links) for
    // kind, without waiting.
    static RunLock take(const QString& folder, RunKind kind);

    State state() const { return m_state; }
    RunKind heldBy() const { return m_heldBy; }
    QString why() const { return m_why; }

private:
    int m_fd = -1;
    State m_state = State::NotTaken;
    RunKind m_heldBy = RunKind::Backup;
    QString m_why;
};

} // namespace vx
