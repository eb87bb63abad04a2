/*
 * Turns a language menu tag into an identifier, stores it in two files and starts the program
 * anew. The running program keeps its language, so the choice must be stored before RestartProgram
 * is called.
 */
#include "composer/LanguageChange.h"

#include "common/AtomicFile.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/ProgramIdentity.h"

#include "platform/ProcessRunner.h"

namespace vx {

const LanguageMenuEntry (&LanguageMenuEntries())[5]
{
    static const LanguageMenuEntry entries[5] = {
        { "Deutsch1", "Deutsch", 1 },
        { "English1", "English", 2 },
        { "France1", "François", 3 },
        { "Italian1", "Italiano", 4 },
        { "spain1", "Español", 5 },
    };
    return entries;
}

QString LanguageIdForTag(int tag)
{
    switch (tag) {
    case 1:
        return kGerman;
    case 2:
        return kEnglish;
    case 3:
        return kFrance;
    case 4:
        return kItalian;
    case 5:
        return kSpain;
    default:
        return {};
    }
}

void StoreLanguageChoice(const QString& dataFolder, const QString& languageId)
{
    // When this write throws, LanguageIsSet.ini below is not touched.
    TIniFile(dataFolder + QStringLiteral("Generator.ini"))
        .WriteString(QStringLiteral("SETTINGS"), QStringLiteral("Language"), languageId);
    writeLineFile(dataFolder + QStringLiteral("LanguageIsSet.ini"), { languageId });
}

bool RestartProgram(const ProgramIdentity& identity)
{
    // Without a known path there is nothing to start; the caller gets the same false as for a
    // failed start.
    if (identity.exePath.isEmpty()) {
        return false;
    }
    QString error;
    return ProcessRunner::startDetached(identity.exePath, {}, QString(), &error);
}

} // namespace vx
