#include "show/RestoreSwap.h"

#include "common/AtomicFile.h"
#include "common/Edition.h"
#include "common/ErrorLog.h"
#include "common/FileCopy.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/SystemError.h"
#include "show/ArchiveProgress.h"
#include "show/RestoreHooks.h"
#include "show/ShowPictures.h"
#include "show/ZipEntryNames.h"
#include "show/ZipPack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

const QByteArray kSwapMarkerTag = "vilmorix restore 2";
const QByteArray kTokenlessMarkerTag = "vilmorix restore 1"; // the version before

} // namespace

bool exists(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

namespace {

SwapRenameHook& beforeSwapRename()
{
    static SwapRenameHook hook;
    return hook;
}

bool renameStep(const QByteArray& from, const QByteArray& to, QString* error)
{
    if (beforeSwapRename()) {
        beforeSwapRename()(from, to);
    }
    if (::rename(from.constData(), to.constData()) != 0) {
        setError(error, pathError(from, errno));
        return false;
    }
    return true;
}

// Moves every file below staged into target (same names, same sub-folders),
// replacing files of the same names. Renames stay on one file system; each
// moved file leaves staged, so that running it again goes on where it stopped.
bool mergeFiles(const QByteArray& staged, const QByteArray& target, QString* error)
{
    ::mkdir(target.constData(), 0755);
    QList<QByteArray> names;
    if (!rawEntryNames(staged, &names)) {
        setError(error, pathError(staged, errno));
        return false;
    }
    bool ok = true;
    for (const QByteArray& name : names) {
        const QByteArray source = staged + '/' + name;
        const QByteArray dest = target + '/' + name;
        if (isRealFolder(source)) {
            if (exists(dest) && !isRealFolder(dest)) {
                setError(error, displayName(dest) + QStringLiteral(": not a folder"));
                ok = false;
                continue;
            }
            ok = mergeFiles(source, dest, error) && ok;
        } else {
            ok = renameStep(source, dest, error) && ok;
        }
    }
    return ok;
}

// Show folders are what a restore replaces: folders named as the program
// names them, and any folder holding a Vilmora.ini.
bool isShowFolder(const QByteArray& path)
{
    if (!isRealFolder(path)) {
        return false;
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1).toLower();
    for (const char* prefix : { "vilmora_", "brindelux_", "kestrovian_" }) {
        if (name.startsWith(prefix)) {
            return true;
        }
    }
    QList<QByteArray> names;
    rawEntryNames(path, &names);
    for (const QByteArray& entry : names) {
        if (entry.toLower() == "vilmora.ini") {
            return true;
        }
    }
    return false;
}

bool isRootSettings(const QByteArray& name)
{
    return name.toLower() == "settings.ini";
}

bool holdsRootSettings(const QByteArray& root)
{
    QList<QByteArray> names;
    rawEntryNames(root, &names);
    return std::any_of(names.begin(), names.end(), isRootSettings);
}

// What the restore replaces in the old root: an entry of the same name in the
// new one that is a show folder or the root's settings.
bool isReplacedBy(const QByteArray& newRoot, const QByteArray& name)
{
    return isShowFolder(newRoot + '/' + name) || isRootSettings(name);
}

// What a restore keeps of the old root: everything but its show folders and,
// when the new root brings its own, its settings.
bool keptFromOldRoot(const QByteArray& oldRoot, const QByteArray& name, bool newSettings)
{
    return !isShowFolder(oldRoot + '/' + name) && !(isRootSettings(name) && newSettings);
}

} // namespace

QStringList dropOlderCopies(const QByteArray& staged, const QByteArray& root)
{
    QStringList leftOut;
    QList<QByteArray> names;
    rawEntryNames(staged, &names);
    std::sort(names.begin(), names.end());
    const bool newSettings = holdsRootSettings(staged);
    for (const QByteArray& name : names) {
        const QByteArray users = root + '/' + name;
        if (!exists(users) || !keptFromOldRoot(root, name, newSettings)) {
            continue;
        }
        const QByteArray backups = staged + '/' + name;
        const bool folder = isRealFolder(backups);
        if (isReplacedBy(staged, name) || folder != isRealFolder(users)) {
            leftOut << displayName(name) + (folder ? QStringLiteral("/") : QString());
        }
        deleteNativeTree(backups);
    }
    return leftOut;
}

std::map<int, QByteArray> laterFolders(const QByteArray& w)
{
    static const QRegularExpression shape(QStringLiteral("^later(?:-([0-9]{1,6}))?$"));
    std::map<int, QByteArray> found;
    QList<QByteArray> names;
    rawEntryNames(w, &names);
    for (const QByteArray& name : names) {
        const QRegularExpressionMatch match = shape.match(QString::fromLatin1(name));
        if (match.hasMatch() && isRealFolder(w + '/' + name)) {
            found[match.captured(1).isEmpty() ? 1 : match.captured(1).toInt()] = w + '/' + name;
        }
    }
    return found;
}

namespace {

QByteArray nextLaterFolder(const QByteArray& w)
{
    const std::map<int, QByteArray> laters = laterFolders(w);
    const int number = laters.empty() ? 1 : laters.rbegin()->first + 1;
    return w + "/later" + (number == 1 ? QByteArray() : '-' + QByteArray::number(number));
}

// A free name for a show folder whose name a restored show has: the folder's
// own word with the next number, as the program numbers a new show (one above
// the highest number in the root).
QByteArray freeShowName(const QByteArray& root, const QByteArray& name)
{
    int number = 1;
    NextShowFolderName(QFile::decodeName(root), QString(), &number);
    const qsizetype underscore = name.indexOf('_');
    const QByteArray word = (underscore > 0 ? name.left(underscore) : name).left(NAME_MAX - 16);
    for (;; ++number) {
        const QByteArray candidate = word + '_' + QByteArray::number(number).rightJustified(4, '0');
        if (!exists(root + '/' + candidate)) {
            return candidate;
        }
    }
}

// After the swap: the entries of a root set aside move into the restored
// one. Of the old root, what the restore replaces stays behind (its show
// folders, its settings where the root has new ones) and goes with the work
// folder. Everything in a root made after a cut is the user's newer work: a
// show folder of it whose name a restored show has comes under the next
// free number. Any other entry whose name the root has already (a newer one,
// carried first) stays where it is, and the work folder is kept for it.
bool carryOver(
    const QByteArray& aside, const QByteArray& root, bool oldRoot, SwapNotes& notes, QString* error)
{
    QList<QByteArray> names;
    if (!rawEntryNames(aside, &names)) {
        setError(error, pathError(aside, errno));
        return false;
    }
    std::sort(names.begin(), names.end());
    const bool newSettings = holdsRootSettings(root);
    bool ok = true;
    for (const QByteArray& name : names) {
        const QByteArray from = aside + '/' + name;
        if (oldRoot && !keptFromOldRoot(aside, name, newSettings)) {
            continue;
        }
        QByteArray to = root + '/' + name;
        if (exists(to)) {
            if (oldRoot || !isShowFolder(from)) {
                continue;
            }
            to = root + '/' + freeShowName(root, name);
            notes.renamed << displayName(from) + QStringLiteral(" -> ") + displayName(to);
        }
        ok = renameStep(from, to, error) && ok;
    }
    return ok;
}

// What a swap leaves of the user's once everything that could be carried is:
// every entry of a root made after a cut, and of the old root what the
// restore does not replace.
QStringList leftInWorkFolder(const QByteArray& w, const QByteArray& root)
{
    QStringList left;
    const bool newSettings = holdsRootSettings(root);
    std::map<int, QByteArray> asides = laterFolders(w);
    asides[0] = w + "/old";
    for (const auto& [number, aside] : asides) {
        QList<QByteArray> names;
        rawEntryNames(aside, &names);
        std::sort(names.begin(), names.end());
        for (const QByteArray& name : names) {
            if (number > 0 || keptFromOldRoot(aside, name, newSettings)) {
                left << displayName(aside + '/' + name);
            }
        }
    }
    return left;
}

} // namespace

QString realFolder(const QString& folder)
{
    QString path = withoutTrailingSlash(QFileInfo(folder).absoluteFilePath());
    for (int depth = 0; depth < 16; ++depth) {
        const QFileInfo info(path);
        if (!info.isSymLink()) {
            break;
        }
        path = QFileInfo(info.symLinkTarget()).absoluteFilePath();
    }
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? path : parent + QLatin1Char('/') + info.fileName();
}

QByteArray markerBytes(const SwapRecord& r)
{
    return kSwapMarkerTag + '\n' + r.root + '\n' + r.data + '\n' + r.settingsWork + '\n' + r.token + '\n';
}

namespace {

bool isTokenShape(const QByteArray& token)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    return shape.match(QString::fromLatin1(token)).hasMatch();
}

// A small file of the program's, read without following a link; nothing
// when it is missing, no plain file or too large for what it can be.
std::optional<QByteArray> readOwnFile(const QByteArray& path)
{
    const FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st { };
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 64 * 1024) {
        return std::nullopt;
    }
    QByteArray bytes(st.st_size, Qt::Uninitialized);
    if (::pread(fd.get(), bytes.data(), size_t(bytes.size()), 0) != st.st_size) {
        return std::nullopt;
    }
    return bytes;
}

