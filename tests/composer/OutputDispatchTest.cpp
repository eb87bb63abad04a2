/*
 * Runs the main window through its last step, where a show is turned into an output, and checks
 * the dialogs shown, files copied, programs started and power requests made. The fixture builds a
 * window over a fresh folder and replaces its way of showing modal dialogs by a lookup of scripted
 * answers, so the wizard pages run without a user. Companion programs are copies of a stub that
 * writes its arguments to a record file, which the tests read back. Power requests go to a
 * recording fake that must be installed before the window is built and outlive it. The later tests
 * start video exports directly by signal and let the event loop run until the export window
 * reports its end.
 */
#include "common/FileFixtures.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "composer/AnweisungForm.h"
#include "composer/BurnWizard.h"
#include "composer/DVDForm.h"
#include "composer/DVDWizardForm.h"
#include "composer/ExportForm.h"
#include "composer/MainForm.h"
#include "composer/MakeWizzard.h"
#include "composer/StartupSequence.h"
#include "platform/CompanionPrograms.h"
#include "platform/PowerActions.h"
#include "platform/ScriptedPrompter.h"
#include "show/OutputStaging.h"
#include "show/ShowStore.h"
#include "support/SmallDisk.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using vx::TMainForm;

// Records the power requests instead of making them.
class FakePower final : public vx::PowerControl {
public:
    // Of the three flags only the first is recorded. True tells the caller that the request
    // succeeded.
    bool SuspendSystem(bool hibernate, bool, bool) override
    {
        calls << (hibernate ? "hibernate" : "standby");
        return true;
    }
    bool ShutdownSystem(unsigned) override
    {
        calls << "shutdown";
        return true;
    }
    bool IsPwrHibernateAllowed() override { return hibernateAllowed; }
    QStringList calls;
    // Off by default, so a test that wants to choose hibernation has to allow it before it clicks
    // the button.
    bool hibernateAllowed = false;
};

// What a dialog does when the main window shows it modally.
using Answer = std::function<int(QDialog*)>;

