#pragma once

#include <QByteArray>
#include <QString>

namespace vx {

// The one checked copy of a file. The bytes go into a hidden temporary file
// beside target; every read, every write and the close are checked before it
// is renamed over target, so target is either the whole copy or stays as it
// was, and no part of a failed copy is left. The copy keeps the source's
// permission bits and modification time; a link as source gives its content,
// a link as target is replaced, never written through. Paths are native
// byte strings, so names that are not UTF-8 are carried unchanged.
// Throws FileError naming the file and the cause as the system gives it
// ("No space left on device"), never Qt's "Unknown error".
void copyFileChecked(const QByteArray& source, const QByteArray& target);
void copyFileChecked(const QString& source, const QString& target);

// The system's words for an errno ("No space left on device").
QString systemErrorText(int error);

} // namespace vx
