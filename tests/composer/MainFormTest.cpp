/*
 * Builds main windows in a fresh folder, drives them through their widgets, actions and methods,
 * and checks the model, the files on disk and the messages. The make method fills the start-up
 * context, creates the window and puts hooks in place of program end, advertisement and modal
 * dialogs before it sets the program identity. A local ScriptedPrompter stands for message boxes
 * and file choosers: a test queues the answers before the call that asks and reads the messages
 * afterwards. Language and working folder belong to the whole process, so the fixture saves them
 * and puts them back. The layout calculations at the end are tested without a window.
 */
#include "composer/MainForm.h"
#include "common/AtomicFile.h"
#include "common/FileFixtures.h"
#include "common/Language.h"
#include "composer/DocumentOpening.h"
#include "composer/ExportForm.h"
#include "composer/GridDelegates.h"
#include "composer/MainFormLayout.h"
#include "composer/NewForm.h"
#include "composer/OpenForm.h"
#include "composer/StartupSequence.h"
#include "platform/AudioPreview.h"
#include "platform/JpegIO.h"
#include "platform/ScanSourceDialog.h"
#include "platform/Scanner.h"
#include "platform/ScriptedPrompter.h"
#include "show/ShowStore.h"
#include "show/SourceFolderLoader.h"
#include "support/DeadControls.h"
#include "support/OrientedPictures.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A main window as start-up makes it, with the installed texts, in a test
// folder; closing it does not end the test process.
class MainFormTest : public ::testing::Test {
protected:
    // Saves the language and the working folder before changing anything, because TearDown can put
    // back just what was read here. The tests run with the fresh folder as their working folder.
    void SetUp() override
    {
        m_savedLanguage = vx::CurrentLanguage();
        m_savedCwd = QDir::currentPath();
        m_root = vx::test::freshDir("mainform");
        QDir::setCurrent(m_root);
        ASSERT_TRUE(vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini"));
    }
    void TearDown() override
    {
        // The window goes first, so that whatever it still does while it is destroyed happens with
        // the test's folder and language in place.
        m_form.reset();
        QDir::setCurrent(m_savedCwd);
        vx::SetCurrentLanguage(m_savedLanguage);
        vx::LoadLanguageFile("/nonexistent/Language.ini");
    }

    // Each call replaces the window of the call before, so a reference returned earlier must not
    // be used after the next call. The new window is complete before the assignment destroys the
    // old one, so for a moment both exist.
    vx::TMainForm& make(const QString& language, bool archive = false, const QString& commandLineFolder = {})
    {
        vx::SetCurrentLanguage(language);
        // The archive flag decides both the program path here and the edition below; the two have
        // to agree on the mode.
        m_context.identity
            = vx::ProgramIdentity::fromInvocation(archive ? "/opt/kestrovian" : "/opt/vilmorix");
        m_context.dataFolder = m_root + "data/";
        m_context.commandLineFolder = commandLineFolder;
        m_context.edition = vx::ConfigureEdition(language, archive, false, m_root, "1.0");
        m_form = std::make_unique<vx::TMainForm>(m_context);
        // The hooks are set after construction and before SetProgramIdentity, so they already
        // apply to whatever that call starts. They write to the fixture, which outlives the
        // window.
        m_form->Terminate = [this](int code) { m_terminated = code; };
        m_form->ShowAdvertisement = [this](const QString&) { ++m_advertisements; };
        // Step 4 opens the export wizard: answered here, with no output chosen.
        m_form->ExecModal = [](QDialog*) { return int(QDialog::Accepted); };
        m_form->SetProgramIdentity(m_context.edition);
        return *m_form;
    }

    vx::StartupContext m_context;
    std::unique_ptr<vx::TMainForm> m_form;
    QString m_root;
    QString m_savedCwd;
    QString m_savedLanguage;
    // Minus 1 stands for "not ended", since the tests expect exit code 0 when the window closes.
    int m_terminated = -1;
    int m_advertisements = 0;
};

// Every caption a user can see on a page, checked for text.
QStringList emptyCaptions(QWidget* page)
{
    QStringList empty;
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        // isVisibleTo asks whether the button would show if the page did, so the result does not
        // depend on the page being on screen. A button with an icon needs no text.
        if (b->isVisibleTo(page) && b->text().trimmed().isEmpty() && b->icon().isNull()) {
            empty << b->objectName();
        }
    }
    for (QGroupBox* g : page->findChildren<QGroupBox*>()) {
        if (g->isVisibleTo(page) && g->title().trimmed().isEmpty() && g->objectName() != "ShutdownGroupBox") {
            empty << g->objectName();
        }
    }
    for (QLabel* l : page->findChildren<QLabel*>()) {
        // Labels that hold a value or a picture may be empty: those without an object name, those
        // whose name starts with LEADImage, and the two named here. Other labels need a text or a
        // pixmap.
        const bool holdsValueOrPicture = l->objectName().isEmpty() || l->objectName().startsWith("LEADImage")
            || l->objectName() == "AudioTrackLBL" || l->objectName() == "ImgFanwerden";
        if (!holdsValueOrPicture && l->isVisibleTo(page) && l->text().trimmed().isEmpty()
            && l->pixmap().isNull()) {
            empty << l->objectName();
        }
    }
    return empty;
}

TEST_F(MainFormTest, EveryStepAndMenuHasItsTextsInGermanAndEnglish)
{
    for (const QString language : { "GERMAN", "ENGLISH", "FRANCE" }) {
        vx::TMainForm& form = make(language);
        // A folder name, one empty row and a title are enough to pass the checks between the
        // steps: leaving step 1 needs a picture and entering step 4 needs a title. The folder need
        // not exist for this.
        form.model().FShowFolder = m_root + "Vilmora_0001";
        form.model().pictures().appendRow(vx::PictureRow {});
        form.TitleEdit->setText("Title");
        form.UpdateShowState();
        // Catches the message of a refused step change, which the assertion below prints to
        // explain why the page did not open.
        vx::ScriptedPrompter prompter;
        for (int step = 0; step < 4; ++step) {
            form.BrindeluxPageControl->setCurrentIndex(step);
            ASSERT_EQ(form.BrindeluxPageControl->currentIndex(), step)
                << prompter.messages().join("|").toStdString();
            QWidget* page = form.BrindeluxPageControl->widget(step);
            EXPECT_FALSE(form.BrindeluxPageControl->tabText(step).isEmpty())
                << language.toStdString() << step;
            EXPECT_EQ(emptyCaptions(page), QStringList()) << language.toStdString() << " step " << step;
            const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
            if (!shots.isEmpty()) {
                // At the size the window opens with on a screen large enough for it, laid out.
                form.resize(1180, 780);
                QCoreApplication::processEvents();
                form.grab().save(shots + QStringLiteral("/step%1-%2.png").arg(step + 1).arg(language));
            }
        }
        // Hidden menus are passed over, and so are separators and hidden entries, since the user
        // sees no text of theirs.
        for (QAction* menu : form.menuBar()->actions()) {
            if (menu->isVisible()) {
                EXPECT_FALSE(menu->text().isEmpty())
                    << language.toStdString() << menu->objectName().toStdString();
                for (QAction* entry : menu->menu()->actions()) {
                    EXPECT_TRUE(entry->isSeparator() || !entry->isVisible() || !entry->text().isEmpty())
                        << language.toStdString() << " " << entry->objectName().toStdString();
                }
            }
        }
    }
}

