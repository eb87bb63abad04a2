#include "platform/ProcessRunner.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vx {
namespace {

// Sets environment variables for the programs a test starts and restores
// them afterwards.
class EnvironmentGuard {
public:
    void set(const char* name, const QString& value)
    {
        // Only the pointer to the name is kept, so the name must outlive the guard, as string
        // literals do.
        m_saved.emplace_back(name, qgetenv(name));
        qputenv(name, value.toUtf8());
    }
    ~EnvironmentGuard()
    {
        // Going backwards matters when a name was set twice: with A replaced by B and then C, the
        // saved values are A and B, and A has to be restored last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            // A null value means the variable did not exist and must be removed again; one that
            // was set but empty is not null and is put back as empty.
            if (it->second.isNull()) {
                qunsetenv(it->first);
            } else {
                qputenv(it->first, it->second);
            }
        }
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

QString recorder()
{
    return test::helperDir() + "record_args";
}

// The working folder and the arguments the stand-in program wrote.
QStringList readRecord(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Splitting keeps empty parts, so an empty argument survives as an item of its own. An empty
    // file gives one empty part, which is removed below, leaving an empty list.
    QStringList items = QString::fromUtf8(f.readAll()).split(QChar(0));
    items.removeLast(); // after the last NUL
    return items;
}

class ProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = test::freshDir("process");
        m_record = m_dir + "record.bin";
        // The guard is a member of the fixture, and each test gets a fixture of its own, so the
        // variable is restored when the test ends.
        m_env.set("VX_RECORD_FILE", m_record);
    }

    QString m_dir;
    QString m_record;
    EnvironmentGuard m_env;
};

TEST_F(ProcessRunnerTest, ArgumentsAndWorkingFolderArriveIntact)
{
    // Blanks, quotes, $HOME, * and ; would be split, expanded or acted on if the command went
    // through a shell. The empty string and the line break show that no argument is dropped or
    // cut.
    const QStringList arguments = {
        "plain",
        "with blanks",
        "with \"double\" quotes",
        "it's",
        "$HOME",
        "a;b|c&d",
        "",
        "*",
        "%1",
        "back\\slash",
        "line\nbreak",
        "Größe",
    };
    const QString work = test::freshDir("work folder with blanks");

    const ProcessResult result = ProcessRunner::runAndWait(recorder(), arguments, work);

    EXPECT_TRUE(result.started) << result.errorText.toStdString();
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.errorText.isEmpty());
    const QStringList record = readRecord(m_record);
    ASSERT_EQ(record.size(), arguments.size() + 1);
    // Canonical paths are compared because the same folder can be reported under another name, for
    // instance with symbolic links resolved.
    EXPECT_EQ(QFileInfo(record.first()).canonicalFilePath(), QFileInfo(work).canonicalFilePath());
    EXPECT_EQ(record.mid(1), arguments);
}

TEST_F(ProcessRunnerTest, ExitCodeAndCrashAreReported)
{
    // The last row asks for exit code 0 and a crash together: the crash wins and the code is
    // reported as -1, so it cannot be mistaken for success. 255 is the largest exit code a Unix
    // process can hand on.
    const struct {
        const char* exitCode;
        bool crash;
        int expectedCode;
    } cases[] = { { "0", false, 0 }, { "3", false, 3 }, { "255", false, 255 }, { "0", true, -1 } };
    for (const auto& c : cases) {
        // This guard lives for one round only. Declared outside the loop, it would leave VX_CRASH
        // set for any row added after the crashing one.
        EnvironmentGuard env;
        env.set("VX_EXIT_CODE", c.exitCode);
        if (c.crash) {
            env.set("VX_CRASH", "1");
        }
        const ProcessResult result = ProcessRunner::runAndWait(recorder(), {}, m_dir);
        EXPECT_TRUE(result.started) << c.exitCode;
        EXPECT_EQ(result.exitCode, c.expectedCode);
        EXPECT_EQ(result.crashed, c.crash);
        EXPECT_EQ(result.succeeded(), c.expectedCode == 0 && !c.crash);
        EXPECT_EQ(result.errorText.isEmpty(), result.succeeded()) << result.errorText.toStdString();
    }
}

