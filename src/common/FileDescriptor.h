#pragma once

#include <QByteArray>
#include <QString>

namespace vx {

// Owns an open POSIX file descriptor and closes it when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1);
    // Gives the descriptor up without closing it: for a close that is checked.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Writes all of `bytes` to `fd`, going on after interrupted writes. Returns 0
// or the error number (a write that makes no progress counts as a full disk).
int writeAllBytes(int fd, const QByteArray& bytes);

// The words a user reads for a failed file operation's errno.
QString fileErrorReason(int error);

} // namespace vx