TEST_F(MainFormTest, ColumnCaptionsFollowTheLanguage)
{
    vx::TMainForm& english = make("ENGLISH");
    // The blanks at the end belong to the English captions and are compared exactly.
    EXPECT_EQ(english.model().pictures().headerCaption(vx::GFilename), "File    ");
    EXPECT_EQ(english.model().pictures().headerCaption(vx::GEffect), "Effect            ");
    EXPECT_EQ(english.model().pictures().headerCaption(vx::GQuality), "Picture Quality ");
    vx::TMainForm& german = make("GERMAN");
    EXPECT_EQ(german.model().pictures().headerCaption(vx::GFilename), "Datei");
    // The grids show the tables of the window's model directly, so a change in a table needs no
    // copying to reach the screen.
    EXPECT_EQ(german.InputGrid->model(), &german.model().pictures());
    EXPECT_EQ(german.AudioGrid->model(), &german.model().audio());
    EXPECT_EQ(german.OpenGrid->model(), &german.model().source());
}

TEST_F(MainFormTest, StepsShowOnlyWithAnOpenShowAndFixedValuesAreSet)
{
    vx::TMainForm& form = make("GERMAN");
    EXPECT_FALSE(form.BrindeluxPageControl->isVisible());
    EXPECT_FALSE(form.Vilmora1->isEnabled());
    EXPECT_EQ(form.model().FFramesPerSecond, 25);
    EXPECT_EQ(form.model().FTransitionFrames, 12);
    EXPECT_FALSE(form.model().FInitializing);
    EXPECT_EQ(form.windowTitle(), "Vilmorix");
    EXPECT_EQ(form.PicNrLabel->text(), "0");
    EXPECT_EQ(form.AudioTimeLabel->text(), "0 min");
    EXPECT_EQ(form.ShowCDSizeLabel->text(), "0 Mb");
    EXPECT_FALSE(form.btnTamborell->isVisible());
    EXPECT_TRUE(form.AdvGlowButton6->isEnabled());
    // Setting the folder alone does not touch the widgets; UpdateShowState brings them into line
    // with the model.
    form.model().FShowFolder = m_root + "Vilmora_0002";
    form.UpdateShowState();
    EXPECT_TRUE(form.BrindeluxPageControl->isVisible());
    EXPECT_TRUE(form.Vilmora1->isEnabled());

    // Ends the life of the first window, so form must not be used from here on.
    vx::TMainForm& archive = make("ENGLISH", true);
    EXPECT_TRUE(archive.btnTamborell->isVisible());
    EXPECT_TRUE(archive.Bildbearbeitung1->isVisible());
    EXPECT_FALSE(archive.AdvGlowButton6->isEnabled());
}

TEST_F(MainFormTest, CreatingWritesThePlayerLanguageFileAndTheFirstStartMarker)
{
    // Building the window is enough for the files checked below; no show has been created or
    // opened.
    vx::TMainForm& form = make("ENGLISH");
    EXPECT_TRUE(QFileInfo::exists(m_root + "FirstStart.ini"));
    EXPECT_TRUE(form.FShowsRoot.endsWith("/Brindeluxs/"));
    EXPECT_TRUE(QFileInfo::exists(form.FShowsRoot + "Language.ini"));
    EXPECT_TRUE(form.FDvdFolder.endsWith("Brindeluxs/DVD-Brindelux/"));
}

TEST_F(MainFormTest, SettingsControlsAndTheModelFollowEachOther)
{
    vx::TMainForm& form = make("GERMAN");
    // First direction, from the controls to the model. Turning full screen off also disables
    // ManuellCheckBox, since the test expects that control to depend on it.
    form.TitleEdit->setText("Sommer");
    form.FullscreenCheckBox->setChecked(false);
    EXPECT_EQ(form.model().settings().title, "Sommer");
    EXPECT_FALSE(form.model().settings().fullscreen);
    EXPECT_FALSE(form.ManuellCheckBox->isEnabled());

    // Starts from a copy of the present settings, so the other values stay as they are when the
    // whole set is handed back. This is the second direction, from the model to the controls.
    vx::ShowSettings s = form.model().settings();
    s.textOffset = 42;
    s.captionsVisible = true;
    s.burnMode = 1;
    form.model().setSettings(s);
    EXPECT_EQ(form.SpinEdit2->value(), 42);
    EXPECT_TRUE(form.TextCheckBox->isChecked());
    EXPECT_EQ(form.BurnModeGroup->checkedId(), 1);
}

TEST_F(MainFormTest, ShowSettingsMarkTheShowChangedProgramOptionsDoNot)
{
    vx::TMainForm& form = make("GERMAN");
    // Sets a known starting point, so that a later true can come just from the controls used
    // below.
    form.model().setShowModified(false);
    // A real click is used because setChecked would not emit the clicked signal. The burn mode
    // reaches the settings, and the show still counts as unchanged.
    form.BurnModeGroup->button(1)->click();
    form.ChkShutPC->setChecked(true);
    EXPECT_FALSE(form.model().showModified());
    EXPECT_EQ(form.model().settings().burnMode, 1);
    form.TextCheckBox->setChecked(true);
    EXPECT_TRUE(form.model().showModified());
}

TEST_F(MainFormTest, EmptyingTheTitleKeepsTheOldTitleWithAMessage)
{
    vx::TMainForm& form = make("ENGLISH");
    form.model().FShowTitle = "Summer";
    vx::ScriptedPrompter prompter;
    form.TitleEdit->setText("Summer 2026");
    EXPECT_EQ(form.model().FShowTitle, "Summer 2026");
    // Every text typed before was taken over at once, so the title kept is "Summer 2026" and not
    // the first one, "Summer".
    form.TitleEdit->clear();
    EXPECT_EQ(form.model().FShowTitle, "Summer 2026");
    EXPECT_EQ(prompter.messages(), QStringList { "Please type in a Name for this Brindelux" });
    EXPECT_TRUE(form.model().showModified());

    // An untitled show says nothing: it takes the box's text when it is saved.
    form.model().FShowTitle.clear();
    // Typing into an untitled show does not give it a title yet. If "x" had become the title,
    // clearing the box would bring a second message, and the count below would be 2.
    form.TitleEdit->setText("x");
    form.TitleEdit->clear();
    EXPECT_EQ(prompter.messages().size(), 1);
}

TEST_F(MainFormTest, ClosingWhileAVideoIsMadeAsksFirst)
{
    struct Case {
        bool answer;
        bool closes;
    } cases[] = { { false, false }, { true, true } };
    for (const Case& c : cases) {
        vx::TMainForm& form = make("GERMAN");
        // Makes the window believe that an export is running, so that closing has to go through
        // the question below.
        form.VideoExportRunning = [] { return true; };
        int asked = 0;
        form.ConfirmAbortVideo = [&] {
            ++asked;
            return c.answer;
        };
        // The fixture's value survives from one case to the next, so it is reset before the window
        // is closed.
        m_terminated = -1;
        form.close();
        EXPECT_EQ(asked, 1);
        // A refused close leaves the window on screen and the program running; an accepted one
        // hides it and ends the program with code 0.
        EXPECT_EQ(form.isVisible(), !c.closes);
        EXPECT_EQ(m_terminated, c.closes ? 0 : -1);
    }
}

