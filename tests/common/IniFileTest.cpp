#include "common/IniFile.h"

#include "FileFixtures.h"
#include "common/AtomicFile.h"
#include "common/FileError.h"
#include "common/NotedPlaces.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using vx::test::everyEntry;
using vx::test::readRaw;
using vx::test::writeRaw;

using vx::TIniFile;

// A file as the Windows program leaves it: CRLF, Windows-1252 umlauts, names in
// mixed case, a repeated key and a repeated section, comments, blank lines,
// blanks around '=' and around values, and a line that is no key at all.
const QByteArray kWindowsFile = "; written by the Windows version\r\n"
                                "\r\n"
                                "[Settings]\r\n"
                                "DefaultTime = 5 \r\n"
                                "  Titel=M\xFCnchen im Schnee\t\r\n"
                                "; Effect=99 is only a comment\r\n"
                                "Effect=3\r\n"
                                "EFFECT=9\r\n"
                                "no key on this line\r\n"
                                "\r\n"
                                "[VIDEO]\r\n"
                                "Size=720x576\r\n"
                                "\r\n"
                                "; the players read this one\r\n"
                                "[settings]\r\n"
                                "Hidden=1\r\n";

// The same file after our rewrite, before any change: UTF-8 and LF.
const QString kWindowsFileAsUtf8 = QString::fromUtf8("; written by the Windows version\n"
                                                     "\n"
                                                     "[Settings]\n"
                                                     "DefaultTime = 5 \n"
                                                     "  Titel=M\xC3\xBCnchen im Schnee\t\n"
                                                     "; Effect=99 is only a comment\n"
                                                     "Effect=3\n"
                                                     "EFFECT=9\n"
                                                     "no key on this line\n"
                                                     "\n"
                                                     "[VIDEO]\n"
                                                     "Size=720x576\n"
                                                     "\n"
                                                     "; the players read this one\n"
                                                     "[settings]\n"
                                                     "Hidden=1\n");

class IniFileTest : public vx::test::FileInFreshFolder {
protected:
    IniFileTest()
        : FileInFreshFolder(QStringLiteral("ini"), QStringLiteral("Generator.ini"))
    {
    }
};

TEST_F(IniFileTest, ReadsAWindowsFileWithProfileRules)
{
    writeRaw(path, kWindowsFile);
    const TIniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    } cases[] = {
        { "SETTINGS", "defaulttime", "5" },
        { "settings", "TITEL", QStringLiteral(u"München im Schnee") },
        { "Settings", "Effect", "3" }, // the first of two keys wins
        { "Settings", "; Effect", "<default>" }, // a comment is no key
        { "Settings", "no key on this line", "<default>" },
        { "Settings", "Hidden", "<default>" }, // the repeated section is never reached
        { "video", "size", "720x576" },
        { "Missing", "Size", "<default>" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, QStringLiteral("<default>")), c.expected)
            << c.section << "/" << c.key;
    }
    EXPECT_EQ(ini.ReadSections(), QStringList({ "Settings", "VIDEO" }));
    EXPECT_EQ(ini.ReadSection("SETTINGS"), QStringList({ "DefaultTime", "Titel", "Effect" }));
    EXPECT_EQ(ini.ReadSectionValues("settings"),
        QStringList({ "DefaultTime=5", QStringLiteral(u"Titel=München im Schnee"), "Effect=3" }));
    EXPECT_TRUE(ini.SectionExists("video"));
    EXPECT_FALSE(ini.SectionExists("Audio"));
    EXPECT_TRUE(ini.ValueExists("SETTINGS", "effect"));
    EXPECT_FALSE(ini.ValueExists("VIDEO", "Effect"));
}

TEST_F(IniFileTest, AWriteChangesOnlyItsLine)
{
    writeRaw(path, kWindowsFile);
    TIniFile ini(path);
    ini.WriteString("settings", "effect", "7");
    QString expected = kWindowsFileAsUtf8;
    expected.replace("\nEffect=3\n", "\nEffect=7\n");
    EXPECT_EQ(QString::fromUtf8(readRaw(path)), expected);

    // Writing the value a key already has leaves the file alone, even when it
    // was written with blanks around it.
    const vx::FileStamp before = vx::currentFileStamp(path);
    ini.WriteString("Settings", "DefaultTime", "5");
    EXPECT_EQ(vx::currentFileStamp(path), before);
}

