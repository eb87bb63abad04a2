#pragma once

#include <QString>

namespace vx {

struct ProgramIdentity;

// The language menu's entries, by their tag: 1 Deutsch, 2 English,
// 3 François, 4 Italiano, 5 Español.
struct LanguageMenuEntry {
    const char* objectName;
    const char* caption;
    int tag;
};
const LanguageMenuEntry (&LanguageMenuEntries())[5];

// The identifier a menu tag stands for; empty outside 1..5.
QString LanguageIdForTag(int tag);

// Stores the chosen language for the next start: key Language of section
// SETTINGS in Generator.ini and the one line of LanguageIsSet.ini, both in the
// data folder. Throws FileError when a file cannot be written; each file is
// either fully replaced or left as it was.
void StoreLanguageChoice(const QString& dataFolder, const QString& languageId);

// Starts the program's own executable again, by the path it was started
// under (so the name that selects the product mode survives), without
// arguments. False when it could not be started.
bool RestartProgram(const ProgramIdentity& identity);

} // namespace vx