TEST_F(MainFormTest, AdvertisementOnlyInTheSlideShowModeWithoutMarkerOrFolder)
{
    struct Case {
        bool archive;
        const char* folder;
        bool marker;
        int shown;
    } cases[] = {
        { false, "", false, 1 },
        { true, "", false, 0 },
        { false, "/pictures", false, 0 },
        { false, "", true, 0 },
    };
    for (const Case& c : cases) {
        m_advertisements = 0;
        // Removes what the pass before left in the data folder, above all the marker file. The
        // marker is then written before the window is made, so that it is there for the whole life
        // of the window.
        QDir(m_root + "data").removeRecursively();
        if (c.marker) {
            QDir().mkpath(m_root + "data");
            vx::test::writeRaw(m_root + "data/NoWer.ini", "");
        }
        vx::TMainForm& form = make("GERMAN", c.archive, c.folder);
        form.close();
        EXPECT_EQ(m_advertisements, c.shown) << c.archive << c.folder << c.marker;
        EXPECT_EQ(m_terminated, 0);
    }
}

TEST_F(MainFormTest, LeavingStepOneNeedsPictures)
{
    vx::TMainForm& form = make("ENGLISH");
    form.model().FShowFolder = m_root + "Brindelux_0001";
    form.UpdateShowState();
    vx::ScriptedPrompter prompter;
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    // The key goes straight to the window, so the test does not depend on which widget has the
    // focus.
    QCoreApplication::sendEvent(&form, &f10);
    EXPECT_EQ(form.BrindeluxPageControl->currentIndex(), 0);
    // The refusal depends on what is missing. The first F10 finds no source pictures either and
    // gives text 10031; with a source picture that has not joined the show, the second gives text
    // 10010.
    form.model().source().appendRow({ "a.jpg", "/x/a.jpg", {}, {}, {} });
    QCoreApplication::sendEvent(&form, &f10);
    EXPECT_EQ(prompter.messages(), QStringList({ vx::LangText(10031), vx::LangText(10010) }));
    // A tab picked with the mouse is checked the same way.
    form.BrindeluxPageControl->setCurrentIndex(2);
    EXPECT_EQ(form.BrindeluxPageControl->currentIndex(), 0);

    // A single row in the show's list is enough to let the step change through; the row may be
    // empty.
    form.model().pictures().appendRow(vx::PictureRow {});
    QCoreApplication::sendEvent(&form, &f10);
    EXPECT_EQ(form.BrindeluxPageControl->currentIndex(), 1);
    EXPECT_EQ(form.FCurrentStep, 1);
}

TEST_F(MainFormTest, StepKeysAndTheTitleCheck)
{
    vx::TMainForm& form = make("ENGLISH");
    form.model().FShowFolder = m_root + "Brindelux_0001";
    form.model().pictures().appendRow(vx::PictureRow {});
    form.UpdateShowState();
    vx::ScriptedPrompter prompter;
    // Sends one key press and returns the step shown afterwards, so that each line below reads as
    // key and result. Steps count from 0, so result 3 is step 4.
    const auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &e);
        return form.BrindeluxPageControl->currentIndex();
    };
    EXPECT_EQ(key(Qt::Key_F9), 0); // nothing before step 1
    EXPECT_EQ(key(Qt::Key_F10), 1);
    EXPECT_EQ(key(Qt::Key_F10), 2);
    EXPECT_EQ(key(Qt::Key_F10), 2); // no title yet
    EXPECT_EQ(prompter.messages(), QStringList { "Please type a Title for this Brindelux" });
    form.TitleEdit->setText("Lakes");
    EXPECT_EQ(key(Qt::Key_F10), 3);
    // The text typed in the box is the show's title once step 4 has been reached.
    EXPECT_EQ(form.model().FShowTitle, "Lakes");
    EXPECT_EQ(key(Qt::Key_F10), 3); // nothing after step 4
    EXPECT_EQ(key(Qt::Key_F9), 3);
    // F9 does not lead back from step 4, so the test picks the tab of step 3 to go on.
    form.BrindeluxPageControl->setCurrentIndex(2);
    EXPECT_EQ(key(Qt::Key_F9), 1);
}

TEST_F(MainFormTest, CtrlASelectsAllSourcePicturesAAloneDoesNot)
{
    vx::TMainForm& form = make("GERMAN");
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
        form.model().source().appendRow({ name, QString("/x/") + name, {}, {}, {} });
    }
    // The same event is sent twice and carries no Control modifier either time. Only the separate
    // Control press in between makes the difference, so the window has to remember that key from
    // its own press event.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(form.OpenGrid, &a);
    EXPECT_TRUE(form.OpenGrid->selectionModel()->selectedRows().isEmpty());
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(form.OpenGrid, &ctrl);
    QCoreApplication::sendEvent(form.OpenGrid, &a);
    EXPECT_EQ(form.OpenGrid->selectionModel()->selectedRows().size(), 3);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(form.OpenGrid, &esc);
    // Escape sets the cancel flag even though no folder is being loaded here.
    EXPECT_TRUE(form.FCancelLoad);
}

