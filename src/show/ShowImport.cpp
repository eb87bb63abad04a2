#include "show/ShowImport.h"

#include "common/FileCopy.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/NotedPlaces.h"
#include "common/PathUtils.h"
#include "common/PrivateFolders.h"
#include "common/RunLock.h"
#include "common/SystemError.h"
#include "platform/ShellServices.h"
#include "show/RestoreSwap.h"
#include "show/ShowFiles.h"
#include "show/ShowPictures.h"
#include "show/WorkFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// Kernel, memory and container file systems: nothing a user keeps shows on.
bool isPseudoFileSystem(const QByteArray& type)
{
    static const QSet<QByteArray> kPseudo = { "proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup",
        "cgroup2", "securityfs", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "pstore",
        "bpf", "autofs", "binfmt_misc", "efivarfs", "ramfs", "nsfs", "rpc_pipefs", "overlay", "squashfs",
        "fuse.portal", "fuse.gvfsd-fuse" };
    return kPseudo.contains(type);
}

bool isListedImportName(const QString& name)
{
    QString upper = name.toUpper();
    // The prefix "BRINDELUX_" holds "DEL" itself and does not count.
    for (const QLatin1String prefix : { QLatin1String("VILMORA_"), QLatin1String("BRINDELUX_") }) {
        if (upper.startsWith(prefix)) {
            upper.remove(0, prefix.size());
            break;
        }
    }
    return !upper.contains(QLatin1String("DEL"));
}

// Copies plain files and folders of source into target, names byte for byte
// (also those that are not UTF-8, which QDir would leave out); links and
// special files are skipped and noted.
bool copyPlainTree(const QByteArray& source, const QByteArray& target, QStringList& skipped, QString* error)
{
    if (::mkdir(target.constData(), 0755) != 0 && !(errno == EEXIST && isRealFolder(target))) {
        *error = pathError(target, errno);
        return false;
    }
    QList<QByteArray> names;
    if (!rawEntryNames(source, &names)) {
        *error = pathError(source, errno);
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        const QByteArray from = source + '/' + name;
        const QByteArray to = target + '/' + name;
        struct stat st { };
        if (::lstat(from.constData(), &st) != 0) {
            *error = pathError(from, errno);
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!copyPlainTree(from, to, skipped, error)) {
                return false;
            }
        } else if (S_ISREG(st.st_mode)) {
            try {
                copyFileChecked(from, to);
            } catch (const FileError& e) {
                *error = e.path() + QStringLiteral(": ") + e.reason();
                return false;
            }
            ::chmod(to.constData(), 0644);
        } else {
            skipped << displayName(from);
        }
    }
    return true;
}

bool onOneDisk(const QString& a, const QString& b)
{
    struct stat first { };
    struct stat second { };
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev;
}

// Renames the new show to its name, never over anything that has it. Where
// the file system cannot refuse that itself, a plain rename still never
// takes the place of a folder that holds anything, nor of a file.
bool moveInWhole(const QByteArray& staged, const QByteArray& folder)
{
    if (::renameat2(AT_FDCWD, staged.constData(), AT_FDCWD, folder.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    struct stat st { };
    if (::lstat(folder.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(staged.constData(), folder.constData()) == 0;
}

} // namespace

std::vector<ImportVolume> MountedImportVolumes(const QString& homeFolder)
{
    std::vector<ImportVolume> volumes;
    if (!homeFolder.isEmpty()) {
        volumes.push_back(
            { QDir::toNativeSeparators(withoutTrailingSlash(homeFolder)), withTrailingSlash(homeFolder) });
    }
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady() || isPseudoFileSystem(storage.fileSystemType())) {
            continue;
        }
        const QString root = withTrailingSlash(storage.rootPath());
        if (root.startsWith(QLatin1String("/proc/")) || root.startsWith(QLatin1String("/sys/"))
            || root.startsWith(QLatin1String("/dev/")) || root.startsWith(QLatin1String("/run/"))) {
            continue;
        }
        const QString name = storage.displayName();
        const QString label = name == storage.rootPath() || name.isEmpty()
            ? storage.rootPath()
            : name + QStringLiteral(" (") + storage.rootPath() + QLatin1Char(')');
        volumes.push_back({ label, root });
    }
    return volumes;
}

QString ImportSource::text() const
{
    return folderName + QLatin1Char(' ') + title;
}

std::vector<ImportSource> FindImportSources(const QString& volumeRoot)
{
    std::vector<ImportSource> found;
    for (const char* searched : { "Vilmora", "Kestrovian", "Brindelux" }) {
        const QString folder = findFileCaseInsensitive(volumeRoot, QLatin1String(searched));
        if (folder.isEmpty() || !isRealFolder(folder)) {
            continue;
        }
        const QStringList names = QDir(folder).entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            if (!isListedImportName(name)) {
                continue;
            }
            const QString show = withTrailingSlash(folder) + name;
            const QString ini = findFileCaseInsensitive(show, kVilmoraIniName);
            if (ini.isEmpty() || !QFileInfo(ini).isFile()) {
                continue;
            }
            const QString title
                = TIniFile(ini).ReadString(QStringLiteral("VILMORA"), QStringLiteral("Titel"), QString());
            found.push_back({ name, title, withTrailingSlash(show) });
        }
    }
    return found;
}

