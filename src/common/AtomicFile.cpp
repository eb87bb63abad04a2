#include "common/AtomicFile.h"

#include "common/FileError.h"
#include "common/TextCodec.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// Temporary files are hidden (leading dot) so that folder listings of the
// program never pick them up, and carry the target's name so that the next
// write of the same target can find the ones a killed process left behind.
constexpr char kTempMarker[] = ".vxtmp-";
// Keeps ".<name>.vxtmp-XXXXXXXX" within the 255 bytes a file name may have.
constexpr qsizetype kMaxNameInTemp = 200;

class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

QString reasonFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder does not exist");
    case EACCES:
    case EPERM:
        return QStringLiteral("no permission");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EROFS:
        return QStringLiteral("the file system is read-only");
    case EISDIR:
        return QStringLiteral("is a folder");
    default:
        return qt_error_string(error);
    }
}

FileStamp stampOf(const struct stat& info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

QByteArray tempPrefix(const QByteArray& name)
{
    return '.' + name.left(kMaxNameInTemp) + kTempMarker;
}

QByteArray randomTempName(const QByteArray& name)
{
    return tempPrefix(name)
        + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0');
}

// A temporary file whose writer is still alive holds a lock on it; a lock we
// can take belongs to a writer that is gone.
void removeStaleTemporaryFiles(int dirFd, const QByteArray& name)
{
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const QByteArray prefix = tempPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        if (!QByteArrayView(entry->d_name).startsWith(prefix)) {
            continue;
        }
        const Descriptor candidate(
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!candidate.valid() || ::flock(candidate.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        struct stat opened;
        struct stat named;
        if (::fstat(candidate.get(), &opened) == 0
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// Writes everything, gives the file the permissions of the one it replaces
// and flushes it to disk. Returns 0 or the error number.
int fillAndSync(int fd, const QByteArray& bytes, bool keepMode, mode_t mode, bool sync)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        data += written;
        left -= written;
    }
    if (keepMode) {
        ::fchmod(fd, mode);
    }
    return (!sync || ::fsync(fd) == 0) ? 0 : errno;
}

// Gives an unnamed temporary file a name in its folder, so that it can be
// renamed over the target. Empty when the system does not allow it.
QByteArray linkUnnamedFile(int fd, int dirFd, const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray tempName = randomTempName(name);
        if (::linkat(AT_FDCWD, self.constData(), dirFd, tempName.constData(), AT_SYMLINK_FOLLOW) == 0
            || ::linkat(fd, "", dirFd, tempName.constData(), AT_EMPTY_PATH) == 0) {
            return tempName;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

void commit(int dirFd, const QByteArray& tempName, const QByteArray& name, const QString& path, bool sync)
{
    if (::renameat(dirFd, tempName.constData(), dirFd, name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(dirFd, tempName.constData(), 0);
        throw FileError(path, reasonFor(error));
    }
    if (sync && ::fsync(dirFd) != 0) {
        throw FileError(path, QStringLiteral("the folder could not be flushed to disk: ") + reasonFor(errno));
    }
}

} // namespace

FileSnapshot readFileSnapshot(const QString& path)
{
    FileSnapshot snapshot;
    const Descriptor fd(openRegularFile(path));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENODEV || errno == ENXIO) {
            return snapshot;
        }
        throw FileError(path, reasonFor(errno));
    }
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
        throw FileError(path, reasonFor(errno));
    }
    snapshot.stamp = stampOf(info);
    // Never more than the size the file had when it was opened: a file that
    // grows while it is read must not take the memory with it.
    const qint64 size = qint64(info.st_size);
    snapshot.bytes.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd.get(), snapshot.bytes.data() + done, size_t(size - done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError(path, reasonFor(errno));
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    snapshot.bytes.truncate(qsizetype(done));
    return snapshot;
}

int openRegularFile(const QString& path)
{
    // Without blocking: opening a named pipe for reading would wait for a
    // writer. The type is that of what was opened, not of the name, which
    // may have been swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool isReadableRegularFile(const QString& path)
{
    const Descriptor fd(openRegularFile(path));
    return fd.valid();
}

FileStamp currentFileStamp(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return stampOf(info);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, Durability durability)
{
    const bool sync = durability == Durability::Durable;
    // A symbolic link at the path is replaced by the new file, never written
    // through: it may lead anywhere outside the folder.
    const QByteArray target = QFile::encodeName(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        throw FileError(path, QStringLiteral("not a file name"));
    }

    const Descriptor dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.valid()) {
        throw FileError(path, reasonFor(errno));
    }
    bool replacing = false;
    mode_t mode = 0;
    struct stat old;
    if (::fstatat(dirFd.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(old.st_mode)) {
        throw FileError(path, QStringLiteral("is a folder"));
    }
    if (::fstatat(dirFd.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        if (::faccessat(dirFd.get(), name.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
            throw FileError(path, QStringLiteral("the file is write-protected"));
        }
        replacing = true;
        mode = old.st_mode & 07777;
    }
    if (sync) {
        removeStaleTemporaryFiles(dirFd.get(), name);
    }

    // Preferred: an unnamed file that only gets a name once it is complete, so
    // a process killed while writing leaves nothing behind.
    Descriptor file(::openat(dirFd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.valid()) {
        ::flock(file.get(), LOCK_EX);
        if (const int error = fillAndSync(file.get(), bytes, replacing, mode, sync)) {
            throw FileError(path, reasonFor(error));
        }
        const QByteArray tempName = linkUnnamedFile(file.get(), dirFd.get(), name);
        if (!tempName.isEmpty()) {
            commit(dirFd.get(), tempName, name, path, sync);
            return;
        }
        file.reset();
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw FileError(path, reasonFor(errno));
    }

    // File systems without unnamed files: a named temporary file, locked at
    // once so that no other writer takes it for a left-over.
    QByteArray tempName;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        tempName = randomTempName(name);
        file.reset(::openat(
            dirFd.get(), tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST) {
            throw FileError(path, reasonFor(errno));
        }
    }
    if (!file.valid()) {
        throw FileError(path, QStringLiteral("no temporary file could be made"));
    }
    ::flock(file.get(), LOCK_EX);
    if (const int error = fillAndSync(file.get(), bytes, replacing, mode, sync)) {
        ::unlinkat(dirFd.get(), tempName.constData(), 0);
        throw FileError(path, reasonFor(error));
    }
    commit(dirFd.get(), tempName, name, path, sync);
}

QStringList readLineFile(const QString& path)
{
    const FileSnapshot snapshot = readFileSnapshot(path);
    if (!snapshot.stamp.exists) {
        throw FileError(path, QStringLiteral("the file does not exist"));
    }
    return splitLines(decodeText(snapshot.bytes));
}

QByteArray lineFileContent(const QStringList& lines)
{
    QString text;
    for (QString line : lines) {
        line.replace('\r', ' ').replace('\n', ' ');
        text += line;
        text += '\n';
    }
    return text.toUtf8();
}

void writeLineFile(const QString& path, const QStringList& lines)
{
    writeFileAtomically(path, lineFileContent(lines));
}

} // namespace vx
