#pragma once

#include <QByteArray>
#include <QString>

namespace vx {

// Private folders: work files that only one run of the program needs (the
// editor's working copies, a backup's parts, a restore's unpacked shows, an
// import's new show, the temporary folder). Such a folder is named
// "<prefix>-<pid>-<random>", and its run holds the lock of the file ".lock"
// inside, which names the machine it was made on, for as long as it runs.
//
// A folder is the program's to remove only when all of these hold: it bears
// that name, it is a real folder (opened without following a link) of this
// user, its ".lock" is a plain file of this user naming this machine, and
// nobody holds that lock. Anything else is left alone: a folder without a
// lock file whatever its name (only an empty one goes, or one that holds
// nothing but an empty lock file nobody holds: a run cut off while it made
// the folder, or between removing the lock and the folder, leaves it so, and
// there is nothing in it to lose), another
// user's, another machine's, one on a file system that keeps no locks. A
// process id alone never decides.
// The lock is an open-file-description lock (fcntl F_OFD_SETLK): it belongs
// to the one open file, so closing another descriptor of the same file in
// this process (a library reading it, a walk over the folder) does not drop
// it; and a network home (NFS) carries it to the server like any byte-range lock.
inline constexpr char kOwnerLockName[] = ".lock";

// True for a name of a private folder of this prefix, as above.
bool isPrivateFolderName(const QByteArray& name, const QByteArray& prefix);

// A new name of that shape for this process.
QByteArray newPrivateFolderName(const QByteArray& prefix);

// Takes the owner lock on an open file without waiting. False when another
// open file holds it (errno EAGAIN or EACCES); where the file system has no
// locks at all (ENOLCK, EINVAL, EOPNOTSUPP) also false, with that errno.
bool takeOwnerLock(int fd);

// True when the last call failed because the file system keeps no locks.
bool noLocksHere();

// The name of this machine, as a lock file holds it.
QByteArray thisMachine();
// True when a lock file's machine is this one (by the name above, or by the
// host name the version before wrote).
bool namesThisMachine(const QByteArray& machine);

// True when the open file is the one path names (a link is not followed):
// after taking a lock, whether another run removed or replaced the file first.
bool isSameFile(int fd, const QByteArray& path);

// Makes a new private folder (mode 0700) in parent, takes its lock, and
// returns its path without a trailing '/'; empty with the reason in error
// when it cannot be made. With remember, the place is noted in the program's
// state folder first (NotedPlaces.h), so that the next start finds the folder
// of a killed run. Where the file system keeps no locks the folder is made
// all the same; nothing will ever take it for stale.
QString makePrivateFolder(
    const QString& parent, const QString& prefix, bool remember = false, QString* error = nullptr);

// The same under a name chosen before (newPrivateFolderName's), for a caller
// that records the name before the folder is there; empty with the reason in
// error when it cannot be made under exactly that name.
QString makePrivateFolderNamed(const QString& parent, const QByteArray& name, QString* error = nullptr);

// Removes a private folder this process made (links inside removed as links,
// through open folder descriptors, its lock file last) and lets go of its
// lock; false when it could not be removed wholly.
bool removePrivateFolder(const QString& folder);

// Lets go of the lock of a private folder made above and leaves the folder
// (to the caller's record, which leads the next start to it).
void releasePrivateFolder(const QString& folder);

// What the test above found about one entry of a place.
enum class PrivateVerdict {
    Removed, // the program's, left by a run that is gone: removed
    InUse, // the program's, its run goes on
    Gone, // there is nothing of that name
    NotOurs, // not proven the program's: left alone (why tells)
    NotRemoved, // the program's and stale, but it could not be removed wholly (why tells)
};

// Applies the test to the entry name of the folder open as placeFd and
// removes the folder when it passes, by open folder descriptors, never
// leaving its file system; the lock file goes last. Nothing is made in a
// folder to judge it.
PrivateVerdict removeStalePrivateFolder(
    int placeFd, const QByteArray& name, const QByteArray& prefix, QString* why = nullptr);
// The same for a path.
PrivateVerdict removeStalePrivateFolder(
    const QByteArray& folder, const QByteArray& prefix, QString* why = nullptr);

// Removes every stale private folder of this prefix in parent, and logs the
// folders named so that are not proven the program's.
void removeStalePrivateFolders(const QString& parent, const QString& prefix);

// Private files: a file "<prefix>-<hex>" that a process writes beside its
// target under a name (where the file system has no unnamed files) and holds
// the owner lock on while it writes. The prefix is the kind's own ("base")
// with a mark of this process's own after it, so that a file the user keeps
// under a name that reads like one (copied from another installation, say)
// is never one of this process's.
QByteArray privateFilePrefix(const QByteArray& base);

// Removes, in the folder open as placeFd, the plain files of this user named
// as private files of this prefix whose writers are gone (their lock free);
// never through a link. False when one of them could not be removed.
bool removeStalePrivateFiles(int placeFd, const QByteArray& prefix);

} // namespace vx
