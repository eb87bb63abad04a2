#include "common/ReplacingFile.h"

#include "common/NotedPlaces.h"
#include "common/PrivateFolders.h"

#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

QByteArray randomName(const QByteArray& prefix)
{
    return prefix + '-' + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// The path of the folder open as dirFd, as a note of places takes it.
QByteArray folderPath(int dirFd)
{
    char buffer[4096];
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(dirFd);
    const ssize_t got = ::readlink(self.constData(), buffer, sizeof buffer);
    return got > 0 && size_t(got) < sizeof buffer ? QByteArray(buffer, got) : QByteArray();
}

} // namespace

ReplacingFile::ReplacingFile() = default;

ReplacingFile::~ReplacingFile()
{
    removeNamed();
}

void ReplacingFile::removeNamed()
{
    if (m_tempName.isEmpty()) {
        return;
    }
    if (::unlinkat(m_dir, m_tempName.constData(), 0) == 0) {
        if (m_watch) {
            m_watch->gone();
        }
    } else if (!m_watch) {
        // A name it was given for its rename stays: the next start must find it.
        const QByteArray folder = folderPath(m_dir);
        if (!folder.isEmpty() && notePlace(PlaceKind::Files, folder, m_prefix)) {
            keepNoteOfPlaces();
        }
    }
    m_tempName.clear();
}

int ReplacingFile::open(int dirFd, const QByteArray& name, const QByteArray& base)
{
    m_dir = dirFd;
    m_name = name;
    m_prefix = privateFilePrefix(base);
    m_file.reset(::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (m_file.valid()) {
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return errno;
    }
    // A file system without unnamed files: a named file, noted before it is
    // there so that the next start finds it when this run is killed.
    const QByteArray folder = folderPath(dirFd);
    if (!folder.isEmpty()) {
        notePlace(PlaceKind::Files, folder, m_prefix);
    }
    m_watch = std::make_unique<PrivateFileWatch>();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray tempName = randomName(m_prefix);
        if (tempName == name) {
            continue;
        }
        m_file.reset(::openat(
            dirFd, tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!m_file.valid() && errno != EEXIST) {
            return errno;
        }
        if (!m_file.valid()) {
            continue;
        }
        m_tempName = tempName;
        m_watch->made();
        // Held until the file has its name: a start removes only a file whose writer is gone.
        const bool locked = takeOwnerLock(m_file.get()) || (errno != EAGAIN && errno != EACCES);
        if (locked) {
            return 0;
        }
        m_file.reset();
        removeNamed();
    }
    return EEXIST;
}

int ReplacingFile::commit(bool sync, bool* folderOnly)
{
    if (folderOnly) {
        *folderOnly = false;
    }
    const auto failed = [this](int error) {
        removeNamed();
        return error;
    };
    if (sync && ::fsync(m_file.get()) != 0 && errno != EINVAL) {
        return failed(errno);
    }
    if (m_tempName.isEmpty()) {
        // The unnamed file gets a name only now, for the instant before its rename.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file.get());
        for (int attempt = 0; attempt < 100 && m_tempName.isEmpty(); ++attempt) {
            const QByteArray tempName = randomName(m_prefix);
            if (tempName == m_name) {
                continue;
            }
            if (::linkat(AT_FDCWD, self.constData(), m_dir, tempName.constData(), AT_SYMLINK_FOLLOW) == 0
                || ::linkat(m_file.get(), "", m_dir, tempName.constData(), AT_EMPTY_PATH) == 0) {
                m_tempName = tempName;
            } else if (errno != EEXIST) {
                return failed(errno);
            }
        }
        if (m_tempName.isEmpty()) {
            return failed(EEXIST);
        }
    }
    // The close is checked before the rename (a network file system reports
    // a failed write there); a second descriptor keeps a named file's lock
    // until it has its name.
    const FileDescriptor keepLock(::dup(m_file.get()));
    if (::close(m_file.release()) != 0) {
        return failed(errno);
    }
    if (::renameat(m_dir, m_tempName.constData(), m_dir, m_name.constData()) != 0) {
        return failed(errno);
    }
    m_tempName.clear();
    if (m_watch) {
        m_watch->gone();
    }
    if (sync && ::fsync(m_dir) != 0 && errno != EINVAL) {
        if (folderOnly) {
            *folderOnly = true;
        }
        return errno;
    }
    return 0;
}

} // namespace vx
