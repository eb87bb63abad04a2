#pragma once

#include <QByteArray>
#include <QString>

namespace vx {

// The one checked copy of a file. The bytes go into a new file beside target
// (ReplacingFile.h: unnamed until it is whole where the file system allows);
// every read, every write and the close are checked, and the file is on
// disk, before it is renamed over target (and the folder is flushed after),
// so target is either the whole copy or stays as it was, also across a power
// cut, and no part of a failed or killed copy is left. The copy keeps the
// source's permission bits and modification time; a link as source gives its
// content, a link as target is replaced, never written through. Paths are
// native byte strings, so names that are not UTF-8 are carried unchanged.
// Throws FileError naming the file and the cause as the system gives it
// ("No space left on device"), never Qt's "Unknown error".
void copyFileChecked(const QByteArray& source, const QByteArray& target);
void copyFileChecked(const QString& source, const QString& target);
// The same from a file the caller opened (and checked) before: `in` is
// read from its start and stays open; `source` names it in errors.
void copyFileChecked(int in, const QByteArray& source, const QByteArray& target);

// Flushes a folder's entries (a rename into it) to disk; where the file
// system cannot, nothing happens.
void syncFolderToDisk(const QByteArray& folder);

// Flushes a file, or a folder's entries, to disk: 0, or the error number
// (a file system that cannot flush a file or folder of this kind at all
// counts as done).
int flushToDisk(const QByteArray& path);

} // namespace vx