TEST_F(MainFormTest, CreateFillLeaveReopenAndDeleteAShow)
{
    vx::TMainForm& form = make("ENGLISH");
    const QString pictures = vx::test::freshDir("pictures");
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    vx::writeJpeg(image, pictures + "lake.jpg", 90);

    form.CreateNewShow("Lakes");
    EXPECT_TRUE(form.BrindeluxPageControl->isVisible());
    EXPECT_EQ(form.windowTitle(), "Brindelix : Lakes");
    const QString folder = form.model().FShowFolder;
    EXPECT_TRUE(folder.endsWith("Brindeluxs/Brindelux_0002")) << folder.toStdString(); // 0001 is the example
    EXPECT_FALSE(QFileInfo::exists(folder)); // made with the first picture

    // The store is called directly and not through a window command, so the test sets and clears
    // this flag and marks the show as changed itself.
    form.store().FAddingRows = true;
    EXPECT_EQ(form.store().AddPictureToShow(pictures + "lake.jpg", -1), 0);
    form.store().FAddingRows = false;
    form.model().markModified();
    EXPECT_EQ(form.PicNrLabel->text(), "1");

    form.CreateNewShow("Second"); // leaves Lakes, saving it
    EXPECT_EQ(form.model().pictures().count(), 0);
    // The list file proves that creating the second show saved the first one; nothing here saved
    // it by name.
    EXPECT_TRUE(QFileInfo::exists(folder + "/Pictures.ini"));

    // A show is opened by the name of its folder, not by its title or its full path.
    form.OpenShow(QFileInfo(folder).fileName());
    ASSERT_EQ(form.model().pictures().count(), 1);
    EXPECT_EQ(form.model().FShowTitle, "Lakes");
    EXPECT_EQ(form.TitleEdit->text(), "Lakes");
    EXPECT_EQ(form.windowTitle(), "Brindelix : Lakes");
    // Opening fills the controls and the list, and none of that may count as a change by the user.
    EXPECT_FALSE(form.model().showModified());

    vx::ScriptedPrompter prompter;
    // The show being deleted is the one that is open, so the steps disappear and the show is
    // marked to be discarded. No message is expected.
    form.DeleteShows({ QFileInfo(folder).fileName() });
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(form.BrindeluxPageControl->isVisible());
    EXPECT_TRUE(form.model().FDiscardShow);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(MainFormTest, DeletingRefusesFoldersOutsideTheShowsRoot)
{
    vx::TMainForm& form = make("GERMAN");
    const QString outside = m_root + "outside/";
    QDir().mkpath(outside);
    vx::test::writeRaw(outside + "keep.txt", "x");
    vx::ScriptedPrompter prompter;
    // Both names climb out of the shows folder by way of "..". Each is refused with a message of
    // its own, so one bad name does not end the run through the list.
    form.DeleteShows({ "../../outside", "../" + QFileInfo(m_root).fileName() });
    EXPECT_TRUE(QFileInfo::exists(outside + "keep.txt"));
    EXPECT_EQ(prompter.messages().size(), 2);
}

TEST_F(MainFormTest, SessionEndSavesTheShowWithoutAskingAnything)
{
    vx::TMainForm& form = make("ENGLISH");
    form.CreateNewShow("Evening");
    const QString folder = form.model().FShowFolder;
    vx::ShowSettings s = form.model().settings();
    // Both the settings and the model lose the title, which gives the session end a reason to
    // complain.
    s.title.clear(); // would make the save complain
    form.model().setSettings(s);
    form.model().FShowTitle.clear();
    form.model().markModified();
    vx::ScriptedPrompter prompter;
    form.SessionEnding();
    // Looks at all dialogs shown, not just at messages: nobody may be there to answer while a
    // session ends. The file in the data folder is the sign that the saving went ahead.
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_TRUE(QFileInfo::exists(m_root + "data/Generator.ini"));
}

TEST_F(MainFormTest, BrowsingAFolderFillsTheSourceGridAndPicturesJoinTheShow)
{
    vx::TMainForm& form = make("ENGLISH");
    const QString pictures = vx::test::freshDir("pictures");
    QImage image(300, 200, QImage::Format_RGB32);
    // The extension in capitals must be found as well, and the text file written below must be
    // left out, so three of the four files count.
    for (const char* name : { "a.jpg", "b.jpg", "c.JPG" }) {
        image.fill(QColor(name[0] * 2, 90, 160));
        vx::writeJpeg(image, pictures + name, 90);
    }
    vx::test::writeRaw(pictures + "notes.txt", "x");

    EXPECT_FALSE(form.AddAllBtn->isEnabled());
    // The spy is connected before the loading starts, so the signal cannot be missed. Waiting runs
    // the event loop, which delivers the results to the grid.
    QSignalSpy finished(form.LoadPicsThread, &vx::SourceFolderLoader::finished);
    form.LoadSourceFolder(pictures);
    ASSERT_TRUE(finished.wait(120000)); // only against a hang
    ASSERT_EQ(form.model().source().count(), 3);
    EXPECT_EQ(form.model().source().row(0).pic.height(), 70);
    EXPECT_TRUE(form.AddAllBtn->isEnabled());

    // Single or dropped pictures join the open show; nothing joins without one.
    form.AddPicturesToShow({ pictures + "a.jpg" });
    // The call without an open show changes nothing and raises no show of its own.
    EXPECT_EQ(form.model().pictures().count(), 0);
    form.CreateNewShow("Garden");
    form.AddPicturesToShow({ pictures + "a.jpg", pictures + "b.jpg" });
    EXPECT_EQ(form.model().pictures().count(), 2);
    EXPECT_TRUE(form.model().showModified());
    EXPECT_EQ(form.PicNrLabel->text(), "2");
    // The list file is already written when the pictures have joined, although the show still
    // counts as changed.
    EXPECT_TRUE(QFileInfo::exists(form.model().FShowFolder + "/Pictures.ini"));
}

TEST_F(MainFormTest, PictureListCommandsFromTheWindow)
{
    vx::TMainForm& form = make("ENGLISH");
    const QString pictures = vx::test::freshDir("listpictures");
    QImage image(300, 200, QImage::Format_RGB32);
    // Four source pictures in four slightly different colours: the letter's code, 97 for "a" up to
    // 100 for "d", serves as the red value.
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" }) {
        image.fill(QColor(name[0], 90, 160));
        vx::writeJpeg(image, pictures + name, 90);
    }
    form.CreateNewShow("Market");
    QSignalSpy finished(form.LoadPicsThread, &vx::SourceFolderLoader::finished);
    form.LoadSourceFolder(pictures);
    ASSERT_TRUE(finished.wait(120000)); // only against a hang
    EXPECT_FALSE(form.RemoveMarkedBtn->isEnabled());

    vx::ScriptedPrompter prompter;
    form.OpenGrid->clearSelection();
    form.BtnAddMarkedClick();
    EXPECT_EQ(prompter.messages(), QStringList { vx::LangText(10004) });
    // Rows 0 and 2 are chosen one after the other, each added to the selection. The two marked
    // pictures and then all four make the six expected below, with "a" and "c" in the list twice.
    form.OpenGrid->selectionModel()->select(
        form.model().source().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.OpenGrid->selectionModel()->select(
        form.model().source().index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.BtnAddMarkedClick();
    form.BtnAddAllClick();
    ASSERT_EQ(form.model().pictures().count(), 6);
    EXPECT_TRUE(form.RemoveMarkedBtn->isEnabled());
    EXPECT_EQ(form.ZielfensterLabel->text(), "In the show: 6 pictures");

    // Removing asks first; No keeps everything.
    form.InputGrid->selectRow(1);
    // The answer is queued before the command that asks for it. With No the list keeps its six
    // rows; with Yes the selected row goes and five are left.
    prompter.answerButton(vx::No);
    form.BtnRemoveMarkedClick();
    EXPECT_EQ(form.model().pictures().count(), 6);
    prompter.answerButton(vx::Yes);
    form.BtnRemoveMarkedClick();
    EXPECT_EQ(form.model().pictures().count(), 5);

    // Moving and sorting through the window.
    form.InputGrid->selectRow(4);
    form.MoveUpBtnClick(-1);
    EXPECT_EQ(form.InputGrid->selectionModel()->selectedRows().first().row(), 3);
    for (QAction* entry : form.SortDSPopup->actions()) {
        // The entry is found by the number in its action data, which does not change with the
        // language as its caption does.
        if (entry->data().toInt() == 617) {
            entry->trigger();
        }
    }
    QStringList names;
    for (const vx::PictureRow& row : form.model().pictures().rows()) {
        names << row.fileName;
    }
    EXPECT_EQ(names, (QStringList { "a", "A_1", "b", "C_1", "d" })); // copies of a name get a number

    // Removing everything asks its own question and empties the list.
    prompter.answerButton(vx::Yes);
    form.BtnRemoveAllClick();
    // Emptying the list also marks the show to be discarded and switches off the buttons that need
    // a row.
    EXPECT_EQ(form.model().pictures().count(), 0);
    EXPECT_TRUE(form.model().FDiscardShow);
    EXPECT_FALSE(form.MoveUpBtn->isEnabled());
}

TEST_F(MainFormTest, TimesEffectsAndCaptionsOfManyPictures)
{
    vx::TMainForm& form = make("ENGLISH");
    const QString pictures = vx::test::freshDir("settingpictures");
    QImage image(300, 200, QImage::Format_RGB32);
    QStringList files;
    for (const char* name : { "summer_at_sea.jpg", "b.jpg", "c.jpg" }) {
        image.fill(QColor(name[0], 90, 160));
        vx::writeJpeg(image, pictures + name, 90);
        files << pictures + name;
    }
    form.CreateNewShow("Settings");
    form.AddPicturesToShow(files);
    ASSERT_EQ(form.model().pictures().count(), 3);
    // Reads one column of all three rows through the edit role, so a comparison covers the changed
    // rows and the untouched ones together.
    const auto column = [&](vx::PictureColumn c) {
        QStringList values;
        for (int i = 0; i < 3; ++i) {
            values << form.model().pictures().index(i, c).data(Qt::EditRole).toString();
        }
        return values;
    };

    vx::ScriptedPrompter prompter;
    // The refusal comes first, so the old times prove that nothing was written before the question
    // was answered.
    prompter.answerButton(vx::No);
    form.TimeEntryClick(661); // all pictures: 5 sec, refused
    EXPECT_EQ(column(vx::GTime), (QStringList { "4 sec", "4 sec", "4 sec" }));
    prompter.answerButton(vx::Yes);
    form.TimeEntryClick(661);
    EXPECT_EQ(column(vx::GTime), (QStringList { "5 sec", "5 sec", "5 sec" }));
    // The label stands 3 seconds above the sum of the times: 5 + 5 + 5 = 15 gives 18, and after
    // the change to 7 seconds below, 17 gives 20.
    EXPECT_EQ(form.ShowTimeLabel->text(), "ca. 18 sec");

    // Selected-only entries need a selection.
    form.InputGrid->clearSelection();
    // No answer is queued for this call: without a selection there is a message instead of a
    // question.
    form.EffectEntryClick(632);
    EXPECT_EQ(prompter.messages().last(), "First select one or more Pictures");
    form.InputGrid->selectRow(0);
    prompter.answerButton(vx::Yes);
    // With row 0 selected, this call covers rows 1 and 2 and the next one covers row 0. Only both
    // together give "Random" in all three rows.
    form.EffectEntryClick(633); // unselected pictures: random
    prompter.answerButton(vx::Yes);
    form.EffectEntryClick(632); // selected pictures: random
    EXPECT_EQ(column(vx::GEffect), (QStringList { "Random", "Random", "Random" }));
    prompter.answerButton(vx::Yes);
    form.EffectEntryClick(634);
    EXPECT_EQ(column(vx::GEffect), (QStringList { "deactivated", "deactivated", "deactivated" }));

    prompter.answerButton(vx::Yes);
    // Just the selected row gets a caption. It is made from the file name: underscores turn into
    // blanks and each word gets a capital, so summer_at_sea becomes "Summer At Sea".
    form.TextEntryClick(646); // selected pictures: file name as caption
    EXPECT_EQ(column(vx::GText), (QStringList { "Summer At Sea", "", "" }));
    EXPECT_EQ(form.TextEdit->text(), "Summer At Sea");
    form.TextEdit->setText("Beach");
    form.TextEditChange();
    EXPECT_EQ(column(vx::GText).first(), "Beach");

    // Grid edits are checked against the column's rules.
    auto& table = form.model().pictures();
    // A refused value leaves the cell as it was. An accepted "7" is stored with its unit, as "7
    // sec".
    EXPECT_FALSE(table.setData(table.index(1, vx::GTime), "0"));
    EXPECT_TRUE(table.setData(table.index(1, vx::GTime), "7"));
    EXPECT_EQ(column(vx::GTime)[1], "7 sec");
    EXPECT_EQ(form.ShowTimeLabel->text(), "ca. 20 sec"); // a typed time counts at once
    // Effect names are matched with their capitals, so "fade" is refused and "Fade" is taken.
    EXPECT_FALSE(table.setData(table.index(1, vx::GEffect), "fade"));
    EXPECT_TRUE(table.setData(table.index(1, vx::GEffect), "Fade"));

    // The settings dialog of one picture: OK writes its values back, Cancel nothing.
    const auto answerDialog = [&](bool ok) {
        // The dialog blocks its caller while it is open, so the answer has to be queued first. The
        // zero timer fires in the dialog's own event loop, fills the fields and closes it.
        QTimer::singleShot(0, &form, [&form, ok] {
            vx::TFEffectSelect* dialog = form.FEffectSelect;
            dialog->setTimeText("9");
            dialog->setCaption("Harbour");
            dialog->setEffectName("Pixelate");
            ok ? dialog->accept() : dialog->reject();
        });
    };
    // Cancel comes first, so the values checked after it are still the old ones; after OK they
    // could not tell a leak from a proper change.
    answerDialog(false);
    form.OpenPictureSettings(2, true);
    EXPECT_EQ(column(vx::GText)[2], "");
    EXPECT_EQ(column(vx::GTime)[2], "5 sec");
    answerDialog(true);
    form.OpenPictureSettings(2, true);
    EXPECT_EQ(column(vx::GText)[2], "Harbour");
    EXPECT_EQ(column(vx::GTime)[2], "9 sec");
    EXPECT_EQ(column(vx::GEffect)[2], "Pixelate");
    EXPECT_EQ(form.TextEdit->text(), "Harbour");

    // Turning the current picture replaces its file, turned, under the same name.
    form.model().FCurrentRow = 0;
    const QString turned = form.model().pictures().row(0).path;
    form.turnCurrentPicture(vx::PictureTurn::RotateRight);
    const vx::JpegHeader header = vx::readJpegHeader(turned);
    EXPECT_EQ(QSize(header.width, header.height), QSize(200, 300));
    // The intermediate file must be gone once the turned picture has taken the place of the old
    // one.
    EXPECT_FALSE(QFileInfo::exists(turned + ".turning"));
}

TEST_F(MainFormTest, APhonePortraitIsShownUprightAndTurnedFromUpright)
{
    vx::TMainForm& form = make("ENGLISH");
    const QString pictures = vx::test::freshDir("phonepictures");
    // The table counts from 0, so index 5 is orientation 6.
    const auto& portrait = vx::test::kOrientationCases[5]; // 6: stored a quarter turned
    form.CreateNewShow("Phone");
    form.AddPicturesToShow({ vx::test::writeOrientedJpeg(pictures + "phone.jpg", portrait.orientation) });
    ASSERT_EQ(form.model().pictures().count(), 1);
    EXPECT_EQ(vx::test::uprightProblem(form.model().pictures().row(0).thumb, portrait), "")
        << "grid thumbnail";

    // Turning right starts from what the user sees: the red corner, seen at
    // the top right, moves to the bottom right. The file holds the turned
    // pixels and says they are upright, so nothing turns them again.
    form.model().FCurrentRow = 0;
    const QString path = form.model().pictures().row(0).path;
    form.turnCurrentPicture(vx::PictureTurn::RotateRight);
    const vx::JpegHeader header = vx::readJpegHeader(path);
    EXPECT_EQ(header.orientation, 1);
    // Seen upright the picture is 32 wide and 48 high, so a right turn gives 48 by 32. Turning the
    // stored pixels without minding the orientation tag would give 32 by 48 instead.
    EXPECT_EQ(header.size(), QSize(48, 32));
    const auto& turned = vx::test::kOrientationCases[2]; // red bottom right, blue bottom left
    EXPECT_EQ(vx::test::uprightProblem(vx::decodeJpeg(path), turned), "") << "turned file";
    // The thumbnail in the grid has to be renewed along with the file; it is compared with the
    // same expected corners.
    EXPECT_EQ(vx::test::uprightProblem(form.model().pictures().row(0).thumb, turned), "")
        << "turned thumbnail";
}

TEST_F(MainFormTest, AScannedPictureJoinsTheShow)
{
    // Only SANE's test backend, through a private configuration folder.
    const QString sane = vx::test::freshDir("sane-mainform");
    vx::test::writeRaw(sane + "dll.conf", "test\n");
    vx::test::writeRaw(sane + "test.conf",
        "number_of_devices 1\nmode Gray\ndepth 8\nresolution_min 1.0\nresolution_max 1200.0\n"
        "resolution_quant 1.0\nresolution 50.0\ngeometry_min 0.0\ngeometry_max 200.0\n"
        "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 40.0\nbr_y 30.0\n");
    // Set before the window exists, so that SANE reads the private folder when it first starts up.
    qputenv("SANE_CONFIG_DIR", sane.toLocal8Bit());

    vx::TMainForm& form = make("ENGLISH");
    form.CreateNewShow("Scans");
    vx::ScriptedPrompter prompter;
    // Replaces the dialog that asks for a scanner: it takes the first device found, or nothing
    // when the list is empty.
    vx::ScanSourceDialog::installChooser(
        [](const std::vector<vx::ScanDevice>& devices, const QString&) -> std::optional<QString> {
            return devices.empty() ? std::nullopt : std::optional<QString>(devices.front().name);
        });
    // The source is chosen before the scan, because scanning uses the choice kept in Scanner and
    // the test wants no question at that point.
    form.ScanQuelle1Click();
    EXPECT_FALSE(vx::Scanner::chosenSource().isEmpty());
    form.ScanStart1Click();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("|").toStdString();
    ASSERT_EQ(form.model().pictures().count(), 1);
    EXPECT_TRUE(QFileInfo::exists(form.model().pictures().row(0).path));
    EXPECT_FALSE(QFileInfo::exists(vx::ScannedPictureName(form.FAppDataFolder))); // the scan file went

    // The chooser, the chosen source and the variable apply to the whole process, so they are
    // taken back for the tests that follow.
    vx::ScanSourceDialog::installChooser({});
    vx::Scanner::setChosenSource(QString());
    qunsetenv("SANE_CONFIG_DIR");
}

// One second of silence as 16-bit stereo PCM at 44100 Hz.
QByteArray silentWav()
{
    // Two bytes for each sample of each channel: 44100 * 2 * 2 = 176400 bytes for the second.
    const quint32 rate = 44100, channels = 2, bytes = rate * channels * 2;
    QByteArray wav;
    // Both helpers copy the number in the machine's own byte order. The WAV format wants the low
    // byte first, so this relies on a little-endian machine.
    const auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav += "RIFF";
    // The size of what follows this field: 4 bytes for "WAVE", 24 for the format block with its
    // header, 8 for the header of the data block, together 36, and then the samples.
    u32(36 + bytes);
    wav += "WAVEfmt ";
    // The format block holds 16 bytes: PCM as type 1, the channels, the sample rate, the bytes per
    // second, the bytes per sample frame (4 here) and the bits per sample. The order of these
    // calls is the layout of the file.
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    wav += "data";
    u32(bytes);
    wav.append(QByteArray(bytes, '\0'));
    return wav;
}

TEST_F(MainFormTest, MusicJoinsTheShowAndTheInfoFollows)
{
    vx::TMainForm& form = make("ENGLISH");
    form.CreateNewShow("Sounds");
    const QString music = vx::test::freshDir("music");
    for (const char* name : { "quiet.wav", "calm.wav", "still.wav" }) {
        vx::test::writeRaw(music + name, silentWav());
    }
    vx::ScriptedPrompter prompter;
    // The files are queued before the click, because the button opens the file chooser at once and
    // takes its answer from here.
    prompter.answerFiles({ music + "quiet.wav", music + "calm.wav", music + "still.wav" });
    form.AddMusicBitBtn->click();
    ASSERT_EQ(form.model().audio().count(), 3) << prompter.messages().join("|").toStdString();
    EXPECT_TRUE(QFileInfo::exists(form.model().FShowFolder + "/quiet.wav"));
    EXPECT_EQ(form.AudioCountLabel->text(), "3");
    EXPECT_FALSE(form.AudioTimeLabel->text().isEmpty());

    // A row dragged onto another goes before it; below the last row, to the end.
    const QString list = form.model().FShowFolder + "/Audio.ini";
    // Starting from quiet, calm, still, the first row goes before row 2, which gives calm, quiet,
    // still. The order is read from the list file, so each move has to be saved straight away.
    form.MoveMusicRow(0, 2);
    EXPECT_EQ(vx::readLineFile(list), (QStringList { "calm.wav", "quiet.wav", "still.wav" }));
    form.MoveMusicRow(2, 0);
    EXPECT_EQ(vx::readLineFile(list), (QStringList { "still.wav", "calm.wav", "quiet.wav" }));
    form.MoveMusicRow(0, -1);
    EXPECT_EQ(vx::readLineFile(list), (QStringList { "calm.wav", "quiet.wav", "still.wav" }));

    // The preview plays the selected row and stops on Stop.
    form.AudioGrid->selectRow(1);
    // The button plays the selected row, so the selection has to come first.
    form.PlayBitBtn->click();
    EXPECT_TRUE(form.MediaPlayer1->isPlaying());
    form.StopBitBtn->click();
    EXPECT_FALSE(form.MediaPlayer1->isPlaying());
}

// A show of two pictures, for the tests of the per-picture settings.
void addTwoPictures(vx::TMainForm& form, const QString& folderName)
{
    const QString pictures = vx::test::freshDir(folderName);
    QImage image(300, 200, QImage::Format_RGB32);
    QStringList files;
    for (const char* name : { "dawn.jpg", "dusk.jpg" }) {
        // Both names start with "d", so the second letter makes the difference in colour: 97 * 2 =
        // 194 for "dawn" and 117 * 2 = 234 for "dusk", both still within 255.
        image.fill(QColor(name[1] * 2, 90, 160));
        vx::writeJpeg(image, pictures + name, 90);
        files << pictures + name;
    }
    form.CreateNewShow("Picture settings");
    form.AddPicturesToShow(files);
}

// What the picture's settings dialog showed when it opened; it answers OK.
struct DialogSeen {
    // The count tells a dialog that did not open from one that opened with empty fields, and it
    // would also show a second answer.
    int opened = 0;
    QString time, caption, effect, fileName;
};
// Has to be called before the action that opens the dialog, once for each opening. The timer keeps
// references to the form and to seen, so both must still exist when it fires. With the form as its
// context, the timer is dropped if the window goes first.
void answerPictureDialog(vx::TMainForm& form, DialogSeen& seen)
{
    QTimer::singleShot(0, &form, [&form, &seen] {
        vx::TFEffectSelect* dialog = form.FEffectSelect;
        ++seen.opened;
        seen.time = dialog->timeText();
        seen.caption = dialog->caption();
        seen.effect = dialog->effectName();
        seen.fileName = dialog->FilenameLabel->text();
        dialog->accept();
    });
}

TEST_F(MainFormTest, EnterAfterEditingACellShowsTheNewValueAndApplyKeepsIt)
{
    vx::TMainForm& form = make("ENGLISH");
    addTwoPictures(form, "enterpictures");
    ASSERT_EQ(form.model().pictures().count(), 2);
    vx::ScriptedPrompter prompter;
    const struct {
        vx::PictureColumn column;
        QString typed;
        QString stored;
    } cases[] = {
        { vx::GTime, "9", "9 sec" },
        { vx::GEffect, "Pixelate", "Pixelate" },
        { vx::GText, "Harbour", "Harbour" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QModelIndex cell = form.model().pictures().index(1, c.column);
        form.InputGrid->selectRow(1);
        form.InputGrid->setCurrentIndex(cell);
        form.InputGrid->edit(cell);
        QWidget* editor = nullptr;
        // Qt makes the cell editor a child of the grid's viewport. Just the direct children count,
        // so the line edit inside a combo box is not mistaken for the editor.
        for (QWidget* child :
            form.InputGrid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            editor = child->isVisible() ? child : editor;
        }
        ASSERT_NE(editor, nullptr);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // An editable box takes free text; a fixed one can just pick an entry from its list.
            combo->isEditable() ? combo->setEditText(c.typed)
                                : combo->setCurrentIndex(combo->findText(c.typed));
        } else {
            ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
            static_cast<QLineEdit*>(editor)->setText(c.typed);
        }
        DialogSeen seen;
        // The return key stores the cell and opens the settings dialog in one go, so the answer
        // has to be waiting already.
        answerPictureDialog(form, seen);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(seen.opened, 1);
        const vx::PictureRow row = form.model().pictures().row(1);
        // The dialog shows the time as a bare number while the row holds it with the unit: "9"
        // against "9 sec".
        EXPECT_EQ(seen.time + " sec", row.time);
        EXPECT_EQ(seen.caption, row.text);
        EXPECT_EQ(seen.effect, row.effect);
        // The dialog was closed with OK, so its values were written back. Had it opened before the
        // cell was stored, it would have brought back the old value here.
        EXPECT_EQ(form.model().pictures().index(1, c.column).data(Qt::EditRole).toString(), c.stored);
        QCoreApplication::processEvents(); // the editor's own late hand-over changes nothing
        EXPECT_EQ(form.model().pictures().index(1, c.column).data(Qt::EditRole).toString(), c.stored);
    }
}

TEST_F(MainFormTest, ATypedTimeTheShowCannotTakeKeepsTheOldOneWithAMessage)
{
    vx::TMainForm& form = make("ENGLISH");
    addTwoPictures(form, "typedtimes");
    vx::ScriptedPrompter prompter;
    auto* delegate = qobject_cast<vx::ComboDelegate*>(form.InputGrid->itemDelegateForColumn(vx::GTime));
    ASSERT_NE(delegate, nullptr);
    const QModelIndex cell = form.model().pictures().index(0, vx::GTime);
    const struct {
        const char* typed;
        const char* kept;
        bool told;
    } cases[] = {
        { "12", "12 sec", false },
        { "751", "12 sec", true },
        { "0", "12 sec", true },
        { "750 sec", "750 sec", false },
    };
    for (const auto& c : cases) {
        // Drops the messages of the case before, so that each comparison below covers one typed
        // value.
        prompter.clear();
        QComboBox editor;
        editor.setEditable(true);
        editor.setEditText(c.typed);
        // A loose combo box takes the place of the cell editor. The delegate just needs the
        // widget, the table and the cell, so no editor has to be open in the grid.
        delegate->setModelData(&editor, &form.model().pictures(), cell);
        // Pending events are handled before the messages are read, so a message that is shown a
        // little later counts as well.
        QCoreApplication::processEvents();
        EXPECT_EQ(cell.data(Qt::EditRole).toString(), c.kept) << c.typed;
        EXPECT_EQ(
            prompter.messages(), c.told ? QStringList { vx::TimeOutOfRangeText("ENGLISH") } : QStringList())
            << c.typed;
    }
    EXPECT_EQ(vx::TimeOutOfRangeText("ENGLISH"), "Please enter a display time from 1 to 750 seconds.");
}

TEST_F(MainFormTest, DoubleClickAndTheMenuEntriesOpenThePictureSettings)
{
    vx::TMainForm& form = make("ENGLISH");
    addTwoPictures(form, "dblpictures");
    vx::ScriptedPrompter prompter;
    const auto fileNameOf = [&form](int row) { return form.model().pictures().row(row).fileName; };

    // Double-click on the second row.
    form.InputGrid->selectRow(0);
    DialogSeen seen;
    answerPictureDialog(form, seen);
    const QRect second = form.InputGrid->visualRect(form.model().pictures().index(1, vx::GFilename));
    // A double-click as the desktop delivers it: press, release, press, double-click, release.
    QWidget* viewport = form.InputGrid->viewport();
    const QPoint at = second.center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // Built by hand so that the sequence holds exactly one double-click event, with its global
    // position, between a press and a release.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &doubleClick);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    ASSERT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.fileName, fileNameOf(1));
    EXPECT_EQ(form.model().FCurrentRow, 1);

    // The menu entry takes the current picture.
    form.InputGrid->setCurrentIndex(form.model().pictures().index(0, vx::GFilename));
    // Starts the record afresh; otherwise the count would reach 2 and the file name could be left
    // from the opening before.
    seen = {};
    answerPictureDialog(form, seen);
    form.EinstellungenfraktuellesBild1->trigger();
    ASSERT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.fileName, fileNameOf(0));

    // The grid's pop-up entry takes the row it was opened on, with the menu entry's caption.
    ASSERT_NE(form.PopupPictureSettings, nullptr);
    EXPECT_TRUE(form.Copypopup->actions().contains(form.PopupPictureSettings));
    // Sends the signal that a right click would cause, with a point on the second row. The current
    // row is still the first, so opening the second one proves that the position decides.
    emit form.InputGrid->customContextMenuRequested(second.center());
    EXPECT_EQ(form.PopupPictureSettings->text(), "Settings for active picture");
    EXPECT_TRUE(form.PopupPictureSettings->isEnabled());
    // The pop-up menu is closed before its entry is triggered, as it would be after a user's
    // choice.
    form.Copypopup->hide();
    seen = {};
    answerPictureDialog(form, seen);
    form.PopupPictureSettings->trigger();
    ASSERT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.fileName, fileNameOf(1));
}

