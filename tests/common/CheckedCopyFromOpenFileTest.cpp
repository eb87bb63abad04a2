// The checked copy from a file the caller opened and checked before: what is
// copied is that file, whatever its name holds by then.
#include "common/FileCopy.h"
#include "common/FileDescriptor.h"
#include "common/FileError.h"
#include "common/FileFixtures.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

using test::freshDir;
using test::readRaw;
using test::writeRaw;

TEST(CheckedCopyFromOpenFile, CopiesTheFileOpenedNotWhatItsNameHoldsNow)
{
    const QString dir = freshDir("copy-open-file");
    writeRaw(dir + "photo.jpg", "the photo that was checked");
    const FileDescriptor checked(::open(QFile::encodeName(dir + "photo.jpg").constData(), O_RDONLY));
    ASSERT_TRUE(checked.valid());
    // Read to its end once, as a thumbnail maker would before the copy.
    char buffer[64];
    while (::read(checked.get(), buffer, sizeof buffer) > 0) { }
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        { "another file renamed over the name",
            [&] {
                writeRaw(dir + "other.jpg", "another file");
                ASSERT_EQ(::rename(QFile::encodeName(dir + "other.jpg").constData(),
                              QFile::encodeName(dir + "photo.jpg").constData()),
                    0);
            } },
        { "a pipe under the name",
            [&] {
                QFile::remove(dir + "photo.jpg");
                ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "photo.jpg").constData(), 0600), 0);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.replace();
        QFile::remove(dir + "copy.jpg");
        copyFileChecked(
            checked.get(), QFile::encodeName(dir + "photo.jpg"), QFile::encodeName(dir + "copy.jpg"));
        EXPECT_EQ(readRaw(dir + "copy.jpg"), "the photo that was checked");
    }
    // A pipe opened by the caller is refused before anything is read.
    const FileDescriptor pipe(
        ::open(QFile::encodeName(dir + "photo.jpg").constData(), O_RDONLY | O_NONBLOCK));
    ASSERT_TRUE(pipe.valid());
    EXPECT_THROW(copyFileChecked(
                     pipe.get(), QFile::encodeName(dir + "photo.jpg"), QFile::encodeName(dir + "pipe.jpg")),
        FileError);
    EXPECT_FALSE(QFile::exists(dir + "pipe.jpg"));
}

} // namespace
} // namespace vx
