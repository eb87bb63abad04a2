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
// base with '/' between folders. Hidden entries (names starting with '.'),
// symbolic links and special files are left out; links are never followed.
// Photos, music and videos are stored, other files deflated. An empty folder
// still gives a valid (empty) zip. The zip appears under its name only when
// it is complete. False with the reason in error when something failed.
bool ZipFolder(const QString& base, const QString& zipPath, const ArchiveProgress& progress, QString* error);

// Packs the given files, by their bare names and without compression.
bool ZipFilesByName(
    const QStringList& files, const QString& zipPath, const ArchiveProgress& progress, QString* error);

// Unpacks every entry of zipPath below target (made when missing). The whole
// archive is checked first: an entry whose name is absolute, has a drive
// prefix or a "." or ".." part, or that is a link or a special file, refuses
// the archive before anything is written. Every file's CRC is checked while
// it is written; existing files are replaced. Nothing is ever written outside
// target, but a failure part-way leaves what was written: callers unpack into
// a private folder and move the result into place.
bool ExtractZip(
    const QString& zipPath, const QString& target, const ArchiveProgress& progress, QString* error);

// Empties a folder: sub-folders (not those whose names start with '.') are
// emptied and removed, everything else is deleted as a file (failures
// ignored). Links are deleted as links, never followed. The folder stays.
// False when a sub-folder could not be removed; the walk stops there.
bool DeleteFolderContents(const QString& folder);

struct BackupResult {
    bool showsFailed = false;
    bool settingsFailed = false;
    bool backupFailed = false;
    QString detail; // the reasons, for the error log
    bool ok() const { return !showsFailed && !settingsFailed && !backupFailed; }
};

// Writes the complete backup to backupFile. The two inner zips are made in a
// private folder beside backupFile and removed afterwards. When either inner
// zip fails, the backup file is not written (backupFailed is set as well); a
// backup file of the same name is only replaced by a complete one.
BackupResult MakeBackup(const QString& showsRoot, const QString& dataFolder, const QString& backupFile,
    const ArchiveProgress& progress);

struct RestoreResult {
    bool backupUnreadable = false; // not a backup, damaged or refused: nothing changed
    bool accessError = false; // the shows root could not be replaced: nothing changed
    bool showsFailed = false; // the shows part was damaged: the shows stayed as they were
    bool settingsFailed = false; // the settings part was damaged or could not be put in place
    QString detail;
    bool ok() const { return !backupUnreadable && !accessError && !showsFailed && !settingsFailed; }
};

// Restores a backup. Both inner zips are unpacked and checked in private
// folders beside the shows root and the data folder before anything is
// changed. Then the shows root is replaced as a whole (by rename; entries of
// the old root whose names start with '.' are carried over), and the files of
// the settings part replace the data folder's files of the same names; its
// other files stay. A part that fails its check leaves its folder as it was.
// beforeChange runs once, right before the first folder is changed.
RestoreResult RestoreBackup(const QString& backupFile, const QString& showsRoot, const QString& dataFolder,
    const ArchiveProgress& progress, const std::function<void()>& beforeChange = {});

} // namespace vx
