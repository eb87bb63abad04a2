#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vx {

// Private folders of one process: work files that only this run needs (the
// editor's working copies, a backup's parts, a restore's unpacked shows, the
// temporary folder). The folder's name is "<prefix>-<pid>-<random>", and its
// process holds the lock of the file ".lock" inside for as long as it runs.
// Another run takes a folder for stale only when it can take that lock
// itself: the owner is gone. The lock is an open-file-description lock
// (fcntl F_OFD_SETLK): it belongs to the one open file, so closing another
// descriptor of the same file in this process (a library reading it, a walk
// over the folder) does not drop it, as it would drop a classic fcntl lock;
// and a network home (NFS) carries it to the server like any byte-range
// lock, so a run on another machine sees it too, where a process id would
// mean nothing and a reused id would keep a dead folder for ever. The lock
// file holds the name of the machine the folder was made on: where a file
// system keeps no locks at all, a folder is stale only when it was made on
// this machine and its process is gone here; another machine's is left. A
// folder without a lock file (made by an older version, or being made right
// now) is judged by the process id in its name, where its kind allows it.
// Judging a folder never creates anything in it.
inline constexpr char kOwnerLockName[] = ".lock";

// True for a name of a private folder of this prefix, as above.
bool isPrivateFolderName(const QByteArray& name, const QByteArray& prefix);

// True while a process of this id runs (also one of another user).
bool processRuns(qint64 pid);

// Takes the owner lock on an open file without waiting. False when another
// open file holds it (errno EAGAIN or EACCES); where the file system has no
// locks at all (ENOLCK, EINVAL) also false, with that errno.
bool takeOwnerLock(int fd);

// The name of this machine, as a lock file holds it.
QByteArray thisMachine();

// True when the open file is the one path names (a link is not followed):
// after taking a lock, whether another run removed or replaced the file first.
bool isSameFile(int fd, const QByteArray& path);

// Makes a new private folder (mode 0700) in parent, takes its lock, and
// returns its path without a trailing '/'; empty with the reason in error
// when it cannot be made. With remember, the place is noted in the work
// folder first, so that the next start finds the folder of a killed run even
// where nothing else leads (beside a file the user chose).
QString makePrivateFolder(
    const QString& parent, const QString& prefix, bool remember = false, QString* error = nullptr);

// Removes a private folder made above (links inside removed as links) and
// lets go of its lock.
void removePrivateFolder(const QString& folder);

// Lets go of the lock of a private folder made above and leaves the folder
// for whoever comes next (a restore whose swap the next start finishes).
void releasePrivateFolder(const QString& folder);

// What a folder named as a private folder but without a lock file is. No
// version ever made a temporary folder "<prefix>-<pid>-<random>" without its
// lock; older versions made the other kinds without one.
enum class WithoutLockFile {
    JudgedByProcessId, // an older version's: stale when its process is gone from this machine
    NotOurs, // never the program's: left alone
};

// The lock of a private folder that another run left, held while it is
// cleared or finished so that no third run takes it meanwhile (a folder
// without a lock file is taken by its process id alone, and nothing holds it).
class TakenFolder {
public:
    TakenFolder() = default;
    ~TakenFolder();
    TakenFolder(TakenFolder&& other) noexcept;
    TakenFolder& operator=(TakenFolder&& other) noexcept;
    TakenFolder(const TakenFolder&) = delete;
    TakenFolder& operator=(const TakenFolder&) = delete;

    bool taken() const { return m_taken; }
    void release();

private:
    friend TakenFolder takeStalePrivateFolder(
        const QByteArray&, const QByteArray&, QString*, WithoutLockFile);
    int m_fd = -1;
    bool m_taken = false;
};

// Takes the folder when it is a private folder of this prefix (a real folder,
// not a link, named as above) whose owner is gone. Not taken while its owner
// runs; not taken either, with the reason in refused, when it cannot be a
// folder the program made: a name of another shape, a lock that is a link or
// no plain file, no lock file where its kind always has one. The lock file is
// opened without following links and never created.
TakenFolder takeStalePrivateFolder(const QByteArray& folder, const QByteArray& prefix,
    QString* refused = nullptr, WithoutLockFile withoutLock = WithoutLockFile::JudgedByProcessId);

// Removes them, with everything in them; links are never followed.
void removeStalePrivateFolders(const QString& parent, const QString& prefix,
    WithoutLockFile withoutLock = WithoutLockFile::JudgedByProcessId);

// Private files: a file "<prefix>-<hex>" that a process writes beside its
// target (a copy's partial file, the temporary file of an atomic write) and
// holds the owner lock on while it writes.
// The prefix is the kind's own ("base") with a mark of this process's own
// after it, so that a file the user keeps under a name that reads like a
// partial file (copied from another installation, say) is never one of this
// process's.
QByteArray privateFilePrefix(const QByteArray& base);

// Notes the place once per process, so that the next start looks there for
// the files of this prefix (privateFilePrefix's).
void rememberPrivateFilesIn(const QByteArray& parent, const QByteArray& prefix);

// Held by a writer of a private file from before the file is made until it
// has its final name or is removed. A run that ends while one is held, or
// after one whose file stayed (its removal failed), keeps its note of places,
// so that the next start finds the file.
class PrivateFileWatch {
public:
    PrivateFileWatch();
    ~PrivateFileWatch();
    PrivateFileWatch(const PrivateFileWatch&) = delete;
    PrivateFileWatch& operator=(const PrivateFileWatch&) = delete;

    // The file is on disk under its private name.
    void made() { m_onDisk = true; }
    // It has its final name, or it is removed.
    void gone() { m_onDisk = false; }

private:
    bool m_onDisk = false;
};

// Removes the private files of this prefix in parent whose writers are gone
// (plain files only, never through a link).
void removeStalePrivateFiles(const QByteArray& parent, const QByteArray& prefix);

// Removes the stale private folders and files of every place noted by a
// process that is gone, and those notes. Called at start.
void removeStaleRememberedFolders();

// The end of a run that has left nothing in the places it noted: its note of
// places goes, unless a private folder it leads to is still there. Done when
// the process ends normally; a killed run keeps its note for the next start.
void forgetNotedPlaces();

} // namespace vx
