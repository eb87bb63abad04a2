#include "show/Backup.h"

#include "common/FileFixtures.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::everyEntry;
using test::freshDir;
using test::readRaw;
using test::tree;
using test::writeFile;

// A shows root and a data folder that are either wholly of version A or
// wholly of version B, with the user's files beside the shows: the two
// backups themselves and a text file, which every restore carries over.
class RestoreKillTest : public ::testing::Test {
protected:
    QString base = freshDir("restorekill");
    QString shows = base + "Brindeluxs/";
    QString data = base + "config/ORBANIX/Brindelix/";
    QMap<QString, QByteArray> showsOf[2];
    QMap<QString, QByteArray> dataOf[2];
    const QMap<QString, QByteArray> kept = { { "notes.txt", "the user's own" } };

    void SetUp() override
    {
        const char* versions[2] = { "A", "B" };
        for (int v = 0; v < 2; ++v) {
            const QString root = freshDir("version") + "Brindeluxs/";
            const QString settings = freshDir("version") + "data/";
            const QByteArray tag = versions[v];
            writeFile(root + "Settings.ini", "[SETTINGS]\nVersion=" + tag + "\n");
            for (int n = 1; n <= 3; ++n) {
                const QString show = root + QString("Brindelux_%1/").arg(n + v, 4, 10, QChar('0'));
                writeFile(show + "Vilmora.ini", "[VILMORA]\nTitel=" + tag + "\n");
                writeFile(show + "a.jpg", QByteArray(20000 + n, tag[0]));
            }
            writeFile(settings + "Generator.ini", "Version=" + tag);
            writeFile(settings + "gallery/FTP.ini", "Version=" + tag);
            showsOf[v] = tree(root);
            dataOf[v] = tree(settings);
            const BackupResult made = MakeBackup(root, settings, base + tag + ".zip", {});
            ASSERT_TRUE(made.ok()) << made.detail.toStdString();
            if (v == 0) {
                ASSERT_TRUE(QDir().rename(root, shows));
                QDir().mkpath(base + "config/ORBANIX");
                ASSERT_TRUE(QDir().rename(settings, data));
            }
        }
        // The backups lie where the shows are, beside the user's own file.
        for (const char* name : { "A.zip", "B.zip" }) {
            ASSERT_TRUE(QDir().rename(base + name, shows + name));
        }
        writeFile(shows + "notes.txt", kept["notes.txt"]);
        keptWithBackups = kept;
        keptWithBackups["A.zip"] = readRaw(shows + "A.zip");
        keptWithBackups["B.zip"] = readRaw(shows + "B.zip");
    }

    // After the next start: one whole version, the user's files, nothing hidden.
    int checkWholeVersion(const std::string& when)
    {
        FinishInterruptedRestores();
        QMap<QString, QByteArray> found = tree(shows);
        for (auto it = keptWithBackups.cbegin(); it != keptWithBackups.cend(); ++it) {
            EXPECT_EQ(found.take(it.key()), it.value()) << when << ": " << it.key().toStdString();
        }
        const int version = found == showsOf[0] ? 0 : found == showsOf[1] ? 1 : -1;
        EXPECT_NE(version, -1) << when << ": the shows root is neither version: "
                               << QStringList(found.keys()).join(' ').toStdString();
        if (version >= 0) {
            EXPECT_EQ(tree(data), dataOf[version]) << when << ": the settings belong to the other version";
        }
        EXPECT_EQ(everyEntry(base), QStringList({ "Brindeluxs", "config" })) << when;
        EXPECT_EQ(everyEntry(base + "config/ORBANIX"), QStringList({ "Brindelix" })) << when;
        return version;
    }

    QMap<QString, QByteArray> keptWithBackups;
};

TEST_F(RestoreKillTest, AKilledRestoreLeavesTheWholeOldOrTheWholeNewShowsAfterTheNextStart)
{
    const QString helper = test::helperDir() + "restore_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << "helper missing: " << helper.toStdString();
    ASSERT_EQ(checkWholeVersion("at first"), 0);

    // Killed right before each rename of one restore, in turn, until a restore goes through.
    int version = 0;
    bool wentThrough = false;
    QSet<int> seen;
    for (int rename = 1; rename <= 60 && !wentThrough; ++rename) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", QString::number(rename));
        child.setProcessEnvironment(env);
        child.start(helper, { shows, data, shows + (version == 0 ? "B.zip" : "A.zip") });
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForFinished(60000));
        wentThrough = child.exitStatus() == QProcess::NormalExit;
        if (wentThrough) {
            ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        }
        version = checkWholeVersion("killed before rename " + std::to_string(rename));
        ASSERT_GE(version, 0);
        seen << version;
    }
    EXPECT_TRUE(wentThrough);
    EXPECT_EQ(seen.size(), 2) << "every kill came before or after the swap";

    // Killed at random moments of restores in a loop.
    for (int kill = 0; kill < 40; ++kill) {
        QProcess child;
        child.start(helper,
            { shows, data, shows + (version == 0 ? "B.zip" : "A.zip"),
                shows + (version == 0 ? "A.zip" : "B.zip") });
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(60000)) << child.readAllStandardError().toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(30000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(60000));
        version = checkWholeVersion("killed at random, round " + std::to_string(kill));
        ASSERT_GE(version, 0);
    }
}

// Two copies of the program restore the same shows at once, each another
// backup, eight times over: the one that comes second is told that a restore
// runs (or goes after the first), never both at once. The shows and the
// settings end wholly one backup's, and the user's files stay.
TEST_F(RestoreKillTest, TwoRestoresAtOnceLeaveTheShowsOfOneBackup)
{
    const QString helper = test::helperDir() + "restore_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << "helper missing: " << helper.toStdString();
    for (int round = 0; round < 8; ++round) {
        QProcess first;
        QProcess second;
        QProcessEnvironment once = QProcessEnvironment::systemEnvironment();
        once.insert("VILMORIX_TEST_STOP_BEFORE_RENAME", "0"); // one restore, then the end
        first.setProcessEnvironment(once);
        second.setProcessEnvironment(once);
        first.start(helper, { shows, data, shows + "A.zip" });
        second.start(helper, { shows, data, shows + "B.zip" });
        ASSERT_TRUE(first.waitForFinished(60000));
        ASSERT_TRUE(second.waitForFinished(60000));
        int made = 0;
        for (QProcess* run : { &first, &second }) {
            ASSERT_EQ(run->exitStatus(), QProcess::NormalExit);
            const QByteArray said = run->readAllStandardError();
            if (run->exitCode() == 0) {
                ++made;
            } else {
                EXPECT_TRUE(said.contains("another run of the program")) << said.toStdString();
            }
        }
        EXPECT_GE(made, 1) << "round " << round;
        EXPECT_GE(checkWholeVersion("round " + std::to_string(round)), 0);
    }
}

} // namespace
} // namespace vx
