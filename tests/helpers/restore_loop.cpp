// Restores backups for a test that kills it at any moment of a restore: the
// backup files are restored in turn, for ever. Prints "ready" once the first
// restore is through. With VILMORIX_TEST_STOP_BEFORE_RENAME=n it restores
// the first backup once and ends, killing itself right before the n-th rename
// of the swap instead (the program itself has no such switch: this helper
// sets the hook).
#include "show/Backup.h"
#include "show/RestoreHooks.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int stopAt = 0;

void stopBeforeRename(const QByteArray&, const QByteArray&)
{
    static int renames = 0;
    if (++renames == stopAt) {
        ::raise(SIGKILL);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: restore_loop SHOWSROOT DATAFOLDER BACKUP...\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString showsRoot = QString::fromLocal8Bit(argv[1]);
    const QString dataFolder = QString::fromLocal8Bit(argv[2]);
    const bool once = qEnvironmentVariableIsSet("VILMORIX_TEST_STOP_BEFORE_RENAME");
    stopAt = std::atoi(qgetenv("VILMORIX_TEST_STOP_BEFORE_RENAME").constData());
    if (stopAt > 0) {
        vx::SetBeforeSwapRenameHook(stopBeforeRename);
    }
    for (int round = 0;; ++round) {
        const QString backup = QString::fromLocal8Bit(argv[3 + round % (argc - 3)]);
        const vx::RestoreResult result = vx::RestoreBackup(backup, showsRoot, dataFolder, {});
        if (!result.ok()) {
            std::fprintf(stderr, "restore failed: %s\n", result.detail.toLocal8Bit().constData());
            return 1;
        }
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
        if (once) {
            return 0;
        }
    }
}
