#include "show/Workspace.h"

#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/SysTools.h"
#include "platform/CompanionPrograms.h"
#include "platform/ShellLink.h"
#include "platform/ShellServices.h"

#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {

const QString kDesktopSuffix = QStringLiteral(".desktop");

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// Copies one installed file into the shows root, replacing what is there; a
// missing template leaves the target as it is.
void copyTemplate(const QString& source, const QString& target)
{
    ShellCopyFiles(source, target, true);
}

void copyPlayer(const QString& templates, const QString& showsRoot, const QString& playerName)
{
    const QString player = showsRoot + playerName;
    const QFileInfo installed(templates + QStringLiteral("Vilmora-Player"));
    const QFileInfo deployed(player);
    // The player is large: a copy that already matches the installed one is
    // kept, so that a start does not write it again.
    const bool current = deployed.isFile() && !deployed.isSymLink() && installed.isFile()
        && deployed.size() == installed.size() && deployed.lastModified() >= installed.lastModified();
    if (!current) {
        copyTemplate(installed.filePath(), player);
    }
    // The desktop and the show start run it; an installation that lost the
    // mode bits must not leave a player that cannot be started.
    if (exists(player)) {
        QFile::setPermissions(player, QFile::permissions(player) | QFile::ExeOwner | QFile::ExeUser);
    }
}

void deployExampleShow(const QString& templates, const ShowFolders& folders, const QString& language,
    bool photoArchiveMode, const QString& desktopFolder)
{
    const bool german = language == kGerman;
    const QString example
        = folders.showsRoot + (german ? QStringLiteral("Vilmora_0001/") : QStringLiteral("Brindelux_0001/"));
    if (exists(example)) {
        return;
    }
    ForceFolder(example);
    ShellCopyFiles(templates + QStringLiteral("Vilmora_0001/*.*"), example, true);
    // Writing the title into a folder the copy left empty would make a show
    // without a picture list, which no longer loads.
    const QString showFile = example + QStringLiteral("Vilmora.ini");
    if (!german && exists(showFile)) {
        try {
            TIniFile(showFile).WriteString(QStringLiteral("VILMORA"), QStringLiteral("Titel"),
                photoArchiveMode ? QStringLiteral("Example Pellucidor")
                                 : QStringLiteral("Example Brindelux"));
        } catch (const FileError&) {
            // The example keeps its German title.
        }
    }
    CreatePlayerShortcut(folders.showsRoot, language, photoArchiveMode, desktopFolder);
}

} // namespace

bool CreatePlayerShortcut(
    const QString& showsRoot, const QString& language, bool photoArchiveMode, const QString& desktopFolder)
{
    const QString desktop = AddTrailingBackslash(desktopFolder);
    for (const QString& anyLanguage : { kGerman, kEnglish }) {
        for (const bool archive : { true, false }) {
            if (exists(desktop + PlayerProgramName(anyLanguage, archive) + kDesktopSuffix)) {
                return false;
            }
        }
    }
    const QString player = PlayerProgramName(language, photoArchiveMode);
    return CreateShellLink(showsRoot + player, desktop + player + kDesktopSuffix, player);
}

void DeployWorkspace(
    const ShowFolders& folders, const QString& language, bool photoArchiveMode, const QString& desktopFolder)
{
    const QString templates = folders.programFolder + QStringLiteral("vilmora/");
    const QString& root = folders.showsRoot;

    if (!exists(root)) {
        ForceFolder(root);
        ForceFolder(root + QStringLiteral("del/"));
        ForceFolder(folders.encoderFolder);
        ShellCopyFiles(templates + QStringLiteral("del/*.*"), root + QStringLiteral("del/"), true);
    }

    copyPlayer(templates, root, PlayerProgramName(language, photoArchiveMode));
    copyTemplate(templates
            + (language == kGerman ? QStringLiteral("Autorun.inf") : QStringLiteral("Brindelux-Autorun.inf")),
        root + QStringLiteral("Autorun.inf"));

    deployExampleShow(templates, folders, language, photoArchiveMode, desktopFolder);

    ForceFolder(folders.workFolder + QStringLiteral("thumbs/"));
    ForceFolder(folders.dvdFolder);
    ForceFolder(folders.encoderFolder);
    ForceFolder(folders.workFolder + QStringLiteral("gallery/"));

    if (!exists(root + QStringLiteral("Settings.ini"))) {
        copyTemplate(templates + QStringLiteral("Settings.ini"), root + QStringLiteral("Settings.ini"));
    }
}

} // namespace vx
