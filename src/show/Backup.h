#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace vx {

// The complete backup: one zip file that holds two zip files, one with every
// show of the shows root and one with the program's data folder.

inline const QString kShowsZipName = QStringLiteral("vilmoras.zip");
inline const QString kSettingsZipName = QStringLiteral("settings.zip");

// What a zip run reports along the way. An unset function is skipped.
struct ArchiveProgress {
    // The file being packed or unpacked (its name inside the archive) and how
    // far the whole archive is, 0..100.
    std::function<void(const QString& item, int percent)> item;
};

// The file name of a backup: the chosen name with every ".zip" removed from its
// file name (ignoring case), "_Vilmorix_Backup_" (German) or "_Brindelix_Backup_",
// year_month_day without leading zeros, "_", the time as hh-mm-ss, ".zip".
QString BackupFileName(const QString& chosenPath, const QString& language, const QDateTime& now);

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

// Unpacks every entry of zipPath below target (made when missing). The whole
// archive is checked first: an entry whose name is absolute or has a "." or
// ".." part, or that is a link or a special file, refuses the archive before
// anything is written, and so do names this system cannot hold (a part
// longer than 255 bytes) and two entries that would be one file, all of them
// listed in uncarried. Names of entries made on Unix are restored byte for
// byte, a backslash or a colon as part of a name; those of other systems
// without the UTF-8 flag are read as code page 437, with backslashes between
// folders, and a drive prefix refuses them. A folder shaped as the
// program's own work folder (named as one, holding a lock file) is not
// written, one merely named so is. Every file's CRC
// is checked while it is written, and a file that gives more bytes than the
// archive declared is stopped; existing files are replaced. Nothing is ever
// written outside target, but a failure part-way leaves what was written:
// callers unpack into a private folder and move the result into place.
bool ExtractZip(const QString& zipPath, const QString& target, const ArchiveProgress& progress,
    QString* error, QStringList* uncarried = nullptr);

// Empties a folder: sub-folders (not those whose names start with '.') are
// emptied and removed, everything else is deleted as a file (failures
// ignored). Links are deleted as links, never followed. The folder stays.
// False when a sub-folder could not be removed; the walk stops there.
bool DeleteFolderContents(const QString& folder);

struct BackupResult {
    bool showsFailed = false;
    bool settingsFailed = false;
    bool backupFailed = false;
    QStringList uncarried; // files that could not be carried, each "path: why"; the backup was refused
    QString detail; // the reasons, for the error log
    bool ok() const { return !showsFailed && !settingsFailed && !backupFailed; }
};

// Writes the complete backup to backupFile. The two inner zips and the file
// itself are made in a private folder beside backupFile (which the next start
// removes when this run is killed) and the file is renamed into place: it is
// on disk before the rename and its name in its folder after, so that a power
// cut leaves the old backup or the whole new one (a flush that fails fails
// the backup; when the folder's fails, the new file may be in place). When
// either inner zip fails, the backup file is not written (backupFailed is set
// as well); a backup file of the same name is only replaced by a complete one.
BackupResult MakeBackup(const QString& showsRoot, const QString& dataFolder, const QString& backupFile,
    const ArchiveProgress& progress);

struct RestoreResult {
    bool backupUnreadable = false; // not a backup, damaged or refused: nothing changed
    bool accessError = false; // the shows root could not be replaced: nothing changed
    bool noSpace = false; // the backup does not fit on the disk: nothing changed
    qint64 neededBytes = 0; // with noSpace: what the backup needs (with a margin) and what is free
    qint64 freeBytes = 0;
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
    // Restore work folders that stay for the user for good (see
    // FinishInterruptedRestores), this restore's own among them when what it
    // could not put back stays in it.
    QStringList keptFolders;
    QString detail;
    bool ok() const
    {
        return !backupUnreadable && !accessError && !noSpace && !showsFailed && !settingsFailed
            && unfinished == Unfinished::None;
    }
};

// Restores a backup. First what an interrupted restore left is finished. The
// sizes the backup declares are compared with the free space (with a margin;
// a sum never wraps, and one entry that declares more than is free refuses
// the backup on its own), before anything is unpacked.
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
// first rename. The swap is recorded before its first rename, tied to this
// installation by a token noted in the program's state folder, so that a run
// cut off at any moment is finished by FinishInterruptedRestores. A part that
// fails its check, or cannot be written to the disk, leaves its folder as it
// was. A shows root that something makes between the swap's renames is set
// aside and carried over as FinishInterruptedRestores does. A swap that
// stops after its first change says so in unfinished, with the folder where
// the user's files wait until the next start finishes it. beforeChange runs
// once, right before the first folder is changed.
RestoreResult RestoreBackup(const QString& backupFile, const QString& showsRoot, const QString& dataFolder,
    const ArchiveProgress& progress, const std::function<void()>& beforeChange = {});

// Run at every start and before every restore: a restore whose swap was
// recorded and whose process is gone is finished (the shows roots then hold
// the restored shows with the old root's other entries, the data folder the
// restored settings), and the private work folders of killed backups and
// restores are removed (beside the shows roots, the data folder and wherever
// a killed backup was being written), with the partial files of killed copies.
// A record is finished only where this installation wrote it: it lies beside
// one of showsRoots and names exactly that root (its real path), the real
// dataFolder or the data folder of this installation's other product mode, a
// restore work folder beside that data folder, and a token that a restore
// noted in the program's state folder for this work folder. Any other
// record, and one whose lock file is a link, is left as it is and written to
// the program's error log.
// A shows root that something made while the swap had the root missing (the
// program under its other mode, the user) is set aside and carried over
// with the old root's entries, newest first: its show folders come under the
// next free show number where a restored show has their name, and of two
// other entries of one name the newer one is put back. What cannot be put
// back stays in the work folder, which is then kept (with a note "kept" in
// it), never removed, and logged.
// A record that cannot be read finishes nothing, nor does one of the version
// before (which had no token); when the shows root its work folder was made
// for (noted in the folder before anything moved; the old record names it)
// is missing and the folder holds the old root whole, that root is put back
// and the restored copy stays in the work folder; it is logged. No other
// root is ever filled from it.
// Returns the restore work folders that stay for the user for good, sorted:
// those holding what a swap could not put back, those of a record that is
// left as it is (refused or unreadable) with the settings folder beside the
// data folder it names, and folders named as restore work folders that
// cannot be proven the program's (a lock file that is a link or no plain
// file). A record that is only not finished yet, or whose restore still
// runs, is not among them.
QStringList FinishInterruptedRestores(const QStringList& showsRoots, const QString& dataFolder);

// Of these kept folders, those the user has not been told of yet. Each folder
// told is noted in the program's state folder (never in the folder itself,
// which may not be the program's), so that the user is told of it once, not
// at every start.
QStringList KeptFoldersNotTold(const QStringList& kept);
// Notes these kept folders as told; the note forgets folders that are gone.
void NoteKeptFoldersTold(const QStringList& told);

} // namespace vx
