/*
 * Launches real child processes through the companion functions and compares what reached them
 * with what was asked for. The fixture copies one helper program into a fresh folder under the
 * name a test needs, the function under test starts it there, and the helper writes its working
 * folder and arguments to a file that recorded() turns back into a list. Environment variables
 * carry the path of that file and the wanted exit code to the helper. A test that leaves the
 * program out, or removes it, gets the failed start instead, and a ScriptedPrompter created before
 * the call collects the messages.
 */
#include "platform/CompanionPrograms.h"

#include "common/FileFixtures.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Installs the argument-recording stand-in under a companion's name and reads
// back what it was called with.
class CompanionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = vx::CurrentLanguage();
        m_folder = vx::test::freshDir("companions");
        m_record = m_folder + "record.bin";
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
        // An exit code left in the environment would make the helper fail in tests that expect
        // success.
        qunsetenv("VX_EXIT_CODE");
    }
    void TearDown() override
    {
        qunsetenv("VX_RECORD_FILE");
        qunsetenv("VX_EXIT_CODE");
        // The language is state of the whole process, and one test switches it to English.
        vx::SetCurrentLanguage(m_saved);
    }

    void install(const QString& name)
    {
        // The copy keeps the executable permission, and QFile::copy fails if the name is already
        // taken, so a name can be installed once per folder.
        ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", m_folder + name));
    }

    // Working folder first, then the arguments.
    QStringList recorded() const
    {
        QStringList items;
        const QList<QByteArray> parts = vx::test::readRaw(m_record).split('\0');
        // Each item ends with a zero byte, so the split leaves an empty part at the end: "dir\0"
        // "3\0" gives "dir", "3" and "". Stopping one short drops that part but keeps arguments
        // that are really empty.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            items.append(QString::fromUtf8(parts[i]));
        }
        return items;
    }

    QString folderWithoutSlash() const { return m_folder.chopped(1); }

    QString m_folder;
    QString m_record;
    QString m_saved;
};

TEST_F(CompanionTest, PlayerNameFollowsLanguageAndMode)
{
    EXPECT_EQ(vx::PlayerProgramName("GERMAN", false), "Vilmora-Player");
    EXPECT_EQ(vx::PlayerProgramName("GERMAN", true), "Kestrovian-Player");
    EXPECT_EQ(vx::PlayerProgramName("FRANCE", false), "Brindelux-Player");
    EXPECT_EQ(vx::PlayerProgramName("ENGLISH", true), "Pellucidor-Player");
}

TEST_F(CompanionTest, PlayerRunsInTheShowsRootWithTheShowIndex)
{
    install("Brindelux-Player");
    const vx::ProcessResult result = vx::RunShowPlayer(m_folder, "ENGLISH", false, 3);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(recorded(), QStringList({ folderWithoutSlash(), "3" }));
}

TEST_F(CompanionTest, BurnerGetsPathLanguageAndTrackAtOnce)
{
    install("TQVBurn");
    // The blank and the quotes must arrive inside a single argument, which a command line split at
    // blanks would not manage.
    const QString staging = m_folder + "CDROM Brindelux \"x\"/";
    struct Case {
        bool trackAtOnce;
        bool video;
        QStringList args;
    } cases[] = {
        { false, false, { staging, "SPAIN" } }, { true, false, { staging, "SPAIN", "USETAO" } },
        { true, true, { staging, "SPAIN", "USETAO" } }, // no separate video burner here
    };
    for (const Case& c : cases) {
        // Without this, the record of the previous case could pass for this one.
        QFile::remove(m_record);
        vx::ScriptedPrompter prompter;
        EXPECT_TRUE(vx::RunBurner(m_folder, staging, "SPAIN", c.trackAtOnce, c.video));
        EXPECT_EQ(recorded(), QStringList { folderWithoutSlash() } + c.args);
        EXPECT_TRUE(prompter.messages().isEmpty());
    }
}

