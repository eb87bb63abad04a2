#include "show/Backup.h"

#include "common/AtomicFile.h"
#include "common/FileCopy.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/SystemError.h"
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

bool deleteFolderContents(const QByteArray& base)
{
    QList<QByteArray> names;
    rawEntryNames(base, &names);
    for (const QByteArray& name : names) {
        const QByteArray path = base + '/' + name;
        struct stat st { };
        if (::lstat(path.constData(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode) && !name.startsWith('.')) {
            deleteFolderContents(path);
            if (::rmdir(path.constData()) != 0) {
                return false;
            }
        } else if (!S_ISDIR(st.st_mode)) {
            ::unlink(path.constData()); // a link goes as a link
        }
    }
    return true;
}

} // namespace

bool DeleteFolderContents(const QString& folder)
{
    const QString trimmed = folder.trimmed();
    return trimmed.isEmpty() || deleteFolderContents(native(withoutTrailingSlash(trimmed)));
}

BackupResult MakeBackup(const QString& showsRoot, const QString& dataFolder, const QString& backupFile,
    const ArchiveProgress& progress)
{
    BackupResult result;
    const auto note = [&result](const QString& text) {
        result.detail += (result.detail.isEmpty() ? QString() : QStringLiteral("\n")) + text;
    };
    QString error;
    const QString work
        = makePrivateFolder(QFileInfo(backupFile).absolutePath(), kBackupWorkPrefix, true, &error);
    if (work.isEmpty()) {
        result.showsFailed = result.settingsFailed = result.backupFailed = true;
        note(backupFile + QStringLiteral(": no private work folder beside it (") + error + QLatin1Char(')'));
        return result;
    }
    const QString showsZip = work + QLatin1Char('/') + kShowsZipName;
    const QString settingsZip = work + QLatin1Char('/') + kSettingsZipName;
    const QString whole = work + QStringLiteral("/backup.zip");
    QStringList uncarried;
    if (!ZipFolder(showsRoot, showsZip, progress, &error, &uncarried)) {
        result.showsFailed = true;
        result.uncarried += uncarried;
        note(error);
    }
    if (!ZipFolder(dataFolder, settingsZip, progress, &error, &uncarried)) {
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
    result.keptFolders = FinishInterruptedRestores({ showsRoot }, dataFolder);
    // A shows root that is a link to a folder elsewhere is replaced there, and stays a link.
    const QString root = realFolder(showsRoot);
    const QString data = realFolder(dataFolder);
    QDir().mkpath(root);
    QDir().mkpath(data);

    QString error;
    const QString workPath = makePrivateFolder(parentOf(root), kRestoreWorkPrefix, false, &error);
    if (workPath.isEmpty()) {
        result.accessError = true;
        note(root + QStringLiteral(": no private work folder beside it (") + error + QLatin1Char(')'));
        return result;
    }
    // Both work folders are held by their locks for as long as this run lasts.
    QString settingsWork;
    const auto cleanUp = [&] {
        if (!settingsWork.isEmpty()) {
            removePrivateFolder(settingsWork);
        }
        removePrivateFolder(workPath);
    };
    // The root this folder is for, noted before anything moves: a record that
    // cannot be read puts a missing root back only where it belongs.
    try {
        writeFileAtomically(
            workPath + QLatin1String(kRootNoteName), native(QFileInfo(root).fileName()) + '\n');
    } catch (const FileError& e) {
        result.accessError = true;
        note(e.path() + QStringLiteral(": ") + e.reason());
        cleanUp();
        return result;
    }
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
        QString folder;
        qint64 bytes = 0;
        quint64 largest = 0; // the largest single entry, and its name
        QString largestName;
    };
    using Needs = std::map<dev_t, Need>;
    const auto add
        = [](Needs& needs, const QString& folder, qint64 bytes, quint64 largest, const QString& largestName) {
              struct stat st;
              if (bytes > 0 && ::stat(native(folder).constData(), &st) == 0) {
                  Need& need = needs[st.st_dev];
                  need.folder = folder;
                  need.bytes = addSizes(need.bytes, quint64(bytes));
                  if (largest > need.largest) {
                      need.largest = largest;
                      need.largestName = largestName;
                  }
              }
          };
    const auto withinMeans = [&](const Needs& needs) {
        for (const auto& [device, need] : needs) {
            struct statvfs fs;
            if (::statvfs(native(need.folder).constData(), &fs) != 0) {
                continue;
            }
            const qint64 free = addSizes(0, quint64(fs.f_bavail) * quint64(fs.f_frsize));
            const qint64 wanted = need.bytes + need.bytes / 20 + (1 << 20);
            if (free < wanted || need.largest > quint64(free)) {
                result.noSpace = true;
                result.neededBytes = wanted;
                result.freeBytes = free;
                note(need.folder
                    + QStringLiteral(": the backup needs %1 bytes, %2 are free").arg(wanted).arg(free)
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
            add(partNeeds, parentOf(root), part->unpackedPart, st.size, name);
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
        settingsWork = makePrivateFolder(parentOf(data), kRestoreWorkPrefix, false, &error);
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
        const auto addPart = [&add](Needs& needs, const QString& folder, const Part& part, qint64 alsoBytes) {
            const PlannedEntry* largest = nullptr;
            for (const PlannedEntry& e : part.plan) {
                if (!largest || e.size > largest->size) {
                    largest = &e;
                }
            }
            add(needs, folder, addSizes(part.ready ? part.total : 0, quint64(alsoBytes)),
                part.ready && largest ? largest->size : 0,
                part.ready && largest ? displayName(largest->relative) : QString());
        };
        Needs needs;
        addPart(needs, parentOf(root), shows, addSizes(shows.unpackedPart, quint64(settings.unpackedPart)));
        addPart(needs, parentOf(data), settings, 0);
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
    SwapRecord record { native(root), native(data), settings.ready ? native(settingsWork) : QByteArray(),
        newSwapToken() };
    const QFile::Permissions permissions = QFile::permissions(root);
    if (shows.ready) {
        result.leftOut = dropOlderCopies(native(stagedShows), record.root);
    }
    try {
        // From here on the restore counts as made: a cut-off run is finished
        // at the next start, which finds the record's token noted.
        noteSwap(record.token, native(workPath));
        writeFileAtomically(workPath + QLatin1String(kSwapMarkerName), markerBytes(record));
    } catch (const FileError& e) {
        forgetSwap(record.token);
        result.accessError = true;
        note(e.path() + QStringLiteral(": ") + e.reason());
        cleanUp();
        return result;
    }
    const QByteArray w = native(workPath);
    const QByteArray old = w + "/old";
    SwapNotes notes;
    SwapStep stopped = completeSwap(w, record, notes, &error);
    if (stopped == SwapStep::ShowsRoot && isRealFolder(old) && isRealFolder(record.root)
        && isRealFolder(w + "/new")) {
        // Something made the shows root in the instant between the renames:
        // it is set aside and carried over, as the next start would.
        note(error);
        stopped = completeSwap(w, record, notes, &error);
    }
    result.leftOut += notes.leftOut;
    if (!notes.renamed.isEmpty()) {
        note(QStringLiteral("shows made while the shows root was missing came under new names: ")
            + notes.renamed.join(QStringLiteral(", ")));
    }
    if (stopped == SwapStep::Record) {
        note(error); // all is in place; the next start only drops the record
    } else if (stopped != SwapStep::Done) {
        note(error);
        if (stopped == SwapStep::ShowsRoot && laterFolders(w).empty()) {
            // The new root could not take the old one's place: the old one
            // goes back, nothing changed. A root made meanwhile, set aside,
            // stays with the record instead: the next start carries it over.
            if (isRealFolder(old) && !exists(record.root)) {
                ::rename(old.constData(), record.root.constData());
            }
            if (!isRealFolder(old)) {
                ::unlink((w + kSwapMarkerName).constData());
                forgetSwap(record.token);
                result.accessError = true;
                cleanUp();
                return result;
            }
        }
        // What is left is finished by the next start or the next restore,
        // which find the record and take the folders once this run lets go.
        switch (stopped) {
        case SwapStep::ShowsRoot:
            result.unfinished = RestoreResult::Unfinished::ShowsRootMissing;
            result.waitingIn = workPath;
            break;
        case SwapStep::CarryOver:
            result.unfinished = RestoreResult::Unfinished::EntriesNotCarried;
            result.waitingIn = QFile::decodeName(old);
            break;
        default:
            result.unfinished = RestoreResult::Unfinished::SettingsNotMerged;
            result.waitingIn = stagedSettings;
            break;
        }
        releasePrivateFolder(workPath);
        if (record.settingsWork.isEmpty() && !settingsWork.isEmpty()) {
            removePrivateFolder(settingsWork);
        } else if (!settingsWork.isEmpty()) {
            releasePrivateFolder(settingsWork);
        }
        return result;
    }
    forgetSwap(record.token);
    if (shows.ready) {
        QFile::setPermissions(root, permissions);
    }
    if (notes.kept.isEmpty()) {
        cleanUp();
        return result;
    }
    // What could not be put back stays in the work folder, which is kept.
    note(QStringLiteral("%1 is kept: it holds what could not be put back into the shows root: %2")
             .arg(workPath, notes.kept.join(QStringLiteral(", "))));
    result.keptFolders << workPath;
    releasePrivateFolder(workPath);
    if (!settingsWork.isEmpty()) {
        removePrivateFolder(settingsWork);
    }
    return result;
}

} // namespace vx
