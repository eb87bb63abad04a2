// Imports one show into a shows root for ever, each time as a new show, so
// that a test can kill it at any moment of an import. Prints "ready" once
// the first import is through.
#include "show/ShowImport.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: import_loop SOURCE SHOWSROOT SETTINGS-TEMPLATE\n", stderr);
        return 2;
    }
    QCoreApplication app(argc, argv);
    for (int round = 0;; ++round) {
        const vx::ImportOutcome outcome = vx::ImportShowFolder(QString::fromLocal8Bit(argv[1]),
            QString::fromLocal8Bit(argv[2]), QStringLiteral("ENGLISH"), QString::fromLocal8Bit(argv[3]));
        if (outcome.step != vx::ImportOutcome::Imported) {
            std::fprintf(stderr, "import failed: %s\n", outcome.detail.toLocal8Bit().constData());
            return 1;
        }
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
