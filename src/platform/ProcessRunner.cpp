/*
 * Starts programs by path, either waiting for the result or detached. Both ways first resolve the
 * path, fail early when it is empty, and then share the setup in prepare(). The waiting way spins
 * a nested event loop, so other code of the application can run before runAndWait returns.
 */
#include "platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace vx {

namespace {

QString notFoundText(const QString& program)
{
    return QStringLiteral("%1: no such program in a known folder").arg(program);
}

// The settings both ways of starting share. The program's own output goes to
// ours, so that it ends up in the same log; it reads nothing from our input.
void prepare(
    QProcess& process, const QString& path, const QStringList& arguments, const QString& workingFolder)
{
    process.setProgram(path);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty()) {
        process.setWorkingDirectory(workingFolder);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
}

} // namespace

QString ProcessRunner::resolveProgram(const QString& program, const QString& workingFolder)
{
    if (program.isEmpty()) {
        return {};
    }
    if (QDir::isAbsolutePath(program)) {
        return QDir::cleanPath(program);
    }
    // A relative working folder is refused too, since it would again depend on the current folder.
    if (workingFolder.isEmpty() || !QDir::isAbsolutePath(workingFolder)) {
        return {};
    }
    // The join is purely textual: "../bin/tool" in "/opt/app" gives "/opt/bin/tool", whether or
    // not that file exists.
    return QDir::cleanPath(QDir(workingFolder).filePath(program));
}

ProcessResult ProcessRunner::runAndWait(
    const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    ProcessResult result;
    const QString path = resolveProgram(program, workingFolder);
    if (path.isEmpty()) {
        result.errorText = notFoundText(program);
        return result;
    }

    auto process = std::make_unique<QProcess>();
    prepare(*process, path, arguments, workingFolder);

    QEventLoop loop;
    QObject::connect(process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that fails to start never emits finished, so this error must end the loop. After a
    // crash finished still follows, so other errors are left alone.
    QObject::connect(process.get(), &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            loop.quit();
        }
    });
    if (QCoreApplication::instance()) {
        QObject::connect(
            QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    }

    process->start();
    // A start can fail inside start() itself. The quit() has then come before exec() and is lost,
    // so entering the loop would wait forever.
    if (process->state() != QProcess::NotRunning) {
        if (QCoreApplication::instance()) {
            loop.exec();
        } else {
            // Without an application object there is no event loop to rely on; -1 waits without a
            // time limit.
            process->waitForFinished(-1);
        }
    }

    if (process->error() == QProcess::FailedToStart) {
        result.errorText = process->errorString();
        return result;
    }
    result.started = true;
    // Must come before the exit status is looked at, which means nothing while the program runs.
    if (process->state() != QProcess::NotRunning) {
        // The application is ending. Destroying the QProcess would kill the
        // program, so it is left to finish on its own.
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        result.errorText = QStringLiteral("%1 was still running when the program ended").arg(program);
        return result;
    }
    // exitCode keeps its -1 here, because the code of a crashed program is not valid.
    if (process->exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.errorText = QStringLiteral("%1 crashed").arg(program);
        return result;
    }
    result.exitCode = process->exitCode();
    // A nonzero code still counts as started and not crashed; only exitCode makes succeeded()
    // false.
    if (result.exitCode != 0) {
        result.errorText = QStringLiteral("%1 ended with exit code %2").arg(program).arg(result.exitCode);
    }
    return result;
}

bool ProcessRunner::startDetached(
    const QString& program, const QStringList& arguments, const QString& workingFolder, QString* errorText)
{
    const QString path = resolveProgram(program, workingFolder);
    if (path.isEmpty()) {
        if (errorText) {
            *errorText = notFoundText(program);
        }
        return false;
    }
    QProcess process;
    prepare(process, path, arguments, workingFolder);
    // The detached program does not belong to this local QProcess, so it outlives the return.
    if (process.startDetached()) {
        return true;
    }
    if (errorText) {
        *errorText = process.errorString();
    }
    return false;
}

} // namespace vx