// A main window with an open show of one picture, entering step 4 with the
// dialogs answered by the test. The companions (the burner)
// are the argument-recording stub in a program folder of the test's own.
class OutputDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language and working folder belong to the whole process, so both are remembered before
        // the first change and put back in TearDown.
        m_savedLanguage = vx::CurrentLanguage();
        m_savedCwd = QDir::currentPath();
        m_root = vx::test::freshDir("outputs");
        QDir::setCurrent(m_root);
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
        // install() hands back the control that was active before, which TearDown installs again.
        m_previousPower = vx::PowerControl::install(&m_power);
        m_programs = m_root + "programs/";
        QDir().mkpath(m_programs);
        m_record = m_root + "record.bin";
        // The stub learns from the environment where to write its record, because its command line
        // is the very thing under test.
        qputenv("VX_RECORD_FILE", m_record.toUtf8());
        // A test that sets an exit code must not have it inherited from an earlier one.
        qunsetenv("VX_EXIT_CODE");
    }
    void TearDown() override
    {
        // The window goes first, while the fake power control is still installed and the working
        // folder still the test's own.
        m_form.reset();
        vx::PowerControl::install(m_previousPower);
        qunsetenv("VX_RECORD_FILE");
        qunsetenv("VX_EXIT_CODE");
        QDir::setCurrent(m_savedCwd);
        vx::SetCurrentLanguage(m_savedLanguage);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Builds a new window with an open show and replaces the one from an earlier call. Tests that
    // loop over cases call it once per case; references and button pointers taken from the former
    // window are dead afterwards, so choose() has to be called again after it.
    TMainForm& make()
    {
        vx::SetCurrentLanguage("ENGLISH");
        m_context.identity = vx::ProgramIdentity::fromInvocation("/opt/vilmorix");
        m_context.dataFolder = m_root + "data/";
        m_context.edition = vx::ConfigureEdition("ENGLISH", false, false, m_root, "1.0");
        // The new window is constructed before the assignment destroys the old one, so for a
        // moment two of them exist.
        m_form = std::make_unique<TMainForm>(m_context);
        TMainForm& form = *m_form;
        form.Terminate = [](int) {};
        form.ShowAdvertisement = [](const QString&) {};
        form.SetProgramIdentity(m_context.edition);
        // The companions are looked for here, where install() puts the stub.
        form.FProgramFolder = m_programs;
        // Takes the place of showing a dialog modally: the object name is logged in m_shown, then
        // the answer stored under that name runs and its return value becomes the dialog's result.
        // A dialog without an answer counts as cancelled, so a test cannot hang on one it did not
        // expect.
        form.ExecModal = [this](QDialog* dialog) {
            m_shown << dialog->objectName();
            const auto answer = m_answers.find(dialog->objectName());
            return answer == m_answers.end() ? int(QDialog::Rejected) : answer->second(dialog);
        };
        // An open show of one picture in the shows root.
        form.model().FShowFolder = form.model().folders.showsRoot + "Vilmora_0001/";
        QDir().mkpath(form.model().FShowFolder);
        vx::PictureRow row;
        // Only the path is entered; no picture file is written here. Tests that need a real video
        // save an image under this name first.
        row.path = form.model().FShowFolder + "a.jpg";
        row.text = "Sunset";
        form.model().pictures().appendRow(row);
        form.TitleEdit->setText("Summer");
        form.UpdateShowState();
        return form;
    }

    // QFile::copy does not overwrite, so a test that loops over cases removes the stub before
    // installing it again. A failed assertion here leaves only this helper, not the calling test.
    void install(const QString& companion)
    {
        ASSERT_TRUE(QFile::copy(vx::test::helperDir() + "record_args", m_programs + companion));
    }

    // Working folder first, then the arguments; empty when the stub did not run.
    QStringList recorded() const
    {
        QStringList items;
        const QList<QByteArray> parts = vx::test::readRaw(m_record).split('\0');
        // Every item ends with a zero byte, so the last piece of the split is empty and is left
        // out: "dir\0ENGLISH\0" splits into three pieces and gives two items. An empty record
        // splits into one piece and gives none.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            items.append(QString::fromUtf8(parts[i]));
        }
        return items;
    }

    // The first wizard page answers OK with one output chosen.
    void choose(QRadioButton* TMakeWizzardChoice)
    {
        // The button belongs to the current window, so the answer holds only until the next
        // make(). Loops also set m_wizardVisits back to 0, or the second case would be cancelled
        // at once.
        m_answers["MakeWizzard"] = [this, TMakeWizzardChoice](QDialog*) {
            // Only the first visit chooses; coming back to the page cancels.
            if (m_wizardVisits++ > 0) {
                return int(QDialog::Rejected);
            }
            TMakeWizzardChoice->setChecked(true);
            return int(QDialog::Accepted);
        };
    }

    // The show selection answers with the shows ticked (none: cancelled).
    void selectShows(const QStringList& folders)
    {
        m_answers["ExportForm"] = [folders](QDialog* dialog) {
            // The list is filled when the dialog shows.
            static_cast<vx::TExportForm*>(dialog)->FillList();
            auto* list = dialog->findChild<QListWidget*>();
            if (!list || folders.isEmpty()) {
                return int(QDialog::Rejected);
            }
            // Every entry is set, not only the wanted ones, because the chooser ticks the open
            // show by itself.
            for (int i = 0; i < list->count(); ++i) {
                const bool tick = folders.contains(list->item(i)->data(Qt::UserRole).toString());
                list->item(i)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
            }
            return int(QDialog::Accepted);
        };
    }

    // Passes through page 2 because the tab widget reports only a change of page, and because the
    // cancel test expects to come back to exactly that page.
    void enterCreateStep(TMainForm& form)
    {
        form.BrindeluxPageControl->setCurrentIndex(2);
        form.BrindeluxPageControl->setCurrentIndex(3);
    }

    vx::StartupContext m_context;
    // Reset by hand in TearDown: members are destroyed in reverse order, so the power control
    // declared below would otherwise go before the window.
    std::unique_ptr<TMainForm> m_form;
    FakePower m_power;
    vx::PowerControl* m_previousPower = nullptr;
    std::map<QString, Answer> m_answers;
    // Object names of the modal dialogs in the order they were asked for; a page visited twice
    // appears twice.
    QStringList m_shown;
    int m_wizardVisits = 0;
    QString m_root;
    QString m_programs;
    QString m_record;
    QString m_savedCwd;
    QString m_savedLanguage;
};

// No answer is stored for the wizard, so it is rejected and the window goes from page 3 back to
// page 2.
TEST_F(OutputDispatchTest, CancelledWizardReturnsToTheLastStep)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    enterCreateStep(form);
    EXPECT_EQ(m_shown, QStringList { "MakeWizzard" });
    EXPECT_EQ(form.BrindeluxPageControl->currentIndex(), 2);
}

