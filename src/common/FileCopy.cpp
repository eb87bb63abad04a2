#include "common/FileCopy.h"

#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/PathUtils.h"
#include "common/ReplacingFile.h"
#include "common/SystemError.h"

#include <QFile>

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

// The partial file beside the target, while it has a name (ReplacingFile.h).
const QByteArray kPartialPrefix = ".vx-part";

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
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        failWith(target, errno);
    }
    ReplacingFile out;
    if (const int error = out.open(dir.get(), name, kPartialPrefix)) {
        failWith(target, error);
    }
    std::vector<char> buffer(1 << 20);
    for (off_t at = 0;;) {
        // From the start, wherever the descriptor stands.
        const ssize_t n = ::pread(in, buffer.data(), buffer.size(), at);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWith(source, errno);
        }
        if (n == 0) {
            break;
        }
        at += n;
        if (const int error = writeAllBytes(out.fd(), QByteArray::fromRawData(buffer.data(), n))) {
            failWith(target, error);
        }
    }
    ::fchmod(out.fd(), info.st_mode & 07777);
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::futimens(out.fd(), times);
    // On disk before the rename: after a power cut the target is the whole
    // copy or the old file. The folder's flush is as good as the file system makes it.
    bool folderOnly = false;
    if (const int error = out.commit(true, &folderOnly); error != 0 && !folderOnly) {
        failWith(target, error);
    }
}

void copyFileChecked(const QString& source, const QString& target)
{
    copyFileChecked(QFile::encodeName(source), QFile::encodeName(target));
}

} // namespace vx
