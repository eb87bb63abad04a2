/*
 * Closes owned descriptors, writes whole buffers and turns errno values into words for the user;
 * failures come back as error numbers, so the caller picks the path to report them with.
 */
#include "common/FileDescriptor.h"

#include "common/SystemError.h"

#include <cerrno>

#include <unistd.h>

namespace vx {

void FileDescriptor::reset(int fd)
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

int writeAllBytes(int fd, const QByteArray& bytes)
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
        // With no progress left would stay the same and the loop would never end.
        if (written == 0) {
            return ENOSPC;
        }
        // A short write goes on where it stopped: of 10 bytes with 4 written, 6 are left, starting
        // at data + 4.
        data += written;
        left -= written;
    }
    return 0;
}

QString fileErrorReason(int error)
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
        return systemErrorText(error);
    }
}

} // namespace vx
