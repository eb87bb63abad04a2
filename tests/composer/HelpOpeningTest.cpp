// The help pages open through the desktop's xdg-open; when that fails, the
// user is told which file could not be opened, from every way to the help.

#include "MainWindowFixture.h"

#include "common/Language.h"
#include "composer/AnweisungForm.h"
#include "composer/BurnWizard.h"
#include "composer/DVDWizardForm.h"
#include "composer/DocumentOpening.h"
#include "composer/EffectSelectForm.h"
#include "composer/ExportForm.h"
#include "composer/MakeWizzard.h"
#include "composer/NewForm.h"
#include "composer/OpenForm.h"
#include "composer/TFImport.h"
#include "composer/TFbackup.h"
#include "composer/UVideoSelect.h"
#include "platform/DesktopOpener.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <functional>

namespace {

void pressF1(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers straight to this widget before returning, so neither focus nor an active
    // window is needed, and the event can live on the stack.
    QApplication::sendEvent(widget, &press);
}

void activateF1Shortcut(QWidget* dialog)
{
    for (QShortcut* shortcut : dialog->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_F1)) {
            // A key event sent to the dialog would bypass Qt's shortcut matching, so the signal is
            // emitted directly to run the connected slots.
            emit shortcut->activated();
            return;
        }
    }
    ADD_FAILURE() << "no F1 shortcut in " << dialog->objectName().toStdString();
}

// xdg-open is a stand-in first on PATH that records its arguments and ends
// with VX_EXIT_CODE; the program watches it as it does at start.
class HelpOpeningTest : public vx::test::MainWindowFixture {
protected:
    HelpOpeningTest()
        : MainWindowFixture("help-opening")
    {
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_savedPath = qgetenv("PATH");
        m_bin = m_root + "bin/";
        QDir().mkpath(m_bin);
        // QFile::copy refuses to overwrite, so the folder must not already hold an xdg-open. If
        // this fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", m_bin + "xdg-open"));
        m_record = m_root + "xdg-open.bin";
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
        qputenv("PATH", m_bin.toUtf8() + ":" + m_savedPath);
        vx::WatchDesktopOpening(&vx::SayDocumentNotOpened);
        // However busy the machine, the stand-in's end counts as its own verdict.
        m_savedHandOffTime = vx::SetDesktopHandOffTime(std::chrono::minutes(10));
    }

    void TearDown() override
    {
        vx::SetDesktopHandOffTime(m_savedHandOffTime);
        vx::StopWatchingDesktopOpening();
        qputenv("PATH", m_savedPath);
        qunsetenv("VX_RECORD_FILE");
        qunsetenv("VX_EXIT_CODE");
        MainWindowFixture::TearDown();
    }

    // Waits until every xdg-open handed out has ended.
    static bool openingsEnded()
    {
        return QTest::qWaitFor([] { return vx::DesktopOpeningsRunning() == 0; }, 60000);
    }

    QByteArray m_savedPath;
    QString m_bin;
    QString m_record;
    std::chrono::milliseconds m_savedHandOffTime {};
};

TEST_F(HelpOpeningTest, EveryWayToTheHelpNamesTheFileWhenNoProgramOpensIt)
{
    vx::TMainForm& form = makeWindow();
    const QString help = form.FProgramFolder + form.FHelpFolder + form.FHelpFileName;
    const QString editorHelp = form.FProgramFolder + "help_EN/fhelp.html";
    vx::TFEffectSelect effects(&form, &form);

    // The lambdas capture by reference and run only when ask is called, so the form and the effect
    // dialog must outlive the table.
    const struct {
        const char* way;
        std::function<void()> ask;
        QString file;
    } cases[] = {
        { "F1 in the main window", [&] { pressF1(&form); }, help },
        { "help menu", [&] { form.Hilfedatei1->trigger(); }, help },
        { "image editor's help menu", [&] { form.PZRHelp1->trigger(); }, editorHelp },
        { "open dialog", [&] { pressF1(form.OpenForm()); }, help },
        { "new-show dialog", [&] { pressF1(form.NewForm()); }, help },
        { "show selection", [&] { pressF1(form.ExportForm()); }, help },
        { "backup", [&] { pressF1(form.Fbackup()); }, help },
        { "import", [&] { pressF1(form.FImport()); }, help },
        { "effect selection", [&] { pressF1(&effects); }, help },
        { "wizard's first page", [&] { activateF1Shortcut(form.MakeWizzard); }, help },
        { "device page", [&] { activateF1Shortcut(form.UVideoSelect); }, help },
        { "format page", [&] { activateF1Shortcut(form.DVDWizardForm); }, help },
        { "CD-ROM question", [&] { form.BurnWizard->HilfeBitBtn->click(); }, help },
        { "result dialog", [&] { activateF1Shortcut(form.AnweisungForm); }, help },
        { "burning instructions", [&] { form.AnweisungForm->NeroBitBtn->click(); },
            form.AnweisungForm->FBurnHelpFile },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_TRUE(QFile::exists(c.file)) << c.file.toStdString();
        // Each way runs twice: with 3, one message naming the file is expected; with 0, none. The
        // recorded argument must be the same both times.
        for (const char* exitCode : { "3", "0" }) {
            qputenv("VX_EXIT_CODE", exitCode);
            // Without this, the record of the previous pass could satisfy the check even if
            // nothing was opened now.
            QFile::remove(m_record);
            vx::ScriptedPrompter prompter;
            c.ask();
            ASSERT_TRUE(openingsEnded());
            EXPECT_EQ(vx::test::recordedArguments(m_record), QStringList { c.file });
            // Wrapping one side in QByteArray compares the text of the exit code rather than two
            // pointers.
            EXPECT_EQ(prompter.messages(),
                exitCode == QByteArray("0") ? QStringList()
                                            : QStringList { vx::NoProgramForDocumentText(vx::kEnglish, c.file) });
        }
    }
}

} // namespace
