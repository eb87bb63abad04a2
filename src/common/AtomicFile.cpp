/*
 * Reads whole files together with a stamp of their version, and replaces files through a temporary
 * one that takes over the name in a final commit. Reading goes through openRegularFile, which
 * reports failure in errno; readFileSnapshot turns that into an empty snapshot or a FileError.
 * Writing checks the target, fills a ReplacingFile, sets its permissions and commits, in that
 * order. The line-file functions sit on top of both paths and add the text conversion.
 */
#include "common/AtomicFile.h"

#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/ReplacingFile.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// Temporary files are hidden (leading dot) so that folder listings of the
// program never pick them up (ReplacingFile.h).
const QByteArray kTempBase = ".vxtmp";

FileStamp stampOf(const struct stat& info)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    // Widened before multiplying so that the product is computed in 64 bits: 2 s and 5 ns give
    // 2000000005.
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

FileSnapshot readFileSnapshot(const QString& path)
{
    FileSnapshot snapshot;
    const FileDescriptor fd(openRegularFile(path));
    if (!fd.valid()) {
        // ENODEV is what openRegularFile sets for a pipe or device, ENXIO is what open itself
        // gives for a socket. EISDIR is not in the list, so a folder throws.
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
        // The file has shrunk since fstat; without this exit the loop would never end.
        if (got == 0) {
            break;
        }
        done += got;
    }
    // Drops the unread tail: if 100 bytes were expected and 60 came, 60 remain, while stamp.size
    // still says 100.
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
        // close may overwrite errno, which the caller reads as the reason.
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

// Follows links as openRegularFile does, so the result can be compared with a snapshot's stamp.
// The type is not checked: a folder also gives exists true.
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
    // "a.txt" gives ".", "/a.txt" gives "/" and "x/y/a.txt" gives "x/y". A path ending in a slash
    // leaves an empty name, which is refused below.
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray name = target.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        throw FileError(path, QStringLiteral("not a file name"));
    }

    // The checks and the new file all use this descriptor, so they concern the same folder even if
    // its path is renamed meanwhile.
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
        // Renaming over a file needs write permission on the folder only, so without this test a
        // write-protected file would be replaced.
        if (::faccessat(dirFd.get(), name.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
            throw FileError(path, QStringLiteral("the file is write-protected"));
        }
        replacing = true;
        // Keeps the permission bits and drops the file type: 0100644 becomes 0644.
        mode = old.st_mode & 07777;
    }
    ReplacingFile file;
    if (const int error = file.open(dirFd.get(), name, kTempBase)) {
        throw FileError(path, fileErrorReason(error));
    }
    if (const int error = writeAllBytes(file.fd(), bytes)) {
        throw FileError(path, fileErrorReason(error));
    }
    // Done after the writing, because a write can clear the set-user-ID and set-group-ID bits, and
    // before the commit gives the file its name.
    if (replacing) {
        ::fchmod(file.fd(), mode);
    }
    bool folderOnly = false;
    if (const int error = file.commit(sync, &folderOnly)) {
        throw FileError(path,
            folderOnly ? QStringLiteral("the folder could not be flushed to disk: ") + fileErrorReason(error)
                       : fileErrorReason(error));
    }
}

QStringList readLineFile(const QString& path)
{
    const FileSnapshot snapshot = readFileSnapshot(path);
    // An empty file also has no bytes; only the stamp tells it from a missing one.
    if (!snapshot.stamp.exists) {
        throw FileError(path, QStringLiteral("the file does not exist"));
    }
    return splitLines(decodeText(snapshot.bytes));
}

QByteArray lineFileContent(const QStringList& lines)
{
    QString text;
    // Taken by value, because the replacements change the string in place. "a\r\nb" becomes "a",
    // two blanks and "b"; an empty list gives no bytes.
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