TEST_F(OutputDispatchTest, ShowOnThisComputerSavesPlaysAndReports)
{
    struct Case {
        const char* name;
        bool shutPc;
        // Id of the button in ShutdownGroup: 2 leads to standby and 0 to shutdown. It counts only
        // with shutPc set, which is why the first case uses 0 and still expects no request.
        int action;
        QStringList power;
        bool resultShown;
    };
    const Case cases[] = {
        { "no power action", false, 0, {}, true },
        { "standby", true, 2, { "standby" }, true },
        { "shutdown ends the step", true, 0, { "shutdown" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all cases, so the logs and the visit counter are cleared
        // before each.
        m_shown.clear();
        m_wizardVisits = 0;
        m_power.calls.clear();
        TMainForm& form = make();
        vx::ScriptedPrompter prompter;
        choose(form.MakeWizzard->PCRadioButton);
        m_answers["AnweisungForm"] = [](QDialog*) { return int(QDialog::Accepted); };
        form.ChkShutPC->setChecked(c.shutPc);
        form.ShutdownGroup->button(c.action)->setChecked(true);
        enterCreateStep(form);
        EXPECT_EQ(m_power.calls, c.power);
        EXPECT_EQ(m_shown.contains("AnweisungForm"), c.resultShown);
        // Checked in the shutdown case too: the result texts are filled in even when the dialog is
        // not shown afterwards.
        EXPECT_EQ(form.AnweisungForm->MakeLabel->text(), vx::LangText(4602));
        EXPECT_EQ(form.AnweisungForm->MakeSubLabel->text(), vx::LangText(4611));
        // The show was saved before the player showed it.
        EXPECT_TRUE(QFileInfo::exists(form.model().FShowFolder + "Vilmora.ini"));
    }
}

// Follows the CD-ROM path with the burn box clear: wizard, burn page, show selection, copying into
// the staging folder, then a result dialog that names the folder.
TEST_F(OutputDispatchTest, CdRomWithoutBurningShowsTheStagingFolder)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    install("TQVBurn");
    choose(form.MakeWizzard->CDROMRadioButton);
    m_answers["BurnWizard"] = [](QDialog* dialog) {
        dialog->findChild<QCheckBox*>("ChkBurn")->setChecked(false);
        // The page's own handler is called after the box is set, since no real click happens and
        // it has to see the final state.
        static_cast<vx::TBurnWizard*>(dialog)->WeiterBitBtnClick();
        return int(QDialog::Accepted);
    };
    selectShows({ "Vilmora_0001" });
    bool cdRomModeWhileShown = false;
    m_answers["AnweisungForm"] = [&](QDialog*) {
        // Read while the dialog is up, because the flag is already cleared again when the step
        // returns.
        cdRomModeWhileShown = form.AnweisungForm->CdRomMode;
        return int(QDialog::Accepted);
    };
    enterCreateStep(form);

    EXPECT_EQ(m_shown, (QStringList { "MakeWizzard", "BurnWizard", "ExportForm", "AnweisungForm" }));
    const QString staging = form.FCdRomFolder;
    EXPECT_TRUE(QFileInfo(staging + "Vilmora_0001").isDir());
    EXPECT_EQ(form.AnweisungForm->MakeLabel->text(), vx::LangText(4603));
    EXPECT_EQ(form.AnweisungForm->MakeSubLabel->text(),
        vx::LangText(4620) + " " + staging + " " + vx::LangText(4621));
    EXPECT_TRUE(cdRomModeWhileShown);
    EXPECT_FALSE(form.AnweisungForm->CdRomMode);
    EXPECT_TRUE(recorded().isEmpty()) << "no burn was asked for";
}

// With the burn box ticked the stub is started on the staging folder, no result dialog follows and
// the window returns to page 0. The power action depends on the burner's exit code: 0 lets standby
// through, 3 suppresses it.
TEST_F(OutputDispatchTest, CdRomBurnGetsTheFolderAndEndsOnTheFirstStep)
{
    struct Case {
        const char* name;
        int burnMode;
        const char* exitCode;
        // Arguments after the working folder and the staging folder. The second write mode only
        // adds USETAO behind the language.
        QStringList expectedTail;
        QStringList power;
    };
    const Case cases[] = {
        { "disc at once", 0, "0", { "ENGLISH" }, { "standby" } },
        { "track at once", 1, "0", { "ENGLISH", "USETAO" }, { "standby" } },
        { "failing burner: no power action", 0, "3", { "ENGLISH" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shown.clear();
        m_wizardVisits = 0;
        m_power.calls.clear();
        // A record left by the previous case would pass for this one's, and the old stub would
        // make install() fail.
        QFile::remove(m_record);
        QFile::remove(m_programs + "TQVBurn");
        qputenv("VX_EXIT_CODE", c.exitCode);
        TMainForm& form = make();
        vx::ScriptedPrompter prompter;
        install("TQVBurn");
        choose(form.MakeWizzard->CDROMRadioButton);
        m_answers["BurnWizard"] = [](QDialog* dialog) {
            dialog->findChild<QCheckBox*>("ChkBurn")->setChecked(true);
            static_cast<vx::TBurnWizard*>(dialog)->WeiterBitBtnClick();
            return int(QDialog::Accepted);
        };
        selectShows({ "Vilmora_0001" });
        form.BurnModeGroup->button(c.burnMode)->setChecked(true);
        form.ChkShutPC->setChecked(true);
        form.ShutdownGroup->button(2)->setChecked(true);
        enterCreateStep(form);

        const QStringList args = recorded();
        // Stops here when the stub did not run, because the next line indexes the list.
        ASSERT_GE(args.size(), 2);
        EXPECT_EQ(args[1], form.FCdRomFolder);
        EXPECT_EQ(args.mid(2), c.expectedTail);
        EXPECT_FALSE(m_shown.contains("AnweisungForm"));
        EXPECT_EQ(form.BrindeluxPageControl->currentIndex(), 0);
        EXPECT_EQ(m_power.calls, c.power);
    }
}

// A CD-ROM folder that could not be filled completely is reported and is
// neither burned nor followed by the power action.
TEST_F(OutputDispatchTest, ACdRomThatDoesNotFitEndsWithAMessageWithoutBurnerOrPowerAction)
{
    vx::test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    install("TQVBurn");
    // The shows root on a small disk, with a show larger than the room left.
    const QString showsRoot = disk.path() + "shows/";
    QDir().mkpath(showsRoot + "Vilmora_0001");
    // 1200 * 1024 is 1,228,800 bytes. The file name matters as well: the message at the end must
    // contain it.
    vx::test::writeRaw(showsRoot + "Vilmora_0001/big.jpg", QByteArray(1200 * 1024, 'j'));
    // Redirected after make(), which would otherwise build a new window with its own shows root.
    form.FShowsRoot = showsRoot;
    choose(form.MakeWizzard->CDROMRadioButton);
    m_answers["BurnWizard"] = [](QDialog* dialog) {
        dialog->findChild<QCheckBox*>("ChkBurn")->setChecked(true);
        static_cast<vx::TBurnWizard*>(dialog)->WeiterBitBtnClick();
        return int(QDialog::Accepted);
    };
    selectShows({ "Vilmora_0001" });
    // Standby is asked for on purpose, so that the empty list of power calls below proves it was
    // held back.
    form.ChkShutPC->setChecked(true);
    form.ShutdownGroup->button(2)->setChecked(true);
    enterCreateStep(form);

    EXPECT_TRUE(recorded().isEmpty()) << "the burner must not start";
    EXPECT_TRUE(m_power.calls.isEmpty());
    EXPECT_FALSE(m_shown.contains("AnweisungForm")) << "nothing is reported as made";
    EXPECT_TRUE(prompter.messages().join('\n').contains("big.jpg"))
        << prompter.messages().join('\n').toStdString();
}

// Cancelling the selection leads back to the first page, not out of the step. The second visit is
// then rejected by choose(), which ends the loop and gives the four names expected below.
TEST_F(OutputDispatchTest, CancelledShowSelectionGoesBackToTheWizard)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    choose(form.MakeWizzard->CDROMRadioButton);
    m_answers["BurnWizard"] = [](QDialog*) { return int(QDialog::Accepted); };
    selectShows({});
    // Emptied first, since a copy left by another test would make the last check fail for the
    // wrong reason.
    QDir(form.FCdRomFolder).removeRecursively();
    enterCreateStep(form);
    EXPECT_EQ(m_shown, (QStringList { "MakeWizzard", "BurnWizard", "ExportForm", "MakeWizzard" }));
    EXPECT_FALSE(QFileInfo::exists(form.FCdRomFolder + "Vilmora_0001"));
}

TEST_F(OutputDispatchTest, ScreensaverIsCopiedIntoTheSystemFoldersWithoutAnInstaller)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    // An installer program beside the program is not called.
    install("Velquorin");
    // A few known bytes serve as the player; finding the same bytes under the screensaver's name
    // in both system folders proves that it was copied from here.
    const QString player = form.model().folders.showsRoot + "Brindelux-Player";
    vx::test::writeFile(player, "player");
    const QString system = vx::Folders::instance().systemDir();
    const QString screensaver = vx::ScreensaverFileName("ENGLISH", false);
    // Older copies are removed so that the comparisons below can only see files made by this run.
    QFile::remove(system + "system/" + screensaver);
    QFile::remove(system + "system32/" + screensaver);
    choose(form.MakeWizzard->ScreenSaverRadioButton);
    selectShows({ "Vilmora_0001" });
    m_answers["AnweisungForm"] = [](QDialog*) { return int(QDialog::Accepted); };
    enterCreateStep(form);

    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(vx::Folders::instance().tempDir() + "SCRList.txt"));
    EXPECT_TRUE(QFileInfo(form.FScreensaverFolder + "Vilmora_0001").isDir());
    EXPECT_EQ(vx::test::readRaw(system + "system/" + screensaver), "player");
    EXPECT_EQ(vx::test::readRaw(system + "system32/" + screensaver), "player");
    EXPECT_TRUE(m_shown.contains("AnweisungForm"));
    EXPECT_EQ(form.AnweisungForm->MakeLabel->text(), vx::LangText(4601));
    // How it is started here, not a screen-saver list that no Linux desktop has.
    EXPECT_EQ(form.AnweisungForm->MakeSubLabel->text(),
        vx::LangText(431001) + "\n'" + system + "system/" + screensaver + "' /s\n" + vx::LangText(431002));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();
}

