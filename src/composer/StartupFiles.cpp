/*
 * Prepares and reads the small per-user files that settle the language and version of a run.
 * SeedDataFolder has to run before ReadStartupFiles: it fills gaps in the data folder and keeps
 * quiet about file errors, and the reader then shows a message for whatever is still absent. File
 * names are appended directly to the folder strings, so these must end in a separator.
 */
#include "composer/StartupFiles.h"

#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/Language.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace vx {

namespace {

// A read error, an empty file and a blank first line all come back as an empty string, so callers
// cannot tell them apart.
QString firstLine(const QString& path)
{
    try {
        const QStringList lines = readLineFile(path);
        return lines.isEmpty() ? QString() : lines.first().trimmed();
    } catch (const FileError&) {
        return {};
    }
}

} // namespace

QString LanguageForLocale(const QString& localeName)
{
    // Two letters decide, so "de_AT" becomes "de" and gives kGerman, while "pt_BR" or "C" falls
    // through to kEnglish.
    const QString code = localeName.left(2).toLower();
    if (code == QLatin1String("de")) {
        return kGerman;
    }
    if (code == QLatin1String("it")) {
        return kItalian;
    }
    if (code == QLatin1String("es")) {
        return kSpain;
    }
    if (code == QLatin1String("fr")) {
        return kFrance;
    }
    return kEnglish;
}

void SeedDataFolder(const QString& dataFolder, const QString& programFolder)
{
    ForceFolder(dataFolder);
    try {
        // An existing file is left alone, which keeps a language already chosen from being
        // replaced by the system's.
        if (!QFileInfo::exists(dataFolder + QStringLiteral("LanguageIsSet.ini"))) {
            writeLineFile(dataFolder + QStringLiteral("LanguageIsSet.ini"),
                { LanguageForLocale(QLocale::system().name()) });
        }
    } catch (const FileError&) {
        // Reported by ReadStartupFiles as a missing file.
    }
    for (const char* file : { "Language.ini", "ver.ini" }) {
        const QString name = QString::fromLatin1(file);
        if (!QFileInfo::exists(dataFolder + name) && QFileInfo::exists(programFolder + name)) {
            QFile::copy(programFolder + name, dataFolder + name);
        }
    }
}

QString LanguageSetIn(const QString& dataFolder)
{
    return firstLine(dataFolder + QStringLiteral("LanguageIsSet.ini"));
}

StartupFiles ReadStartupFiles(const QString& dataFolder, const QString& installedFolder)
{
    StartupFiles files;
    const QString languageIsSet = dataFolder + QStringLiteral("LanguageIsSet.ini");
    if (!QFileInfo::exists(languageIsSet)) {
        Prompter::current().showMessage(
            dataFolder + QStringLiteral("LanguageIsSet.ini") + QStringLiteral(" not found!"));
        return files;
    }
    files.language = LanguageSetIn(dataFolder);

    const QString textTable = dataFolder + QStringLiteral("Language.ini");
    files.languageFileFound = LoadLanguageFile(textTable);
    // A text table that does not load is told but does not stop the start; ok depends on the other
    // two files.
    if (!files.languageFileFound) {
        Prompter::current().showMessage(textTable + QStringLiteral(" not found!"));
    } else if (!installedFolder.isEmpty()) {
        AddMissingLanguageTexts(installedFolder + QStringLiteral("Language.ini"));
    }
    SetCurrentLanguage(files.language);

    const QString ver = dataFolder + QStringLiteral("ver.ini");
    if (!QFileInfo::exists(ver)) {
        Prompter::current().showMessage(
            dataFolder + QStringLiteral("ver.ini") + QStringLiteral(" not found!"));
        return files;
    }
    files.version = firstLine(ver);
    files.ok = true;
    return files;
}

} // namespace vx
