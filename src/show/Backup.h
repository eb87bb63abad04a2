#pragma once

#include "common/RunLock.h"
#include "show/RestoreSwap.h"
#include "show/ZipPack.h"
#include "show/ZipUnpack.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vx {

// The complete backup: one zip file that holds two zip files, one with every
// show of the shows root and one with the program's data folder.

inline const QString kShowsZipName = QStringLiteral("vilmoras.zip");
inline const QString kSettingsZipName = QStringLiteral("settings.zip");

// The file name of a backup: the chosen name with every ".zip" removed from its
// file name (ignoring case), "_Vilmorix_Backup_" (German) or "_Brindelix_Backup_",
// year_month_day without leading zeros, "_", the time as hh-mm-ss, ".zip".
QString BackupFileName(const QString& chosenPath, const QString& language, const QDateTime& now);

// Empties a folder: sub-folders (not those whose names start with '.') are
// emptied and removed, everything else is deleted as a file (failures
// ignored). The walk goes by open folder descriptors: links are deleted as
// links, never followed. The folder stays.
// False when a sub-folder could not be removed; the walk stops there.
bool DeleteFolderContents(const QString& folder);

struct BackupResult {
    bool showsFailed = false;
    bool settingsFailed = false;
    bool backupFailed = false;
    // Another run of the program works on the shows or the settings (what
    // it does); nothing was written.
    std::optional<RunKind> busy;
    QStringList uncarried; // files that could not be carried, each "path: why"; the backup was refused
    QStringList leftOut; // folders left out: another run's private folders in use, each "path"
    QString detail; // the reasons, for the error log
    bool ok() const { return !showsFailed && !settingsFailed && !backupFailed && !busy; }
};

// Writes the complete backup to backupFile. The two inner zips and the file
// itself are made in a private folder beside backupFile (its place noted in
// the program's state folder, so that the next start removes it when this
// run is killed; where the note cannot be written the backup is made all the
// same, and the missing note logged) and the file is renamed into place: it is
// on disk before the rename and its name in its folder after, so that a power
// cut leaves the old backup or the whole new one (a flush that fails fails
// the backup; when the folder's fails, the new file may be in place). When
// either inner zip fails, the backup file is not written (backupFailed is set
// as well); a backup file of the same name is only replaced by a complete one.
// A restore or import of the same shows, or a restore of the same settings,
// that runs in another copy of the program refuses the backup (busy).
BackupResult MakeBackup(const QString& showsRoot, const QString& dataFolder, const QString& backupFile,
    const ArchiveProgress& progress);

struct RestoreResult {
    bool backupUnreadable = false; // not a backup, damaged or refused: nothing changed
    bool accessError = false; // the shows root could not be replaced: nothing changed
    bool noSpace = false; // the backup does not fit on the disk: nothing changed
    // With noSpace: what the backup declares it needs (with a margin), on the
    // disk of neededIn (the folders of the parts that go there), and what is free there.
    double neededBytes = 0;
    qint64 freeBytes = 0;
    QString neededIn;
    // Another run of the program works on the shows or the settings (what
    // it does): nothing changed.
    std::optional<RunKind> busy;
    QStringList uncarried; // entries that cannot be restored under their names, each "name: why"
    // Entries of the backup left out because the shows root keeps the user's
    // own entry of that name ("name/" for a folder); the rest was restored.
    QStringList leftOut;
    bool showsFailed = false; // the shows part was damaged: the shows stayed as they were
    bool settingsFailed = false; // the settings part was damaged: the settings stayed as they were
    // The swap stopped part-way; the next start (or restore) finishes it.
    enum class Unfinished {
        None,
        ShowsRootMissing, // the shows root is missing; the old and the restored shows wait in waitingIn
        EntriesNotCarried, // the restored shows are in place; the user's other entries wait in waitingIn
        SettingsNotMerged, // the shows are in place; the restored settings wait in waitingIn
    };
    Unfinished unfinished = Unfinished::None;
    QString waitingIn;
    // Visible folders beside the shows root that hold what a restore could
    // not put back (this one's, or an earlier one's that it finished first).
    QStringList notPutBack;
    QString detail;
    bool ok() const
    {
        return !backupUnreadable && !accessError && !noSpace && !showsFailed && !settingsFailed
            && unfinished == Unfinished::None && !busy;
    }
};

// Restores a backup. First what an interrupted restore left is finished
// (FinishInterruptedRestores); while a backup, restore or import of the same
// shows or settings runs in another copy of the program, nothing is done
// (busy), and while an earlier restore of them waits to be finished neither
// (accessError). The sizes the backup declares are compared with the free
// space (with a margin; a sum never wraps, and one entry that declares more
// than is free refuses the backup on its own), before anything is unpacked.
// Both inner zips are unpacked and checked in private folders beside the
// shows root and the data folder before anything is changed. Then the show
// folders of the shows root and its Settings.ini are replaced by those of the
// backup; every other entry of the old root (the backup file itself when it
// lies there, older backups, the user's own files, hidden ones) is carried
// over as it is, also when the backup holds an older one of the same name;
// where the backup's entry of that name is a show folder, the root's
// settings or of another kind, the user's entry stays all the same and the
// backup's is named in leftOut.
// The files of the settings part replace the data folder's files of the same
// names; its other files stay. Both parts are on disk (synced) before the
// first rename. The restore is recorded in the program's state folder before
// its first work folder is made and again before the swap's first rename, so
// that a run cut off at any moment is finished or cleared away by
// FinishInterruptedRestores. A part that fails its check, or cannot be
// written to the disk, leaves its folder as it was. A shows root that
// something makes between the swap's renames is set aside and carried over
// as FinishInterruptedRestores does; what cannot be put back goes into a
// visible folder beside the shows root (notPutBack). A swap that stops after
// its first change says so in unfinished, with the folder where the user's
// files wait until the next start finishes it. beforeChange runs once, right
// before the first folder is changed.
RestoreResult RestoreBackup(const QString& backupFile, const QString& showsRoot, const QString& dataFolder,
    const ArchiveProgress& progress, const std::function<void()>& beforeChange = {});

} // namespace vx
