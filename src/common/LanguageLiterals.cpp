/*
 * Maps a language identifier to one of the given texts or to a number; both compare exact
 * upper-case spelling, but an unknown identifier gives an empty text in one and 1 in the other.
 */
#include "common/LanguageLiterals.h"

namespace vx {

QString pickByLanguage(const QString& languageId, const LanguageLiterals& literals)
{
    if (languageId == QLatin1String("GERMAN")) {
        return literals.german;
    }
    if (languageId == QLatin1String("ENGLISH")) {
        return literals.english;
    }
    if (languageId == QLatin1String("ITALIAN")) {
        return literals.italian;
    }
    if (languageId == QLatin1String("SPAIN")) {
        return literals.spanish;
    }
    if (languageId == QLatin1String("FRANCE")) {
        return literals.french;
    }
    return {};
}

int languageNumber(const QString& languageId)
{
    // The position in this array is the result, so reordering changes the numbers: "SPAIN" fails
    // twice, raising number to 3, and returns 3.
    static const QLatin1String order[] = { QLatin1String("GERMAN"), QLatin1String("ENGLISH"),
        QLatin1String("SPAIN"), QLatin1String("ITALIAN"), QLatin1String("FRANCE") };
    int number = 1;
    for (const QLatin1String id : order) {
        if (languageId == id) {
            return number;
        }
        ++number;
    }
    return 1;
}

} // namespace vx
