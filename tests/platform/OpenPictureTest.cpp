#include "platform/OpenPicture.h"

#include "common/FileError.h"
#include "common/FileFixtures.h"
#include "platform/JpegIO.h"
#include "platform/PictureOrientation.h"
#include "support/NamedPipe.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace vx {
namespace {

// Why the picture at path cannot be opened, as `open` says it; empty when it opens.
QString refusal(const std::function<void()>& open)
{
    try {
        open();
    } catch (const FileError& error) {
        return error.reason();
    }
    return {};
}

// Every reader of a picture file refuses what is no readable regular file in
// the same words, and never waits on a pipe or a device; a link to a picture
// is followed.
TEST(OpenPicture, EveryReaderRefusesWhatIsNoPictureFileInTheSameWords)
{
    const QString dir = test::freshDir("openpicture");
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QByteArray jpeg = encodeJpeg(picture, 90);
    test::writeRaw(dir + "photo.jpg", jpeg);
    ASSERT_TRUE(QFile::link(dir + "photo.jpg", dir + "link.jpg"));
    ASSERT_TRUE(QFile::link(dir + "gone.jpg", dir + "dangling.jpg"));
    ASSERT_TRUE(QDir().mkpath(dir + "folder.jpg"));
    test::writeRaw(dir + "locked.jpg", jpeg);
    ASSERT_EQ(::chmod(QFile::encodeName(dir + "locked.jpg").constData(), 0), 0);
    const bool permissionsHold = ::geteuid() != 0;

    const QString kMissing = QStringLiteral("the file does not exist");
    const QString kNoFile = QStringLiteral("not a picture: a named pipe, device or socket, not a file");
    const struct {
        QString path;
        QString reason; // empty: the picture opens
    } cases[] = {
        { dir + "photo.jpg", {} },
        { dir + "link.jpg", {} },
        { dir + "missing.jpg", kMissing },
        { dir + "dangling.jpg", kMissing },
        { dir + "folder.jpg", QStringLiteral("not a picture: a folder") },
        { QStringLiteral("/dev/null"), kNoFile },
        { dir + "pipe.jpg", kNoFile },
        { dir + "locked.jpg",
            permissionsHold ? QStringLiteral("the file cannot be opened (no permission)") : QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::function<void()> readers[] = {
            [&] {
                QFile file;
                openPictureFile(file, c.path);
                EXPECT_EQ(file.readAll(), jpeg);
            },
            [&] { EXPECT_EQ(readPictureFile(c.path), jpeg); },
            [&] { EXPECT_EQ(readJpegHeader(c.path).size(), picture.size()); },
            [&] { EXPECT_EQ(decodeJpeg(c.path).size(), picture.size()); },
            [&] { EXPECT_EQ(loadPictureUpright(c.path).size(), picture.size()); },
        };
        const auto check = [&] {
            for (const auto& read : readers) {
                EXPECT_EQ(refusal(read), c.reason);
            }
        };
        if (c.path.endsWith(QStringLiteral("pipe.jpg"))) {
            test::useNamedPipe(c.path, check);
        } else {
            check();
        }
    }
}

} // namespace
} // namespace vx