// Pasted into a shell as it stands, the shown command starts the installed
// file itself with /s, whatever the name of the folder it lies in holds.
TEST(ScreensaverCommand, StartsTheInstalledFileWhateverItsFolderIsCalled)
{
    // The folder name itself holds a blank, as does the file name below, so even the case "plain"
    // needs correct quoting.
    const QString root = vx::test::freshDir("screensaver command");
    const QString record = root + "record.bin";
    const char* folders[] = { "plain", "two  blanks", "say \"hi\"", "cost $HOME", "run `id` and $(id)",
        "it's", "'", "back\\slash", "semi; amp & pipe | star * ask ?", "~tilde", "-s", "\"'`$" };
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        // Each name holds something the shell treats specially: blanks, quotes, expansions, a
        // backslash or separators. The last one mixes both kinds of quotes with a backtick and a
        // dollar sign.
        const QString installed = root + QString::fromUtf8(folder) + "/system/Brindelix Screensaver.scr";
        QDir().mkpath(QFileInfo(installed).path());
        // A stand-in player that records the name it was started under and its arguments.
        vx::test::writeFile(installed, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > \"$VX_RECORD_FILE\"\n");
        // Without the execute permission the shell would refuse to start the script.
        ASSERT_TRUE(QFile::setPermissions(installed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Removed each time, so that the record of the previous folder cannot satisfy the
        // comparison.
        QFile::remove(record);
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VX_RECORD_FILE", record);
        shell.setProcessEnvironment(environment);
        shell.setWorkingDirectory(root);
        // The command is handed over as one string, so that the shell does the splitting and
        // expanding, as it would with pasted text.
        shell.start("/bin/sh", { "-c", vx::ScreensaverCommand(installed) });
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        // Exactly two fields are allowed. A path split at a blank or changed by an expansion would
        // alter the first one or add more.
        EXPECT_EQ(vx::test::readRaw(record), installed.toUtf8() + '\0' + "/s" + '\0');
    }
}

TEST_F(OutputDispatchTest, TheShowChooserStartsWithTheOpenShowTickedAndCancelMakesNothing)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    // A second show, not the open one; the shows root is shared by the tests.
    const QString other = form.model().folders.showsRoot + "Vilmora_0002";
    // Runs even when an assertion leaves the test early, so that the second show does not turn up
    // in the choosers of other tests.
    const auto removeOther = qScopeGuard([other] { QDir(other).removeRecursively(); });
    // Gives the chooser a show to leave unticked; with the open show alone the check of the
    // initial ticks would say little.
    vx::test::writeFile(other + "/Vilmora.ini", "[SETTINGS]\n");
    const QString system = vx::Folders::instance().systemDir();
    const QString screensaver = system + "system/" + vx::ScreensaverFileName("ENGLISH", false);
    QFile::remove(screensaver);
    QDir(form.FScreensaverFolder).removeRecursively();
    choose(form.MakeWizzard->ScreenSaverRadioButton);
    QStringList tickedAtStart;
    m_answers["ExportForm"] = [&](QDialog* dialog) {
        auto* chooser = static_cast<vx::TExportForm*>(dialog);
        chooser->FillList(); // as when it shows
        // Taken before the cancel button is clicked, and checked after the step has returned.
        tickedAtStart = chooser->checkedFolders();
        EXPECT_TRUE(chooser->CancelBitBtn->isEnabled());
        EXPECT_EQ(chooser->CancelBitBtn->text(), vx::LangText(4201));
        chooser->CancelBitBtn->click();
        // Returns what the real button set instead of a fixed rejection, so the button's own
        // connection is tested too.
        return chooser->result();
    };
    enterCreateStep(form);

    EXPECT_EQ(tickedAtStart, QStringList { "Vilmora_0001" });
    EXPECT_EQ(m_shown, (QStringList { "MakeWizzard", "ExportForm", "MakeWizzard" }));
    EXPECT_FALSE(QFileInfo::exists(form.FScreensaverFolder));
    EXPECT_FALSE(QFileInfo::exists(screensaver));
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();
}

