#pragma once

#include <QLocale>
#include <QString>

namespace vx {

// The system folders and values the program asks the desktop for, read once.
// The special folders carry no trailing '/'; TempFolder keeps it. Fields that
// stand for Windows places with no counterpart here stay empty, as Windows
// left them when it could not tell.
class TWindowsInfo {
public:
    TWindowsInfo();

    QString DesktopFolder;
    QString FavoritesFolder;
    QString FontsFolder;
    QString NetHoodFolder;
    QString PersonalFolder;
    QString ProgramFilesFolder;
    QString RecentFolder;
    QString SendToFolder;
    QString StartMenuFolder;
    QString StartupFolder;
    QString TemplatesFolder;
    QString InternetCacheFolder;
    QString LogonUserName;
    QString SystemRootFolder;
    QString OSName;
    QString ProgramFilesDir;
    QString CommonFilesDir;
    QString MediaPath;
    QString TempFolder;
    QString WabFileName;
    QString AppDataFolder;
    bool GermanSystem = false;

    // German as spoken in Germany, the one language the system asks about.
    static bool isGermanSystem(const QLocale& locale);
};

// The one instance, filled on first use.
const TWindowsInfo& WindowsInfo();

} // namespace vx
