/*
 * Builds the set of folder paths for one language: four are passed through unchanged, the rest are
 * joined from the documents folder.
 */
#include "show/ShowFolderNames.h"

#include "common/Language.h"

namespace vx {

ShowFolders MakeShowFolders(const QString& documentsFolder, const QString& language,
    const QString& programFolder, const QString& workFolder, const QString& appDataFolder,
    const QString& tempFolder)
{
    const bool german = language == kGerman;
    ShowFolders f;
    f.programFolder = programFolder;
    f.workFolder = workFolder;
    f.appDataFolder = appDataFolder;
    f.tempFolder = tempFolder;
    // Plain text joins, so documentsFolder must end in '/': "/home/u/" under German gives
    // "/home/u/Eigene Vilmoras/", on which the DVD, encoder and CD-ROM paths build.
    f.showsRoot
        = documentsFolder + (german ? QStringLiteral("Eigene Vilmoras/") : QStringLiteral("Brindeluxs/"));
    f.dvdFolder = f.showsRoot + (german ? QStringLiteral("DVD-Vilmora/") : QStringLiteral("DVD-Brindelux/"));
    f.encoderFolder = f.dvdFolder + QStringLiteral("encoder/");
    f.cdRomFolder
        = f.showsRoot + (german ? QStringLiteral("CDROM-Vilmora/") : QStringLiteral("CDROM-Brindelux/"));
    // Beside the shows root, not inside it.
    f.screensaverFolder = documentsFolder
        + (german ? QStringLiteral("Vilmora_Screensaver/") : QStringLiteral("Brindelux_Screensaver/"));
    return f;
}

} // namespace vx