// The record as it was written: the tag and its lines, each ended (the
// version before wrote no token). Anything else (empty, cut, another tag)
// is no record.
std::optional<SwapRecord> readMarker(const QByteArray& work)
{
    const std::optional<QByteArray> bytes = readOwnFile(work + kSwapMarkerName);
    if (!bytes) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = bytes->split('\n');
    if (lines.size() == 6 && lines[0] == kSwapMarkerTag && lines[5].isEmpty() && isTokenShape(lines[4])) {
        return SwapRecord { lines[1], lines[2], lines[3], lines[4] };
    }
    if (lines.size() == 5 && lines[0] == kTokenlessMarkerTag && lines[4].isEmpty()) {
        return SwapRecord { lines[1], lines[2], lines[3], {} };
    }
    return std::nullopt;
}

// The notes of recorded swaps, in the program's state folder: one file per
// swap, named by its record's token and holding its work folder, written
// before the record. A record is finished only where its note is found: one
// unpacked from an old archive or synced from another machine may name
// exactly the right paths, but its token is noted nowhere here. A note goes
// once its record has gone (a run cut off in between leaves a few bytes;
// a note is never taken for stale on its own, since its work folder may lie
// on a disk that is not there at the moment).
QString swapNotesFolder()
{
    return Folders::instance().workDir() + QStringLiteral("restores/");
}

} // namespace

