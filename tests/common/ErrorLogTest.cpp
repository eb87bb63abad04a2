/*
 * Exercises ErrorLog, which keeps its entries in memory and mirrors them to a text file. Naming a
 * file loads its entries and puts any logged earlier behind them; after that each added entry
 * rewrites the whole file, dropping the oldest ones beyond a size limit. When the file can't be
 * read or written, logging carries on in memory. The fixture supplies a fresh folder and a log
 * with a fixed clock, so whole lines can be compared exactly.
 */
#include "common/ErrorLog.h"

#include "FileFixtures.h"
#include "common/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

namespace {

using vx::ErrorLog;
using vx::test::everyEntry;
using vx::test::readRaw;
using vx::test::writeRaw;

// An hour past noon, so that a 12-hour format would show up in the expected lines.
const QDateTime Afternoon(QDate(2024, 2, 1), QTime(13, 14, 15));
// "[01.02.2024 13:14:15]C>" is 23 characters, CR LF 2 more.
constexpr qsizetype FrameLength = 25;

class ErrorLogTest : public vx::test::FileInFreshFolder {
protected:
    ErrorLogTest()
        : FileInFreshFolder(QStringLiteral("errorlog"), QStringLiteral("ErrorLog.txt"))
    {
        // The fixture leaves the file name unset: a test that needs a file calls setFileName
        // itself, and until then entries stay in memory.
        log.setClock([] { return Afternoon; });
    }

    // An entry whose line, CR LF included, is exactly length characters long.
    void addOfLength(qsizetype length, QChar fill = 'x')
    {
        // FrameLength counts a one-letter category, hence "C". A length of 999 gives 974 fill
        // characters; anything below 25 would make the count negative.
        log.add("C", QString(length - FrameLength, fill));
    }

    QStringList fileLines() const { return vx::splitLines(QString::fromUtf8(readRaw(path))); }

