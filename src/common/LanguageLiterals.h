#pragma once

#include <QString>

namespace vx {

// A text held in code in the five languages. The fields are named because the
// tables this program's texts come from list the languages in two different
// orders (Italian before Spanish, and the other way round); fill it with
// designated initialisers: {.german = ..., .english = ..., ...}.
struct LanguageLiterals {
    QString german;
    QString english;
    QString italian;
    QString spanish;
    QString french;
};

// The text for a language identifier ("GERMAN", "ENGLISH", "ITALIAN", "SPAIN",
// "FRANCE", compared exactly); any other identifier gets an empty text.
QString pickByLanguage(const QString& languageId, const LanguageLiterals& literals);

// 1 German, 2 English, 3 Spanish, 4 Italian, 5 French; 1 for anything else.
int languageNumber(const QString& languageId);

} // namespace vx
