#include "common/FileCopy.h"
#include "common/FileFixtures.h"
#include "common/NotedPlaces.h"
#include "support/RefusedCalls.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <csignal>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::freshDir;
using test::readRaw;
using test::writeRaw;

QByteArray patternOf(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = char(seed + i * 7 + i / 4093);
    }
    return bytes;
}

QStringList partialFiles(const QString& folder)
{
    return QDir(folder).entryList({ ".vx-part-*" }, QDir::Files | QDir::Hidden | QDir::System);
}

QStringList everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The bytes a process has written so far (its "wchar"), or -1 once it is gone.
qint64 bytesWritten(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/io").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("wchar:")) {
            return line.mid(6).trimmed().toLongLong();
        }
    }
    return -1;
}

bool isStopped(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray stat = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "T";
}

// A child that copies two large files in turn onto one target for ever.
class CopyLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        helper = test::helperDir() + "copy_loop";
        ASSERT_TRUE(QFileInfo(helper).isExecutable()) << "helper missing: " << helper.toStdString();
        dir = freshDir("copykill");
        writeRaw(dir + "a.jpg", a);
        writeRaw(dir + "b.jpg", b);
        targetFolder = dir + "staging/";
        QDir().mkpath(targetFolder);
        writeRaw(targetFolder + "photo.jpg", old);
    }

    bool isWhole(const QString& path) const
    {
        const QByteArray now = readRaw(path);
        return now == old || now == a || now == b;
    }

    // Starts a copy onto target; withoutUnnamedFiles: as on a file system
    // that has none.
    void start(QProcess& child, const QString& target, bool withoutUnnamedFiles) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (withoutUnnamedFiles) {
            env.insert("VILMORIX_TEST_NO_UNNAMED_FILES", "1");
        }
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(helper, { dir + "a.jpg", dir + "b.jpg", target });
        ASSERT_TRUE(child.waitForStarted());
    }

    // Waits until the copy has written at least moment bytes in all.
    static void waitForProgress(QProcess& child, qint64 moment)
    {
        ASSERT_TRUE(test::processEventsUntil([&] {
            return bytesWritten(child.processId()) >= moment || child.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(child.state(), QProcess::Running) << "the copy ended by itself, code " << child.exitCode();
    }

    // A moment somewhere in the first copies: in the middle of one, between
    // two, at the rename.
    qint64 randomMoment() const
    {
        return QRandomGenerator::global()->bounded(qint64(2 * (a.size() + b.size())));
    }

    static void stop(QProcess& child)
    {
        ::kill(pid_t(child.processId()), SIGSTOP);
        ASSERT_TRUE(test::processEventsUntil([&] { return isStopped(child.processId()); }));
    }

    static void kill(QProcess& child)
    {
        child.kill();
        ASSERT_TRUE(child.waitForFinished(test::kWatchdogMs));
    }

    // Starts a copy onto the target and kills it at a moment drawn at
    // random; the target is one whole file after it.
    void killAtARandomMoment(bool withoutUnnamedFiles)
    {
        QProcess child;
        start(child, targetFolder + "photo.jpg", withoutUnnamedFiles);
        waitForProgress(child, randomMoment());
        kill(child);
        EXPECT_TRUE(isWhole(targetFolder + "photo.jpg"))
            << "a target of " << QFileInfo(targetFolder + "photo.jpg").size() << " bytes is no whole file";
    }

    QString helper;
    QString dir;
    QString targetFolder;
    const QByteArray a = patternOf(16 << 20, 'a');
    const QByteArray b = patternOf((16 << 20) + 4099, 'b');
    const QByteArray old = "the picture as it was";
};

// Killed at any moment, a copy leaves the target as one whole file, the old
// one or a new one, and nothing beside it: its new file has no name until
// the instant it takes the target's, so there is nothing for a start to clear.
TEST_F(CopyLoop, AKilledCopyLeavesAWholeFileAndNothingElse)
{
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        killAtARandomMoment(false);
        EXPECT_EQ(everything(targetFolder), QStringList({ "photo.jpg" }));
    }
}

// Where the file system has no unnamed files the copy writes a partial file
// under a name of its own. A killed copy's partial file stays until the next
// start, which removes it; a partial file whose copy still runs (stopped)
// stays through that start. The target is always one whole file.
TEST_F(CopyLoop, WithoutUnnamedFilesAKilledCopysPartGoesAtTheNextStart)
{
    // Stops the copy at a moment its partial file is on disk (one that was
    // not there before); the partial file's name.
    const auto stopWithItsPart = [&](QProcess& child) -> QString {
        const QStringList before = partialFiles(targetFolder);
        for (;;) {
            stop(child);
            QStringList parts = partialFiles(targetFolder);
            for (const QString& name : before) {
                parts.removeAll(name);
            }
            if (!parts.isEmpty() || HasFatalFailure()) {
                return parts.value(0);
            }
            ::kill(pid_t(child.processId()), SIGCONT);
            waitForProgress(child, bytesWritten(child.processId()) + 1);
            if (HasFatalFailure()) {
                return {};
            }
        }
    };

    // The first copy is stopped with its partial file there, and killed.
    QProcess killed;
    start(killed, targetFolder + "other.jpg", true);
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return bytesWritten(killed.processId()) > 0 || killed.state() == QProcess::NotRunning; }));
    if (killed.state() == QProcess::NotRunning && killed.exitCode() == test::kCallsNotRefused) {
        GTEST_SKIP() << "no seccomp filter here";
    }
    const QString killedPart = stopWithItsPart(killed);
    ASSERT_FALSE(killedPart.isEmpty());
    kill(killed);
    ASSERT_EQ(partialFiles(targetFolder), QStringList({ killedPart }))
        << "the killed copy's part is not left";

    // The second is stopped with its partial file there, and a start comes.
    QProcess running;
    start(running, targetFolder + "photo.jpg", true);
    const QString runningPart = stopWithItsPart(running);
    ASSERT_FALSE(runningPart.isEmpty());
    sweepNotedPlaces();
    EXPECT_EQ(partialFiles(targetFolder), QStringList({ runningPart }))
        << "the killed copy's part stays, or the running one's went";
    EXPECT_TRUE(!QFileInfo::exists(targetFolder + "other.jpg") || isWhole(targetFolder + "other.jpg"));
    QFile::remove(targetFolder + "other.jpg");
    ::kill(pid_t(running.processId()), SIGCONT);
    kill(running);
    sweepNotedPlaces();
    EXPECT_EQ(everything(targetFolder), QStringList({ "photo.jpg" }));

    // Killed at any moment, then a start.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        killAtARandomMoment(true);
        EXPECT_LE(partialFiles(targetFolder).size(), 1);
        sweepNotedPlaces();
        EXPECT_EQ(everything(targetFolder), QStringList({ "photo.jpg" }));
    }
}

} // namespace
} // namespace vx
