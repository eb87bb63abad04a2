#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// Private folders of one process: work files that only this run needs (the
// editor's working copies, a backup's parts, a restore's unpacked shows). The
// folder's name holds the process id, "<prefix>-<pid>-<random>", so that any
// later run can tell the folders of killed processes from those of running
// ones and remove them.

// True while a process of this id runs (also one of another user).
bool processRuns(qint64 pid);

// Makes a new private folder (mode 0700) in parent and returns its path
// without a trailing '/'; empty with the reason in error when it cannot be
// made. With remember, the place is noted in the work folder first, so that
// the next start finds the folder of a killed run even where nothing else
// leads (beside a file the user chose); forgetPrivateFolder drops the note.
QString makePrivateFolder(
    const QString& parent, const QString& prefix, bool remember = false, QString* error = nullptr);

// Removes a private folder made above (links inside removed as links) and
// the note of its place.
void removePrivateFolder(const QString& folder);

// The private folders of this prefix in parent whose processes no longer run.
QStringList stalePrivateFolders(const QString& parent, const QString& prefix);

// Removes them, with everything in them; links are never followed.
void removeStalePrivateFolders(const QString& parent, const QString& prefix);

// Removes the stale private folders of every place noted by a process that
// no longer runs, and those notes. Called once at start.
void removeStaleRememberedFolders();

} // namespace vx