QByteArray newSwapToken()
{
    QByteArray token;
    for (int half = 0; half < 2; ++half) {
        token += QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
    }
    return token;
}

void noteSwap(const QByteArray& token, const QByteArray& work)
{
    if (!QDir().mkpath(swapNotesFolder())) {
        throw FileError(swapNotesFolder(), QStringLiteral("the folder cannot be made"));
    }
    writeFileAtomically(swapNotesFolder() + QString::fromLatin1(token), work + '\n');
}

namespace {

bool isSwapNoted(const SwapRecord& record, const QByteArray& work)
{
    return isTokenShape(record.token)
        && readOwnFile(native(swapNotesFolder()) + record.token) == std::optional(work + '\n');
}

} // namespace

void forgetSwap(const QByteArray& token)
{
    if (isTokenShape(token)) {
        ::unlink((native(swapNotesFolder()) + token).constData());
    }
}

namespace {

// The kept folders the user has been told of: a file in the program's state
// folder, each folder's path ended by a NUL byte (any other byte may be part
// of a name). Nothing is written into a kept folder itself, which may not be
// the program's at all.
QByteArray toldNote()
{
    return native(swapNotesFolder()) + "told";
}

QSet<QByteArray> toldFolders()
{
    QSet<QByteArray> told;
    for (const QByteArray& path : readOwnFile(toldNote()).value_or(QByteArray()).split('\0')) {
        if (!path.isEmpty()) {
            told.insert(path);
        }
    }
    return told;
}

void logRestoreRecord(const QByteArray& work, const QString& text)
{
    ErrorLog& log = ProgramErrorLog();
    log.add(
        log.category(), QStringLiteral("Restore record ") + displayName(work) + QStringLiteral(": ") + text);
}

// What a record of this place may name: the places a restore of this
// installation writes to, as real paths.
struct RecordPlaces {
    QList<QByteArray> roots; // the shows roots that lie in this place, the preferred first
    QList<QByteArray> datas; // the data folders of this installation, each product mode's
};

bool isRestoreWorkName(const QByteArray& name)
{
    return isPrivateFolderName(name, native(kRestoreWorkPrefix));
}

bool isFolderOrMissing(const QByteArray& path)
{
    return !exists(path) || isRealFolder(path);
}

QByteArray parentOf(const QByteArray& path)
{
    return path.left(path.lastIndexOf('/'));
}

// Why a record cannot be one this program wrote here, or empty when it can.
// The paths must be exactly the real ones: a relative path, a "." or ".."
// part, a doubled slash or a link on the way gives another text.
QString untrustedRecord(const SwapRecord& r, const QByteArray& work, const RecordPlaces& places)
{
    if (!places.roots.contains(r.root)) {
        return QStringLiteral("its shows root %1 is not the shows root of this place")
            .arg(displayName(r.root));
    }
    if (!places.datas.contains(r.data)) {
        return QStringLiteral("its data folder %1 is not this program's").arg(displayName(r.data));
    }
    if (!isFolderOrMissing(r.root) || !isFolderOrMissing(r.data)) {
        return QStringLiteral("its shows root or data folder is no folder");
    }
    if (!r.settingsWork.isEmpty()) {
        const qsizetype slash = r.settingsWork.lastIndexOf('/');
        if (slash < 0 || r.settingsWork.left(slash) != parentOf(r.data)
            || !isRestoreWorkName(r.settingsWork.mid(slash + 1)) || r.settingsWork == work
            || !isFolderOrMissing(r.settingsWork)) {
            return QStringLiteral("its settings folder %1 is no restore work folder beside the data folder")
                .arg(displayName(r.settingsWork));
        }
    }
    return {};
}

} // namespace

