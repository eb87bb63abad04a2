#include "show/Backup.h"

#include "common/AtomicFile.h"
#include "common/FileCopy.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/RunLock.h"
#include "common/SystemError.h"
#include "show/WorkFolders.h"
#include "show/ZipEntryNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace vx {

namespace {

QString parentOf(const QString& folder)
{
    return QFileInfo(folder).absolutePath();
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The locks a backup or a restore holds for as long as it runs: of the shows
// root, then of the data folder.
struct RunLocks {
    std::vector<RunLock> held;
    bool all = true; // every lock was taken (none where a file system keeps no locks)

    // Takes them in turn; the kind of another run that holds one, when one
    // does. Nothing is held then: of two runs that meet, one always goes on.
    std::optional<RunKind> take(
        const QStringList& folders, RunKind kind, const std::function<void(const QString&)>& note)
    {
        for (const QString& folder : folders) {
            RunLock lock = RunLock::take(folder, kind);
            if (lock.state() == RunLock::State::HeldByAnother) {
                note(folder + QStringLiteral(": another run of the program works on it"));
                held.clear();
                return lock.heldBy();
            }
            if (lock.state() == RunLock::State::NotTaken) {
                note(QStringLiteral("No lock between runs: ") + lock.why());
                all = false;
            }
            held.push_back(std::move(lock));
        }
        return std::nullopt;
    }
};

} // namespace

QString BackupFileName(const QString& chosenPath, const QString& language, const QDateTime& now)
{
    const QFileInfo info(chosenPath);
    QString name = info.fileName();
    name.remove(QStringLiteral(".zip"), Qt::CaseInsensitive);
    const QString folder = chosenPath.contains(QLatin1Char('/')) ? withTrailingSlash(info.path()) : QString();
    const QDate d = now.date();
    return folder + name
        + (language == QLatin1String("GERMAN") ? QStringLiteral("_Vilmorix_Backup_")
                                               : QStringLiteral("_Brindelix_Backup_"))
        + QStringLiteral("%1_%2_%3_").arg(d.year()).arg(d.month()).arg(d.day())
        + now.time().toString(QStringLiteral("HH-mm-ss")) + QStringLiteral(".zip");
}

namespace {

bool deleteFolderContents(int folderFd)
{
    QList<QByteArray> names;
    rawEntryNamesAt(folderFd, &names);
    for (const QByteArray& name : names) {
        struct stat st { };
        if (::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode) && !name.startsWith('.')) {
            const FileDescriptor sub(
                ::openat(folderFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.valid()) {
                deleteFolderContents(sub.get());
            }
            if (::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) != 0) {
                return false;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(folderFd, name.constData(), 0); // a link goes as a link
        }
    }
    return true;
}

} // namespace

bool DeleteFolderContents(const QString& folder)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) {
        return true;
    }
    const FileDescriptor opened(
        ::open(native(withoutTrailingSlash(trimmed)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return !opened.valid() || deleteFolderContents(opened.get());
}

BackupResult MakeBackup(const QString& showsRoot, const QString& dataFolder, const QString& backupFile,
    const ArchiveProgress& progress)
{
    BackupResult result;
    const auto note = [&result](const QString& text) {
        result.detail += (result.detail.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    };
    // Backups, restores and imports of these folders wait for each other.
    RunLocks locks;
    result.busy = locks.take({ realFolder(showsRoot), realFolder(dataFolder) }, RunKind::Backup, note);
    if (result.busy) {
        return result;
    }
    // The place is noted so that the next start removes the work folder of a
    // killed run; a note is an aid, and the backup is made without one.
    const QString place = QFileInfo(backupFile).absolutePath();
    QString error;
    if (!notePlace(PlaceKind::Folders, native(place), kBackupWorkPrefix, &error)) {
        note(QStringLiteral("The work folder's place is not noted: ") + error);
    }
    const QString work = makePrivateFolder(place, QString::fromLatin1(kBackupWorkPrefix), false, &error);
    if (work.isEmpty()) {
        result.showsFailed = result.settingsFailed = result.backupFailed = true;
        note(backupFile + QStringLiteral(": no private work folder beside it (") + error + QLatin1Char(')'));
        return result;
    }
    const QString showsZip = work + QLatin1Char('/') + kShowsZipName;
    const QString settingsZip = work + QLatin1Char('/') + kSettingsZipName;
    const QString whole = work + QStringLiteral("/backup.zip");
    QStringList uncarried;
    if (!ZipFolder(showsRoot, showsZip, progress, &error, &uncarried, &result.leftOut, work)) {
        result.showsFailed = true;
        result.uncarried += uncarried;
        note(error);
    }
    if (!ZipFolder(dataFolder, settingsZip, progress, &error, &uncarried, &result.leftOut, work)) {
        result.settingsFailed = true;
        result.uncarried += uncarried;
        note(error);
    }
    if (result.showsFailed || result.settingsFailed) {
        result.backupFailed = true;
    } else if (!ZipFilesByName({ showsZip, settingsZip }, whole, progress, &error)) {
        result.backupFailed = true;
        note(error);
    } else if (const int code = flushToDisk(native(whole))) {
        // On disk before it takes the name: after a power cut the name holds
        // the old backup or the whole new one, never one whose data is lost.
        result.backupFailed = true;
        note(pathError(native(whole), code));
    } else if (::rename(native(whole).constData(), native(backupFile).constData()) != 0) {
        result.backupFailed = true;
        note(pathError(native(backupFile), errno));
    } else if (const int folderCode = flushToDisk(native(QFileInfo(backupFile).absolutePath()));
               folderCode != 0 && folderCode != EACCES && folderCode != EPERM) {
        // In place, but a power cut may still give the name back to the old
        // one. A folder the user may write to but not open (a drop folder)
        // cannot be flushed at all: the rename stands as its file system keeps it.
        result.backupFailed = true;
        note(pathError(native(QFileInfo(backupFile).absolutePath()), folderCode));
    }
    removePrivateFolder(work);
    return result;
}

RestoreResult RestoreBackup(const QString& backupFile, const QString& showsRoot, const QString& dataFolder,
    const ArchiveProgress& progress, const std::function<void()>& beforeChange)
{
    RestoreResult result;
    const auto note = [&result](const QString& text) {
        result.detail += (result.detail.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    };
    result.notPutBack = FinishInterruptedRestores();
    // A shows root that is a link to a folder elsewhere is replaced there, and stays a link.
    const QString root = realFolder(showsRoot);
    const QString data = realFolder(dataFolder);
    // Backups, restores and imports of these folders wait for each other.
    RunLocks locks;
    result.busy = locks.take({ root, data }, RunKind::Restore, note);
    if (result.busy) {
        return result;
    }
    if (!locks.all) {
        // Without its locks a later start could not tell a restore that was
        // cut off from one that runs, and could never finish it.
        result.accessError = true;
        return result;
    }
    if (restoreWaitsFor(native(root), native(data))) {
        // An earlier restore of these folders could not be finished: its
        // record holds where the user's files are until it is.
        result.accessError = true;
        note(root + QStringLiteral(": an earlier restore of these shows is not finished yet"));
        return result;
    }
    QDir().mkpath(root);
    QDir().mkpath(data);

    // Recorded in the program's state folder before the first work folder is
    // made: a run cut off at any moment leaves nothing the next start cannot
    // put right.
    RestoreRecord record = newRestoreRecord(native(root), native(data));
    try {
        writeRestoreRecord(record);
    } catch (const FileError& e) {
        result.accessError = true;
        note(e.path() + QStringLiteral(": ") + e.reason());
        return result;
    }
    QString error;
    const QString workPath = makePrivateFolderNamed(parentOf(root), nameOf(record.showsWork), &error);
    if (workPath.isEmpty()) {
        dropRestoreRecord(record);
        result.accessError = true;
        note(root + QStringLiteral(": no private work folder beside it (") + error + QLatin1Char(')'));
        return result;
    }
    // Both work folders are held by their locks for as long as this run lasts.
    QString settingsWork;
    const auto cleanUp = [&] {
        const bool settingsGone = settingsWork.isEmpty() || removePrivateFolder(settingsWork);
        // A work folder that could not be removed wholly keeps its record:
        // the next start tries again.
        if (removePrivateFolder(workPath) && settingsGone) {
            dropRestoreRecord(record);
        }
    };
    // Opened before anything is unpacked, so that a write of the unpacked
    // files that fails on its way to the disk is reported to its sync.
    const FileDescriptor showsDisk(::open(native(workPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FileDescriptor settingsDisk;

    // The whole file is read once first, so that its CRCs are checked; its
    // two parts are then read where they lie when they are stored.
    zip_t* outer = openArchive(backupFile, &error);
    if (!outer || !verifyEntries(outer, backupFile, &error)) {
        if (outer) {
            zip_discard(outer);
        }
        result.backupUnreadable = true;
        note(error);
        cleanUp();
        return result;
    }
    const auto findEntry = [outer](const QString& name) -> zip_int64_t {
        for (zip_int64_t i = 0; i < zip_get_num_entries(outer, 0); ++i) {
            const char* entry = zip_get_name(outer, static_cast<zip_uint64_t>(i), 0);
            if (entry && QString::fromUtf8(entry).compare(name, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    };
    const zip_int64_t showsIndex = findEntry(kShowsZipName);
    const zip_int64_t settingsIndex = findEntry(kSettingsZipName);
    if (showsIndex < 0 && settingsIndex < 0) {
        zip_discard(outer);
        result.backupUnreadable = true;
        note(backupFile + QStringLiteral(": holds neither ") + kShowsZipName + QStringLiteral(" nor ")
            + kSettingsZipName);
        cleanUp();
        return result;
    }

    // Within the disk's means: what is to be written, with a margin, against
    // the free space of each disk it goes to. Declared sizes are added up to
    // a ceiling, and an entry that declares more than is free is refused on
    // its own. The old shows stay until the new ones are in place, so both
    // must fit. Checked for the parts themselves before a compressed one is
    // unpacked, and for what they hold before anything else is written.
    struct Need {
        QStringList folders; // of the parts that go to this disk
        qint64 bytes = 0; // up to the ceiling, for the comparison
        double declared = 0; // as the backup declares it, for the message
        quint64 largest = 0; // the largest single entry, and its name
        QString largestName;
    };
    using Needs = std::map<dev_t, Need>;
    const auto add = [](Needs& needs, const QString& folder, qint64 bytes, double declared, quint64 largest,
                         const QString& largestName) {
        struct stat st;
        if (bytes > 0 && ::stat(native(folder).constData(), &st) == 0) {
            Need& need = needs[st.st_dev];
            if (!need.folders.contains(folder)) {
                need.folders << folder;
            }
            need.bytes = addSizes(need.bytes, quint64(bytes));
            need.declared += declared;
            if (largest > need.largest) {
                need.largest = largest;
                need.largestName = largestName;
            }
        }
    };
    const auto withinMeans = [&](const Needs& needs) {
        for (const auto& [device, need] : needs) {
            struct statvfs fs;
            if (::statvfs(native(need.folders.first()).constData(), &fs) != 0) {
                continue;
            }
            const qint64 free = addSizes(0, quint64(fs.f_bavail) * quint64(fs.f_frsize));
            const qint64 wanted = addSizes(need.bytes, quint64(need.bytes / 20 + (1 << 20)));
            if (free < wanted || need.largest > quint64(free)) {
                result.noSpace = true;
                result.neededBytes = need.declared + need.declared / 20 + (1 << 20);
                result.freeBytes = free;
                result.neededIn = need.folders.join(QStringLiteral(", "));
                note(result.neededIn
                    + QStringLiteral(": the backup needs %1 bytes there, %2 are free")
                          .arg(result.neededBytes, 0, 'f', 0)
                          .arg(free)
                    + (need.largest > quint64(free) ? QStringLiteral("; %1 alone declares %2 bytes")
                                                          .arg(need.largestName)
                                                          .arg(need.largest)
                                                    : QString()));
                return false;
            }
        }
        return true;
    };

    // Each part opened and planned: every name checked before anything is written.
    struct Part {
        zip_t* archive = nullptr;
        std::vector<PlannedEntry> plan;
        qint64 total = 0;
        qint64 unpackedPart = 0; // a compressed part is unpacked first
        double unpackedDeclared = 0;
        bool ready = false;
    };
    Part shows;
    Part settings;
    Needs partNeeds;
    for (const auto& [index, name, part] : { std::tuple(showsIndex, kShowsZipName, &shows),
             std::tuple(settingsIndex, kSettingsZipName, &settings) }) {
        zip_stat_t st;
        if (index >= 0 && zip_stat_index(outer, static_cast<zip_uint64_t>(index), 0, &st) == 0
            && (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method != ZIP_CM_STORE
            && (st.valid & ZIP_STAT_SIZE)) {
            part->unpackedPart = addSizes(0, st.size);
            part->unpackedDeclared = double(st.size);
            add(partNeeds, parentOf(root), part->unpackedPart, part->unpackedDeclared, st.size, name);
        }
    }
    if (!withinMeans(partNeeds)) {
        zip_discard(outer);
        cleanUp();
        return result;
    }
    const QString unpacked = workPath + QStringLiteral("/outer");
    const auto openPart = [&](zip_int64_t index, const QString& name, Part& part) {
        if (index < 0) {
            note(backupFile + QStringLiteral(": no ") + name);
            return;
        }
        part.archive = openInner(outer, static_cast<zip_uint64_t>(index), name, unpacked, &error);
        QStringList uncarried;
        part.ready
            = part.archive && planArchive(part.archive, name, part.plan, part.total, uncarried, &error);
        result.uncarried += uncarried;
        if (!part.ready) {
            note(error);
        }
    };
    openPart(showsIndex, kShowsZipName, shows);
    if (settingsIndex >= 0) {
        settingsWork = makePrivateFolderNamed(parentOf(data), nameOf(record.settingsWork), &error);
        if (settingsWork.isEmpty()) {
            note(data + QStringLiteral(": no private work folder beside it (") + error + QLatin1Char(')'));
        } else {
            settingsDisk.reset(::open(native(settingsWork).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            openPart(settingsIndex, kSettingsZipName, settings);
        }
    } else {
        note(backupFile + QStringLiteral(": no ") + kSettingsZipName);
    }
    const auto closeParts = [&] {
        for (Part* part : { &shows, &settings }) {
            if (part->archive) {
                zip_discard(part->archive);
                part->archive = nullptr;
            }
        }
        zip_discard(outer);
    };
    {
        const auto addPart = [&add](Needs& needs, const QString& folder, const Part& part, qint64 alsoBytes,
                                 double alsoDeclared) {
            const PlannedEntry* largest = nullptr;
            double declared = alsoDeclared;
            for (const PlannedEntry& e : part.plan) {
                if (!largest || e.size > largest->size) {
                    largest = &e;
                }
                declared += part.ready ? double(e.size) : 0;
            }
            add(needs, folder, addSizes(part.ready ? part.total : 0, quint64(alsoBytes)), declared,
                part.ready && largest ? largest->size : 0,
                part.ready && largest ? displayName(largest->relative) : QString());
        };
        Needs needs;
        addPart(needs, parentOf(root), shows, addSizes(shows.unpackedPart, quint64(settings.unpackedPart)),
            shows.unpackedDeclared + settings.unpackedDeclared);
        addPart(needs, parentOf(data), settings, 0, 0);
        if (!withinMeans(needs)) {
            closeParts();
            cleanUp();
            return result;
        }
    }

    // Unpack both parts before anything is changed.
    const QString stagedShows = workPath + QStringLiteral("/new");
    const QString stagedSettings = settingsWork + QStringLiteral("/settings");
    if (shows.ready
        && !extractPlanned(shows.archive, shows.plan, shows.total, stagedShows, progress, &error)) {
        shows.ready = false;
        note(error);
    }
    if (settings.ready
        && !extractPlanned(
            settings.archive, settings.plan, settings.total, stagedSettings, progress, &error)) {
        settings.ready = false;
        note(error);
    }
    closeParts();
    deleteTree(unpacked);
    // On disk before the first rename: a power cut after the old shows have
    // gone must not leave restored files without their data.
    const auto onDisk = [&](const FileDescriptor& disk, const QString& folder) {
        if (disk.valid() && ::syncfs(disk.get()) == 0) {
            return true;
        }
        note(folder + QStringLiteral(": the unpacked files could not be written to the disk: ")
            + systemErrorText(disk.valid() ? errno : EBADF));
        return false;
    };
    shows.ready = shows.ready && onDisk(showsDisk, stagedShows);
    settings.ready = settings.ready && onDisk(settingsDisk, stagedSettings);
    result.showsFailed = !shows.ready;
    result.settingsFailed = !settings.ready;
    if (!shows.ready && !settings.ready) {
        cleanUp();
        return result;
    }
    if (!shows.ready) {
        deleteTree(stagedShows);
    }
    if (!settings.ready && !settingsWork.isEmpty()) {
        deleteTree(stagedSettings);
    }

    if (beforeChange) {
        beforeChange();
    }
    const QFile::Permissions permissions = QFile::permissions(root);
    if (shows.ready) {
        result.leftOut = dropOlderCopies(native(stagedShows), record.root);
    }
    // From here on the restore counts as made: a cut-off run is finished at
    // the next start, which finds its record.
    record.swapping = true;
    try {
        writeRestoreRecord(record);
    } catch (const FileError& e) {
        result.accessError = true;
        note(e.path() + QStringLiteral(": ") + e.reason());
        cleanUp();
        return result;
    }
    const QByteArray w = native(workPath);
    const QByteArray old = w + "/old";
    SwapNotes notes;
    SwapStep stopped = completeSwap(record, notes, QDateTime::currentDateTime(), &error);
    if (stopped == SwapStep::ShowsRoot && isRealFolder(old) && isRealFolder(record.root)
        && isRealFolder(w + "/new")) {
        // Something made the shows root in the instant between the renames:
        // it is set aside and carried over, as the next start would.
        note(error);
        stopped = completeSwap(record, notes, QDateTime::currentDateTime(), &error);
    }
    result.leftOut += notes.leftOut;
    if (!notes.renamed.isEmpty()) {
        note(QStringLiteral("shows made while the shows root was missing came under new names: ")
            + notes.renamed.join(QStringLiteral(", ")));
    }
    if (stopped != SwapStep::Done) {
        note(error);
        if (stopped == SwapStep::ShowsRoot && laterFolders(w).empty()) {
            // The new root could not take the old one's place: the old one
            // goes back, nothing changed. A root made meanwhile, set aside,
            // stays with the record instead: the next start carries it over.
            if (isRealFolder(old) && !exists(record.root)) {
                ::rename(old.constData(), record.root.constData());
            }
            if (!isRealFolder(old)) {
                result.accessError = true;
                cleanUp();
                return result;
            }
        }
        // What is left is finished by the next start or the next restore,
        // which find the record once this run lets go of the folders.
        switch (stopped) {
        case SwapStep::ShowsRoot:
            result.unfinished = RestoreResult::Unfinished::ShowsRootMissing;
            result.waitingIn = workPath;
            break;
        case SwapStep::CarryOver:
        case SwapStep::NotPutBack:
            result.unfinished = RestoreResult::Unfinished::EntriesNotCarried;
            result.waitingIn = QFile::decodeName(old);
            break;
        default:
            result.unfinished = RestoreResult::Unfinished::SettingsNotMerged;
            result.waitingIn = stagedSettings;
            break;
        }
        releasePrivateFolder(workPath);
        if (!settingsWork.isEmpty()) {
            releasePrivateFolder(settingsWork);
        }
        return result;
    }
    if (shows.ready) {
        QFile::setPermissions(root, permissions);
    }
    if (!notes.notPutBack.isEmpty()) {
        note(QStringLiteral("what could not be put back into the shows root is in ") + notes.notPutBack);
        result.notPutBack << notes.notPutBack;
    }
    cleanUp();
    return result;
}

} // namespace vx
