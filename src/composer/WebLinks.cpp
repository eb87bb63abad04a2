/*
 * Builds the set of web addresses from an ini file, handing each read a built-in default, and
 * supplies the default update address separately.
 */
#include "composer/WebLinks.h"

#include "common/IniFile.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"

namespace vx {

WebLinks ReadWebLinks(const QString& programFolder, const QString& language)
{
    // The file name is appended as it stands, so programFolder must end with a path separator.
    const TIniFile file(programFolder + QStringLiteral("EditionAddresses.ini"));
    const QString s = QStringLiteral("LINKS");
    // This default is already chosen by language, and the key read below carries the language as
    // its suffix. An entry for one language therefore leaves the others on their own defaults.
    const QString tamborix = pickByLanguage(language,
        { .german = QStringLiteral("https://orbanix.example/tamborix/de/"),
            .english = QStringLiteral("https://orbanix.example/tamborix/en/"),
            .italian = QStringLiteral("https://orbanix.example/tamborix/it/"),
            .spanish = QStringLiteral("https://orbanix.example/tamborix/es/"),
            .french = QStringLiteral("https://orbanix.example/tamborix/fr/") });
    WebLinks links;
    links.ffmpegPage
        = file.ReadString(s, QStringLiteral("FFmpegPage"), QStringLiteral("https://ffmpeg.org/"));
    // Debian's FFmpeg: its sources are those of the Debian package.
    links.ffmpegSource = file.ReadString(
        s, QStringLiteral("FFmpegSource"), QStringLiteral("https://sources.debian.org/src/ffmpeg/"));
    links.socialPage = file.ReadString(
        s, QStringLiteral("SocialPage"), QStringLiteral("https://social.orbanix.example/vilmorix"));
    links.tamborixPage = file.ReadString(s, QStringLiteral("TamborixPage_") + language, tamborix);
    return links;
}

QString DefaultUpdateServer()
{
    return QStringLiteral("https://updates.orbanix.example/vilmorix/");
}

} // namespace vx
