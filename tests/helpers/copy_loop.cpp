// Copies two files in turn onto one target for ever with the checked copy,
// so that a test can kill it at any moment of a copy. With
// VILMORIX_TEST_NO_UNNAMED_FILES set (by the test only) it copies as on a
// file system without unnamed files: their calls are refused.
#include "../support/RefusedCalls.h"
#include "common/FileCopy.h"
#include "common/FileError.h"

#include <QtGlobal>

#include <cstdio>

#include <fcntl.h>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: copy_loop SOURCE-A SOURCE-B TARGET\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsSet("VILMORIX_TEST_NO_UNNAMED_FILES")
        && !vx::test::refuseCalls(
            { { __NR_openat, EOPNOTSUPP, 2, unsigned(O_TMPFILE | O_WRONLY | O_CLOEXEC) } })) {
        return vx::test::kCallsNotRefused;
    }
    for (unsigned round = 0;; ++round) {
        try {
            vx::copyFileChecked(QByteArray(argv[1 + round % 2]), QByteArray(argv[3]));
        } catch (const vx::FileError& error) {
            std::fprintf(stderr, "copy failed: %s\n", qPrintable(error.path() + ": " + error.reason()));
            return 1;
        }
    }
}
