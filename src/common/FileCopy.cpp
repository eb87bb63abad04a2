#include "common/FileCopy.h"

#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/PathUtils.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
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

} // namespace

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void copyFileChecked(const QByteArray& source, const QByteArray& target)
{
    const FileDescriptor in(::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!in.valid()) {
        failWith(source, errno);
    }
    struct stat info;
    if (::fstat(in.get(), &info) != 0) {
        failWith(source, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        failWith(source, S_ISDIR(info.st_mode) ? EISDIR : ENODEV);
    }
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    QByteArray partial;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        partial = folderOf(target) + "/.vx-part-"
            + QByteArray::number(QRandomGenerator::global()->generate64(), 16).right(12);
        out = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST) {
            failWith(target, errno);
        }
    }
    if (out < 0) {
        failWith(target, EEXIST);
    }
    const auto abandon = [&](const QByteArray& path, int error) {
        ::close(out);
        ::unlink(partial.constData());
        failWith(path, error);
    };

    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            abandon(source, errno);
        }
        if (n == 0) {
            break;
        }
        if (const int error = writeAllBytes(out, QByteArray::fromRawData(buffer.data(), n))) {
            abandon(target, error);
        }
    }
    ::fchmod(out, info.st_mode & 07777);
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::futimens(out, times);
    if (::close(out) != 0) {
        const int error = errno;
        ::unlink(partial.constData());
        failWith(target, error);
    }
    if (::rename(partial.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(partial.constData());
        failWith(target, error);
    }
}

void copyFileChecked(const QString& source, const QString& target)
{
    copyFileChecked(QFile::encodeName(source), QFile::encodeName(target));
}

} // namespace vx