TEST_F(IniFileTest, NewKeysGoToTheEndOfTheirSectionNewSectionsToTheEnd)
{
    writeRaw(path, kWindowsFile);
    TIniFile ini(path);
    ini.WriteString("Video", "Rate", "25"); // before the blank line and comment of the next section
    ini.WriteInteger("SETTINGS", "Slidespeed", 4); // after the unknown line, before the blank line
    ini.WriteBool("Branding", "Player", true);
    ini.WriteBool("Branding", "Shown", false);
    QString expected = kWindowsFileAsUtf8;
    expected.replace("no key on this line\n", "no key on this line\nSlidespeed=4\n");
    expected.replace("Size=720x576\n", "Size=720x576\nRate=25\n");
    expected += "[Branding]\nPlayer=1\nShown=0\n";
    EXPECT_EQ(QString::fromUtf8(readRaw(path)), expected);
}

TEST_F(IniFileTest, DeleteKeyAndEraseSectionRemoveOnlyWhatTheyName)
{
    writeRaw(path, kWindowsFile);
    TIniFile ini(path);
    ini.DeleteKey("SETTINGS", "effect"); // both copies, so no hidden older value shows up
    EXPECT_FALSE(ini.ValueExists("Settings", "Effect"));
    QString expected = kWindowsFileAsUtf8;
    expected.replace("Effect=3\nEFFECT=9\n", "");
    EXPECT_EQ(QString::fromUtf8(readRaw(path)), expected);

    ini.EraseSection("SETTINGS"); // and its repeated copy
    EXPECT_EQ(QString::fromUtf8(readRaw(path)),
        "; written by the Windows version\n\n[VIDEO]\nSize=720x576\n\n; the players read this one\n");

    // Nothing to remove: nothing is written, a missing file is not created.
    const QString other = dir + "Other.ini";
    TIniFile missing(other);
    missing.DeleteKey("A", "B");
    missing.EraseSection("A");
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(IniFileTest, NumbersAndBooleansFallBackToTheDefault)
{
    struct Case {
        const char* text;
        int integer; // with default -99
        bool boolFromFalse;
        bool boolFromTrue;
    } cases[] = {
        { "42", 42, true, true },
        { " 12 ", 12, true, true },
        { "007", 7, true, true },
        { "+7", 7, true, true },
        { "-7", -7, true, true },
        { "0", 0, false, false },
        { "$1F", 31, true, true },
        { "0x1f", 31, true, true },
        { "0X10", 16, true, true },
        { "-$10", -16, true, true },
        { "$FFFFFFFF", -1, true, true },
        { "2147483647", 2147483647, true, true },
        { "-2147483648", -2147483647 - 1, true, true },
        { "2147483648", -99, false, true },
        { "$100000000", -99, false, true },
        { "", -99, false, true },
        { "$", -99, false, true },
        { "0x", -99, false, true },
        { "12abc", -99, false, true },
        { "1 2", -99, false, true },
        { "1.5", -99, false, true },
        { "- 5", -99, false, true },
        { "TRUE", -99, false, true },
        { "FALSE", -99, false, true },
    };
    TIniFile ini(path);
    ini.BeginUpdate();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ini.WriteString("N", "K" + QString::number(i), cases[i].text);
    }
    ini.EndUpdate();
    const TIniFile reader(path);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString key = "K" + QString::number(i);
        EXPECT_EQ(reader.ReadInteger("N", key, -99), cases[i].integer) << cases[i].text;
        EXPECT_EQ(reader.ReadBool("N", key, false), cases[i].boolFromFalse) << cases[i].text;
        EXPECT_EQ(reader.ReadBool("N", key, true), cases[i].boolFromTrue) << cases[i].text;
    }
    EXPECT_EQ(reader.ReadInteger("N", "Missing", 5), 5);
}

