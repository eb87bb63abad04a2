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

const char* const kKindWords[] = { "backup", "restore", "import" };

QByteArray kindWord(RunKind kind)
{
    return kKindWords[int(kind)];
}

RunKind kindOf(const QByteArray& word)
{
    for (int i = 0; i < 3; ++i) {
        if (word == kKindWords[i]) {
            return RunKind(i);
        }
    }
    return RunKind::Backup;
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
    if (!takeOwnerLock(fd.get())) {
        if (noLocksHere()) {
            lock.m_why = locks + QStringLiteral(": the file system keeps no locks");
            return lock;
        }
        QByteArray word(16, Qt::Uninitialized);
        const ssize_t got = ::pread(fd.get(), word.data(), size_t(word.size()), 0);
        word.truncate(got < 0 ? 0 : got);
        lock.m_state = State::HeldByAnother;
        lock.m_heldBy = kindOf(word.left(word.indexOf('\n')));
        return lock;
    }
    // What this run does, for another that finds the lock held; then the
    // folder, for whoever reads the file.
    const QByteArray content = kindWord(kind) + '\n' + QFile::encodeName(folder) + '\n';
    if (::ftruncate(fd.get(), 0) == 0) {
        ::pwrite(fd.get(), content.constData(), size_t(content.size()), 0);
    }
    lock.m_fd = fd.release();
    lock.m_state = State::Taken;
    return lock;
}

} // namespace vx