SwapStep completeSwap(const QByteArray& w, const SwapRecord& record, SwapNotes& notes, QString* error)
{
    const QByteArray staged = w + "/new";
    const QByteArray old = w + "/old";
    if (isRealFolder(staged)) {
        if (exists(record.root) && !isRealFolder(record.root)) {
            setError(error, displayName(record.root) + QStringLiteral(": not a folder"));
            return SwapStep::ShowsRoot;
        }
        if (exists(record.root) && !renameStep(record.root, exists(old) ? nextLaterFolder(w) : old, error)) {
            return SwapStep::ShowsRoot;
        }
        // What the user made there is newer than the backup's copies of the
        // same names: as before the swap, the backup's go.
        for (const auto& [number, later] : laterFolders(w)) {
            notes.leftOut += dropOlderCopies(staged, later);
        }
        if (!renameStep(staged, record.root, error)) {
            return SwapStep::ShowsRoot;
        }
    }
    // The newest root first: of two entries of one name, the newer one stays in the root.
    const std::map<int, QByteArray> laters = laterFolders(w);
    for (auto later = laters.rbegin(); later != laters.rend(); ++later) {
        if (!carryOver(later->second, record.root, false, notes, error)) {
            return SwapStep::CarryOver;
        }
    }
    if (isRealFolder(old) && !carryOver(old, record.root, true, notes, error)) {
        return SwapStep::CarryOver;
    }
    const QByteArray settings = record.settingsWork + "/settings";
    if (!record.settingsWork.isEmpty() && isRealFolder(settings)
        && !mergeFiles(settings, record.data, error)) {
        return SwapStep::Settings;
    }
    syncFolderToDisk(record.root);
    syncFolderToDisk(record.data);
    notes.kept = leftInWorkFolder(w, record.root);
    if (!notes.kept.isEmpty()) {
        // Noted before the record goes, so that no later start takes the
        // folder for a killed run's; only then what the restore replaced goes.
        try {
            writeFileAtomically(QFile::decodeName(w + kKeptNoteName),
                QByteArrayLiteral("These entries could not be put back into ") + record.root
                    + QByteArrayLiteral(": it holds another entry of the same name.\n")
                    + notes.kept.join(QLatin1Char('\n')).toUtf8() + '\n');
        } catch (const FileError& e) {
            setError(error, e.path() + QStringLiteral(": ") + e.reason());
            return SwapStep::CarryOver;
        }
        QList<QByteArray> names;
        rawEntryNames(old, &names);
        const bool newSettings = holdsRootSettings(record.root);
        for (const QByteArray& name : names) {
            if (!keptFromOldRoot(old, name, newSettings)) {
                deleteNativeTree(old + '/' + name);
            }
        }
        // The folders that were carried over whole go; the others stay.
        for (const auto& [number, later] : laters) {
            ::rmdir(later.constData());
        }
        ::rmdir(old.constData());
    }
    if (::unlink((w + kSwapMarkerName).constData()) != 0 && errno != ENOENT) {
        setError(error, pathError(w + kSwapMarkerName, errno));
        return SwapStep::Record;
    }
    syncFolderToDisk(w);
    return SwapStep::Done;
}

