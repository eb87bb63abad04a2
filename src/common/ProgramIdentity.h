#pragma once

#include <QString>

namespace vx {

// What the program is, decided by the name it was started under. Linux
// executables carry no ".exe"; a name without an extension is compared as if
// ".exe" were appended, so "kestrovian" and "kestrovian.exe" are the same.
struct ProgramIdentity {
    QString exeFileName; // the name as started, without folder
    QString exePath; // absolute path as invoked (not resolved through links)
    bool photoArchiveMode = false;
    bool partnerEdition = false;
    bool hideLanguageMenu = false;

    static ProgramIdentity fromInvocation(const QString& argv0);
};

// The name used for the comparisons: ".exe" appended when the name has none.
QString comparableExeName(const QString& exeFileName);

bool IsPhotoArchiveExe(const QString& exeFileName);
bool IsPartnerExe(const QString& exeFileName);
bool HidesLanguageMenu(const QString& exeFileName);

// The identity of the running program; set once at start-up.
const ProgramIdentity& CurrentProgram();
void SetCurrentProgram(const ProgramIdentity& identity);

} // namespace vx
