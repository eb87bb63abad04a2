#pragma once

#include <QString>

namespace vx {

// The five language identifiers; also the section names of Language.ini and
// of other settings files, and the language argument of companion programs.
inline const QString kGerman = QStringLiteral("GERMAN");
inline const QString kEnglish = QStringLiteral("ENGLISH");
inline const QString kItalian = QStringLiteral("ITALIAN");
inline const QString kSpain = QStringLiteral("SPAIN");
inline const QString kFrance = QStringLiteral("FRANCE");

// The language of this run, set once at start-up. A value outside the five is
// possible (a hand-edited file); every comparison then simply finds no match.
const QString& CurrentLanguage();
void SetCurrentLanguage(const QString& languageId);
bool IsGerman(); // CurrentLanguage() == "GERMAN"

// Reads the numbered text table once for the whole run. Returns false when
// the file does not exist; the table is then empty and every text is empty.
// The caller tells the user (the message names the path).
bool LoadLanguageFile(const QString& path);
// Adds the texts of another Language.ini whose numbers the loaded table
// lacks (a copy made by an older version of the program misses the numbers
// added since); texts already loaded stay. False when the file is missing.
bool AddMissingLanguageTexts(const QString& path);

// The text of a number in the current language; empty when the section or
// the key is missing. The first "$PRG_NAME$" (any letter case) becomes the
// running edition's product name (ProductName, common/Edition.h).
QString LangText(int number);

// Writes the show player's texts into Language.ini of the shows root,
// section PLAYER: Language, the player's six texts 100001..100006 in the
// current language, and FIsKeVi ("TRUE" in the photo-archive mode).
// Throws FileError when the file cannot be written.
void WritePlayerLanguageFile(const QString& showsRoot, bool photoArchiveMode);

// 1 German, 2 English, 3 Spanish, 4 Italian, 5 French; 1 for anything else.
int LanguageNumber();

} // namespace vx
