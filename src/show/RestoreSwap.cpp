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
#include "common/RunLock.h"
#include "common/SystemError.h"
#include "show/ArchiveProgress.h"
#include "show/RestoreHooks.h"
#include "show/ShowPictures.h"
#include "show/WorkFolders.h"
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
// carried first) stays where it is, for the visible folder of what could not
// be put back.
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

namespace {

// A record: the tag, then its fields, each ended by a NUL byte (paths are
// bytes, and any byte but NUL may be in them): the machine, the shows root,
// the data folder, the two work folders, "swap" once the swap has begun
// (else empty), and the folder of what could not be put back (or empty).
const QByteArray kRecordTag = "vilmorix restore 3\n";
constexpr int kRecordFields = 7;

QString recordsFolder()
{
    return Folders::instance().stateDir() + QStringLiteral("restores/");
}

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// A small file, read without following a link; nothing when it is missing,
// no plain file of this user, or too large for what it can be.
std::optional<QByteArray> readSmallFile(const QByteArray& path)
{
    const FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st { };
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || st.st_size > 256 * 1024) {
        return std::nullopt;
    }
    QByteArray bytes(st.st_size, Qt::Uninitialized);
    if (::pread(fd.get(), bytes.data(), size_t(bytes.size()), 0) != st.st_size) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<RestoreRecord> readRestoreRecord(const QByteArray& path)
{
    const std::optional<QByteArray> read = readSmallFile(path);
    if (!read || !read->startsWith(kRecordTag) || !read->endsWith('\0')) {
        return std::nullopt;
    }
    const QByteArray& bytes = *read;
    const QList<QByteArray> fields = bytes.mid(kRecordTag.size()).chopped(1).split('\0');
    if (fields.size() != kRecordFields || !namesThisMachine(fields[0])) {
        return std::nullopt;
    }
    return RestoreRecord { path, fields[1], fields[2], fields[3], fields[4], fields[5] == "swap", fields[6] };
}

void logRestore(const RestoreRecord& record, const QString& text)
{
    ErrorLog& log = ProgramErrorLog();
    log.add(log.category(), QStringLiteral("Restore of %1: %2").arg(displayName(record.root), text));
}

// A name for the visible folder that is free beside the shows root.
QByteArray visibleFolderName(const QByteArray& root, const QDateTime& now)
{
    const QByteArray base = nameOf(root).left(NAME_MAX - 64) + " - not put back "
        + now.toString(QStringLiteral("yyyy-MM-dd HH-mm")).toUtf8();
    QByteArray name = base;
    for (int number = 2; exists(parentOf(root) + '/' + name); ++number) {
        name = base + " (" + QByteArray::number(number) + ')';
    }
    return name;
}

// The name an entry takes in the visible folder: its own, or with a number
// where an entry of another set-aside root took it first.
QByteArray freeEntryName(const QByteArray& folder, const QByteArray& name)
{
    QByteArray candidate = name;
    for (int number = 2; exists(folder + '/' + candidate); ++number) {
        candidate = name.left(NAME_MAX - 12) + " (" + QByteArray::number(number) + ')';
    }
    return candidate;
}

// What the user keeps of the work folder once everything that could be
// carried is: every entry of a root made after a cut, and of the old root
// what the restore does not replace.
std::vector<QByteArray> leftOfTheUsers(const QByteArray& w, const QByteArray& root)
{
    std::vector<QByteArray> left;
    const bool newSettings = holdsRootSettings(root);
    std::map<int, QByteArray> asides = laterFolders(w);
    asides[0] = w + "/old";
    for (const auto& [number, aside] : asides) {
        QList<QByteArray> names;
        rawEntryNames(aside, &names);
        std::sort(names.begin(), names.end());
        for (const QByteArray& name : names) {
            if (number > 0 || keptFromOldRoot(aside, name, newSettings)) {
                left.push_back(aside + '/' + name);
            }
        }
    }
    return left;
}

// The version before kept its record in the work folder beside the shows
// root ("swap": its tag, the root, the data folder, the settings work folder,
// a token) and noted the token, with the work folder, in the program's own
// folder ("restores/<token>"). Where such a note of its own leads to a record
// that bears the same token, the record is taken over as this version's, so
// that a swap it left cut off is finished as well; nothing else is read.
void adoptRecordsOfTheVersionBefore()
{
    static const QRegularExpression tokenShape(QStringLiteral("^[0-9a-f]{32}$"));
    const QByteArray notes = native(Folders::instance().workDir()) + "restores/";
    QList<QByteArray> names;
    rawEntryNames(notes.chopped(1), &names);
    for (const QByteArray& token : std::as_const(names)) {
        if (!tokenShape.match(QString::fromLatin1(token)).hasMatch()) {
            continue;
        }
        const std::optional<QByteArray> note = readSmallFile(notes + token);
        const QByteArray work = note && note->endsWith('\n') ? note->chopped(1) : QByteArray();
        const std::optional<QByteArray> old
            = work.startsWith('/') ? readSmallFile(work + "/swap") : std::nullopt;
        const QList<QByteArray> lines = old ? old->split('\n') : QList<QByteArray>();
        if (lines.size() == 6 && lines[0] == "vilmorix restore 2" && lines[4] == token && lines[5].isEmpty()
            && lines[1].startsWith('/') && lines[2].startsWith('/')) {
            RestoreRecord record = newRestoreRecord(lines[1], lines[2]);
            record.showsWork = work;
            if (!lines[3].isEmpty()) {
                record.settingsWork = lines[3];
            }
            record.swapping = true;
            try {
                writeRestoreRecord(record);
            } catch (const FileError& e) {
                logRestore(record, e.path() + QStringLiteral(": ") + e.reason());
                continue;
            }
        }
        ::unlink((notes + token).constData());
    }
}

} // namespace

