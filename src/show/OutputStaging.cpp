#include "show/OutputStaging.h"

#include "common/AtomicFile.h"
#include "common/FileCopy.h"
#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "platform/CompanionPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace vx {

namespace {

const QString kLtrDll = QStringLiteral("ltrdp13n.dll");

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool isRegularFile(const QString& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(nativePath(path), ec); // follows links to files
}

bool isExistingAbsoluteFolder(const QString& path)
{
    return QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

// One run of copies into a staging folder; remembers what could not be copied.
class StagingCopier {
public:
    StagingCopier(QStringList& failures, QStringList& copyErrors)
        : m_failures(failures)
        , m_copyErrors(copyErrors)
    {
    }

    // Copies one file (a link to a file gives its content), replacing the
    // target and keeping the file's date. normalise makes the copy a plain
    // file its owner can read and write and others can read; a program stays
    // executable.
    bool copyFile(const QString& source, const QString& target, bool normalise = false)
    {
        if (!isRegularFile(source) || !isReadableRegularFile(source)) {
            return failed(source); // missing, or a pipe or device: skipped
        }
        if (isRealFolder(target)) {
            return copyFailed(source, target + QStringLiteral(": is a folder"));
        }
        try {
            // A full disk ends here, named as such; no part of the copy is left.
            copyFileChecked(source, target);
        } catch (const FileError& error) {
            return copyFailed(source, error.path() + QStringLiteral(": ") + error.reason());
        }
        if (normalise) {
            QFileDevice::Permissions plain
                = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
            if (QFile::permissions(source) & QFile::ExeOwner) {
                plain |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
            }
            QFile::setPermissions(target, plain);
        }
        return true;
    }

    // Every file of a folder itself (not its sub-folders), hidden ones too.
    void copyFilesOf(const QString& folder, const QString& target, bool normalise)
    {
        for (const QString& name : filesMatchingMask(folder, QStringLiteral("*"))) {
            copyFile(folder + name, target + name, normalise);
        }
        copyUndecodable(folder, target, normalise);
    }

    // Names that are not UTF-8 (photos named on older Windows machines) are
    // not listed by QDir: their files are copied by the names' bytes, and a
    // folder of such a name, which could not be followed, is reported.
    void copyUndecodable(const QString& folder, const QString& target, bool normalise)
    {
        const QByteArray from = QFile::encodeName(folder);
        const QByteArray to = QFile::encodeName(target);
        QList<QByteArray> names;
        rawEntryNames(from, &names);
        for (const QByteArray& name : names) {
            if (QFile::encodeName(QFile::decodeName(name)) == name) {
                continue;
            }
            struct stat info;
            if (::stat((from + name).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
                copyFailed(displayName(from + name),
                    displayName(from + name)
                        + QStringLiteral(": a folder whose name is not UTF-8 is not copied"));
                continue;
            }
            try {
                copyFileChecked(from + name, to + name);
            } catch (const FileError& error) {
                copyFailed(displayName(from + name), error.path() + QStringLiteral(": ") + error.reason());
                continue;
            }
            if (normalise) {
                ::chmod((to + name).constData(), (info.st_mode & S_IXUSR) ? 0755 : 0644);
            }
        }
    }

    // A whole folder tree. Links to folders are not followed: a link could
    // lead into the staging folder itself or drag in half the disk.
    void copyTree(const QString& folder, const QString& target)
    {
        if (!isRealFolder(target) && !QDir().mkdir(target)) {
            copyFailed(folder, target + QStringLiteral(": the folder could not be made"));
            return;
        }
        for (const QString& name : entriesMatchingMask(folder, QStringLiteral("*"))) {
            const QString source = folder + name;
            if (isRealFolder(source)) {
                copyTree(source + '/', target + name + '/');
            } else {
                copyFile(source, target + name);
            }
        }
        copyUndecodable(folder, target, false);
    }

    bool failed(const QString& path)
    {
        m_failures.append(path);
        return false;
    }

    // A file that is there but could not be copied: the output is incomplete.
    bool copyFailed(const QString& path, const QString& why)
    {
        m_failures.append(path);
        m_copyErrors.append(why);
        return false;
    }

private:
    QStringList& m_failures;
    QStringList& m_copyErrors;
};

// Deletes the staging folder parent + name (a plain folder name) with
// everything in it and makes it again, empty. Nothing else is ever deleted:
// a link in its place or inside it is removed as a link.
bool remakeStagingFolder(const QString& parent, const QString& folder, QString* error)
{
    if (!isExistingAbsoluteFolder(parent)) {
        *error = parent + QStringLiteral(": the folder does not exist");
        return false;
    }
    if (!isDirectChildOf(parent, folder)) {
        *error = folder + QStringLiteral(": not a folder of ") + parent;
        return false;
    }
    if (!deleteTree(withoutTrailingSlash(folder), error)) {
        return false;
    }
    if (!QDir().mkdir(folder)) {
        *error = folder + QStringLiteral(": the folder could not be made");
        return false;
    }
    return true;
}

// The chosen show folders that can be copied: plain names of folders of the
// shows root, never the staging folder itself, never a link (it could lead
// back into the staging folder).
QStringList usableShowFolders(
    const QString& showsRoot, const QStringList& names, const QString& stagingName, QStringList& failures)
{
    QStringList usable;
    const QString staging = withoutTrailingSlash(stagingName);
    for (const QString& name : names) {
        if (isPlainFileName(name) && QString::compare(name, staging, Qt::CaseInsensitive) != 0
            && isRealFolder(showsRoot + name)) {
            usable.append(name);
        } else {
            failures.append(showsRoot + name);
        }
    }
    return usable;
}

QString slideShowPlayer(const QString& language)
{
    return PlayerProgramName(language, false);
}

} // namespace

QString CdRomFolderName(const QString& language)
{
    return language == kGerman ? QStringLiteral("CDROM-Vilmora/") : QStringLiteral("CDROM-Brindelux/");
}

QString ScreensaverFolderName(const QString& language)
{
    return language == kGerman ? QStringLiteral("Vilmora_Screensaver/")
                               : QStringLiteral("Brindelux_Screensaver/");
}

QString ScreensaverFileName(const QString& language, bool photoArchiveMode)
{
    if (language == kGerman) {
        return photoArchiveMode ? QStringLiteral("Kestrovian Bildschirmschoner.scr")
                                : QStringLiteral("Vilmorix Bildschirmschoner.scr");
    }
    return photoArchiveMode ? QStringLiteral("Pellucidor Screensaver.scr")
                            : QStringLiteral("Brindelix Screensaver.scr");
}

QString ConfirmAbortVideoText(const QString& language, bool photoArchiveMode)
{
    const LanguageLiterals texts {
        .german = photoArchiveMode
            ? QStringLiteral("Die Erstellung des Kestrovianes läuft gerade, wollen Sie diese abbrechen?")
            : QStringLiteral("Die Erstellung der Video Vilmora läuft gerade, wollen Sie diese abbrechen?"),
        .english = photoArchiveMode
            ? QStringLiteral("Creating Video pellucidor. Do you really want to Abort?")
            : QStringLiteral("Creating Video Brindelux. Do you really want to Abort?"),
        .italian = QStringLiteral("Creazione di presentazione video. Sei sicuro di voler interrompere?"),
        .spanish = QStringLiteral("Creación de diapositivas de vídeo. ¿Estás seguro que quieres abortar?"),
        .french = QStringLiteral("Création de diaporama vidéo. Voulez-vous vraiment faire avorter?"),
    };
    const QString text = pickByLanguage(language, texts);
    return text.isEmpty() ? texts.english : text;
}

CdRomStaging StageCdRom(const QString& showsRoot, const QString& language, bool photoArchiveMode,
    const QStringList& showFolderNames)
{
    CdRomStaging result;
    const QString root = withTrailingSlash(showsRoot);
    result.folder = root + CdRomFolderName(language);
    if (!remakeStagingFolder(root, result.folder, &result.error)) {
        return result;
    }
    result.made = true;
    StagingCopier copier(result.failedFiles, result.copyErrors);

    copier.copyFilesOf(root, result.folder, true);

    for (const QString& name :
        usableShowFolders(root, showFolderNames, CdRomFolderName(language), result.failedFiles)) {
        copier.copyTree(root + name + '/', result.folder + name + '/');
    }

    const QString autorun = findFileCaseInsensitive(root, QStringLiteral("Autorun.inf"));
    if (autorun.isEmpty()) {
        copier.failed(root + QStringLiteral("Autorun.inf"));
    } else {
        copier.copyFile(autorun, result.folder + QFileInfo(autorun).fileName(), true);
    }

    if (photoArchiveMode) {
        // The slide-show player, when the shows root has one, also under the
        // photo-archive name; otherwise the shows root's photo-archive player
        // is already among its files.
        const QString player = findFileCaseInsensitive(root, slideShowPlayer(language));
        if (!player.isEmpty()) {
            copier.copyFile(player, result.folder + PlayerProgramName(language, true), true);
        }
    }
    return result;
}

ScreensaverStaging StageScreensaver(const QString& showsRoot, const QString& documentsFolder,
    const QString& systemFolder, const QString& language, bool photoArchiveMode,
    const QStringList& showFolderNames)
{
    ScreensaverStaging result;
    const QString root = withTrailingSlash(showsRoot);
    const QString documents = withTrailingSlash(documentsFolder);
    result.folder = documents + ScreensaverFolderName(language);
    if (!isExistingAbsoluteFolder(root)) {
        result.error = root + QStringLiteral(": the folder does not exist");
        return result;
    }
    if (!QDir::isAbsolutePath(systemFolder)) {
        result.error = systemFolder + QStringLiteral(": not a full path");
        return result;
    }
    // Deleting the staging folder must never take the shows in with it.
    const QString cleanRoot = QDir::cleanPath(root) + '/';
    if (cleanRoot.startsWith(QDir::cleanPath(result.folder) + '/')) {
        result.error = result.folder + QStringLiteral(": the shows are kept in this folder");
        return result;
    }
    if (!remakeStagingFolder(documents, result.folder, &result.error)) {
        return result;
    }
    result.made = true;
    StagingCopier copier(result.failedFiles, result.copyErrors);
    const QString staging = result.folder;

    const QString ltrDll = findFileCaseInsensitive(root, kLtrDll);
    if (!ltrDll.isEmpty()) {
        copier.copyFile(ltrDll, staging + QFileInfo(ltrDll).fileName(), true);
    }
    copier.copyFilesOf(root, staging, true);

    const QString systemFolders[] = { withTrailingSlash(systemFolder) + QStringLiteral("system/"),
        withTrailingSlash(systemFolder) + QStringLiteral("system32/") };
    for (const QString& folder : systemFolders) {
        QDir().mkpath(folder);
    }
    // A file of the shows root into both system folders under targetName;
    // keepExisting leaves a file of that name (in any case) as it is.
    auto install = [&](const QString& source, const QString& targetName, bool keepExisting) {
        for (const QString& folder : systemFolders) {
            if (keepExisting && !findFileCaseInsensitive(folder, targetName).isEmpty()) {
                continue;
            }
            if (copier.copyFile(source, folder + targetName, true)) {
                result.installed.append(folder + targetName);
            }
        }
    };
    // Every DLL of the shows root (ltrdp13n.dll among them), each only into a
    // system folder that holds no file of its name yet.
    for (const QString& dll : filesMatchingMask(root, QStringLiteral("*.dll"))) {
        install(root + dll, dll, true);
    }
    QString player = findFileCaseInsensitive(root, slideShowPlayer(language));
    if (player.isEmpty()) {
        player = findFileCaseInsensitive(root, PlayerProgramName(language, photoArchiveMode));
    }
    if (player.isEmpty()) {
        copier.failed(root + slideShowPlayer(language));
    } else {
        install(player, ScreensaverFileName(language, photoArchiveMode), false);
    }

    for (const QString& name : usableShowFolders(root, showFolderNames, QString(), result.failedFiles)) {
        const QString target = staging + name + '/';
        if (!QDir().mkdir(target)) {
            copier.copyFailed(root + name, target + QStringLiteral(": the folder could not be made"));
            continue;
        }
        copier.copyFilesOf(root + name + '/', target, false);
    }

    // Written after the shows root's Settings.ini was copied, so that copy
    // cannot switch full screen off again.
    const QString stagedSettings = findFileCaseInsensitive(staging, QStringLiteral("Settings.ini"));
    try {
        TIniFile(stagedSettings.isEmpty() ? staging + QStringLiteral("Settings.ini") : stagedSettings)
            .WriteString(QStringLiteral("SETTINGS"), QStringLiteral("Fullscreen"), QStringLiteral("TRUE"));
    } catch (const FileError& error) {
        copier.copyFailed(error.path(), error.path() + QStringLiteral(": ") + error.reason());
    }
    return result;
}

} // namespace vx