namespace {

// What a finished swap tells the error log.
void logSwapNotes(const QByteArray& work, const SwapNotes& notes)
{
    if (!notes.leftOut.isEmpty()) {
        logRestoreRecord(work,
            QStringLiteral("left out of the backup for the user's entries of the same names: ")
                + notes.leftOut.join(QStringLiteral(", ")));
    }
    if (!notes.renamed.isEmpty()) {
        logRestoreRecord(work,
            QStringLiteral("shows made while the shows root was missing came under new names: ")
                + notes.renamed.join(QStringLiteral(", ")));
    }
    if (!notes.kept.isEmpty()) {
        logRestoreRecord(work,
            QStringLiteral("the folder is kept: it holds what could not be put back, the shows root "
                           "holding another entry of the same name: ")
                + notes.kept.join(QStringLiteral(", ")));
    }
}

// The shows root a work folder was made for: the name its note gives (in the
// place the folder lies in), else the root its record names; empty when
// neither is one of this place's shows roots.
QByteArray rootOfWorkFolder(const QByteArray& work, const RecordPlaces& places, const QByteArray& recordRoot)
{
    QByteArray root = recordRoot;
    if (const std::optional<QByteArray> note = readOwnFile(work + kRootNoteName)) {
        const QByteArray name = note->endsWith('\n') ? note->chopped(1) : QByteArray();
        const bool plain
            = !name.isEmpty() && !name.contains('/') && !name.contains('\n') && name != "." && name != "..";
        root = plain ? parentOf(work) + '/' + name : QByteArray();
    }
    return places.roots.contains(root) ? root : QByteArray();
}

// A record that is not finished (it cannot be read, or the version before
// wrote it) tells nothing certain about where its folders go; but when the
// shows root the work folder was made for is missing while the folder holds
// the old root whole (set aside, the restored one not in its place, nothing
// carried over), the old root is put back, so that the user keeps the shows.
// The restored copy stays in the work folder for the user. A root that cannot
// be told is never guessed.
void putBackAfterRefusedRecord(
    const QByteArray& work, const RecordPlaces& places, const QByteArray& recordRoot, const QString& why)
{
    const QByteArray old = work + "/old";
    const QByteArray root = rootOfWorkFolder(work, places, recordRoot);
    if (root.isEmpty() || exists(root) || !isRealFolder(old) || !isRealFolder(work + "/new")
        || !laterFolders(work).empty()) {
        const bool rootMissing = std::any_of(
            places.roots.begin(), places.roots.end(), [](const QByteArray& r) { return !exists(r); });
        const QString unknown = root.isEmpty() && rootMissing && isRealFolder(old)
            ? QStringLiteral("; the shows root it was made for is not known, so nothing was put back")
            : QString();
        logRestoreRecord(work, why + unknown + QStringLiteral("; left as it is"));
        return;
    }
    if (::rename(old.constData(), root.constData()) != 0) {
        logRestoreRecord(work,
            why
                + QStringLiteral("; the shows root %1 is missing and could not be put back from %2: %3")
                      .arg(displayName(root), displayName(old), systemErrorText(errno)));
        return;
    }
    syncFolderToDisk(parentOf(root));
    logRestoreRecord(work,
        why
            + QStringLiteral("; the shows root %1 was missing and was put back from %2; the restored copy "
                             "stays in %3")
                  .arg(displayName(root), displayName(old), displayName(work + "/new")));
}

// What the clearing of the places leaves of restores: the settings folders
// of the records that stay (removed only with their record), and the work
// folders that stay for the user for good, which the user is told of.
struct LeftFolders {
    QSet<QByteArray> held; // settings folders of records that stay
    QSet<QByteArray> heldForGood; // of those, the ones of records left for good
    QSet<QByteArray> kept; // work folders kept for the user
};

// The names in a place that start as a restore's work folder does: listed
// once for both the finishing and the clearing of the place.
QList<QByteArray> restoreEntryNames(const QByteArray& place)
{
    const QByteArray start = native(kRestoreWorkPrefix) + '-';
    QList<QByteArray> names;
    rawEntryNames(place, &names);
    names.removeIf([&start](const QByteArray& name) { return !name.startsWith(start); });
    return names;
}

// Finishes the recorded restores of one place (names: its restoreEntryNames)
// whose processes are gone and that this installation wrote. A record that is
// refused stays for good, with its settings folder; one that could not be
// finished is tried again.
void finishRestoresIn(
    const QByteArray& place, const QList<QByteArray>& names, const RecordPlaces& places, LeftFolders& left)
{
    const QByteArray prefix = native(kRestoreWorkPrefix);
    for (const QByteArray& name : names) {
        const QByteArray work = place + '/' + name;
        if (!exists(work + kSwapMarkerName)) {
            continue;
        }
        QString refused;
        const TakenFolder taken = takeStalePrivateFolder(work, prefix, &refused);
        const std::optional<SwapRecord> record = readMarker(work);
        if (record) {
            left.held.insert(record->settingsWork);
        }
        // No later start finishes it either: the user is told where it lies
        // (a folder of another shape is no restore's at all).
        const auto leftForGood = [&] {
            if (isRestoreWorkName(name)) {
                left.kept.insert(work);
            }
            if (record) {
                left.heldForGood.insert(record->settingsWork);
            }
        };
        if (!taken.taken()) {
            if (!refused.isEmpty()) {
                logRestoreRecord(work, QStringLiteral("left as it is: ") + refused);
                leftForGood();
            }
            continue; // or its restore is still running
        }
        if (!record) {
            putBackAfterRefusedRecord(work, places, {}, QStringLiteral("unreadable"));
            leftForGood();
            continue;
        }
        if (const QString why = untrustedRecord(*record, work, places); !why.isEmpty()) {
            logRestoreRecord(work, QStringLiteral("left as it is: ") + why);
            leftForGood();
            continue;
        }
        if (record->token.isEmpty()) {
            putBackAfterRefusedRecord(work, places, record->root,
                QStringLiteral("written by a version that tied no record to its installation; not finished"));
            leftForGood();
            continue;
        }
        if (!isSwapNoted(*record, work)) {
            logRestoreRecord(work,
                QStringLiteral("left as it is: its token is not noted in this installation's folder %1")
                    .arg(swapNotesFolder()));
            leftForGood();
            continue;
        }
        TakenFolder settingsTaken;
        if (!record->settingsWork.isEmpty() && exists(record->settingsWork)) {
            settingsTaken = takeStalePrivateFolder(record->settingsWork, prefix, &refused);
            if (!settingsTaken.taken()) {
                if (!refused.isEmpty()) {
                    logRestoreRecord(work, QStringLiteral("left as it is: its settings folder: ") + refused);
                    leftForGood();
                }
                continue;
            }
        }
        QString error;
        SwapNotes notes;
        const SwapStep stopped = completeSwap(work, *record, notes, &error);
        logSwapNotes(work, notes);
        if (stopped != SwapStep::Done) {
            logRestoreRecord(
                work, QStringLiteral("could not be finished, tried again at the next start: ") + error);
            continue;
        }
        forgetSwap(record->token);
        if (!record->settingsWork.isEmpty()) {
            deleteNativeTree(record->settingsWork);
        }
        if (notes.kept.isEmpty()) {
            deleteNativeTree(work);
        } else {
            left.kept.insert(work);
        }
        left.held.remove(record->settingsWork);
    }
}

// Work folders of killed runs that never reached their swap hold nothing the
// user has not got elsewhere; those of a record that is left stay with it,
// and so do those a finished swap keeps for the user and those that cannot
// be proven the program's (named as one, but its lock a link or no plain
// file): these stay for good, and are added to what the user is told of.
// names: the place's restoreEntryNames, listed before its restores were finished.
void removeStaleRestoreFolders(const QByteArray& place, const QList<QByteArray>& names, LeftFolders& left)
{
    const QByteArray prefix = native(kRestoreWorkPrefix);
    for (const QByteArray& name : names) {
        const QByteArray work = place + '/' + name;
        if (!isRestoreWorkName(name) || !isRealFolder(work) || exists(work + kSwapMarkerName)) {
            continue;
        }
        if (exists(work + kKeptNoteName) || left.heldForGood.contains(work)) {
            left.kept.insert(work);
            continue;
        }
        if (left.held.contains(work)) {
            continue;
        }
        QString refused;
        if (takeStalePrivateFolder(work, prefix, &refused).taken()) {
            deleteNativeTree(work);
        } else if (!refused.isEmpty()) {
            left.kept.insert(work);
        }
    }
}

} // namespace

