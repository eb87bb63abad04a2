#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace vx {

// Inside a restore's work folder (besides the lock of every private folder):
// the name of the shows root it is for, written before anything moves; the
// record of the swap, written once both parts are unpacked and checked; and,
// when a finished swap could not put everything back, the note that the
// folder is kept for the user.
inline const char kRootNoteName[] = "/root";
inline const char kSwapMarkerName[] = "/swap";
inline const char kKeptNoteName[] = "/kept";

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

// What a swap that was finished has to tell: the backup's entries left out
// for the user's of a root made after a cut, that root's show folders that
// came under another name, and what stays in the work folder.
struct SwapNotes {
    QStringList leftOut;
    QStringList renamed;
    QStringList kept;
};

// The real place of a folder: a link is followed also when what it points to
// is missing (a shows root moved aside by a swap that was cut off).
QString realFolder(const QString& folder);

struct SwapRecord {
    QByteArray root; // the real shows root
    QByteArray data; // the real data folder
    QByteArray settingsWork; // the work folder beside it, or empty
    QByteArray token; // noted in this installation's state folder; empty in a record of the version before
};

QByteArray markerBytes(const SwapRecord& r);

QByteArray newSwapToken();

// Throws FileError when the note cannot be written.
void noteSwap(const QByteArray& token, const QByteArray& work);

void forgetSwap(const QByteArray& token);

// The step of a swap that could not be made.
enum class SwapStep { Done, ShowsRoot, CarryOver, Settings, Record };

// The swap itself, from wherever it stands: the old root moves into the work
// folder, the new one takes its place, the old root's other entries follow
// it, the settings are merged. Each step finds what the one before left, so
// that a run that was cut off is finished by running this again. A shows
// root that something made while the root was missing (after a cut, or in
// the instant between the renames) is set aside as well, under a name of its
// own, and what the user made there is carried over; what cannot be carried
// stays in the work folder, which is then kept, with a note that says so.
SwapStep completeSwap(const QByteArray& w, const SwapRecord& record, SwapNotes& notes, QString* error);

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
