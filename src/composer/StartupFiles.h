#pragma once

#include <QString>

namespace vx {

// The three per-user files start-up reads from the data folder.
struct StartupFiles {
    bool ok = false; // false: a required file is missing, start-up cannot go on
    QString language; // first line of LanguageIsSet.ini
    QString version; // first line of ver.ini
    bool languageFileFound = false;
};

// Copies LanguageIsSet.ini, Language.ini and ver.ini into the data folder
// when they are missing there (a package cannot install per-user files).
// LanguageIsSet.ini gets the language of the system's locale. Errors are
// left for ReadStartupFiles to report.
void SeedDataFolder(const QString& dataFolder, const QString& programFolder);

// The language identifier LanguageIsSet.ini holds (its first line), or empty
// when there is none; nothing is shown.
QString LanguageSetIn(const QString& dataFolder);

// Reads the start-up files, loads the numbered texts and shows the messages
// for missing files ("<folder>LanguageIsSet.ini not found!" and the like).
// installedFolder: where the installed Language.ini lies; its texts fill in
// numbers the data folder's copy lacks.
StartupFiles ReadStartupFiles(const QString& dataFolder, const QString& installedFolder = {});

// The language identifier for a locale name such as "de_DE"; ENGLISH for
// anything that is not one of the five languages.
QString LanguageForLocale(const QString& localeName);

} // namespace vx