RestoreRecord newRestoreRecord(const QByteArray& root, const QByteArray& data)
{
    RestoreRecord record;
    record.path = native(recordsFolder()) + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    record.root = root;
    record.data = data;
    const QByteArray prefix = kRestoreWorkPrefix;
    record.showsWork = parentOf(root) + '/' + newPrivateFolderName(prefix);
    record.settingsWork = parentOf(data) + '/' + newPrivateFolderName(prefix);
    return record;
}

void writeRestoreRecord(const RestoreRecord& record)
{
    if (!QDir().mkpath(recordsFolder())) {
        throw FileError(recordsFolder(), QStringLiteral("the folder cannot be made"));
    }
    QByteArray bytes = kRecordTag;
    for (const QByteArray& field : { thisMachine(), record.root, record.data, record.showsWork,
             record.settingsWork, record.swapping ? QByteArray("swap") : QByteArray(), record.notPutBack }) {
        bytes += field + '\0';
    }
    writeFileAtomically(QFile::decodeName(record.path), bytes);
}

void dropRestoreRecord(const RestoreRecord& record)
{
    if (::unlink(record.path.constData()) == 0) {
        syncFolderToDisk(parentOf(record.path));
    }
}

bool restoreWaitsFor(const QByteArray& root, const QByteArray& data)
{
    QList<QByteArray> names;
    rawEntryNames(native(withoutTrailingSlash(recordsFolder())), &names);
    for (const QByteArray& name : std::as_const(names)) {
        const std::optional<RestoreRecord> record = readRestoreRecord(native(recordsFolder()) + name);
        if (record && (record->root == root || record->data == data)) {
            return true;
        }
    }
    return false;
}