void SetBeforeSwapRenameHook(SwapRenameHook hook)
{
    beforeSwapRename() = std::move(hook);
}

QStringList FinishInterruptedRestores(const QStringList& showsRoots, const QString& dataFolder)
{
    // This program's data folder is that of either product mode: both are of
    // this installation and share the shows roots.
    QList<QByteArray> datas { native(realFolder(dataFolder)) };
    for (const bool photoArchiveMode : { false, true }) {
        const QByteArray mode = native(realFolder(
            Folders::instance().dataFolder(withoutTrailingSlash(DataSubfolderName(photoArchiveMode)))));
        if (!datas.contains(mode)) {
            datas << mode;
        }
    }
    QList<QByteArray> places;
    std::map<QByteArray, RecordPlaces> placesOf;
    const auto addPlace = [&](const QByteArray& folder) -> RecordPlaces& {
        const QByteArray place = parentOf(folder);
        if (!places.contains(place)) {
            places << place;
            placesOf[place] = { {}, datas };
        }
        return placesOf[place];
    };
    for (const QString& root : showsRoots) {
        const QByteArray real = native(realFolder(root));
        addPlace(real).roots << real;
    }
    addPlace(datas.first());
    LeftFolders left;
    std::map<QByteArray, QList<QByteArray>> namesOf;
    for (const QByteArray& place : places) {
        namesOf[place] = restoreEntryNames(place);
        finishRestoresIn(place, namesOf[place], placesOf[place], left);
    }
    for (const QByteArray& place : places) {
        removeStaleRestoreFolders(place, namesOf[place], left);
    }
    removeStaleRememberedFolders();
    QStringList kept;
    for (const QByteArray& work : std::as_const(left.kept)) {
        kept << QFile::decodeName(work);
    }
    kept.sort();
    return kept;
}

