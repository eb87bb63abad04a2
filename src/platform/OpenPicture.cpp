/*
 * Opens pictures through a descriptor from openRegularFile and turns failures into a FileError
 * that names the cause; readPictureFile builds on this and also checks for errors while reading.
 */
#include "platform/OpenPicture.h"

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"

#include <cerrno>

#include <unistd.h>

namespace vx {

void openPictureFile(QFile& file, const QString& path)
{
    const int fd = openRegularFile(path);
    if (fd < 0) {
        // Saved at once, as building the messages below may change errno.
        const int error = errno;
        if (error == ENOENT) {
            throw FileError(path, QStringLiteral("the file does not exist"));
        }
        if (error == ENODEV) {
            throw FileError(
                path, QStringLiteral("not a picture: a named pipe, device or socket, not a file"));
        }
        if (error == EISDIR) {
            throw FileError(path, QStringLiteral("not a picture: a folder"));
        }
        throw FileError(path, QStringLiteral("the file cannot be opened (%1)").arg(fileErrorReason(error)));
    }
    // Once opened, the QFile owns the descriptor; if that fails, it must be closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileError(path, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    }
}

QByteArray readPictureFile(const QString& path)
{
    QFile file;
    openPictureFile(file, path);
    QByteArray data = file.readAll();
    // readAll() reports no failure itself, so only error() tells a broken read from a short file.
    if (file.error() != QFileDevice::NoError) {
        throw FileError(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    }
    return data;
}

} // namespace vx
