#include "common/RunLock.h"

#include "common/FileDescriptor.h"
#include "common/Folders.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

// The lock file's first byte is the lock itself; the byte after it for each
// kind tells what its holder does. A run takes its kind's byte before the
// first one, so that a run that finds the first one held always finds the
// holder's kind as well.
constexpr int kKinds = 3;

bool lockRange(int fd, short type, int byte, int command = F_OFD_SETLK)
{
    struct flock range { };
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    return ::fcntl(fd, command, &range) == 0 && (command != F_OFD_GETLK || range.l_type == F_UNLCK);
}

int kindByte(RunKind kind)
{
    return 1 + int(kind);
}

} // namespace

RunLock::~RunLock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

RunLock::RunLock(RunLock&& other) noexcept
    : m_fd(other.m_fd)
    , m_state(other.m_state)
    , m_heldBy(other.m_heldBy)
    , m_why(std::move(other.m_why))
{
    other.m_fd = -1;
    other.m_state = State::NotTaken;
}

RunLock& RunLock::operator=(RunLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.m_fd;
        m_state = other.m_state;
        m_heldBy = other.m_heldBy;
        m_why = std::move(other.m_why);
        other.m_fd = -1;
        other.m_state = State::NotTaken;
    }
    return *this;
}

RunLock RunLock::take(const QString& folder, RunKind kind)
{
    RunLock lock;
    const QString locks = Folders::instance().stateDir() + QStringLiteral("locks/");
    const QByteArray path = QFile::encodeName(locks)
        + QCryptographicHash::hash(
            QFile::encodeName(withoutTrailingSlash(folder)), QCryptographicHash::Sha256)
              .toHex();
    if (!QDir().mkpath(locks)) {
        lock.m_why = locks + QStringLiteral(": the folder cannot be made");
        return lock;
    }
    FileDescriptor fd(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        lock.m_why = QFile::decodeName(path) + QStringLiteral(": ") + fileErrorReason(errno);
        return lock;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!lockRange(fd.get(), F_WRLCK, kindByte(kind))) {
            if (noLocksHere()) {
                lock.m_why = locks + QStringLiteral(": the file system keeps no locks");
                return lock;
            }
            lock.m_state = State::HeldByAnother; // another run of the same kind
            lock.m_heldBy = kind;
            return lock;
        }
        if (lockRange(fd.get(), F_WRLCK, 0)) {
            lock.m_fd = fd.release();
            lock.m_state = State::Taken;
            return lock;
        }
        lockRange(fd.get(), F_UNLCK, kindByte(kind));
        for (int other = 0; other < kKinds; ++other) {
            if (!lockRange(fd.get(), F_WRLCK, kindByte(RunKind(other)), F_OFD_GETLK)) {
                lock.m_state = State::HeldByAnother;
                lock.m_heldBy = RunKind(other);
                return lock;
            }
        }
        // Its holder let go in between: taken again.
    }
    lock.m_why = QFile::decodeName(path) + QStringLiteral(": it changes hands all the time");
    return lock;
}

} // namespace vx