TEST_F(IniFileTest, FloatsAcceptEitherSeparatorAndRoundTrip)
{
    struct Case {
        const char* text;
        double expected; // with default -1
    } cases[] = {
        { "1.5", 1.5 },
        { "1,5", 1.5 },
        { "-.25", -0.25 },
        { "3", 3.0 },
        { "1e3", 1000.0 },
        { "2,5E-1", 0.25 },
        { "1.2.3", -1 },
        { "1,5,0", -1 },
        { "abc", -1 },
        { "inf", -1 },
        { "nan", -1 },
        { "1.5x", -1 },
        { "", -1 },
        { "1e400", -1 },
    };
    TIniFile ini(path);
    for (const Case& c : cases) {
        ini.WriteString("F", "Value", c.text);
        EXPECT_EQ(ini.ReadFloat("F", "Value", -1), c.expected) << c.text;
    }
    for (double value : { 0.1, -2.5e-7, 1e20, 123456.789 }) {
        ini.WriteFloat("F", "Value", value);
        EXPECT_EQ(ini.ReadFloat("F", "Value", -1), value);
    }
}

TEST_F(IniFileTest, AValueCannotStartANewLine)
{
    TIniFile ini(path);
    ini.WriteString("Show", "Titel", "Holiday\r\n[Evil]\nPlayer=1");
    EXPECT_EQ(ini.ReadSections(), QStringList({ "Show" }));
    EXPECT_EQ(ini.ReadString("Show", "Titel", ""), "Holiday  [Evil] Player=1");
}

TEST_F(IniFileTest, MissingFileAndMissingFolder)
{
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "B", "default"), "default");
    EXPECT_FALSE(ini.SectionExists("A"));
    ini.WriteString("A", "B", "c");
    EXPECT_EQ(readRaw(path), "[A]\nB=c\n");

    const QString folder = dir + "not-there/";
    TIniFile nowhere(folder + "Settings.ini");
    try {
        nowhere.WriteString("A", "B", "c");
        FAIL() << "no error";
    } catch (const vx::FileError& error) {
        EXPECT_EQ(error.reason(), "the folder does not exist");
        EXPECT_EQ(error.path(), folder + "Settings.ini");
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(nowhere.ReadString("A", "B", "none"), "none");
    EXPECT_EQ(everyEntry(dir), QStringList({ "Generator.ini" }));
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    // A folder in the file's place cannot be read; a write must not replace
    // what it cannot see.
    QDir().mkpath(path);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "B", "default"), "default");
    EXPECT_THROW(ini.WriteString("A", "B", "c"), vx::FileError);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(IniFileTest, SeesChangesOfOtherWriters)
{
    TIniFile first(path);
    TIniFile second(path);
    first.WriteString("S", "Key", "1");
    EXPECT_EQ(second.ReadString("S", "Key", ""), "1");
    second.WriteString("S", "Other", "2");
    EXPECT_EQ(first.ReadString("S", "Other", ""), "2");
    first.WriteString("S", "Key", "3"); // keeps the key the second object added
    EXPECT_EQ(readRaw(path), "[S]\nKey=3\nOther=2\n");
}

TEST_F(IniFileTest, SeesAnInPlaceRewriteThatKeepsSizeAndTime)
{
    // Only a file whose last change lies a while back is trusted from its
    // stamp; rewrite such a file in place with the same size and put its
    // modification time back, as a copy that keeps times would.
    writeRaw(path, "[S]\nKey=1\n");
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    QThread::msleep(2100);
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "Key", ""), "1");
    EXPECT_EQ(ini.ReadString("S", "Key", ""), "1");

    writeRaw(path, "[S]\nKey=2\n");
    const timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_EQ(ini.ReadString("S", "Key", ""), "2");
}

