#include "common/FileCopy.h"

#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/SystemError.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

[[noreturn]] void failWith(const QByteArray& path, int error)
{
    throw FileError(displayName(path), systemErrorText(error));
}

// The partial file beside the target: "<kPartialPrefix>-<this process's mark>-<hex>".
const QByteArray kPartialPrefix = ".vx-part";

// Makes the partial file and takes its owner lock, which this copy holds until
// the file is renamed or removed: a later start removes only partial files
// whose copies are gone. A start that judged the new file in the instant
// before the lock took it; then another name is tried. Never the target's
// own name: what the copy leaves under that name is no partial file.
int openPartial(
    const QByteArray& folder, const QByteArray& prefix, const QByteArray& target, QByteArray* partial)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *partial = folder + '/' + prefix + '-'
            + QByteArray::number(QRandomGenerator::global()->generate64(), 16).right(12);
        if (*partial == target) {
            continue;
        }
        const int out
            = ::open(partial->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) {
            if (errno != EEXIST) {
                return -1;
            }
            continue;
        }
        const bool locked = takeOwnerLock(out) || (errno != EAGAIN && errno != EACCES);
        if (locked && isSameFile(out, *partial)) {
            return out;
        }
        ::close(out);
    }
    errno = EEXIST;
    return -1;
}

} // namespace

void syncFolderToDisk(const QByteArray& folder)
{
    flushToDisk(folder);
}

int flushToDisk(const QByteArray& path)
{
    // Without waiting: a pipe put under the name has no writer to wait for.
    const FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        return errno;
    }
    return ::fsync(fd.get()) == 0 || errno == EINVAL ? 0 : errno;
}

void copyFileChecked(const QByteArray& source, const QByteArray& target)
{
    const FileDescriptor in(::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!in.valid()) {
        failWith(source, errno);
    }
    // Opened without waiting for a pipe's writer; what is not a regular file
    // is refused before anything is read.
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
    copyFileChecked(in.get(), source, target);
}

void copyFileChecked(int in, const QByteArray& source, const QByteArray& target)
{
    struct stat info;
    if (::fstat(in, &info) != 0) {
        failWith(source, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        failWith(source, S_ISDIR(info.st_mode) ? EISDIR : ENODEV);
    }

    const QByteArray folder = folderOf(target);
    // Noted before the partial file is there, so that the next start finds
    // it when this run is killed.
    const QByteArray prefix = privateFilePrefix(kPartialPrefix);
    rememberPrivateFilesIn(folder, prefix);
    PrivateFileWatch watch;
    QByteArray partial;
    const int out = openPartial(folder, prefix, target, &partial);
    if (out < 0) {
        failWith(target, errno);
    }
    watch.made();
    const auto removePartial = [&] {
        if (::unlink(partial.constData()) == 0) {
            watch.gone();
        }
    };
    // The lock goes with the last descriptor of the file: removed or renamed first.
    const auto abandon = [&](const QByteArray& path, int error) {
        removePartial();
        ::close(out);
        failWith(path, error);
    };

    std::vector<char> buffer(1 << 20);
    for (off_t at = 0;;) {
        // From the start, wherever the descriptor stands.
        const ssize_t n = ::pread(in, buffer.data(), buffer.size(), at);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            abandon(source, errno);
        }
        if (n == 0) {
            break;
        }
        at += n;
        if (const int error = writeAllBytes(out, QByteArray::fromRawData(buffer.data(), n))) {
            abandon(target, error);
        }
    }
    ::fchmod(out, info.st_mode & 07777);
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::futimens(out, times);
    // On disk before the rename: after a power cut the target is the whole copy or the old file.
    if (::fsync(out) != 0 && errno != EINVAL) {
        abandon(target, errno);
    }
    // The close is checked before the rename; a second descriptor of the
    // same open file keeps the lock until the file has its name.
    const FileDescriptor keepLock(::dup(out));
    if (::close(out) != 0) {
        const int error = errno;
        removePartial();
        failWith(target, error);
    }
    if (::rename(partial.constData(), target.constData()) != 0) {
        const int error = errno;
        removePartial();
        failWith(target, error);
    }
    watch.gone();
    syncFolderToDisk(folder);
}

void copyFileChecked(const QString& source, const QString& target)
{
    copyFileChecked(QFile::encodeName(source), QFile::encodeName(target));
}

} // namespace vx