TEST_F(OutputDispatchTest, WebGalleryGetsTheShowsPicturesAndSettingsFile)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    choose(form.MakeWizzard->HTMLRadioButton);
    vx::GalleryRequest request;
    // Catches the request instead of opening a gallery. It must be set after make() and before the
    // step is entered.
    form.ExecuteGallery = [&](const vx::GalleryRequest& r) { request = r; };
    enterCreateStep(form);
    EXPECT_EQ(request.title, "Summer");
    // An entry is the picture's path and its text joined by " | ", here ending in "a.jpg |
    // Sunset".
    EXPECT_EQ(request.pictureList, QStringList { form.model().FShowFolder + "a.jpg | Sunset" });
    // The settings file carries the name of the show's folder, Vilmora_0001, between "Gallery_"
    // and ".ini".
    EXPECT_EQ(request.settingsFile, form.FAppDataFolder + "Gallery_Vilmora_0001.ini");
    EXPECT_TRUE(request.gradient);
    EXPECT_FALSE(request.photoArchiveMode);
    EXPECT_EQ(form.BrindeluxPageControl->currentIndex(), 0);
}

TEST_F(OutputDispatchTest, HibernateChoiceNeedsAComputerThatAllowsIt)
{
    for (const bool allowed : { false, true }) {
        m_power.hibernateAllowed = allowed;
        TMainForm& form = make();
        vx::ScriptedPrompter prompter;
        // A click rather than setChecked(), because the refusal is a reaction to the user's
        // choice. When hibernation is not allowed, the selection falls back to button 0 and one
        // message appears; otherwise button 1 stays checked.
        form.ShutdownGroup->button(1)->click();
        EXPECT_EQ(form.ShutdownGroup->checkedId(), allowed ? 1 : 0);
        EXPECT_EQ(prompter.messages(), allowed ? QStringList() : QStringList { vx::LangText(660) });
    }
}

