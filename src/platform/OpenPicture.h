#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vx {

// Opens the picture at path for reading into `file`, which then closes it.
// Only a regular file is opened (a link to one is followed), and never by
// waiting: a named pipe or a device named like a picture would otherwise hang
// the reader. Throws FileError naming path and why: the file does not exist,
// it is a pipe, device or socket, a folder, or it cannot be opened.
void openPictureFile(QFile& file, const QString& path);

// The whole picture file at path, opened as openPictureFile does. Throws
// FileError also when it cannot be read to its end.
QByteArray readPictureFile(const QString& path);

} // namespace vx