TEST_F(CompanionTest, BurnerFailuresAreReported)
{
    vx::SetCurrentLanguage("ENGLISH");
    {
        vx::ScriptedPrompter prompter;
        // TQVBurn is not installed yet, so the start itself fails; after install() it runs and
        // ends with code 3, which gives the other message.
        EXPECT_FALSE(vx::RunBurner(m_folder, "/tmp/video.mpg", "ENGLISH", false, true));
        EXPECT_EQ(prompter.messages(), QStringList { "Error starting TQVBurn" });
    }
    install("TQVBurn");
    qputenv("VX_EXIT_CODE", "3");
    vx::ScriptedPrompter prompter;
    EXPECT_FALSE(vx::RunBurner(m_folder, "/tmp/video.mpg", "ENGLISH", false, true));
    EXPECT_EQ(prompter.messages(), QStringList { "TQVBurn reported an error (code 3)." });
}

TEST_F(CompanionTest, BurnerWorkFilesAreDeleted)
{
    vx::test::writeRaw(m_folder + "Quellix.cue", "x");
    vx::test::writeRaw(m_folder + "Quellix.bin", "x");
    vx::test::writeRaw(m_folder + "Other.bin", "x");
    vx::DeleteBurnerWorkFiles(m_folder);
    EXPECT_FALSE(QFileInfo::exists(m_folder + "Quellix.cue"));
    EXPECT_FALSE(QFileInfo::exists(m_folder + "Quellix.bin"));
    // Shares only its extension with a work file, so deleting every .bin would show here.
    EXPECT_TRUE(QFileInfo::exists(m_folder + "Other.bin"));
    vx::DeleteBurnerWorkFiles(m_folder); // nothing left: no error
}

TEST_F(CompanionTest, RipperIsHandedTheShowFolderThroughItsIniFile)
{
    install("Ripper");
    const QString data = vx::test::freshDir("data");
    const QString show = m_folder + "Brindelux_0007";
    EXPECT_TRUE(vx::RunRipper(m_folder, data, show).succeeded());
    // The working folder alone: the show's path is not passed as an argument.
    EXPECT_EQ(recorded(), QStringList { folderWithoutSlash() });
    EXPECT_EQ(vx::TIniFile(data + "Ripper.ini").ReadString("SETTINGS", "VilmoraDir", ""), show);
}

TEST_F(CompanionTest, DetachedCompanionsGetTheirArguments)
{
    install("Updavern");
    EXPECT_TRUE(vx::StartUpdater(m_folder, "/tmp/update 1.bin"));
    // The updater is not waited for, so its record appears some time after the call returns; 12000
    // rounds of 10 ms allow about two minutes.
    for (int i = 0; i < 12000 && !QFileInfo::exists(m_record); ++i) { // only against a hang
        QThread::msleep(10);
    }
    EXPECT_EQ(recorded(), QStringList({ folderWithoutSlash(), "/tmp/update 1.bin" }));

    vx::ScriptedPrompter prompter;
    QFile::remove(m_folder + "Updavern");
    EXPECT_FALSE(vx::StartUpdater(m_folder, "/tmp/update.bin"));
    EXPECT_EQ(prompter.messages(), QStringList { "Error starting " + m_folder + "Updavern" });
}

TEST_F(CompanionTest, PhotoOrderingGetsTheListAndTheProductNameAndIsWaitedFor)
{
    install("Kalvondra");
    const vx::ProcessResult result
        = vx::RunPhotoOrdering(m_folder, m_folder + "pixum.txt", "Vilmorix Deluxe");
    EXPECT_TRUE(result.succeeded());
    // Waited for: what it recorded is there at once.
    ASSERT_EQ(recorded().size(), 3);
    // Skips the working folder, the first of the three items.
    EXPECT_EQ(recorded().mid(1), QStringList({ m_folder + "pixum.txt", "Vilmorix Deluxe" }));

    QFile::remove(m_folder + "Kalvondra");
    // Checks started rather than succeeded(), which tells a program that never ran from one that
    // ended with an error.
    EXPECT_FALSE(vx::RunPhotoOrdering(m_folder, m_folder + "pixum.txt", "Vilmorix").started);
}

} // namespace