TEST_F(IniFileTest, SeesEverySameSizeRewriteAtOnce)
{
    // Rewrites that keep the size, made right after a read and again once the
    // file has aged past any doubt about its time: in place (same inode),
    // replaced by another file, and in place with the old times put back.
    enum class Way { InPlace, Replaced, InPlaceOldTimes };
    for (const bool aged : { false, true }) {
        for (const Way way : { Way::InPlace, Way::Replaced, Way::InPlaceOldTimes }) {
            SCOPED_TRACE(testing::Message() << "aged " << aged << ", way " << int(way));
            writeRaw(path, "[S]\nKey=0\n");
            if (aged) {
                QThread::msleep(150);
            }
            const TIniFile ini(path);
            for (int round = 1; round <= 3; ++round) {
                struct stat before;
                ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
                EXPECT_EQ(ini.ReadString("S", "Key", ""), QString::number(round - 1));
                const QByteArray next = "[S]\nKey=" + QByteArray::number(round) + "\n";
                if (way == Way::Replaced) {
                    vx::writeFileAtomically(path, next);
                } else {
                    writeRaw(path, next);
                }
                if (way == Way::InPlaceOldTimes) {
                    const timespec times[2] = { before.st_atim, before.st_mtim };
                    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
                }
                EXPECT_EQ(ini.ReadString("S", "Key", ""), QString::number(round));
            }
        }
    }
}

TEST_F(IniFileTest, AFileIsParsedOnceHoweverOftenItIsRead)
{
    // A large file written just now (as a first start copies the language
    // file and reads every text of it), read key by key by one object and
    // then by several short-lived ones.
    constexpr int kKeys = 2000;
    {
        TIniFile writer(path);
        writer.BeginUpdate();
        for (int i = 0; i < kKeys; ++i) {
            writer.WriteInteger("Numbers", QString::number(i), i * 3);
        }
        writer.EndUpdate();
    }
    const quint64 before = TIniFile::ParseCount();
    const TIniFile ini(path);
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_EQ(ini.ReadInteger("Numbers", QString::number(i), -1), i * 3);
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(TIniFile(path).ReadInteger("numbers", QString::number(i), -1), i * 3);
    }
    EXPECT_LE(TIniFile::ParseCount() - before, 1u);

    // A change of the file is parsed once more, by whoever reads next.
    writeRaw(path, "[Numbers]\n0=7\n");
    EXPECT_EQ(ini.ReadInteger("Numbers", "0", -1), 7);
    EXPECT_EQ(TIniFile(path).ReadInteger("Numbers", "0", -1), 7);
    EXPECT_EQ(ini.ReadInteger("Numbers", "1", -1), -1);
    EXPECT_LE(TIniFile::ParseCount() - before, 2u);
}

TEST_F(IniFileTest, LookupsFollowEveryChangeOfTheOpenUpdate)
{
    // Within an update nothing is read from the file again, so every lookup
    // after a change must come from the changed copy.
    writeRaw(path, "[S]\nA=1\nb=2\nB=hidden\n\n; next\n[T]\nX=1\n[s]\nC=hidden\n");
    TIniFile ini(path);
    ini.BeginUpdate();
    struct Step {
        std::function<void()> change;
        QStringList sValues; // ReadSectionValues("S") afterwards
        QStringList sections; // a repeated section once
    };
    const std::vector<Step> steps {
        { [&] { ini.WriteString("s", "New", "3"); }, { "A=1", "b=2", "New=3" }, { "S", "T" } },
        { [&] { ini.WriteString("S", "B", "4"); }, { "A=1", "b=4", "New=3" }, { "S", "T" } },
        { [&] { ini.DeleteKey("S", "a"); }, { "b=4", "New=3" }, { "S", "T" } },
        { [&] { ini.WriteString("S", "A", "5"); }, { "b=4", "New=3", "A=5" }, { "S", "T" } },
        { [&] { ini.DeleteKey("S", "B"); }, { "New=3", "A=5" }, { "S", "T" } },
        { [&] { ini.WriteString("U", "Y", "6"); }, { "New=3", "A=5" }, { "S", "T", "U" } },
        { [&] { ini.EraseSection("T"); }, { "New=3", "A=5" }, { "S", "U" } },
        { [&] { ini.EraseSection("S"); }, {}, { "U" } },
        { [&] { ini.WriteString("s", "C", "7"); }, { "C=7" }, { "U", "s" } },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        steps[i].change();
        EXPECT_EQ(ini.ReadSectionValues("S"), steps[i].sValues);
        EXPECT_EQ(ini.ReadSections(), steps[i].sections);
        for (const QString& line : steps[i].sValues) {
            const QString key = line.section('=', 0, 0);
            EXPECT_EQ(ini.ReadString("S", key.toUpper(), "-"), line.section('=', 1));
        }
        EXPECT_EQ(ini.ValueExists("S", "b"), i < 4);
        EXPECT_EQ(ini.ReadString("U", "y", "-"), i >= 5 ? "6" : "-");
        EXPECT_EQ(ini.ReadString("T", "X", "-"), i < 6 ? "1" : "-");
    }
    ini.EndUpdate();
    EXPECT_EQ(readRaw(path), "[U]\nY=6\n[s]\nC=7\n");
}

