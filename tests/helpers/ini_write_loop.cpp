// Rewrites one INI file for ever, alternating between two large contents, so
// that a test can kill it in the middle of a write. Prints "ready" once the
// file exists. The contents are made by iniLoopContent() in the test as well.
#include "common/IniFile.h"

#include <cstdio>

namespace {

constexpr int kKeys = 300;

// Content A has 1000-character values, content B 1500-character ones, so a
// file mixing both can never pass for either.
QString valueFor(bool second)
{
    return QString(second ? 1500 : 1000, second ? 'B' : 'A');
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: ini_write_loop FILE\n", stderr);
        return 2;
    }
    vx::TIniFile ini(QString::fromLocal8Bit(argv[1]));
    for (unsigned round = 0;; ++round) {
        const bool second = round % 2 == 1;
        ini.BeginUpdate();
        for (int key = 0; key < kKeys; ++key) {
            ini.WriteString(
                QStringLiteral("Data"), QStringLiteral("Key") + QString::number(key), valueFor(second));
        }
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("Content"),
            second ? QStringLiteral("B") : QStringLiteral("A"));
        ini.EndUpdate();
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