TEST_F(OutputDispatchTest, AbortQuestionIsAYesNoQuestion)
{
    TMainForm& form = make();
    for (const auto answer : { vx::PromptButton::Yes, vx::PromptButton::No }) {
        // A new prompter per answer, so that the list of messages holds this round's question
        // alone.
        vx::ScriptedPrompter prompter;
        prompter.answerButton(answer);
        EXPECT_EQ(form.ConfirmAbortVideo(), answer == vx::PromptButton::Yes);
        EXPECT_EQ(prompter.messages(), QStringList { vx::ConfirmAbortVideoText("ENGLISH", false) });
    }
}

TEST_F(OutputDispatchTest, VideoExportStartsInTheExportWindowWithThePowerChoice)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    form.ChkShutPC->setChecked(true);
    // The signal is sent as the format page would send it, so the export starts without going
    // through the wizard.
    emit form.DVDWizardForm->startExport(vx::ExportFormat {});
    EXPECT_TRUE(form.DVDForm->isVisible());
    // The main window's choice has been carried over to the export window's own box.
    EXPECT_TRUE(form.DVDForm->ChkShutPC->isChecked());
    // The show's only picture is missing: the run fails and no power action follows.
    QSignalSpy ended(form.DVDForm, &vx::TDVDForm::finished);
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(form.DVDForm->MakeFailed());
    EXPECT_TRUE(m_power.calls.isEmpty());
}

TEST_F(OutputDispatchTest, VideoCdIsBurnedWhenTheFormatPageAsksForIt)
{
    for (const bool burn : { false, true }) {
        SCOPED_TRACE(burn ? "burn" : "no burn");
        QFile::remove(m_record);
        QFile::remove(m_programs + "TQVBurn");
        TMainForm& form = make();
        vx::ScriptedPrompter prompter;
        install("TQVBurn");
        // A real picture is needed here, since only a video that was made gets burned. It is small
        // to keep the encoding short.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(form.model().FShowFolder + "a.jpg"));
        form.DVDWizardForm->ChkBurn->setChecked(burn);
        vx::ExportFormat format;
        format.TargetName = "VCD";
        // Set in both rounds, so the page's box alone decides whether the burner starts.
        format.burnEnabled = true;
        QSignalSpy ended(form.DVDForm, &vx::TDVDForm::finished);
        emit form.DVDWizardForm->startExport(format);
        ASSERT_TRUE(ended.wait(120000));
        ASSERT_FALSE(form.DVDForm->MakeFailed()) << prompter.messages().join("|").toStdString();
        // Read without further waiting: the burner has to have run before the export window
        // reports its end.
        const QStringList args = recorded();
        if (burn) {
            // Working folder, video file and language, and nothing else.
            ASSERT_EQ(args.size(), 3);
            EXPECT_EQ(args[1], form.DVDForm->VideoFile);
            EXPECT_EQ(args[2], "ENGLISH");
        } else {
            EXPECT_TRUE(args.isEmpty());
        }
    }
}

