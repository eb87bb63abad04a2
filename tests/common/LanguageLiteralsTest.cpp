/*
 * Checks the text and the number chosen for a language name. Both lookups are case-sensitive, but
 * an unknown name gives an empty text in one and 1, the number of GERMAN, in the other.
 */
#include "common/LanguageLiterals.h"

#include <gtest/gtest.h>

namespace {

TEST(LanguageLiterals, PicksTheFieldOfTheLanguage)
{
    const vx::LanguageLiterals texts { .german = "Zufall",
        .english = "Random",
        .italian = "Casuale",
        .spanish = "Aleatorio",
        .french = "Hasard" };
    // Spanish and French answer to SPAIN and FRANCE only, and a trailing blank already spoils a
    // match.
    struct Case {
        const char* language;
        const char* expected;
    } cases[] = {
        { "GERMAN", "Zufall" },
        { "ENGLISH", "Random" },
        { "ITALIAN", "Casuale" },
        { "SPAIN", "Aleatorio" },
        { "FRANCE", "Hasard" },
        { "SPANISH", "" },
        { "FRENCH", "" },
        { "german", "" },
        { "GERMAN ", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::pickByLanguage(c.language, texts), QString(c.expected)) << c.language;
    }
}

TEST(LanguageLiterals, LanguageNumbersPutSpanishBeforeItalian)
{
    // Lower case "english" counts as unknown, so it gives 1 and not 2.
    struct Case {
        const char* language;
        int number;
    } cases[] = {
        { "GERMAN", 1 },
        { "ENGLISH", 2 },
        { "SPAIN", 3 },
        { "ITALIAN", 4 },
        { "FRANCE", 5 },
        { "", 1 },
        { "english", 1 },
        { "DUTCH", 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::languageNumber(c.language), c.number) << c.language;
    }
}

} // namespace