TEST_F(ProcessRunnerTest, EventLoopKeepsRunningWhileWaiting)
{
    // The program ends only once a timer of ours has fired during the wait.
    const QString ticked = m_dir + "ticked";
    // If the wait blocked the event loop, the timer could not fire, the file would never appear
    // and the program would not end.
    m_env.set("VX_WAIT_FOR_FILE", ticked);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks, ticked] {
        if (++ticks == 1) {
            QFile file(ticked);
            (void)file.open(QIODevice::WriteOnly);
        }
    });
    timer.start(10);

    const ProcessResult result = ProcessRunner::runAndWait(recorder(), {}, m_dir);

    EXPECT_TRUE(result.succeeded());
    EXPECT_GT(ticks, 0);
}

TEST_F(ProcessRunnerTest, ProgramsThatCannotBeStarted)
{
    const QString textFile = m_dir + "notes.txt";
    QFile f(textFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a program");
    f.close();
    // Were the name looked up along PATH, the bare name would be found.
    m_env.set("PATH", test::helperDir() + ':' + qEnvironmentVariable("PATH"));

    // A bare name needs an absolute working folder to be resolved against, so the two record_args
    // rows fail although the program lies on PATH. The others fail for a missing file, a file that
    // is not executable, a missing folder and no name at all.
    const struct {
        QString program;
        QString folder;
    } cases[] = {
        { m_dir + "missing-program", m_dir },
        { "record_args", QString() },
        { "record_args", "relative/folder" },
        { textFile, m_dir },
        { recorder(), m_dir + "missing-folder" },
        { QString(), m_dir },
    };
    for (const auto& c : cases) {
        const ProcessResult result = ProcessRunner::runAndWait(c.program, { "x" }, c.folder);
        EXPECT_FALSE(result.started) << c.program.toStdString() << " in " << c.folder.toStdString();
        EXPECT_FALSE(result.succeeded());
        EXPECT_FALSE(result.errorText.isEmpty());
        QString error;
        // The detached start has to refuse the same cases itself, since nobody waits for a result
        // that could report them later.
        EXPECT_FALSE(ProcessRunner::startDetached(c.program, { "x" }, c.folder, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(m_record));
}

TEST_F(ProcessRunnerTest, RelativeProgramIsTakenInTheWorkingFolder)
{
    const ProcessResult result = ProcessRunner::runAndWait("record_args", { "one" }, test::helperDir());
    EXPECT_TRUE(result.succeeded()) << result.errorText.toStdString();
    EXPECT_EQ(readRecord(m_record).mid(1), QStringList { "one" });
    // The path is joined and tidied as text: "/opt/x/" and "sub/../prog" become "/opt/x/prog"
    // without these folders having to exist. An absolute program ignores the working folder.
    EXPECT_EQ(ProcessRunner::resolveProgram("sub/../prog", "/opt/x/"), "/opt/x/prog");
    EXPECT_EQ(ProcessRunner::resolveProgram("/usr/bin/prog", "/opt/x/"), "/usr/bin/prog");
}

TEST_F(ProcessRunnerTest, DetachedStartDoesNotWait)
{
    m_env.set("VX_SLEEP_MS", "200");
    QString error;
    ASSERT_TRUE(ProcessRunner::startDetached(recorder(), { "a b", "c" }, m_dir, &error))
        << error.toStdString();

    QElapsedTimer clock;
    clock.start();
    // A detached program gives no signal when it has run, so the test looks for the record every
    // 20 ms and gives up after 20 seconds.
    while (!QFileInfo::exists(m_record) && clock.elapsed() < 20000) {
        QThread::msleep(20);
    }
    const QStringList record = readRecord(m_record);
    // Three items are the working folder and the two arguments; "a b" must still be one of them.
    ASSERT_EQ(record.size(), 3);
    EXPECT_EQ(QFileInfo(record.first()).canonicalFilePath(), QFileInfo(m_dir).canonicalFilePath());
    EXPECT_EQ(record.mid(1), QStringList({ "a b", "c" }));
}

} // namespace
} // namespace vx
