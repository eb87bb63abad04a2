#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>

namespace vx {

bool exists(const QByteArray& path);

// Before the swap: where the old root keeps an entry under a name the backup
// holds too, the user's entry is carried over and the backup's goes. For an
// older copy of the same kind (the user's notes, an older backup file) that
// goes without a word; where the backup's entry would have replaced
// something (a show folder, the root's settings) or is of another kind (a
// folder where the user keeps a file), it is named in the list returned
// ("name/" for a folder).
QStringList dropOlderCopies(const QByteArray& staged, const QByteArray& root);

// The folders the shows roots made after a cut were set aside in, by their
// number, oldest first: "later", "later-2", ...
std::map<int, QByteArray> laterFolders(const QByteArray& w);

// The real place of a folder: a link is followed also when what it points to
// is missing (a shows root moved aside by a swap that was cut off).
QString realFolder(const QString& folder);

// The record of a restore, kept in the program's state folder ("restores/")
// and nowhere else: the shows root and the data folder it replaces (real
// paths), its two work folders beside them, whether its swap has begun, and
// the folder it puts what it could not put back into. It is written before
// the first work folder is made and again before the swap's first rename, so
// that a run cut off at any moment is finished, or cleared away, by the next
// start (FinishInterruptedRestores); it goes when the restore is through.
// Work folders beside a shows root hold data only: nothing in them is ever
// read as an instruction.
struct RestoreRecord {
    QByteArray path; // the record's own file
    QByteArray root;
    QByteArray data;
    QByteArray showsWork; // beside root: "new" (the backup's shows), "old", "later", ...
    QByteArray settingsWork; // beside data: "settings"
    bool swapping = false;
    QByteArray notPutBack; // the visible folder beside root, once it is named
};

// A new record (path and the work folders' names chosen) for these folders.
RestoreRecord newRestoreRecord(const QByteArray& root, const QByteArray& data);
// Writes the record, on disk when it returns; throws FileError.
void writeRestoreRecord(const RestoreRecord& record);
void dropRestoreRecord(const RestoreRecord& record);
// True while a record of a restore of this root or data folder waits to be finished.
bool restoreWaitsFor(const QByteArray& root, const QByteArray& data);

// What a swap that was finished has to tell: the backup's entries left out
// for the user's of a root made after a cut, that root's show folders that
// came under another name, and the visible folder holding what could not be
// put back.
struct SwapNotes {
    QStringList leftOut;
    QStringList renamed;
    QString notPutBack;
};

// The step of a swap that could not be made.
enum class SwapStep { Done, ShowsRoot, CarryOver, Settings, NotPutBack };

// The swap itself, from wherever it stands: the old root moves into the work
// folder, the new one takes its place, the old root's other entries follow
// it, the settings are merged. Each step finds what the one before left, so
// that a run that was cut off is finished by running this again. A shows
// root that something made while the root was missing (after a cut, or in
// the instant between the renames) is set aside as well, under a name of its
// own, and what the user made there is carried over. What cannot be carried
// (the root holds another entry of its name) goes into a plainly named,
// visible folder beside the shows root ("<root> - not put back <date>"),
// named in the record before anything moves there; the program never looks
// into that folder again. The work folders are then only the program's.
SwapStep completeSwap(RestoreRecord& record, SwapNotes& notes, const QDateTime& now, QString* error);

// Run at every start and before every restore: each recorded restore whose
// run is gone (the locks of its shows root and data folder are free) and
// that was made on this machine is finished when its swap had begun (the
// shows root then holds the restored shows with the old root's other
// entries, the data folder the restored settings), and cleared away when it
// had not; its work folders go (PrivateFolders.h), then its record. A record
// whose run goes on is left; one that cannot be finished is tried again at
// the next start, and logged. Returns the visible folders that hold what
// the finished swaps could not put back, for the user to be told of once.
QStringList FinishInterruptedRestores();

} // namespace vx
