// Copies two files in turn onto one target for ever with the checked copy,
// so that a test can kill it at any moment of a copy.
#include "common/FileCopy.h"
#include "common/FileError.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: copy_loop SOURCE-A SOURCE-B TARGET\n", stderr);
        return 2;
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
