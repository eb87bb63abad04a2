#pragma once

#include "common/RunLock.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vx {

// Import of shows from another installation: the show folders found on a
// volume (a mounted file system or the home folder) are copied into new show
// folders of the shows root.

// A place the import looks in, as the drive box lists it.
struct ImportVolume {
    QString label; // what the box shows
    QString root; // the folder searched, ending in '/'
};

// The home folder first (chosen at start), then every mounted volume that is
// ready and holds a real file system (local disks, removable media, CDs and
// network shares; no kernel or memory file systems).
std::vector<ImportVolume> MountedImportVolumes(const QString& homeFolder);

// One show found on a volume.
struct ImportSource {
    QString folderName; // the show folder's name on the volume
    QString title; // Titel of its Vilmora.ini, empty when missing
    QString path; // the show folder, ending in '/'
    // "folderName title", as the list shows it.
    QString text() const;
};

// The shows on a volume: the sub-folders of <root>/Vilmora/, <root>/Kestrovian/
// and <root>/Brindelux/ (in this order; the three names and Vilmora.ini are
// found without regard to case, as folders written on Windows may have any)
// that hold a Vilmora.ini and whose upper-case name, without a leading
// "VILMORA_" or "BRINDELUX_", does not contain "DEL". Links are not followed.
// Within a folder the shows are listed by name.
std::vector<ImportSource> FindImportSources(const QString& volumeRoot);

struct ImportOutcome {
    enum Step { Imported, FolderNotCreated, CopyFailed, Busy } step = Imported;
    // With Busy: what another run of the program does with the shows root.
    RunKind busy = RunKind::Backup;
    QString showFolder; // the new show folder (without trailing '/'), when made
    // Links and special files of the source that were not copied: the show
    // came over without them, so its source must not be given up.
    QStringList skipped;
    QString detail; // the reason of a failure, for the error log
};

// Copies one source show into the next free show folder of the shows root
// (never the one given as reserved: the open show's folder, which may not be
// on disk yet). Only plain files and folders are copied, names byte for byte
// (also those that are not UTF-8); links and special files are skipped and
// listed. A failed copy names the file and the system's cause. Then the
// player settings template replaces the copied Settings.ini (whatever its
// case); a missing template is ignored. The show is made in a private
// folder beside the shows root (WorkFolders.h) and comes into the shows root
// whole, on disk, with one rename that never replaces anything: an import
// that fails or is cut off leaves nothing in the shows root (the private
// folder of a killed one goes at the next start). While a backup, restore or
// import of the shows root runs in another copy of the program, nothing is
// done (Busy).
ImportOutcome ImportShowFolder(const QString& sourcePath, const QString& showsRoot, const QString& language,
    const QString& settingsTemplate, const QString& reserved = QString());

// Moves an imported source show folder to the desktop's trash. Where the
// medium has no trash the folder is kept (false): it is never deleted for good.
bool TrashImportSource(const QString& sourcePath);

} // namespace vx