// Ends the test program when the window hangs, so that a deadlock is a
// failure rather than a test that never ends.
class HangWatch {
public:
    explicit HangWatch(int seconds)
        : m_thread([this, seconds] {
            std::unique_lock lock(m_mutex);
            // The predicate makes this robust against spurious wake-ups and against a stop set
            // before the wait began. The result is false only when the time is up and nobody has
            // asked to stop.
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stop; })) {
                std::fprintf(stderr, "The window hung while the program was closed\n");
                // Leaves without destructors or exit handlers, since the main thread is stuck and
                // could not be unwound.
                std::_Exit(3);
            }
        })
    {
    }
    // Reaching the end of the scope in time calls the watch off. The join is required, as
    // destroying a joinable std::thread terminates the program.
    ~HangWatch()
    {
        {
            // The flag changes under the lock; otherwise the notification could fall between the
            // thread's check and its sleep, and the join would last until the time limit.
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    // Declared last because the thread starts during construction and uses the mutex, the
    // condition and the flag at once.
    std::thread m_thread;
};

// Closing the program while the finished video is being burned, or while
// the power action runs, returns at once: the export window never waits for
// its run while the run waits for the window.
TEST_F(OutputDispatchTest, ClosingWhileBurningOrPowerActionNeverHangs)
{
    for (const bool power : { false, true }) {
        SCOPED_TRACE(power ? "power action" : "burn");
        QFile::remove(m_record);
        QFile::remove(m_programs + "TQVBurn");
        TMainForm& form = make();
        vx::ScriptedPrompter prompter;
        // The burner, or systemctl, runs until the program has been closed:
        // a close that waited for it would never return.
        install("TQVBurn");
        const QString released = m_root + (power ? "power-released" : "burn-released");
        qputenv("VX_WAIT_FOR_FILE", released.toUtf8());
        // The same stub plays systemctl here, so the real power control can run without switching
        // anything off.
        vx::SystemdPowerControl systemd(m_programs + "TQVBurn", m_root + "no-power-state");
        // The two pointers have unrelated types, so one is cast to the common base for the
        // conditional to compile.
        vx::PowerControl::install(power ? static_cast<vx::PowerControl*>(&systemd) : &m_power);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(form.model().FShowFolder + "a.jpg"));
        // Exactly one companion starts per round, so the record shows without doubt which one was
        // running.
        form.DVDWizardForm->ChkBurn->setChecked(!power);
        form.ChkShutPC->setChecked(power);
        vx::ExportFormat format;
        format.TargetName = "VCD";
        format.burnEnabled = true;

        // While the companion runs, the program is closed and its windows go.
        bool closedWhileRunning = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The record appears once the companion has started, which is the moment to close. The
            // second condition keeps the handler off a window that is already gone.
            if (!QFileInfo::exists(m_record) || !m_form) {
                return;
            }
            // Stopped first, so that events handled during the close cannot enter this handler
            // again.
            poll.stop();
            {
                // Watches the close and the destruction only; its scope ends before the companion
                // is released.
                HangWatch watch(120);
                m_form->close();
                // From here on the reference named form is dead, so the rest of the round uses
                // fixture members only.
                m_form.reset();
            }
            closedWhileRunning = true;
            // Written only after the window is gone. Until then the companion keeps running, so a
            // close that waited for it would run into the watch.
            vx::test::writeRaw(released, "");
        });
        poll.start();
        emit form.DVDWizardForm->startExport(format);
        QElapsedTimer waited;
        waited.start();
        while (!closedWhileRunning && waited.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        poll.stop();
        qunsetenv("VX_WAIT_FOR_FILE");
        // Written again for the case that the time ran out before the close, so that the companion
        // is not left waiting.
        vx::test::writeRaw(released, "");
        // Must come before the assertion below can leave the round, because the local power
        // control is destroyed with it.
        vx::PowerControl::install(&m_power);
        ASSERT_TRUE(closedWhileRunning) << prompter.messages().join("|").toStdString();
        // The video is made: closing does not ask to give it up.
        EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();
        const QStringList args = recorded();
        ASSERT_FALSE(args.isEmpty());
        // The first argument tells the companions apart: "poweroff" for the power action, a path
        // ending in ".mpg" for the burner. value() gives an empty string when it is missing, so
        // the check fails instead of reading past the end.
        EXPECT_TRUE(power ? args.value(1) == "poweroff" : args.value(1).endsWith(".mpg"))
            << args.join(" ").toStdString();
        // What was still on its way ends quietly.
        QElapsedTimer rest;
        rest.start();
        // Two seconds of event handling let late events arrive after the window's destruction,
        // where a crash would still be charged to this test.
        while (rest.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
}

TEST_F(OutputDispatchTest, YesToTheAbortQuestionGivesTheRunningVideoUp)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(form.model().FShowFolder + "a.jpg"));
    // Together with the row from make() this gives seven large pictures, enough work for the video
    // to be still running when it is given up.
    for (int i = 0; i < 6; ++i) {
        vx::PictureRow row;
        row.path = form.model().FShowFolder + "a.jpg";
        form.model().pictures().appendRow(row);
    }
    QSignalSpy ended(form.DVDForm, &vx::TDVDForm::finished);
    emit form.DVDWizardForm->startExport(vx::ExportFormat {});
    ASSERT_TRUE(form.VideoExportRunning());
    // The export window tells that the video was given up.
    QTimer::singleShot(0, form.AnweisungForm, [&form] { form.AnweisungForm->accept(); });
    prompter.answerButton(vx::PromptButton::Yes);
    EXPECT_TRUE(form.ConfirmAbortVideo());
    // The end may already have been reported while the question was answered, and wait() notices
    // only new signals, so the count is looked at first.
    ASSERT_TRUE(ended.size() > 0 || ended.wait(60000));
    EXPECT_EQ(ended.at(0).at(0).value<vx::ExportEnd>(), vx::ExportEnd::Aborted);
    EXPECT_EQ(form.AnweisungForm->MakeLabel->text(), vx::LangText(4605));
    EXPECT_FALSE(form.DVDForm->isVisible());
}

TEST_F(OutputDispatchTest, AVideoStartedFromTheWizardLeavesTheRestToItsWindow)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    // The result dialog shows the player icon from the show-on-this-computer output.
    form.AnweisungForm->IconImage->show();
    form.AnweisungForm->IconLabel->show();
    QSignalSpy ended(form.DVDForm, &vx::TDVDForm::finished);
    // Starts the export from inside the wizard's answer, as its format page does, so the run is
    // already under way when the step goes on after the dialog.
    m_answers["MakeWizzard"] = [&form](QDialog*) {
        form.MakeWizzard->DVDRadioButton->setChecked(true);
        emit form.DVDWizardForm->startExport(vx::ExportFormat {});
        return int(QDialog::Accepted);
    };
    enterCreateStep(form);
    EXPECT_TRUE(form.DVDForm->isVisible());
    // Asks whether the icon would show together with its dialog. The dialog itself is hidden, so
    // plain isVisible() would be false in any case.
    EXPECT_FALSE(form.AnweisungForm->IconImage->isVisibleTo(form.AnweisungForm));
    EXPECT_FALSE(form.AnweisungForm->IconLabel->isVisibleTo(form.AnweisungForm));
    // The main window shows no result of its own, since the export window reports the end.
    EXPECT_EQ(m_shown, QStringList { "MakeWizzard" });
    // Lets the run end before TearDown destroys the window.
    ASSERT_TRUE(ended.wait(30000));
}

