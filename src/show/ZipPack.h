#pragma once

#include "show/ArchiveProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zip.h>

namespace vx {

QString zipErrorText(zip_t* archive);

// Packs every file below base into a new zip at zipPath, named relative to
// base with '/' between folders. Names are kept byte for byte, also those
// that are not UTF-8 and those holding a backslash or a colon (every entry
// is marked as made on Unix, where these are part of a name), and hidden
// ones, also those named like a partial or temporary file of the program's
// writes or like one of its work folders. Left out are symbolic links and
// special files (links are never followed), the folder ownWork (the caller's
// own work folder, when it lies below base) and the work folders of other
// runs that are in use at this moment (WorkFolders.h: named so, their lock
// file held), each of these listed in leftOut. A folder merely named like a
// work folder is the user's and packed.
// Two names are always two entries. Photos, music and videos are stored, other files
// deflated. An empty folder still gives a valid (empty) zip. The zip appears
// under its name only when it is complete (it is packed as zipPath + ".part"
// first, in a folder of the caller's). A file that cannot be read refuses
// the whole zip: every such file is listed in uncarried, as "path: why".
// False with the reason in error when something failed.
bool ZipFolder(const QString& base, const QString& zipPath, const ArchiveProgress& progress, QString* error,
    QStringList* uncarried = nullptr, QStringList* leftOut = nullptr, const QString& ownWork = QString());

// Packs the given files, by their bare names and without compression. Two
// files of the same name refuse the zip.
bool ZipFilesByName(
    const QStringList& files, const QString& zipPath, const ArchiveProgress& progress, QString* error);

} // namespace vx
