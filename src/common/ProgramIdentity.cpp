#include "common/ProgramIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vx {

namespace {
ProgramIdentity& currentSlot()
{
    static ProgramIdentity identity;
    return identity;
}
} // namespace

QString comparableExeName(const QString& exeFileName)
{
    return QFileInfo(exeFileName).suffix().isEmpty() ? exeFileName + QStringLiteral(".exe") : exeFileName;
}

bool IsPhotoArchiveExe(const QString& exeFileName)
{
    const QString name = comparableExeName(exeFileName).toLower();
    return name == QLatin1String("kestrovian.exe") || name == QLatin1String("ubrinkestrovian.exe");
}

bool IsPartnerExe(const QString& exeFileName)
{
    return exeFileName.toUpper().contains(QLatin1String("UBRIN"));
}

bool HidesLanguageMenu(const QString& exeFileName)
{
    // Compared with letter case, as the Windows version did.
    return comparableExeName(exeFileName) == QLatin1String("Vilmora-Generator.exe");
}

ProgramIdentity ProgramIdentity::fromInvocation(const QString& argv0)
{
    ProgramIdentity id;
    // argv[0], not /proc/self/exe: a link named "kestrovian" must switch the mode.
    id.exeFileName = QFileInfo(argv0).fileName();
    if (!argv0.isEmpty()) {
        // Started through PATH: the folder it was found in, without resolving a link.
        id.exePath = argv0.contains('/') ? QDir::cleanPath(QDir::current().absoluteFilePath(argv0))
                                         : QStandardPaths::findExecutable(argv0);
    }
    id.photoArchiveMode = IsPhotoArchiveExe(id.exeFileName);
    id.partnerEdition = IsPartnerExe(id.exeFileName);
    id.hideLanguageMenu = HidesLanguageMenu(id.exeFileName);
    return id;
}

const ProgramIdentity& CurrentProgram()
{
    return currentSlot();
}

void SetCurrentProgram(const ProgramIdentity& identity)
{
    currentSlot() = identity;
}

} // namespace vx
