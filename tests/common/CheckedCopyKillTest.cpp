#include "common/FileCopy.h"
#include "common/FileFixtures.h"
#include "common/PrivateFolders.h"
#include "support/TestEnv.h"
#include "support/WaitForState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// The size of the copy under way, or -1 between two copies.
qint64 partialSize(const QString& folder)
{
    qint64 size = -1;
    for (const QString& name : partialFiles(folder)) {
        size = qMax(size, QFileInfo(folder + name).size());
    }
    return size;
}

bool isStopped(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    const QByteArray stat = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "T";
}

// A child copies two large files in turn onto one target and is killed at a
// moment the test draws: once its partial file holds a random number of
// bytes. The next start's clean-up leaves no partial file, and the target is
// always one whole file. A partial file whose copy still runs (stopped) stays,
// also while the clean-up goes through its folder for a killed copy.
TEST(CheckedCopyKill, AKilledCopyLeavesAWholeFileAndItsPartGoesAtTheNextStart)
{
    const QString helper = test::helperDir() + "copy_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << "helper missing: " << helper.toStdString();
    const QString dir = freshDir("copykill");
    const QByteArray a = patternOf(16 << 20, 'a');
    const QByteArray b = patternOf((16 << 20) + 4099, 'b');
    const QByteArray old = "the picture as it was";
    writeRaw(dir + "a.jpg", a);
    writeRaw(dir + "b.jpg", b);
    const QString targetFolder = dir + "staging/";
    QDir().mkpath(targetFolder);
    writeRaw(targetFolder + "photo.jpg", old);
    const auto isWhole = [&](const QString& path) {
        const QByteArray now = readRaw(path);
        return now == old || now == a || now == b;
    };

    // Starts a copy and waits until its partial file holds at least `moment` bytes.
    const auto startCopy = [&](QProcess& child, const QString& target, qint64 moment) {
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(helper, { dir + "a.jpg", dir + "b.jpg", target });
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return partialSize(targetFolder) >= moment || child.state() == QProcess::NotRunning; }));
        ASSERT_EQ(child.state(), QProcess::Running) << "the copy ended by itself";
    };

    for (int round = 0; round < 12; ++round) {
        QStringList killedBefore;
        if (round == 0) {
            QProcess killed;
            startCopy(killed, targetFolder + "other.jpg", 0);
            killed.kill();
            ASSERT_TRUE(killed.waitForFinished(60000));
            killedBefore = partialFiles(targetFolder);
        }
        QProcess child;
        startCopy(child, targetFolder + "photo.jpg", QRandomGenerator::global()->bounded(qint64(a.size())));

        if (round == 0) {
            // Stopped while its partial file is there: its owner still holds it.
            QStringList running;
            for (;;) {
                ::kill(pid_t(child.processId()), SIGSTOP);
                ASSERT_TRUE(test::processEventsUntil([&] { return isStopped(child.processId()); }));
                running = partialFiles(targetFolder);
                for (const QString& name : std::as_const(killedBefore)) {
                    running.removeAll(name);
                }
                if (!running.isEmpty()) {
                    break;
                }
                ::kill(pid_t(child.processId()), SIGCONT);
                ASSERT_TRUE(test::processEventsUntil(
                    [&] { return partialFiles(targetFolder).size() > killedBefore.size(); }));
            }
            removeStaleRememberedFolders();
            EXPECT_EQ(partialFiles(targetFolder), running)
                << "the killed copy's part stays, or the running one's went";
            EXPECT_TRUE(
                !QFileInfo::exists(targetFolder + "other.jpg") || isWhole(targetFolder + "other.jpg"));
            QFile::remove(targetFolder + "other.jpg");
        }

        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        removeStaleRememberedFolders();
        EXPECT_EQ(partialFiles(targetFolder), QStringList()) << "round " << round;
        EXPECT_TRUE(isWhole(targetFolder + "photo.jpg"))
            << "round " << round << ": a target of " << QFileInfo(targetFolder + "photo.jpg").size()
            << " bytes is no whole file";
        EXPECT_EQ(QDir(targetFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({ "photo.jpg" }));
    }
}

} // namespace
} // namespace vx