TEST_F(MainFormTest, F1InTheShowDialogsOpensTheHelpFile)
{
    vx::TMainForm& form = make("ENGLISH");
    vx::ScriptedPrompter prompter;
    // The expected message contains the full path, which the window puts together from these three
    // parts.
    const QString help = form.FProgramFolder + form.FHelpFolder + form.FHelpFileName;
    for (QDialog* dialog :
        std::initializer_list<QDialog*> { form.OpenForm(), form.NewForm(), form.ExportForm() }) {
        SCOPED_TRACE(dialog->metaObject()->className());
        prompter.clear();
        // The key goes to a widget inside the dialog, the list if there is one and otherwise the
        // input line, so F1 has to work from where a user would type it.
        QWidget* focus = dialog->findChild<QListWidget*>();
        if (!focus) {
            focus = dialog->findChild<QLineEdit*>();
        }
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_F1);
        // The help file goes to the desktop, which offers no program for it
        // here, and the user is told so.
        EXPECT_EQ(prompter.messages(), QStringList { vx::NoProgramForDocumentText(vx::kEnglish, help) });
    }
}

TEST_F(MainFormTest, PictureDialogsStartInThePicturesOrHomeFolderNotTheWorkingFolder)
{
    vx::TMainForm& form = make("ENGLISH");
    form.CreateNewShow("Start folder");
    // An empty value means that no folder has been used yet, which is when the default folder
    // counts.
    form.model().FPicSource.clear();
    vx::ScriptedPrompter prompter;
    // No answer is queued for the two choosers. They are recorded all the same, with the start
    // folder as their caption.
    form.OrdnermitBildernffnen1Click();
    form.einzelneBilderffnen1Click();
    ASSERT_EQ(prompter.shown().size(), 2u);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/";
    const QString home = QDir::homePath() + "/";
    for (const auto& shown : prompter.shown()) {
        // Which of the two it is depends on the machine, so both are accepted.
        EXPECT_TRUE(shown.caption == pictures || shown.caption == home) << shown.caption.toStdString();
        // The fixture made its fresh folder the working folder, so a chooser that fell back on the
        // working folder would be noticed.
        EXPECT_NE(QDir(shown.caption).absolutePath(), QDir::currentPath());
    }
    // A folder used before is where they start next time.
    const QString used = vx::test::freshDir("usedpictures");
    form.model().FPicSource = used;
    prompter.clear();
    form.OrdnermitBildernffnen1Click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, used);
}

