#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx {

// One version of a file on disk. Any change of the content, and any
// replacement by another file, changes at least one field (the change time is
// set by the kernel and cannot be carried over by a copy).
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

struct FileSnapshot {
    QByteArray bytes;
    FileStamp stamp;
};

// Reads a whole file and its stamp from the same open file, so that the two
// always belong together even while another process replaces the file.
// A missing file, and anything that is not a regular file (a named pipe, a
// device, a link to one), gives an empty snapshot with stamp.exists false; a
// folder and any other failure throw FileError. Opening never blocks, and
// never more than the file's size is read.
FileSnapshot readFileSnapshot(const QString& path);

// Opens a regular file for reading (a link to one is followed) without
// blocking on a named pipe, and checks the type of what was opened. Returns
// the descriptor (close-on-exec, blocking again), or -1 with errno set
// (ENODEV for a pipe, device or socket, EISDIR for a folder).
int openRegularFile(const QString& path);

// True when openRegularFile would succeed.
bool isReadableRegularFile(const QString& path);

// The stamp of the file as it is now; a missing or unreachable file gives a
// stamp with exists false.
FileStamp currentFileStamp(const QString& path);

// Replaces the file's content so that the path holds either the old or the new
// content at every moment, also when the process is killed or the machine
// loses power: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the target; the folder is flushed too.
// A symbolic link (or a pipe or device) at the path is replaced by a regular
// file; a link's target is never written. An existing regular file keeps its
// permissions; a write-protected one is refused.
// On failure (missing folder, no permission, disk full, ...) throws FileError
// with the reason; the old file is untouched and no temporary file remains.
// The new file has no name until it is whole where the file system allows
// (ReplacingFile.h), so a killed writer leaves nothing; elsewhere the one it
// leaves is removed by the next start, and a file of any other name or of a
// writer still at work never is.
//
// Files that can be made again at any time (thumbnails, caches) need not wait
// for the disk: with Durability::Replaceable the replacement is still atomic
// for readers and a killed process, but a power loss may lose the new file.
enum class Durability { Durable, Replaceable };
void writeFileAtomically(
    const QString& path, const QByteArray& bytes, Durability durability = Durability::Durable);

// A line file of the program: UTF-8 or Windows-1252, CRLF or LF. Throws
// FileError when the file is missing or cannot be read.
QStringList readLineFile(const QString& path);

// Writes a line file as UTF-8 with LF after every line, atomically. A line
// break inside a line would split it into two entries, so it becomes a blank.
void writeLineFile(const QString& path, const QStringList& lines);
// The bytes writeLineFile writes.
QByteArray lineFileContent(const QStringList& lines);

} // namespace vx
