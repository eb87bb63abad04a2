#include "common/FileDescriptor.h"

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
        return qt_error_string(error);
    }
}

} // namespace vx
