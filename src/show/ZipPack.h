#pragma once

#include "show/ArchiveProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zip.h>

namespace vx {

// Private work folders: beside the chosen backup file, and beside the shows
// root and the data folder for a restore.
inline const QString kBackupWorkPrefix = QStringLiteral(".vilmorix-backup");
inline const QString kRestoreWorkPrefix = QStringLiteral(".vilmorix-restore");

QString zipErrorText(zip_t* archive);

// The program's own entries in a shows root or a data folder, never the
// user's: the work folders of backups and restores (a backup file may be
// saved anywhere, its work folder beside it): named as such and holding the
// lock file (a plain file, never a link) that a work folder holds as long as
// it is there, whether its run goes on or was cut off. A backup leaves them
// out and a restore never writes them; every other name is the user's, hidden
// ones too: a folder merely named like a work folder, and names that read
// like a partial file of a copy or a temporary file of a save (those of a run
// that was cut off are removed by the next start, by their owner's note, and
// a file the user keeps under such a name is carried like any other).
bool isOwnWorkFolderName(const QByteArray& name);

// Packs every file below base into a new zip at zipPath, named relative to
// base with '/' between folders. Names are kept byte for byte, also those
// that are not UTF-8 and those holding a backslash or a colon (every entry
// is marked as made on Unix, where these are part of a name), and hidden
// ones, also those named like a partial or temporary file of the program's
// writes: only the program's own work folders (of backups and restores:
// named as such and holding their lock file, a plain file; a folder merely
// named so is the user's and packed), symbolic links and special files are
// left out; links are never followed.
// Two names are always two entries. Photos, music and videos are stored, other files
// deflated. An empty folder still gives a valid (empty) zip. The zip appears
// under its name only when it is complete (it is packed as zipPath + ".part"
// first, in a folder of the caller's). A file that cannot be read refuses
// the whole zip: every such file is listed in uncarried, as "path: why".
// False with the reason in error when something failed.
bool ZipFolder(const QString& base, const QString& zipPath, const ArchiveProgress& progress, QString* error,
    QStringList* uncarried = nullptr);

// Packs the given files, by their bare names and without compression. Two
// files of the same name refuse the zip.
bool ZipFilesByName(
    const QStringList& files, const QString& zipPath, const ArchiveProgress& progress, QString* error);

} // namespace vx