SwapStep completeSwap(RestoreRecord& record, SwapNotes& notes, const QDateTime& now, QString* error)
{
    const QByteArray& w = record.showsWork;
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
    if (isRealFolder(settings) && !mergeFiles(settings, record.data, error)) {
        return SwapStep::Settings;
    }
    syncFolderToDisk(record.root);
    syncFolderToDisk(record.data);
    const std::vector<QByteArray> left = leftOfTheUsers(w, record.root);
    if (left.empty()) {
        // A run cut off once it had filled the visible folder: it is named all the same.
        if (!record.notPutBack.isEmpty() && isRealFolder(record.notPutBack)) {
            notes.notPutBack = QFile::decodeName(record.notPutBack);
        }
        return SwapStep::Done;
    }
    // Named in the record before anything moves there, so that a run cut off
    // meanwhile goes on with the same folder.
    if (record.notPutBack.isEmpty()) {
        record.notPutBack = parentOf(record.root) + '/' + visibleFolderName(record.root, now);
        try {
            writeRestoreRecord(record);
        } catch (const FileError& e) {
            record.notPutBack.clear();
            setError(error, e.path() + QStringLiteral(": ") + e.reason());
            return SwapStep::NotPutBack;
        }
    }
    if (::mkdir(record.notPutBack.constData(), 0755) != 0
        && !(errno == EEXIST && isRealFolder(record.notPutBack))) {
        setError(error, pathError(record.notPutBack, errno));
        return SwapStep::NotPutBack;
    }
    for (const QByteArray& entry : left) {
        if (!renameStep(
                entry, record.notPutBack + '/' + freeEntryName(record.notPutBack, nameOf(entry)), error)) {
            return SwapStep::NotPutBack;
        }
    }
    syncFolderToDisk(parentOf(record.root));
    notes.notPutBack = QFile::decodeName(record.notPutBack);
    return SwapStep::Done;
}

void SetBeforeSwapRenameHook(SwapRenameHook hook)
{
    beforeSwapRename() = std::move(hook);
}

QStringList FinishInterruptedRestores()
{
    adoptRecordsOfTheVersionBefore();
    QStringList notPutBack;
    QList<QByteArray> names;
    rawEntryNames(native(withoutTrailingSlash(recordsFolder())), &names);
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : std::as_const(names)) {
        std::optional<RestoreRecord> record = readRestoreRecord(native(recordsFolder()) + name);
        if (!record) {
            continue; // another machine's, or being written
        }
        const RunLock rootLock = RunLock::take(QFile::decodeName(record->root), RunKind::Restore);
        const RunLock dataLock = RunLock::take(QFile::decodeName(record->data), RunKind::Restore);
        if (rootLock.state() == RunLock::State::HeldByAnother
            || dataLock.state() == RunLock::State::HeldByAnother) {
            continue; // its run goes on, or another works on the folders now
        }
        if (rootLock.state() != RunLock::State::Taken || dataLock.state() != RunLock::State::Taken) {
            logRestore(*record,
                QStringLiteral("left as it is, its run cannot be told gone: ") + rootLock.why()
                    + dataLock.why());
            continue;
        }
        // Read again under the locks: a run that ended in between took it away.
        record = readRestoreRecord(record->path);
        if (!record) {
            continue;
        }
        if (record->swapping) {
            QString error;
            SwapNotes notes;
            if (completeSwap(*record, notes, QDateTime::currentDateTime(), &error) != SwapStep::Done) {
                logRestore(*record,
                    QStringLiteral("could not be finished, tried again at the next start: ") + error);
                continue;
            }
            if (!notes.leftOut.isEmpty()) {
                logRestore(*record,
                    QStringLiteral("left out of the backup for the user's entries of the same names: ")
                        + notes.leftOut.join(QStringLiteral(", ")));
            }
            if (!notes.renamed.isEmpty()) {
                logRestore(*record,
                    QStringLiteral("shows made while the shows root was missing came under new names: ")
                        + notes.renamed.join(QStringLiteral(", ")));
            }
            if (!notes.notPutBack.isEmpty()) {
                logRestore(*record, QStringLiteral("what could not be put back is in ") + notes.notPutBack);
                notPutBack << notes.notPutBack;
            }
        }
        // Only the program's own is left in the work folders now.
        const QByteArray prefix = kRestoreWorkPrefix;
        bool cleared = true;
        for (const QByteArray& work : { record->showsWork, record->settingsWork }) {
            QString why;
            const PrivateVerdict verdict = removeStalePrivateFolder(work, prefix, &why);
            if (verdict == PrivateVerdict::NotOurs || verdict == PrivateVerdict::NotRemoved) {
                logRestore(*record, displayName(work) + QStringLiteral(" stays: ") + why);
                cleared = cleared && verdict == PrivateVerdict::NotOurs;
            }
        }
        if (cleared) {
            dropRestoreRecord(*record);
        }
    }
    return notPutBack;
}

} // namespace vx