TEST_F(MainFormTest, EveryColumnHeaderIsReadableAtTheDefaultSize)
{
    // The size the window opens with (on a small screen its smallest) and its designed size.
    for (const auto& [language, size] : { std::pair<QString, QSize> { "GERMAN", {} }, { "ENGLISH", {} },
             { "GERMAN", { 1180, 780 } }, { "ENGLISH", { 1180, 780 } } }) {
        SCOPED_TRACE(language.toStdString());
        vx::TMainForm& form = make(language);
        // An empty QSize is not valid, so those two cases keep the size the window opened with.
        if (size.isValid()) {
            form.resize(size);
        }
        form.model().FShowFolder = m_root + "Vilmora_0001";
        form.model().pictures().appendRow(vx::PictureRow {});
        form.TitleEdit->setText("Title");
        form.UpdateShowState();
        for (int step : { 0, 1 }) {
            form.BrindeluxPageControl->setCurrentIndex(step);
            // Lets the layout settle after the step change; widths read earlier could belong to
            // the old page.
            QCoreApplication::processEvents();
            // The commands under the show's pictures keep their whole captions too.
            for (QPushButton* command :
                { form.SortDSButton, form.EntfButton, form.TimeButton, form.EffectButton, form.TextButton }) {
                // The buttons stand on the first page, so their width is checked just there. For
                // step 1 the first half of the condition is already true.
                EXPECT_TRUE(step != 0 || command->width() >= command->sizeHint().width())
                    << command->objectName().toStdString();
            }
            for (QTableView* grid : { form.OpenGrid, form.InputGrid, form.AudioGrid }) {
                // A grid on a page that is not shown has no settled widths to check; it gets its
                // turn in the step that shows it.
                if (!grid->isVisible()) {
                    continue;
                }
                QHeaderView* header = grid->horizontalHeader();
                for (int column = 0; column < grid->model()->columnCount(); ++column) {
                    if (grid->isColumnHidden(column)) {
                        continue;
                    }
                    const QString caption
                        = grid->model()->headerData(column, Qt::Horizontal).toString().trimmed();
                    // The caption with the header's own margins, never elided.
                    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                        << grid->objectName().toStdString() << " " << caption.toStdString();
                    // The folder's pictures have few columns: all of them are in sight.
                    if (grid == form.OpenGrid) {
                        // The position of the left edge plus the width is the right edge, which
                        // has to lie within the visible part of the header. With the grid scrolled
                        // or too narrow the sum would exceed it.
                        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column),
                            header->viewport()->width())
                            << caption.toStdString();
                    }
                }
            }
        }
    }
}

