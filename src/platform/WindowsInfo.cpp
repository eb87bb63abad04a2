/*
 * Gathers the desktop's folders, the logon name and the German flag into one record, built on the
 * first call of WindowsInfo() and constant from then on, so a later change of environment or
 * locale goes unnoticed.
 */
#include "platform/WindowsInfo.h"

#include "common/Folders.h"
#include "common/PathUtils.h"

namespace vx {

TWindowsInfo::TWindowsInfo()
{
    const Folders& folders = Folders::instance();
    DesktopFolder = withoutTrailingSlash(folders.desktopDir());
    PersonalFolder = withoutTrailingSlash(folders.documentsDir());
    SystemRootFolder = withoutTrailingSlash(folders.systemDir());
    AppDataFolder = withoutTrailingSlash(folders.appDataDir());
    TempFolder = withTrailingSlash(folders.tempDir());
    // LOGNAME counts only while USER is not set at all; a USER set to nothing is kept as an empty
    // name.
    LogonUserName = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    // OSName names the two Windows families only; here it stays empty.
    GermanSystem = isGermanSystem(QLocale::system());
}

bool TWindowsInfo::isGermanSystem(const QLocale& locale)
{
    return locale.language() == QLocale::German && locale.territory() == QLocale::Germany;
}

const TWindowsInfo& WindowsInfo()
{
    static const TWindowsInfo info;
    return info;
}

} // namespace vx