TEST_F(IniFileTest, AnUpdateWritesOnceAndKeepsOtherWritersKeys)
{
    writeRaw(path, "[S]\nA=0\n");
    TIniFile ini(path);
    ini.BeginUpdate();
    ini.WriteString("S", "A", "1");
    ini.BeginUpdate();
    ini.WriteString("S", "B", "2");
    ini.DeleteKey("S", "Gone");
    ini.EndUpdate(); // inner: nothing written yet
    EXPECT_EQ(ini.ReadString("S", "B", ""), "2");
    EXPECT_EQ(readRaw(path), "[S]\nA=0\n");

    TIniFile(path).WriteString("T", "Meanwhile", "x");
    ini.EndUpdate();
    EXPECT_EQ(readRaw(path), "[S]\nA=1\nB=2\n[T]\nMeanwhile=x\n");
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

TEST_F(IniFileTest, AWriteProtectedFileIsRefused)
{
    if (runningAsRoot()) {
        GTEST_SKIP() << "root may write every file";
    }
    writeRaw(path, "[S]\nA=0\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    TIniFile ini(path);
    EXPECT_THROW(ini.WriteString("S", "A", "1"), vx::FileError);
    EXPECT_EQ(readRaw(path), "[S]\nA=0\n");
    EXPECT_EQ(ini.ReadString("S", "A", ""), "0");
}

// The two contents tests/helpers/ini_write_loop.cpp alternates between.
QByteArray loopContent(bool second)
{
    QByteArray text = "[Data]\n";
    const QByteArray value(second ? 1500 : 1000, second ? 'B' : 'A');
    for (int key = 0; key < 300; ++key) {
        text += "Key" + QByteArray::number(key) + '=' + value + '\n';
    }
    return text + "Content=" + (second ? "B" : "A") + '\n';
}

QStringList tempFilesIn(const QString& dir)
{
    return everyEntry(dir).filter(".vxtmp-");
}

TEST_F(IniFileTest, AKilledWriterLeavesTheOldOrTheNewContent)
{
    const QString helper = vx::test::helperDir() + "ini_write_loop";
    ASSERT_TRUE(QFileInfo(helper).isExecutable()) << "helper missing: " << helper.toStdString();
    const QByteArray contentA = loopContent(false);
    const QByteArray contentB = loopContent(true);

    for (int delayMs : { 0, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144 }) {
        QProcess writer;
        writer.start(helper, { path });
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(10000)) << "helper did not get ready";
        QThread::msleep(delayMs);
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));

        const QByteArray bytes = readRaw(path);
        ASSERT_TRUE(bytes == contentA || bytes == contentB)
            << "torn file after " << delayMs << " ms: " << bytes.size() << " bytes";
        EXPECT_EQ(TIniFile(path).ReadString("Data", "Content", ""), bytes == contentA ? "A" : "B");
        // Its new file had no name before it took the file's: nothing is left beside it.
        EXPECT_EQ(tempFilesIn(dir), QStringList());
    }

    // The next start clears what a killed writer may have left.
    vx::sweepNotedPlaces();
    TIniFile(path).WriteString("Data", "After", "1");
    EXPECT_TRUE(tempFilesIn(dir).isEmpty());
    EXPECT_EQ(everyEntry(dir), QStringList({ "Generator.ini" }));
}

} // namespace
