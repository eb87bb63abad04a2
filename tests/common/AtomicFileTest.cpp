#include "common/AtomicFile.h"

#include "FileFixtures.h"
#include "common/FileError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vx::test::everyEntry;
using vx::test::readRaw;
using vx::test::writeRaw;

class AtomicFileTest : public vx::test::FileInFreshFolder {
protected:
    AtomicFileTest()
        : FileInFreshFolder(QStringLiteral("atomic"), QStringLiteral("list.txt"))
    {
    }
};

TEST_F(AtomicFileTest, ReplacesTheContentAndKeepsThePermissions)
{
    vx::writeFileAtomically(path, "first");
    EXPECT_EQ(readRaw(path), "first");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    vx::writeFileAtomically(path, "second, longer");
    EXPECT_EQ(readRaw(path), "second, longer");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    vx::writeFileAtomically(path, QByteArray());
    EXPECT_EQ(readRaw(path), QByteArray());
    EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }));
}

TEST_F(AtomicFileTest, FollowsASymbolicLink)
{
    const QString target = dir + "real.txt";
    writeRaw(target, "old");
    ASSERT_TRUE(QFile::link(target, path));
    vx::writeFileAtomically(path, "new");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readRaw(target), "new");
}

TEST_F(AtomicFileTest, AMissingFolderIsAnErrorAndCreatesNothing)
{
    const QString folder = dir + "missing/";
    try {
        vx::writeFileAtomically(folder + "list.txt", "x");
        FAIL() << "no error";
    } catch (const vx::FileError& error) {
        EXPECT_EQ(error.path(), folder + "list.txt");
        EXPECT_EQ(error.reason(), "the folder does not exist");
    }
    EXPECT_TRUE(everyEntry(dir).isEmpty());
}

TEST_F(AtomicFileTest, AFullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    // A file size limit makes writes fail the way a full disk does.
    writeRaw(path, "old content");
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool threw = false;
    try {
        vx::writeFileAtomically(path, QByteArray(100000, 'x'));
    } catch (const vx::FileError& error) {
        threw = true;
        EXPECT_FALSE(error.reason().isEmpty());
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(readRaw(path), "old content");
    EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }));
}

TEST_F(AtomicFileTest, AFolderWithoutWritePermissionIsAnError)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write every folder";
    }
    writeRaw(path, "old");
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(vx::writeFileAtomically(path, "new"), vx::FileError);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readRaw(path), "old");
    EXPECT_EQ(everyEntry(dir), QStringList({ "list.txt" }));
}

TEST_F(AtomicFileTest, LeftOversOfDeadWritersGoLiveOnesStay)
{
    // A temporary file nobody holds is a left-over of a killed writer; one
    // that is locked belongs to a writer still at work.
    writeRaw(dir + ".list.txt.vxtmp-00000001", "stale");
    const QString live = dir + ".list.txt.vxtmp-00000002";
    writeRaw(live, "live");
    writeRaw(dir + ".other.txt.vxtmp-00000003", "another file's");
    const int liveFd = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    vx::writeFileAtomically(path, "content");
    ::close(liveFd);
    EXPECT_EQ(everyEntry(dir),
        QStringList({ ".list.txt.vxtmp-00000002", ".other.txt.vxtmp-00000003", "list.txt" }));
}

TEST_F(AtomicFileTest, LineFiles)
{
    writeRaw(path, "beach.jpg|At the sea\r\nM\xFCnchen.jpg|\r\n\r\nlast");
    EXPECT_EQ(vx::readLineFile(path),
        QStringList({ "beach.jpg|At the sea", QStringLiteral(u"München.jpg|"), "", "last" }));

    vx::writeLineFile(path, { QStringLiteral(u"München.jpg|Schnee"), "two\r\nlines|x", "" });
    EXPECT_EQ(readRaw(path), "M\xC3\xBCnchen.jpg|Schnee\ntwo  lines|x\n\n");
    vx::writeLineFile(path, {});
    EXPECT_EQ(readRaw(path), QByteArray());

    EXPECT_THROW(vx::readLineFile(dir + "missing.ini"), vx::FileError);
}

} // namespace