ImportOutcome ImportShowFolder(const QString& sourcePath, const QString& showsRoot, const QString& language,
    const QString& settingsTemplate, const QString& reserved)
{
    ImportOutcome outcome;
    const QString root = realFolder(showsRoot);
    // Backups, restores and imports of these shows wait for each other.
    const RunLock lock = RunLock::take(root, RunKind::Import);
    if (lock.state() == RunLock::State::HeldByAnother) {
        outcome.step = ImportOutcome::Busy;
        outcome.busy = lock.heldBy();
        return outcome;
    }
    if (lock.state() == RunLock::State::NotTaken) {
        outcome.detail = QStringLiteral("No lock between runs: ") + lock.why() + QLatin1Char('\n');
    }
    // The new show is made in a private folder beside the shows root and
    // comes into it whole, with one rename: an import cut off leaves nothing
    // in the shows root, and its private folder goes at the next start. Where
    // the shows root is a disk of its own (a mount point), the rename cannot
    // leave it: the private folder is made in the root itself.
    QDir().mkpath(root);
    const QString place
        = onOneDisk(root, QFileInfo(root).absolutePath()) ? QFileInfo(root).absolutePath() : root;
    QString error;
    if (!notePlace(PlaceKind::Folders, QFile::encodeName(place), kImportWorkPrefix, &error)) {
        outcome.detail += QStringLiteral("The new show's place is not noted: ") + error + QLatin1Char('\n');
    }
    const QString work = makePrivateFolder(place, QString::fromLatin1(kImportWorkPrefix), false, &error);
    const QString staged = work + QStringLiteral("/show");
    if (work.isEmpty() || ::mkdir(QFile::encodeName(staged).constData(), 0755) != 0) {
        outcome.step = ImportOutcome::FolderNotCreated;
        outcome.detail += work.isEmpty() ? error : pathError(QFile::encodeName(staged), errno);
        if (!work.isEmpty()) {
            removePrivateFolder(work);
        }
        return outcome;
    }
    if (!isRealFolder(withoutTrailingSlash(sourcePath))
        || !copyPlainTree(QFile::encodeName(withoutTrailingSlash(sourcePath)), QFile::encodeName(staged),
            outcome.skipped, &error)) {
        outcome.detail += error.isEmpty() ? sourcePath + QStringLiteral(": not a folder") : error;
        outcome.step = ImportOutcome::CopyFailed;
        removePrivateFolder(work);
        return outcome;
    }
    if (QFileInfo(settingsTemplate).isFile()) {
        for (const QString& name : QDir(staged).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name.compare(kSettingsIniName, Qt::CaseInsensitive) == 0) {
                QFile::remove(withTrailingSlash(staged) + name);
            }
        }
        const QString target = withTrailingSlash(staged) + kSettingsIniName;
        if (QFile::copy(settingsTemplate, target)) {
            QFile::setPermissions(
                target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    // On disk before it takes its name: after a power cut the shows root
    // holds the whole show or none.
    if (::syncfs(FileDescriptor(::open(QFile::encodeName(staged).constData(), O_RDONLY | O_CLOEXEC)).get())
        != 0) {
        outcome.detail += pathError(QFile::encodeName(staged), errno);
        outcome.step = ImportOutcome::CopyFailed;
        removePrivateFolder(work);
        return outcome;
    }
    // The next free show folder; never one that something made meanwhile.
    int number = 0;
    QString folder = withoutTrailingSlash(NextShowFolderName(showsRoot, language, &number));
    for (int attempt = 0;; ++attempt) {
        if (!reserved.isEmpty() && QDir::cleanPath(folder) == QDir::cleanPath(reserved)) {
            ++number;
        } else if (moveInWhole(QFile::encodeName(staged), QFile::encodeName(folder))) {
            break;
        } else if ((errno != EEXIST && errno != ENOTEMPTY) || attempt > 1000) {
            outcome.detail += pathError(QFile::encodeName(folder), errno);
            outcome.step = ImportOutcome::FolderNotCreated;
            removePrivateFolder(work);
            return outcome;
        } else {
            ++number;
        }
        const QString prefix = QFileInfo(folder).fileName().section(QLatin1Char('_'), 0, 0);
        folder = withTrailingSlash(showsRoot) + prefix + QLatin1Char('_')
            + QString::number(number).rightJustified(4, QLatin1Char('0'));
    }
    syncFolderToDisk(QFile::encodeName(withoutTrailingSlash(showsRoot)));
    removePrivateFolder(work);
    outcome.showFolder = folder;
    return outcome;
}

bool TrashImportSource(const QString& sourcePath)
{
    const QString path = withoutTrailingSlash(sourcePath);
    if (!isRealFolder(path)) {
        return false;
    }
    return ShellDeleteFolder(path, true);
}

} // namespace vx