TEST(MainFormLayout, InfoBoxAndEffectBar)
{
    // With the first argument true the box needs a height of at least 454, and 453 is one too few.
    // With false the size does not hide it, as 100 shows.
    EXPECT_FALSE(vx::InfoBoxVisible(true, 453));
    EXPECT_TRUE(vx::InfoBoxVisible(true, 454));
    EXPECT_TRUE(vx::InfoBoxVisible(false, 100));
    // The step lies between 540 and 541: of the 1200 given, the bar leaves 412 free at 540 (788
    // wide) and just 197 at 541 (1003 wide).
    EXPECT_EQ(vx::EffectBarWidth(540, 1200), 788);
    EXPECT_EQ(vx::EffectBarWidth(541, 1200), 1003);
}

} // namespace

TEST_F(MainFormTest, NothingAUserCanClickIsDead)
{
    for (bool archive : { false, true }) {
        SCOPED_TRACE(archive ? "photo-archive mode" : "slide-show mode");
        vx::TMainForm& form = make("ENGLISH", archive);
        // An empty list means that no dead control was found. The start page is checked before a
        // show exists, when many commands have nothing to work on.
        EXPECT_EQ(vx::test::deadControls(&form), QStringList()) << "start page";
        const QString pictures = vx::test::freshDir("deadcontrols");
        // The show gets a title here and a picture below, which is what the step checks ask for,
        // so all four pages can be opened in the loop.
        form.CreateNewShow("Controls");
        form.AddPicturesToShow({ vx::test::writeOrientedJpeg(pictures + "a.jpg", 1) });
        ASSERT_EQ(form.model().pictures().count(), 1);
        for (int step = 0; step < 4; ++step) {
            form.findChild<QTabWidget*>()->setCurrentIndex(step);
            EXPECT_EQ(vx::test::deadControls(&form), QStringList()) << "step " << step + 1;
        }
    }
}