QStringList KeptFoldersNotTold(const QStringList& kept)
{
    if (kept.isEmpty()) {
        return {}; // as at nearly every start: the note is not read
    }
    const QSet<QByteArray> told = toldFolders();
    QStringList untold;
    for (const QString& folder : kept) {
        if (!told.contains(native(folder))) {
            untold << folder;
        }
    }
    return untold;
}

void NoteKeptFoldersTold(const QStringList& told)
{
    QSet<QByteArray> all = toldFolders();
    for (const QString& folder : told) {
        all.insert(native(folder));
    }
    QList<QByteArray> stay;
    for (const QByteArray& folder : std::as_const(all)) {
        if (exists(folder)) { // a folder that is gone needs no note
            stay << folder;
        }
    }
    std::sort(stay.begin(), stay.end());
    QByteArray bytes;
    for (const QByteArray& folder : std::as_const(stay)) {
        bytes += folder + '\0';
    }
    try {
        if (!QDir().mkpath(swapNotesFolder())) {
            throw FileError(swapNotesFolder(), QStringLiteral("the folder cannot be made"));
        }
        writeFileAtomically(QFile::decodeName(toldNote()), bytes);
    } catch (const FileError& e) {
        // Told once more at the next start: nothing is lost.
        ErrorLog& log = ProgramErrorLog();
        log.add(log.category(), e.path() + QStringLiteral(": ") + e.reason());
    }
}

} // namespace vx
