#include "platform/DesktopOpener.h"

#include "platform/ShellServices.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// xdg-open as a stand-in first on PATH, or no xdg-open on PATH at all. The
// stand-ins: one that records its arguments and ends with VX_EXIT_CODE or a
// crash, and one that works as xdg-open does without a desktop service to
// pass the document to: it runs the viewer in the foreground and turns the
// viewer's error into its own failure (4). The viewer records the document
// it shows, stays until the file VX_WAIT_FOR_FILE exists (the user closes
// it) and then ends with VX_EXIT_CODE.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedPath = qgetenv("PATH");
        m_folder = vx::test::freshDir("desktop opener");
        m_bin = m_folder + "bin/";
        m_waiting = m_folder + "waiting/";
        m_empty = m_folder + "empty/";
        for (const QString& folder : { m_bin, m_waiting, m_empty }) {
            QDir().mkpath(folder);
        }
        ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", m_bin + "xdg-open"));
        vx::test::writeRaw(m_waiting + "xdg-open", "#!/bin/sh\n\"$VX_VIEWER\" \"$1\" || exit 4\n");
        ASSERT_TRUE(QFile::setPermissions(
            m_waiting + "xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_record = m_folder + "record.bin";
        m_closed = m_folder + "viewer closed";
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
        qputenv("VX_VIEWER", (vx::test::helperDir() + "record_args").toUtf8());
        qputenv("VX_WAIT_FOR_FILE", m_closed.toUtf8());
        vx::WatchDesktopOpening([this](const QString& name) { m_notOpened << name; });
        m_savedHandOffTime = vx::SetDesktopHandOffTime(std::chrono::minutes(10));
    }
    void TearDown() override
    {
        vx::SetDesktopHandOffTime(m_savedHandOffTime);
        vx::StopWatchingDesktopOpening();
        qputenv("PATH", m_savedPath);
        for (const char* name :
            { "VX_RECORD_FILE", "VX_VIEWER", "VX_WAIT_FOR_FILE", "VX_EXIT_CODE", "VX_CRASH" }) {
            qunsetenv(name);
        }
    }

    QByteArray m_savedPath;
    QString m_folder;
    QString m_bin;
    QString m_waiting;
    QString m_empty;
    QString m_record;
    QString m_closed;
    QStringList m_notOpened;
    std::chrono::milliseconds m_savedHandOffTime {};
};

// Only a failed hand-off is reported, with the name: no xdg-open, its own
// failure (file gone 2, no tool 3, action failed 4) or its crash, and a
// viewer that fails at once. A viewer that showed the document and ends with
// an error when the user closes it, after the hand-off, is no failure to open.
TEST_F(DesktopOpenerTest, OnlyAFailedHandOffIsReportedWithTheName)
{
    const QString page = m_folder + "help #1.html";
    vx::test::writeRaw(page, "<html/>");
    const QString web = QStringLiteral("https://example.org/gallery/page.html?x=1&y=2");

    enum class Opener { Ends, Missing, WaitsForViewer };
    const struct {
        const char* what;
        QString name;
        Opener opener;
        const char* exitCode; // of xdg-open or of its viewer; nullptr: xdg-open crashes
        bool closedAfterHandOff;
        bool reported;
    } cases[] = {
        { "opened", page, Opener::Ends, "0", false, false },
        { "the file is gone", page, Opener::Ends, "2", false, true },
        { "no program for the type", page, Opener::Ends, "3", false, true },
        { "the program failed", page, Opener::Ends, "4", false, true },
        { "xdg-open crashed", page, Opener::Ends, nullptr, false, true },
        { "no xdg-open", page, Opener::Missing, "0", false, true },
        { "web address opened", web, Opener::Ends, "0", false, false },
        { "web address not opened", web, Opener::Ends, "3", false, true },
        { "the viewer fails at once", page, Opener::WaitsForViewer, "1", false, true },
        { "the viewer fails when closed after the hand-off", page, Opener::WaitsForViewer, "1", true, false },
        { "the viewer closed after the hand-off", page, Opener::WaitsForViewer, "0", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_notOpened.clear();
        QFile::remove(m_record);
        const QString path = c.opener == Opener::Missing ? m_empty
            : c.opener == Opener::Ends                   ? m_bin
                                                         : m_waiting + ":/usr/bin:/bin";
        qputenv("PATH", path.toUtf8());
        if (c.exitCode) {
            qunsetenv("VX_CRASH");
            qputenv("VX_EXIT_CODE", c.exitCode);
        } else {
            qputenv("VX_CRASH", "1");
        }
        if (c.closedAfterHandOff) {
            QFile::remove(m_closed);
            vx::SetDesktopHandOffTime(std::chrono::milliseconds(100));
        } else {
            vx::test::writeRaw(m_closed, "");
            vx::SetDesktopHandOffTime(std::chrono::minutes(10));
        }

        EXPECT_TRUE(c.name == web ? vx::OpenUrlInBrowser(c.name) : vx::ShellOpenDocument(c.name));
        if (c.closedAfterHandOff) {
            // The document is shown and the hand-off is over; then the user closes it.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return QFile::exists(m_record) && vx::DesktopHandOffsRunning() == 0; }, 60000));
            EXPECT_EQ(vx::DesktopOpeningsRunning(), 1) << "xdg-open still waits for the viewer";
            vx::test::writeRaw(m_closed, "");
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return vx::DesktopOpeningsRunning() == 0; }, 60000));
        EXPECT_EQ(vx::DesktopHandOffsRunning(), 0);
        if (c.opener != Opener::Missing) {
            EXPECT_EQ(vx::test::recordedArguments(m_record), QStringList { c.name });
        }
        EXPECT_EQ(m_notOpened, c.reported ? QStringList { c.name } : QStringList());
    }
}

} // namespace