    ErrorLog log;
};

// Midnight is judged to the millisecond although the line shows whole seconds, so one millisecond
// past it prints 00:00:00. CR and LF each become a space, which is why CR LF leaves two.
TEST_F(ErrorLogTest, EntryLines)
{
    struct Case {
        QDateTime when;
        QString category;
        QString text;
        QString line;
    };
    const QDate day(2024, 3, 5);
    const Case cases[] = {
        { Afternoon, "Vilmorix", "Exception: x", "[01.02.2024 13:14:15]Vilmorix>Exception: x" },
        // The time is left out at exactly midnight only.
        { QDateTime(day, QTime(0, 0)), "Kestrovian", "t", "[05.03.2024]Kestrovian>t" },
        { QDateTime(day, QTime(0, 0, 0, 1)), "Kestrovian", "t", "[05.03.2024 00:00:00]Kestrovian>t" },
        { QDateTime(day, QTime(0, 0, 1)), "Kestrovian", "t", "[05.03.2024 00:00:01]Kestrovian>t" },
        { QDateTime(day, QTime(23, 59, 59)), "K", "t", "[05.03.2024 23:59:59]K>t" },
        // Only the category's ">" are doubled; the text is taken as it is.
        { Afternoon, "a>b>", "x>y", "[01.02.2024 13:14:15]a>>b>>>x>y" },
        // An entry stays one line of the file.
        { Afternoon, "C", "one\r\ntwo\nthree", "[01.02.2024 13:14:15]C>one  two three" },
    };
    for (const Case& c : cases) {
        // A new log per case, so that its list holds just the one line under test.
        ErrorLog fresh;
        fresh.setClock([&] { return c.when; });
        fresh.add(c.category, c.text);
        EXPECT_EQ(fresh.entries(), QStringList { c.line }) << c.line.toStdString();
    }
}

TEST_F(ErrorLogTest, RewritesTheWholeFileAsUtf8WithCrLfAfterEveryEntry)
{
    log.setFileName(path);
    EXPECT_TRUE(log.entries().isEmpty());
    // Naming a file doesn't create it; the first entry does.
    EXPECT_FALSE(QFileInfo::exists(path));
    log.add("Vilmorix", "Größe €");
    EXPECT_EQ(readRaw(path), QString("[01.02.2024 13:14:15]Vilmorix>Größe €\r\n").toUtf8());
    log.add("Kestrovian", "zwei");
    EXPECT_EQ(readRaw(path),
        QString("[01.02.2024 13:14:15]Vilmorix>Größe €\r\n[01.02.2024 13:14:15]Kestrovian>zwei\r\n")
            .toUtf8());
    // Also shows that rewriting leaves no temporary file behind in the folder.
    EXPECT_EQ(everyEntry(dir), QStringList { "ErrorLog.txt" });
}

TEST_F(ErrorLogTest, KeepsTheEntriesOfAnExistingFile)
{
    const QStringList old = { "[01.01.2020 10:00:00]Vilmorix>alt \u20ac", "[02.01.2020]Vilmorix>zwei" };
    // The same entries as Windows-1252 with CR LF and as UTF-8 with bare LF. The encoding has to
    // be recognised from the bytes, and either file becomes UTF-8 with CR LF at the next entry.
    const QByteArray files[] = {
        vx::encodeCp1252(old.join("\r\n") + "\r\n"),
        (old.join('\n') + '\n').toUtf8(),
    };
    for (const QByteArray& bytes : files) {
        writeRaw(path, bytes);
        // Setting the same name again reads the file anew: the second pass must not still hold the
        // "neu" of the first.
        log.setFileName(path);
        EXPECT_EQ(log.entries(), old);
        log.add("Vilmorix", "neu");
        EXPECT_EQ(readRaw(path), (old.join("\r\n") + "\r\n[01.02.2024 13:14:15]Vilmorix>neu\r\n").toUtf8());
    }
}

// The entry with which the sum, counted from the newest and with CR LF, reaches
// the limit is the oldest one kept.
TEST_F(ErrorLogTest, DropsTheOldestEntriesAtTheSizeLimit)
{
    struct Case {
        qsizetype newestLength;
        bool oldKept;
    };
    // Counted from the newest, 999 + 49 * 1000 = 49999 stays below the limit, so the old entry is
    // still taken in. With 1000 the sum reaches 50000 at the fiftieth entry and the old one is
    // dropped.
    const Case cases[] = { { 999, true }, { 1000, false } };
    for (const Case& c : cases) {
        log.setFileName(dir + QString("limit-%1.txt").arg(c.newestLength));
        addOfLength(100, 'o');
        for (int i = 0; i < 49; ++i) {
            addOfLength(1000);
        }
        // So far the sum is 49 * 1000 + 100 = 49100, so nothing may have been dropped yet.
        ASSERT_EQ(log.entries().size(), 50);
        addOfLength(c.newestLength);
        const QStringList entries = log.entries();
        EXPECT_EQ(entries.size(), c.oldKept ? 51 : 50) << c.newestLength;
        EXPECT_EQ(entries.first().endsWith('o'), c.oldKept) << c.newestLength;
        EXPECT_EQ(vx::splitLines(QString::fromUtf8(readRaw(log.fileName()))), entries);
    }
}

TEST_F(ErrorLogTest, AFailedWriteKeepsTheEntryAndTheNextOneTriesAgain)
{
    const QString folder = dir + "missing/";
    log.setFileName(folder + "ErrorLog.txt");
    log.add("C", "first");
    EXPECT_EQ(log.entries().size(), 1);
    // The log doesn't create missing folders. Once the folder exists, the next entry writes the
    // complete list, which brings the first one into the file.
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    log.add("C", "second");
    EXPECT_EQ(readRaw(folder + "ErrorLog.txt"),
        "[01.02.2024 13:14:15]C>first\r\n[01.02.2024 13:14:15]C>second\r\n");
}

TEST_F(ErrorLogTest, AFolderInPlaceOfTheFileStaysAndTheLogGoesOnInMemory)
{
    ASSERT_TRUE(QDir().mkpath(path));
    log.setFileName(path);
    log.add("C", "entry");
    EXPECT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(ErrorLogTest, AnUnreadableFileIsNeverOverwritten)
{
    // Root bypasses the permission bits, so the read below would succeed and the case could not be
    // set up.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may read every file";
    }
    writeRaw(path, "[01.01.2020 10:00:00]C>old\r\n");
    // Reading fails while writing would still work, so the log has to remember the failed read;
    // otherwise it would replace the old entries with its own list.
    QFile::setPermissions(path, QFile::WriteOwner);
    log.setFileName(path);
    log.add("C", "new");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(readRaw(path), "[01.01.2020 10:00:00]C>old\r\n");
}

TEST_F(ErrorLogTest, EntriesLoggedBeforeTheFileIsSetAreWrittenBehindItsEntries)
{
    writeRaw(path, "[01.01.2020 10:00:00]C>old\r\n");
    log.add("C", "early");
    log.setFileName(path);
    // Written by setFileName itself, with no further entry needed.
    EXPECT_EQ(readRaw(path), "[01.01.2020 10:00:00]C>old\r\n[01.02.2024 13:14:15]C>early\r\n");
    // Entries of one file are not carried into the next.
    const QString other = dir + "other.txt";
    log.setFileName(other);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(ErrorLogTest, ConcurrentEntriesAreAllKept)
{
    log.setFileName(path);
    // 400 lines of at most 35 characters make about 14000, far below the size limit, so a lost
    // entry can't be put down to trimming.
    constexpr int PerThread = 200;
    auto writer = [this](const QString& name) {
        for (int i = 0; i < PerThread; ++i) {
            log.add("C", name + QString::number(i));
        }
    };
    std::thread first(writer, QStringLiteral("first "));
    std::thread second(writer, QStringLiteral("second "));
    first.join();
    second.join();
    const QStringList entries = log.entries();
    // The exact count together with the search for each text shows that no entry is lost or
    // doubled.
    ASSERT_EQ(entries.size(), 2 * PerThread);
    for (int i = 0; i < PerThread; ++i) {
        for (const char* name : { "first ", "second " }) {
            EXPECT_TRUE(entries.contains(QString("[01.02.2024 13:14:15]C>%1%2").arg(name).arg(i)));
        }
    }
    EXPECT_EQ(fileLines(), entries);
}

TEST_F(ErrorLogTest, LoadFileExceptionUsesTheProgramLogAndItsCategory)
{
    ErrorLog& program = vx::ProgramErrorLog();
    const QString category = program.category();
    program.setFileName(path);
    program.setCategory("Kestrovian");
    vx::LogLoadFileException("MainForm.JpegToBmp", "/shows/a b.jpg");
    // Put back before the first ASSERT, which would leave the test early and keep the changed
    // category in the log shared by the whole program.
    program.setCategory(category);
    const QStringList lines = fileLines();
    ASSERT_FALSE(lines.isEmpty());
    // The program's log runs on its own clock, so the time is matched by pattern, and it is
    // optional because entries at midnight have none. The last line is examined since earlier
    // entries of the process may precede it.
    const QRegularExpression pattern(
        R"(^\[\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)?\]Kestrovian>LoadFileException\(MainForm\.JpegToBmp\): /shows/a b\.jpg$)");
    EXPECT_TRUE(pattern.match(lines.last()).hasMatch()) << lines.last().toStdString();
}

} // namespace