TEST_F(OutputDispatchTest, BurnQuestionOpensUntickedWheneverTheSettingsAreRead)
{
    TMainForm& form = make();
    EXPECT_FALSE(form.BurnWizard->ChkBurn->isChecked());
    // A ticked box is stored, but never brought back.
    form.BurnWizard->ChkBurn->setChecked(true);
    form.WriteProgramSettings();
    EXPECT_TRUE(vx::test::readRaw(m_root + "data/Generator.ini").contains("BurnWizardChkBurn=1"));
    form.ReadProgramSettings();
    EXPECT_FALSE(form.BurnWizard->ChkBurn->isChecked());
}

// Counts the showings of a dialog and closes each again at once.
class ShowingCounter : public QObject {
public:
    explicit ShowingCounter(QDialog& dialog)
        : m_dialog(dialog)
    {
        dialog.installEventFilter(this);
    }
    // The counter must not outlive its dialog, which it refers to here and in the filter.
    ~ShowingCounter() override { m_dialog.removeEventFilter(this); }
    int showings = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            ++showings;
            // Posted to the event loop, because the dialog is still in the middle of being shown
            // when the filter sees the event.
            QTimer::singleShot(0, &m_dialog, [this] { m_dialog.reject(); });
        }
        // The event is only observed and goes on to the dialog.
        return false;
    }

private:
    QDialog& m_dialog;
};

TEST_F(OutputDispatchTest, TheExportWindowStaysOverTheMainWindowWhileTheEncoderRuns)
{
    TMainForm& form = make();
    vx::ScriptedPrompter prompter;
    QImage picture(1600, 1200, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(form.model().FShowFolder + "a.jpg"));
    // 31 rows with the one from make(), so that the encoder is still busy through all the steps
    // below.
    for (int i = 0; i < 30; ++i) {
        vx::PictureRow row;
        row.path = form.model().FShowFolder + "a.jpg";
        form.model().pictures().appendRow(row);
    }
    form.resize(1180, 780);
    form.showStepPage(3);
    QSignalSpy ended(form.DVDForm, &vx::TDVDForm::finished);
    emit form.DVDWizardForm->startExport(vx::ExportFormat {});
    ASSERT_TRUE(form.VideoExportRunning());

    // Owned by the main window, so the desktop keeps it above it.
    EXPECT_EQ(form.DVDForm->parentWidget(), &form);
    EXPECT_TRUE(form.DVDForm->isWindow());
    // Checked before the next line follows the pointer.
    ASSERT_NE(form.DVDForm->windowHandle(), nullptr);
    EXPECT_EQ(form.DVDForm->windowHandle()->transientParent(), form.windowHandle());

    // Steps, tabs, the result dialog's hand-over and the window's own close
    // leave it up and show no result while the video is made; the close asks.
    ShowingCounter result(*form.AnweisungForm);
    form.StepButtonClick(-1);
    form.BrindeluxPageControl->setCurrentIndex(0);
    form.closeExportWindow();
    form.DVDForm->CloseBitBtnClick();
    // Only one answer is prepared for this group. The four calls before it must ask nothing, which
    // the exact list of two questions further down confirms.
    prompter.answerButton(vx::PromptButton::No);
    form.DVDForm->close();
    ASSERT_TRUE(form.VideoExportRunning()) << "the test's video was made too fast";
    EXPECT_TRUE(form.DVDForm->isVisible());
    EXPECT_EQ(result.showings, 0);

    // Quitting asks even while the window is hidden by the desktop.
    form.DVDForm->hide();
    prompter.answerButton(vx::PromptButton::No);
    // False means that the close was refused, so the main window stays after the answer No.
    EXPECT_FALSE(form.close());
    const QString question = vx::ConfirmAbortVideoText("ENGLISH", false);
    EXPECT_EQ(prompter.messages(), (QStringList { question, question }));
    form.DVDForm->show();

    // A picture of the export window over the main window, once the bar has moved.
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    // Runs only when a folder for screenshots is set in the environment; the checks do not depend
    // on it.
    if (!shots.isEmpty()) {
        QElapsedTimer waited;
        waited.start();
        // Waits until the bar reaches 10, but no longer than 20 seconds.
        while (form.DVDForm->ProgressBar1->value() < 10 && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QImage shot = form.grab().toImage();
        QPainter painter(&shot);
        // Grabbing the main window leaves out other windows, so the export window is painted on
        // top. Its corner is converted to screen coordinates and back into those of the main
        // window, which puts it where it stands on the desktop.
        painter.drawPixmap(form.mapFromGlobal(form.DVDForm->mapToGlobal(QPoint(0, 0))), form.DVDForm->grab());
        painter.end();
        shot.save(shots + QStringLiteral("/export-window-ENGLISH.png"));
    }

    // Given up: the result follows, and the window goes.
    prompter.answerButton(vx::PromptButton::Yes);
    form.DVDForm->AbortBitBtnClick();
    ASSERT_TRUE(ended.size() > 0 || ended.wait(60000));
    // One showing in total: none of the earlier steps brought the result up, and giving up brings
    // it up once.
    EXPECT_EQ(result.showings, 1);
    EXPECT_FALSE(form.DVDForm->isVisible());
}

} // namespace
