// Start of the built program to its main window, with a settings folder it
// has seen before and with a new one (the first start, which seeds the
// settings folder from the installation). The program is started with every
// folder in a fresh temporary folder and VILMORIX_STARTUP_REPORT, so it ends
// as soon as the main window has started; the time is the whole run.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One run of the program with its folders below root; the seconds it took,
// or a negative number when it failed.
double runProgram(const QString& root)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VILMORIX_APPDATA_DIR"), root + QStringLiteral("/appdata/"));
    env.insert(QStringLiteral("VILMORIX_WORK_DIR"), root + QStringLiteral("/work/"));
    env.insert(QStringLiteral("VILMORIX_DOCUMENTS_DIR"), root + QStringLiteral("/documents/"));
    env.insert(QStringLiteral("VILMORIX_DESKTOP_DIR"), root + QStringLiteral("/desktop/"));
    env.insert(QStringLiteral("VILMORIX_SYSTEM_DIR"), root + QStringLiteral("/system/"));
    env.insert(QStringLiteral("VILMORIX_STARTUP_REPORT"), root + QStringLiteral("/report.ini"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(root);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(VILMORIX_EXE), {});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        return -1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return QFileInfo::exists(root + QStringLiteral("/report.ini")) ? seconds : -1;
}

void BM_StartToMainWindowExistingSettings(benchmark::State& state)
{
    QTemporaryDir root;
    if (runProgram(root.path()) < 0) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        if (runProgram(root.path()) < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
    }
}
BENCHMARK(BM_StartToMainWindowExistingSettings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_StartToMainWindowNewSettings(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir root;
        state.ResumeTiming();
        if (runProgram(root.path()) < 0) {
            state.SkipWithError("the program did not start");
            return;
        }
    }
}
BENCHMARK(BM_StartToMainWindowNewSettings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
