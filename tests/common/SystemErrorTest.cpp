#include "common/SystemError.h"

#include "common/FileDescriptor.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vx {
namespace {

// The system's own words, also for a number it does not know (Qt's words
// would be "Unknown error"); the paths as a user reads them, also a native
// name that is not UTF-8.
TEST(SystemErrorTest, TheSystemsWordsAfterThePath)
{
    const struct {
        int error;
        const char* words;
    } cases[] = {
        { ENOSPC, "No space left on device" },
        { EACCES, "Permission denied" },
        { ENOENT, "No such file or directory" },
        { EXDEV, "Invalid cross-device link" },
        { 9999, "Unknown error 9999" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(systemErrorText(c.error), QString::fromUtf8(c.words)) << c.error;
        EXPECT_EQ(pathError(QStringLiteral("/shows/Été/a.jpg"), c.error),
            QStringLiteral("/shows/Été/a.jpg: ") + QString::fromUtf8(c.words));
        EXPECT_EQ(pathError(QByteArray("/shows/caf\xe9"), c.error),
            QStringLiteral("/shows/café: ") + QString::fromUtf8(c.words));
    }
}

// The few causes a user meets most are said in the program's words; every
// other one in the system's.
TEST(SystemErrorTest, FileErrorReasonsFallBackToTheSystemsWords)
{
    EXPECT_EQ(fileErrorReason(ENOSPC), QStringLiteral("the disk is full"));
    EXPECT_EQ(fileErrorReason(EACCES), QStringLiteral("no permission"));
    for (const int error : { EIO, EMFILE, ENAMETOOLONG, 9999 }) {
        EXPECT_EQ(fileErrorReason(error), systemErrorText(error)) << error;
        EXPECT_FALSE(fileErrorReason(error).isEmpty()) << error;
    }
}

} // namespace
} // namespace vx
