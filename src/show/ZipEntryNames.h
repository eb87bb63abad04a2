#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <sys/types.h>
#include <zip.h>

namespace vx {

QByteArray native(const QString& path);

// The parts of an entry name, or empty when the name may not be unpacked.
// Entries made on Unix (this program's own) are named by bytes between
// slashes; a backslash or a colon is part of a name there. Programs of other
// systems write backslashes between folders and may name a drive.
QList<QByteArray> entryParts(QByteArray name, bool foreign, bool* isFolder);

// Gives entries written under a stand-in name their own names back, in the
// central directory and in each one's local header alike. A stand-in has
// the length of the name it stands for, so nothing else in the file moves.
bool restoreOwnNames(const QByteArray& path, const QHash<QByteArray, QByteArray>& ownNames, QString* error);

// A stand-in name: as long as the name it stands for, in characters that
// read the same in every encoding; empty when the number does not fit.
QByteArray standInName(qsizetype length, int number);

// The name of an entry as it is to be restored: the bytes as they are for an
// entry made on Unix (or flagged UTF-8); otherwise the name is taken as code
// page 437, as Windows zip programs write it, and converted to UTF-8.
const char* restoredName(zip_t* archive, zip_uint64_t index, bool* madeOnUnix);

// The kind of file an entry made on Unix says it is (S_IFREG, S_IFDIR, ...); 0 when it says none.
mode_t unixFileType(zip_t* archive, zip_uint64_t index);

} // namespace vx
