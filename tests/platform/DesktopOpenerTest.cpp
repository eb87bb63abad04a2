#include "platform/DesktopOpener.h"

#include "platform/ShellServices.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A stand-in xdg-open (recording its arguments, ending with VX_EXIT_CODE or a
// crash) first on PATH, or no xdg-open on PATH at all.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedPath = qgetenv("PATH");
        m_folder = vx::test::freshDir("desktop opener");
        m_bin = m_folder + "bin/";
        m_empty = m_folder + "empty/";
        QDir().mkpath(m_bin);
        QDir().mkpath(m_empty);
        ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", m_bin + "xdg-open"));
        m_record = m_folder + "record.bin";
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
        vx::WatchDesktopOpening([this](const QString& name) { m_notOpened << name; });
    }
    void TearDown() override
    {
        vx::StopWatchingDesktopOpening();
        qputenv("PATH", m_savedPath);
        qunsetenv("VX_RECORD_FILE");
        qunsetenv("VX_EXIT_CODE");
        qunsetenv("VX_CRASH");
    }

    QByteArray m_savedPath;
    QString m_folder;
    QString m_bin;
    QString m_empty;
    QString m_record;
    QStringList m_notOpened;
};

TEST_F(DesktopOpenerTest, AFailingOrMissingXdgOpenIsReportedWithTheName)
{
    const QString page = m_folder + "help #1.html";
    vx::test::writeRaw(page, "<html/>");
    const QString web = QStringLiteral("https://example.org/gallery/page.html?x=1&y=2");

    const struct {
        const char* what;
        QString name;
        const char* exitCode; // nullptr: a crash
        bool onPath;
        bool reported;
    } cases[] = {
        { "opened", page, "0", true, false },
        { "no program for the type", page, "3", true, true },
        { "the program failed", page, "4", true, true },
        { "xdg-open crashed", page, nullptr, true, true },
        { "no xdg-open", page, "0", false, true },
        { "web address opened", web, "0", true, false },
        { "web address not opened", web, "3", true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_notOpened.clear();
        QFile::remove(m_record);
        qputenv("PATH", (c.onPath ? m_bin : m_empty).toUtf8());
        if (c.exitCode) {
            qunsetenv("VX_CRASH");
            qputenv("VX_EXIT_CODE", c.exitCode);
        } else {
            qputenv("VX_CRASH", "1");
        }
        EXPECT_TRUE(c.name == web ? vx::OpenUrlInBrowser(c.name) : vx::ShellOpenDocument(c.name));
        ASSERT_TRUE(QTest::qWaitFor([] { return vx::DesktopOpeningsRunning() == 0; }, 60000));
        if (c.onPath) {
            EXPECT_EQ(vx::test::recordedArguments(m_record), QStringList { c.name });
        }
        EXPECT_EQ(m_notOpened, c.reported ? QStringList { c.name } : QStringList());
    }
}

} // namespace
