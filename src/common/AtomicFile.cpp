#include "common/AtomicFile.h"

#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/PrivateFolders.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// Temporary files are hidden (leading dot) so that folder listings of the
// program never pick them up. Each is a private file of this process
// (PrivateFolders.h): named with its process's mark, its folder noted before
// it is made and its lock held while it is written, so that the next start
// removes the one a killed writer left, and only that: a file of the user's
// named like a temporary file, and the temporary file of another writer
// still at work, are never taken.
const QByteArray kTempBase = ".vxtmp";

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

QByteArray randomTempName(const QByteArray& prefix)
{
    return prefix + '-' + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

// The folder as an absolute path, as the note of places takes it.
QByteArray absoluteFolder(const QByteArray& dir)
{
    return dir.startsWith('/') ? dir : QFile::encodeName(QDir::currentPath()) + '/' + dir;
}

// Writes everything, gives the file the permissions of the one it replaces
// and flushes it to disk. Returns 0 or the error number.
int fillAndSync(int fd, const QByteArray& bytes, bool keepMode, mode_t mode, bool sync)
{
    if (const int error = writeAllBytes(fd, bytes)) {
        return error;
    }
    if (keepMode) {
        ::fchmod(fd, mode);
    }
    return (!sync || ::fsync(fd) == 0) ? 0 : errno;
}

// Gives an unnamed temporary file a name in its folder, so that it can be
// renamed over the target. Empty when the system does not allow it.
QByteArray linkUnnamedFile(int fd, int dirFd, const QByteArray& prefix, const QByteArray& name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray tempName = randomTempName(prefix);
        if (tempName == name) {
            continue;
        }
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

void commit(int dirFd, const QByteArray& tempName, const QByteArray& name, const QString& path, bool sync,
    PrivateFileWatch& watch)
{
    if (::renameat(dirFd, tempName.constData(), dirFd, name.constData()) != 0) {
        const int error = errno;
        if (::unlinkat(dirFd, tempName.constData(), 0) == 0) {
            watch.gone();
        }
        throw FileError(path, fileErrorReason(error));
    }
    watch.gone();
    if (sync && ::fsync(dirFd) != 0) {
        throw FileError(
            path, QStringLiteral("the folder could not be flushed to disk: ") + fileErrorReason(errno));
    }
}

} // namespace

FileSnapshot readFileSnapshot(const QString& path)
{
    FileSnapshot snapshot;
    const FileDescriptor fd(openRegularFile(path));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ENODEV || errno == ENXIO) {
            return snapshot;
        }
        throw FileError(path, fileErrorReason(errno));
    }
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
        throw FileError(path, fileErrorReason(errno));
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
            throw FileError(path, fileErrorReason(errno));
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
    const FileDescriptor fd(openRegularFile(path));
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

    const FileDescriptor dirFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.valid()) {
        throw FileError(path, fileErrorReason(errno));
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
    // Noted before the temporary file is there, so that the next start
    // finds it when this run is killed.
    const QByteArray prefix = privateFilePrefix(kTempBase);
    rememberPrivateFilesIn(absoluteFolder(dir), prefix);
    PrivateFileWatch watch;

    // Preferred: an unnamed file that only gets a name once it is complete, so
    // a process killed while writing leaves nothing behind.
    FileDescriptor file(::openat(dirFd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.valid()) {
        // Held until the file is renamed: a start judges the file of this
        // run only once the run is gone (its note is locked as long as it
        // runs), and then takes only a file whose lock is free.
        takeOwnerLock(file.get());
        if (const int error = fillAndSync(file.get(), bytes, replacing, mode, sync)) {
            throw FileError(path, fileErrorReason(error));
        }
        const QByteArray tempName = linkUnnamedFile(file.get(), dirFd.get(), prefix, name);
        if (!tempName.isEmpty()) {
            watch.made();
            commit(dirFd.get(), tempName, name, path, sync, watch);
            return;
        }
        file.reset();
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throw FileError(path, fileErrorReason(errno));
    }

    // File systems without unnamed files: a named temporary file.
    QByteArray tempName;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        tempName = randomTempName(prefix);
        if (tempName == name) {
            continue;
        }
        file.reset(::openat(
            dirFd.get(), tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST) {
            throw FileError(path, fileErrorReason(errno));
        }
    }
    if (!file.valid()) {
        throw FileError(path, QStringLiteral("no temporary file could be made"));
    }
    watch.made();
    takeOwnerLock(file.get());
    if (const int error = fillAndSync(file.get(), bytes, replacing, mode, sync)) {
        if (::unlinkat(dirFd.get(), tempName.constData(), 0) == 0) {
            watch.gone();
        }
        throw FileError(path, fileErrorReason(error));
    }
    commit(dirFd.get(), tempName, name, path, sync, watch);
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
