/*
 * Puts together the names and arguments of the companion programs and starts them, waiting for the
 * end of each except the updater. Who tells the user of a failure differs: RunBurner and
 * StartUpdater see to it here, while RunShowPlayer and RunPhotoOrdering hand the result back to
 * their caller. Where a folder is joined to a file name here, no separator is added, so those
 * folders must be given with their trailing '/'.
 */
#include "platform/CompanionPrograms.h"

#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/SysTools.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"

#include <QFile>

namespace vx {

namespace {

// Tells a crash from an error exit: the crash texts have only %1 for the program, the others also
// %2 for the exit code.
void reportFailedRun(const QString& program, const ProcessResult& result)
{
    if (!result.started) {
        return; // ExecuteAndWait has already said "Error starting ..."
    }
    const QString text = result.crashed
        ? pickByLanguage(CurrentLanguage(),
            { .german = QStringLiteral("%1 wurde unerwartet beendet."),
                .english = QStringLiteral("%1 ended unexpectedly."),
                .italian = QStringLiteral("%1 è terminato in modo imprevisto."),
                .spanish = QStringLiteral("%1 terminó de forma inesperada."),
                .french = QStringLiteral("%1 s'est arrêté de façon inattendue.") })
        : pickByLanguage(CurrentLanguage(),
            { .german = QStringLiteral("%1 meldet einen Fehler (Code %2)."),
                .english = QStringLiteral("%1 reported an error (code %2)."),
                .italian = QStringLiteral("%1 ha segnalato un errore (codice %2)."),
                .spanish = QStringLiteral("%1 informó de un error (código %2)."),
                .french = QStringLiteral("%1 a signalé une erreur (code %2).") });
    // arg() fills the lowest-numbered marker left, so the program goes in first and the code
    // second: TQVBurn with exit code 3 gives "TQVBurn reported an error (code 3)." The crash texts
    // have no second marker, hence the condition.
    QString message = text.arg(program);
    if (!result.crashed) {
        message = message.arg(result.exitCode);
    }
    // Without a text for the current language the user still gets the bare facts, such as
    // "TQVBurn: 3".
    if (message.isEmpty()) {
        message = program + QStringLiteral(": ") + QString::number(result.exitCode);
    }
    Prompter::current().messageBox(message, QString(), Ok, PromptIcon::Error);
}

} // namespace

QString PlayerProgramName(const QString& language, bool photoArchiveMode)
{
    if (language == kGerman) {
        return photoArchiveMode ? QStringLiteral("Kestrovian-Player") : QStringLiteral("Vilmora-Player");
    }
    return photoArchiveMode ? QStringLiteral("Pellucidor-Player") : QStringLiteral("Brindelux-Player");
}

ProcessResult RunShowPlayer(
    const QString& showsRoot, const QString& language, bool photoArchiveMode, int showIndex)
{
    return ExecuteAndWait(
        showsRoot, PlayerProgramName(language, photoArchiveMode), { QString::number(showIndex) });
}

QString BurnerProgramName(bool videoBurn)
{
    return (videoBurn && IsVistaOrLater()) ? QStringLiteral("TQVBurnV") : QStringLiteral("TQVBurn");
}

bool RunBurner(const QString& programFolder, const QString& pathToBurn, const QString& language,
    bool trackAtOnce, bool videoBurn)
{
    QStringList arguments { pathToBurn, language };
    if (trackAtOnce) {
        arguments.append(QStringLiteral("USETAO"));
    }
    const QString program = BurnerProgramName(videoBurn);
    const ProcessResult result = ExecuteAndWait(programFolder, program, arguments);
    // A burner that never started also lands here, but reportFailedRun stays silent then, so the
    // user sees one message, not two.
    if (!result.succeeded()) {
        reportFailedRun(program, result);
        return false;
    }
    return true;
}

void DeleteBurnerWorkFiles(const QString& encoderFolder)
{
    QFile::remove(encoderFolder + QStringLiteral("Quellix.cue"));
    QFile::remove(encoderFolder + QStringLiteral("Quellix.bin"));
}

ProcessResult RunRipper(const QString& programFolder, const QString& dataFolder, const QString& showFolder)
{
    try {
        // Ripper gets no arguments, so the show folder reaches it only through this file, which
        // must be written before the program starts.
        TIniFile(dataFolder + QStringLiteral("Ripper.ini"))
            .WriteString(QStringLiteral("SETTINGS"), QStringLiteral("VilmoraDir"), showFolder);
    } catch (const FileError& error) {
        Prompter::current().messageBox(
            error.path() + QStringLiteral("\n") + error.reason(), QString(), Ok, PromptIcon::Error);
        // Ripper is not run when its settings could not be written; the caller gets a default
        // result after the message.
        return {};
    }
    return ExecuteAndWait(programFolder, QStringLiteral("Ripper"), {});
}

bool StartUpdater(const QString& programFolder, const QString& downloadedFile)
{
    const QString program = programFolder + QStringLiteral("Updavern");
    QString error;
    if (!ProcessRunner::startDetached(program, { downloadedFile }, programFolder, &error)) {
        Prompter::current().showMessage(QStringLiteral("Error starting ") + program);
        return false;
    }
    return true;
}

ProcessResult RunPhotoOrdering(
    const QString& programFolder, const QString& listFile, const QString& productName)
{
    // Goes to ProcessRunner directly because ExecuteAndWait would show its own message on a failed
    // start, which is left to the caller here.
    return ProcessRunner::runAndWait(programFolder + QStringLiteral("Kalvondra"), { listFile, productName });
}

} // namespace vx
