/*
 * Exercises the picture editor's form through its public controls, with real files in fresh
 * folders and no modal loop. The Editor helper shows the form through ShowEditor with ExecModal
 * replaced, then the tests open pictures, commit edits or click controls, and compare widgets,
 * session and files on disk. Questions to the user are answered from a scripted queue, so answers
 * have to be queued before the action that asks, in the order of the questions. Much of the
 * checking concerns one promise: the user's file changes only when a save was agreed to, while
 * edits live in a work copy.
 */
#include "editor/BildModulForm.h"
#include "support/DeadControls.h"
#include "support/PictureKinds.h"
#include "support/QuadrantPicture.h"

#include "EditorFixtures.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "editor/EditorLists.h"
#include "editor/EditorTexts.h"
#include "editor/PictureView.h"
#include "imaging/PictureInfo.h"
#include "platform/ExifData.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "platform/TBitBtnNew.h"
#include "platform/WindowPos.h"

#include <QActionGroup>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using vx::TBildModulForm;
using namespace vx::test;

// The position decides the use: entry 6 becomes the header picture, entry 8 the wizard picture and
// entry 10, the last, the help file. The other entries are fillers that keep these positions
// right.
const QStringList kEditions { "e1", "e2", "e3", "e4", "e5", "e6", "m_header.jpg", "e8", "wizard.jpg", "e10",
    "help.chm" };

// Shows the editor through its entry point without a modal loop.
struct Editor {
    // Language 1 gives German texts and 2 English. With an empty editFile the form starts without
    // a picture.
    explicit Editor(bool reduced, int language = 2, const QString& editFile = QString(),
        const QString& backCaption = "Back to the show")
    {
        // Has to be set before ShowEditor, which calls it in place of a modal loop. It captures
        // this, so an Editor must stay where it was built and not be copied or moved.
        form.ExecModal = [this](QDialog* d) {
            ++shown;
            d->show();
            return 0;
        };
        // A fixed size before showing gives the layout and the fitted zoom a known space to work
        // with.
        form.resize(1180, 800);
        form.ShowEditor(editFile, "Vilmorix", kEditions, "vilmorix", backCaption, QColor(222, 230, 247), QColor(142, 172, 229), true, reduced, language);
        // Lets pending show and layout events run, so that visibility and geometry are settled
        // when a test looks at them.
        QCoreApplication::processEvents();
    }
    TBildModulForm form;
    // Counts the ExecModal calls, which is how a test tells a second showing of the same form from
    // the first.
    int shown = 0;
};

// Reads the names from the list's model in row order, so a comparison covers both the order and
// what the list displays.
QStringList displayNames(TBildModulForm& form)
{
    QStringList names;
    for (int row = 0; row < form.listModel().rowCount(); ++row) {
        names << form.listModel().index(row).data().toString();
    }
    return names;
}

TEST(EffectButtonRowHeight, FollowsModeAndScreen)
{
    struct Case {
        int panel;
        bool reduced;
        int screen;
        int height;
    };
    // The second and third cases differ by a single pixel of screen height: 768 still gives rows
    // of 22, 769 gives 20. The same panel height of 700 gives 30 in the reduced mode, so the mode
    // matters as well as the size.
    const Case cases[] = { { 700, true, 1080, 30 }, { 700, false, 768, 22 }, { 700, false, 769, 20 },
        { 1000, false, 1200, 29 } };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::EffectButtonRowHeight(c.panel, c.reduced, c.screen), c.height)
            << c.panel << " " << c.reduced << " " << c.screen;
    }
}

TEST(BildModulForm, ShowEditorStoresTheCallersSettingsAndOpensThePicture)
{
    const QString dir = freshDir("form-show");
    const QString picture = writeEditorPicture(dir + "show.jpg");
    Editor e(true, 1, picture);
    TBildModulForm& form = e.form;
    EXPECT_EQ(e.shown, 1);
    EXPECT_EQ(form.windowTitle(), "Vilmorix");
    EXPECT_EQ(form.FHeaderPicture, "m_header.jpg");
    EXPECT_EQ(form.FWizardPicture, "wizard.jpg");
    EXPECT_EQ(form.FHelpFileName, "help.chm");
    EXPECT_TRUE(form.GotoArchiveBitBtnNew->isVisible());
    EXPECT_EQ(form.GotoArchiveBitBtnNew->text(), "Back to the show");
    // The session holds the picture as soon as ShowEditor has run; no separate open call is needed
    // when a file is passed in.
    EXPECT_EQ(form.session().count(), 1);
    EXPECT_EQ(form.FCurrentFile, picture);
    EXPECT_FALSE(form.ViewLEADImage->picture().isNull());
    EXPECT_FALSE(form.FModified);
    // The reduced mode: no list, no tool bars, only the simple buttons.
    EXPECT_FALSE(form.FileListPanel->isVisible());
    EXPECT_FALSE(form.ControllBar1->isVisible());
    EXPECT_FALSE(form.Datei1->menuAction()->isVisible());
    EXPECT_FALSE(form.Hilfe1->menuAction()->isVisible());
    EXPECT_FALSE(form.NureinBildffnen1->isEnabled());
    EXPECT_FALSE(form.Bilderffen1->isEnabled());
    // This list and the next one together name each button from 0 to 25 once, so a button that
    // changes its visibility in the reduced mode fails in one of the two loops.
    for (int n : { 9, 10, 14, 16, 18, 19, 20, 21, 22, 23, 24, 25 }) {
        EXPECT_FALSE(form.BitBtnNew[size_t(n)]->isVisible()) << n;
    }
    for (int n : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 15, 17 }) {
        EXPECT_TRUE(form.BitBtnNew[size_t(n)]->isVisible()) << n;
    }
    // German texts as given.
    EXPECT_EQ(form.RotationPanel->text(), "Bildrotation - Spiegeln");
    EXPECT_EQ(form.BitBtnNew[0]->text(), "Bild nach links drehen");
}

TEST(BildModulForm, PrepareEditorDoesNotShowAndFullModeHasTheList)
{
    TBildModulForm form;
    int shown = 0;
    // Counts calls instead of showing anything. PrepareEditor has to do all the setting up without
    // reaching this hook.
    form.ExecModal = [&](QDialog*) { return ++shown; };
    form.PrepareEditor(
        QString(), "Vilmorix", kEditions, "vilmorix", "Back", Qt::white, Qt::blue, false, false, 2);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(form.isVisible());
    // The form itself is hidden, so isVisible would be false for all its children. isVisibleTo
    // asks whether the part would show once the form does.
    EXPECT_TRUE(form.FileListPanel->isVisibleTo(&form));
    EXPECT_TRUE(form.ControllBar1->isVisibleTo(&form));
    EXPECT_FALSE(form.GotoArchiveBitBtnNew->isVisibleTo(&form));
    EXPECT_EQ(form.NureinBildffnen1->text(), "Open picture");
    // Preparing alone already leaves this file in the data folder, even though the window was not
    // shown.
    EXPECT_TRUE(QFileInfo::exists(form.FDataFolder + "FirstStart.ini"));
}

TEST(BildModulForm, SelectListEntryClampsToTheLastEntry)
{
    const QString dir = freshDir("form-select");
    for (const char* name : { "a.jpg", "b.tif", "c.bmp" }) {
        writeEditorPicture(dir + name);
    }
    Editor e(false);
    ASSERT_TRUE(e.form.OpenFolderPictures(dir));
    EXPECT_EQ(e.form.currentIndex(), 0);
    struct Case {
        int index, selected;
    };
    // With three pictures the last index is 2. Both -1 and 7 end there, so a negative index means
    // the last entry and not the first.
    for (const Case c : { Case { 1, 1 }, Case { -1, 2 }, Case { 0, 0 }, Case { 7, 2 } }) {
        e.form.SelectListEntry(c.index);
        // The form's index, the list's current row, the selection and FCurrentFile have to move
        // together; a mismatch would let an operation work on a different picture from the one
        // highlighted.
        EXPECT_EQ(e.form.currentIndex(), c.selected) << c.index;
        EXPECT_EQ(e.form.FileListBox->currentIndex().row(), c.selected);
        EXPECT_EQ(e.form.FileListBox->selectionModel()->selectedIndexes().size(), 1);
        // FCurrentFile names the user's own file, not the work copy that the edits go to.
        EXPECT_EQ(e.form.FCurrentFile, e.form.session().items()[size_t(c.selected)].sourcePath);
    }
}

TEST(BildModulForm, OpensTheFixturesWithTheirStatusText)
{
    const QString dir = freshDir("form-fixtures");
    writeEditorPicture(dir + "a.jpg");
    writeEditorPicture(dir + "b.tif");
    writeEditorPicture(dir + "c.gif");
    writeEditorPicture(dir + "d.bmp");
    writeEditorPicture(dir + "e.jpeg");
    // Bitmap bytes under a .jpg name, to see whether the status text follows the content or the
    // name.
    writeBmpUnderJpgName(dir + "f.jpg");
    Editor e(false, 1);
    ASSERT_TRUE(e.form.OpenFolderPictures(dir));
    EXPECT_EQ(displayNames(e.form), QStringList({ "a.jpg", "b.tif", "c.gif", "d.bmp", "e.jpeg", "f.jpg" }));
    const QString blanks(5, ' ');
    // One text for each row, in the order of the list. The two files named .jpg get the long form
    // with the colour depth, while e.jpeg gets the short form like the TIFF, GIF and BMP. The last
    // row shows that the format name in the long form comes from the content.
    const QStringList expected { "    " + vx::GetLeadFileFormatName(23) + blanks + "48x32" + blanks
            + "24Bit Farben  " + blanks,
        "TIF" + blanks + "48x32" + blanks + "RGB/24 Bit", "GIF" + blanks + "48x32" + blanks + "RGB/24 Bit",
        "BMP" + blanks + "48x32" + blanks + "RGB/24 Bit", "JPEG" + blanks + "48x32" + blanks + "RGB/24 Bit",
        // The user's file, which holds a bitmap whatever its name says.
        "    " + vx::GetLeadFileFormatName(6) + blanks + "48x32" + blanks + "24Bit Farben  " + blanks
            + "uncompressed" };
    for (int row = 0; row < 6; ++row) {
        // Compares only the start of the text, so anything the status bar adds behind it does not
        // matter here.
        e.form.SelectListEntry(row);
        EXPECT_TRUE(e.form.StatusPanel1->text().startsWith(expected[row]))
            << e.form.StatusPanel1->text().toStdString();
        EXPECT_EQ(e.form.ViewLEADImage->picture().size(), QSize(48, 32));
    }
    // The recent folders remember it, in the data folder.
    const QList<vx::RecentList::Entry> recent = vx::RecentList(e.form.FDataFolder + "history2.ini").entries();
    ASSERT_GE(recent.size(), 1);
    // The newest folder comes first, stored as an absolute path with a closing slash.
    EXPECT_EQ(recent[0].full, QFileInfo(dir).absoluteFilePath() + "/");
}

TEST(BildModulForm, RefusesPicturesFromTheWorkFolderAndKeepsWhatIsOpen)
{
    const QString dir = freshDir("form-refuse");
    Editor e(false, 1);
    ASSERT_TRUE(e.form.OpenPictureFile(writeEditorPicture(dir + "a.jpg")));
    // The session's own copy of a.jpg. Opening it as if it were a user's picture would make the
    // editor edit its own working files.
    const QString copy = e.form.session().items()[0].workCopyPath;
    vx::ScriptedPrompter prompter;
    EXPECT_FALSE(e.form.OpenPictureFile(copy));
    EXPECT_FALSE(e.form.OpenFolderPictures(e.form.session().copiesFolder()));
    // A single file and a whole folder are refused with different texts, 5 and 2, and in the order
    // of the two calls above.
    EXPECT_EQ(prompter.messages(), QStringList({ vx::EditorText(5, "GERMAN"), vx::EditorText(2, "GERMAN") }));
    EXPECT_TRUE(prompter.messages().first().startsWith("Dies ist der Ordner für bearbeitete Bilder."));
    // A refusal must not clear the session: the copy is still on disk and the picture is still
    // open.
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(e.form.session().count(), 1);
}

TEST(BildModulForm, AnUnreadablePictureIsReportedByName)
{
    const QString dir = freshDir("form-unreadable");
    Editor e(false, 2);
    vx::ScriptedPrompter prompter;
    // The failure has to come back as false together with exactly one message that names the file,
    // so the user knows which picture was meant.
    EXPECT_FALSE(e.form.OpenPictureFile(writeOversizedBmp(dir + "huge.bmp")));
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages()[0].startsWith("The picture cannot be opened:"));
    EXPECT_TRUE(prompter.messages()[0].contains("huge.bmp"));
}

TEST(BildModulForm, TheExifMemoShowsEachPicturesOwnData)
{
    const QString dir = freshDir("form-exif");
    writeOrientedJpeg(dir + "a.jpg", 6); // EXIF with make "Phone"
    writeEditorPicture(dir + "b.jpg"); // no EXIF
    Editor e(false, 2);
    ASSERT_TRUE(e.form.OpenFolderPictures(dir));
    e.form.ExifMenuItem->trigger();
    ASSERT_TRUE(e.form.EXIFMemo->isVisible());
    // What the memo holds for a picture without EXIF data: the introduction and nothing more.
    const QString intro = vx::EditorText(21, "ENGLISH") + "\n" + vx::EditorText(22, "ENGLISH") + "\n\n"
        + vx::EditorText(23, "ENGLISH");
    e.form.SelectListEntry(0);
    EXPECT_TRUE(e.form.EXIFMemo->toPlainText().contains("Phone"));
    EXPECT_TRUE(e.form.EXIFMemo->toPlainText().contains("Rotated 90 right"));
    e.form.SelectListEntry(1);
    // Compared for equality and not just searched, because data left over from the first picture
    // would otherwise go unnoticed.
    EXPECT_EQ(e.form.EXIFMemo->toPlainText(), intro);
    e.form.ExifMenuItem->trigger();
    EXPECT_FALSE(e.form.EXIFMemo->isVisible());
}

TEST(BildModulForm, ZoomBarFitAndHundredPercent)
{
    const QString dir = freshDir("form-zoom");
    vx::savePictureByExtension(editorPattern(Qt::gray, 3000, 2000), dir + "big.jpg");
    Editor e(false, 1);
    ASSERT_TRUE(e.form.OpenPictureFile(dir + "big.jpg"));
    // Higher than the view: shown fitted, one below the fitting factor.
    const int fit = int(std::floor(e.form.ViewLEADImage->fitPercent())) - 1;
    EXPECT_EQ(e.form.ZoomTrackBar->value(), fit);
    EXPECT_EQ(e.form.ViewLEADImage->zoomPercent(), fit);
    e.form.ZoomTrackBar->setValue(250);
    // Moving the bar drives both the view and the label; the two buttons below change the same
    // zoom value.
    EXPECT_EQ(e.form.ViewLEADImage->zoomPercent(), 250);
    EXPECT_EQ(e.form.ZoomLabel->text(), "Zoom: 250%");
    e.form.Zoom100BitBtn->click();
    EXPECT_EQ(e.form.ViewLEADImage->zoomPercent(), 100);
    e.form.EinpassenBitBtn->click();
    EXPECT_EQ(e.form.ZoomTrackBar->value(), fit);
    const QSize shown = e.form.ViewLEADImage->mapping().shownSize();
    const QSize viewport = e.form.ViewLEADImage->viewport()->size();
    // A fitted picture must not exceed the viewport in either direction.
    EXPECT_LE(shown.width(), viewport.width());
    EXPECT_LE(shown.height(), viewport.height());
}

TEST(BildModulForm, SettingsMenuHidesAndShowsParts)
{
    // Runs in the full mode, because the reduced mode hides the tool bars from the start and there
    // would be nothing to switch off.
    Editor e(false, 2);
    struct Case {
        QAction* toggle;
        QWidget* part;
    };
    ASSERT_FALSE(e.form.LogoPanel->pixmap().isNull()) << "the logo of the caller's edition";
    const Case cases[] = { { e.form.Logoausblenden1, e.form.LogoPanel },
        { e.form.Befehlsleisteausblenden1, e.form.BefehlToolBar },
        { e.form.Symbolleisteausblenden1, e.form.SymbolToolBar },
        { e.form.Buttonsausblenden1, e.form.EffectsPanel } };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.part->isVisible());
        // These actions hide a part, so a checked entry means that the part is hidden. The second
        // trigger has to restore both the part and the check mark.
        c.toggle->trigger();
        EXPECT_FALSE(c.part->isVisible());
        EXPECT_TRUE(c.toggle->isChecked());
        c.toggle->trigger();
        EXPECT_TRUE(c.part->isVisible());
        EXPECT_FALSE(c.toggle->isChecked());
    }
}

// One answer to the save question with its outcome: closes is what close() should return, written
// tells whether the user's file should have changed on disk.
struct CloseCase {
    const char* name;
    vx::PromptButton answer;
    bool closes;
    bool written;
};

class SaveQuestion : public ::testing::TestWithParam<CloseCase> { };

TEST_P(SaveQuestion, KeepsEditsTheUserChoseToKeep)
{
    const CloseCase c = GetParam();
    for (bool listMode : { true, false }) {
        SCOPED_TRACE(listMode ? "list mode" : "single picture");
        const QString dir = freshDir("form-close");
        const QString a = writeEditorPicture(dir + "a.tif");
        const QString b = writeEditorPicture(dir + "b.jpg");
        const QByteArray aBefore = fileBytes(a);
        const QByteArray bBefore = fileBytes(b);
        // The single picture case is shown in the reduced mode with the file passed in; the list
        // case starts empty in the full mode and reads the folder afterwards.
        Editor e(!listMode, 2, listMode ? QString() : a);
        if (listMode) {
            ASSERT_TRUE(e.form.OpenFolderPictures(dir));
        }
        e.form.SelectListEntry(0);
        // Replaces the work copy and marks the picture as modified. The file a.tif itself is not
        // touched until the save question is answered with yes.
        ASSERT_TRUE(e.form.CommitWorkCopy(editorPattern(QColor(200, 30, 30))));
        EXPECT_TRUE(e.form.FModified);
        // Noted before closing, as the folder's content is checked after the session has ended.
        const QString work = e.form.session().workFolder();

        vx::ScriptedPrompter prompter;
        prompter.answerButton(c.answer);
        EXPECT_EQ(e.form.close(), c.closes);
        // One question covers the whole session, also in list mode with two pictures open.
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_TRUE(prompter.shown()[0].text.contains("You have not saved your changes yet!"));
        if (c.written) {
            EXPECT_NE(fileBytes(a), aBefore);
            EXPECT_EQ(vx::sniffPictureFormat(a), vx::PictureFormat::Tiff);
            // The pixel is sampled inside the 48x32 picture, and its colour may differ by 2 at
            // most because a TIFF is written here. Checking the format first makes sure the file
            // was not saved as some other kind under its old name.
            EXPECT_TRUE(near(vx::loadPicture(a).pixel(40, 28), qRgb(200, 30, 30), 2));
        } else {
            EXPECT_EQ(fileBytes(a), aBefore);
        }
        // The picture nobody changed keeps its bytes.
        EXPECT_EQ(fileBytes(b), bBefore);
        if (c.closes) {
            EXPECT_TRUE(vx::test::workFolderHoldsNothing(work)) << "nothing is left in the work folder";
            // Stays set after a discard too, although nothing was written then.
            EXPECT_TRUE(e.form.FModified) << "the caller reads whether something changed";
        } else {
            EXPECT_EQ(e.form.session().count(), listMode ? 2 : 1);
            EXPECT_TRUE(e.form.session().anyModified());
        }
    }
}

// Yes closes and writes, No closes without writing, Cancel does neither. The case name becomes
// part of the test's name, so it has to be a plain identifier.
INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestion,
    ::testing::Values(CloseCase { "save", vx::PromptButton::Yes, true, true },
        CloseCase { "discard", vx::PromptButton::No, true, false },
        CloseCase { "stay", vx::PromptButton::Cancel, false, false }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BildModulForm, EachShowingReportsItsOwnChanges)
{
    const QString dir = freshDir("form-again");
    const QString a = writeEditorPicture(dir + "a.jpg");
    Editor e(true, 2, a);
    ASSERT_TRUE(e.form.CommitWorkCopy(editorPattern(Qt::blue)));
    vx::ScriptedPrompter prompter;
    prompter.answerButton(vx::PromptButton::No);
    ASSERT_TRUE(e.form.close());
    EXPECT_TRUE(e.form.FModified);
    // Shows the same form a second time. The flag and the pictures of the first showing must be
    // gone, or the caller would be told of changes that belong to the earlier visit.
    e.form.ShowEditor(
        QString(), "Vilmorix", kEditions, "vilmorix", "Back", Qt::white, Qt::blue, true, false, 2);
    EXPECT_EQ(e.shown, 2);
    EXPECT_FALSE(e.form.FModified);
    EXPECT_EQ(e.form.session().count(), 0);
    EXPECT_TRUE(e.form.close());
    // Only one answer was queued and used up by the first close, so the count staying at 1 proves
    // that the second close asked nothing.
    EXPECT_EQ(prompter.shown().size(), 1u) << "nothing to ask about the second time";
}

TEST(BildModulForm, AFailedSaveIsReportedAndTheWindowStaysOpen)
{
    const QString dir = freshDir("form-save-fails");
    const QString a = writeEditorPicture(dir + "a.jpg");
    Editor e(true, 2, a);
    ASSERT_TRUE(e.form.CommitWorkCopy(editorPattern(Qt::blue)));
    // Puts a folder where the picture was, so that writing the file has to fail. This works
    // without relying on file permissions, which would not stop a test run as root.
    QFile::remove(a);
    QDir().mkpath(a);
    vx::ScriptedPrompter prompter;
    prompter.answerButton(vx::PromptButton::Yes);
    EXPECT_FALSE(e.form.close());
    // The save question comes first, then the report of the failure.
    ASSERT_EQ(prompter.messages().size(), 2);
    EXPECT_TRUE(prompter.messages()[1].startsWith("These pictures could not be saved"));
    EXPECT_TRUE(prompter.messages()[1].contains("a.jpg"));
    // The edit must survive a failed save: the picture still counts as modified and its work copy
    // is still there for another try.
    EXPECT_TRUE(e.form.session().anyModified());
    EXPECT_TRUE(QFileInfo::exists(e.form.session().items()[0].workCopyPath));
}

// Every kind of picture, turned in the editor and saved: it stays in its
// format, lossless ones keep every pixel, a camera photo keeps its metadata,
// and the TIFF's second page is named before it goes. The status bar
// describes the user's file, never the working copy behind it.
TEST(BildModulForm, EveryKindOfPictureIsSavedInItsOwnFormatWithItsMetadata)
{
    const QString dir = freshDir("form-kinds");
    const QImage upright = quadrantPicture(120, 80);
    // The pixels are stored turned left, 80x120, and orientation 6 tells a reader to turn them
    // right again. The photo therefore appears upright at 120x80 like the other four.
    writeCameraJpeg(dir + "camera.jpg", upright.transformed(QTransform().rotate(-90)), 6);
    writeRaw(dir + "screen.png", vx::encodePng(upright));
    // The second page has a different size, 40x30, so it cannot be mistaken for the first.
    writeRaw(dir + "scan.tif", twoPageTiff(upright, QImage(40, 30, QImage::Format_RGB32)));
    writeRaw(dir + "paint.bmp", vx::encodeBmp(upright, 24));
    writeRaw(dir + "icon.gif", vx::encodeGif8(upright));
    struct Case {
        const char* name;
        vx::PictureFormat format;
        bool lossless;
        const char* status; // the status bar after the turn
    } cases[] = {
        { "camera.jpg", vx::PictureFormat::Jpeg, false, "    JPEG  4:2:2     80x120     24bit colours       JPEG 4:2:2" },
        { "screen.png", vx::PictureFormat::Png, true, "PNG     80x120     RGB/24 Bit" },
        { "scan.tif", vx::PictureFormat::Tiff, true, "TIF     80x120     RGB/24 Bit" },
        { "paint.bmp", vx::PictureFormat::Bmp, true, "BMP     80x120     RGB/24 Bit" },
        { "icon.gif", vx::PictureFormat::Gif, true, "GIF     80x120     RGB/24 Bit" },
    };
    // One turn to the right makes the 120x80 picture 80x120. All five files are compared with this
    // one picture.
    const QImage expected = upright.transformed(QTransform().rotate(90));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + c.name;
        vx::ScriptedPrompter prompter;
        // The prompter is made before the form, so a message raised while opening would be
        // recorded and would break the comparison of the questions below.
        Editor e(true, 2, path);
        ASSERT_EQ(e.form.session().count(), 1);
        e.form.RotatePicture(1);
        EXPECT_EQ(e.form.StatusPanel1->text(), c.status);
        prompter.answerButton(vx::PromptButton::Yes); // save
        QStringList questions { "ATTENTION:\nYou have not saved your changes yet!\nSave the changes now?" };
        // The TIFF asks a second time, because saving it drops its second page. The answers are
        // used in the order they were queued, so this one has to follow the answer to the save
        // question.
        if (c.format == vx::PictureFormat::Tiff) {
            prompter.answerButton(vx::PromptButton::Yes);
            questions << twoPagesQuestion(path);
        }
        EXPECT_TRUE(e.form.close());
        EXPECT_EQ(prompter.messages(), questions);
        // No question may turn up for which the test had no answer ready.
        EXPECT_EQ(prompter.unscripted(), 0);
        EXPECT_EQ(vx::sniffPictureFormat(path), c.format);
        // For the TIFF this confirms that the file now holds a single page, as the user agreed;
        // for the others it is what they had before.
        EXPECT_EQ(vx::picturePageCount(path), 1);
        expectWrittenPicture(path, expected, c.lossless);
    }
    // The expected size is the turned one, so the metadata has to be kept and still match the new
    // picture.
    expectCameraMetadata(dir + "camera.jpg", expected.size());
    EXPECT_EQ(vx::ExifData::read(dir + "camera.jpg").dateText(), "14.07.2019");
}

TEST(BildModulForm, ACutOffPictureIsNamedAtOpenAndAskedAboutBeforeSaving)
{
    const QString dir = freshDir("form-cut-off");
    const QString path = dir + "cut.jpg";
    // The file ends before its picture data does, so the lower part is missing.
    writeRaw(path, cutOffJpeg(quadrantPicture(120, 80), 0.6));
    const QByteArray before = fileBytes(path);
    const QString missing = path + "\n\nThe lower part of this picture is missing: the file ends too early.";
    for (const auto answer : { vx::PromptButton::No, vx::PromptButton::Yes }) {
        SCOPED_TRACE(answer == vx::PromptButton::Yes ? "written" : "kept");
        // Has to exist before the form is shown, because the notice about the missing part is
        // raised during opening.
        vx::ScriptedPrompter prompter;
        Editor e(true, 2, path);
        EXPECT_EQ(prompter.messages(), QStringList { missing + " What is missing is shown grey." });
        ASSERT_EQ(e.form.session().count(), 1);
        e.form.RotatePicture(1);
        prompter.answerButton(vx::PromptButton::Yes); // save the changes
        // Two answers are needed: the first agrees to save the changes, the second decides whether
        // the damaged original may be overwritten.
        prompter.answerButton(answer); // ... over the damaged file
        EXPECT_TRUE(e.form.close());
        // Skips the first two messages, the notice at opening and the general save question, which
        // leaves just the warning about overwriting.
        EXPECT_EQ(prompter.messages().mid(2),
            QStringList { missing
                + " Saving writes the picture as it is shown now over the file; what is left of the original "
                  "file is lost.\n\nSave it anyway?" });
        // Declining keeps the damaged file byte for byte and still lets the window close. Agreeing
        // writes a full picture at the turned size, 80x120.
        if (answer == vx::PromptButton::No) {
            EXPECT_EQ(fileBytes(path), before);
        } else {
            EXPECT_EQ(vx::loadPicture(path).size(), QSize(80, 120));
        }
    }
}

// A named pipe called like a photo is refused at once, by the editor and by
// every reader behind it, instead of waiting for a writer for ever.
TEST(BildModulForm, ANamedPipeNamedLikeAPhotoIsRefusedAtOnce)
{
    const QString dir = freshDir("form-pipe");
    const QString pipe = dir + "photo.jpg";
    useNamedPipe(pipe, [&] {
        Editor e(false, 2);
        vx::ScriptedPrompter prompter;
        EXPECT_FALSE(e.form.OpenPictureFile(pipe));
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0],
            "The picture cannot be opened:\n" + pipe + "\nnot a picture: a named pipe, device or socket, not a file");
        EXPECT_EQ(e.form.session().count(), 0);
        // The readers refuse in three ways. Those that only ask about the file return a neutral
        // value, such as Unknown or one page; those that have to deliver a picture throw
        // FileError; the EXIF readers report that there is no EXIF data.
        EXPECT_EQ(vx::sniffPictureFormat(pipe), vx::PictureFormat::Unknown);
        EXPECT_FALSE(vx::isBitmapFile(pipe));
        EXPECT_EQ(vx::picturePageCount(pipe), 1);
        for (const auto& read : std::initializer_list<std::function<void()>> {
                 [&] { vx::loadPicture(pipe); }, [&] { vx::readPictureFileInfo(pipe); } }) {
            // Catches the error by hand instead of using EXPECT_THROW, since the reason text is
            // checked as well.
            try {
                read();
                ADD_FAILURE() << "a named pipe was read as a picture";
            } catch (const vx::FileError& error) {
                EXPECT_TRUE(error.reason().startsWith("not a picture")) << error.reason().toStdString();
            }
        }
        EXPECT_THROW(vx::decodeJpeg(pipe), vx::FileError);
        EXPECT_FALSE(vx::ExifData::read(pipe).present);
        vx::TExif exif;
        exif.ReadFile(pipe);
        EXPECT_FALSE(exif.HasExif);
    });
}

TEST(BildModulForm, OpeningOthersAsksFirstAndCancelKeepsTheEdits)
{
    const QString dir = freshDir("form-open-asks");
    const QString a = writeEditorPicture(dir + "a.jpg");
    const QString other = writeEditorPicture(freshDir("form-open-other") + "z.jpg");
    Editor e(false, 2);
    ASSERT_TRUE(e.form.OpenPictureFile(a));
    ASSERT_TRUE(e.form.CommitWorkCopy(editorPattern(Qt::blue)));
    vx::ScriptedPrompter prompter;
    prompter.answerButton(vx::PromptButton::Cancel);
    // Cancel at the save question stops the opening: the call returns false, the list still shows
    // a.jpg and its edit is still pending.
    EXPECT_FALSE(e.form.OpenPictureFile(other));
    EXPECT_EQ(displayNames(e.form), QStringList({ "a.jpg" }));
    EXPECT_TRUE(e.form.session().anyModified());
    // Yes saves the edit to a.jpg first and then replaces the session with the other picture.
    prompter.answerButton(vx::PromptButton::Yes);
    EXPECT_TRUE(e.form.OpenPictureFile(other));
    EXPECT_EQ(displayNames(e.form), QStringList({ "z.jpg" }));
    // JPEG loses a little on saving, so the colour may be off by 16, where the TIFF in the save
    // test is allowed 2.
    EXPECT_TRUE(near(vx::loadPicture(a).pixel(40, 28), qRgb(0, 0, 255), 16));
    // Here the flag is cleared, because the edit was saved and a new session began. Closing leaves
    // it set for the caller.
    EXPECT_FALSE(e.form.FModified);
}

TEST(BildModulForm, ReadingAFolderCanBeStopped)
{
    const QString dir = freshDir("form-abort");
    for (int i = 0; i < 8; ++i) {
        writeEditorPicture(dir + QStringLiteral("p%1.jpg").arg(i));
    }
    Editor e(false, 2);
    int polls = 0;
    QTimer timer;
    // Opening the folder blocks this function, so the click has to come from a timer. That works
    // only while the reading loop lets events through between pictures.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Clicks on the second tick that finds the panel visible. The test for exactly 2 keeps
        // later ticks from clicking again.
        if (e.form.AbortPanel->isVisible() && ++polls == 2) {
            e.form.AbortBitBtn->click();
        }
    });
    timer.start(0);
    // Stopping is not a failure: the call returns true and the pictures read so far stay open.
    ASSERT_TRUE(e.form.OpenFolderPictures(dir));
    // How many pictures are read before the click depends on timing, so only the limits are
    // checked: at least one, but not all eight.
    EXPECT_GE(e.form.session().count(), 1);
    EXPECT_LT(e.form.session().count(), 8);
    EXPECT_FALSE(e.form.AbortPanel->isVisible());
    EXPECT_EQ(e.form.currentIndex(), 0);
}

TEST(BildModulForm, ClosingWhileAFolderIsReadStopsTheReadingFirst)
{
    const QString dir = freshDir("form-close-loading");
    for (int i = 0; i < 6; ++i) {
        writeEditorPicture(dir + QStringLiteral("p%1.jpg").arg(i));
    }
    Editor e(false, 2);
    // Starts as true so that the check below fails if the timer never saw the reading under way.
    bool closed = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (e.form.AbortPanel->isVisible()) {
            // Stopped before the close, so a tick that arrives during it cannot call close a
            // second time.
            timer.stop();
            // The list is locked during the reading and has to be usable again afterwards.
            EXPECT_FALSE(e.form.FileListBox->isEnabled());
            closed = e.form.close();
        }
    });
    timer.start(0);
    ASSERT_TRUE(e.form.OpenFolderPictures(dir));
    // A close during the reading only stops the reading and is itself turned down. The window
    // stays open with the pictures read so far, and it takes a second close to leave.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(e.form.isVisible());
    EXPECT_GE(e.form.session().count(), 1);
    EXPECT_LT(e.form.session().count(), 6);
    EXPECT_TRUE(e.form.FileListBox->isEnabled());
    const QString work = e.form.session().workFolder();
    EXPECT_TRUE(e.form.close());
    EXPECT_TRUE(vx::test::workFolderHoldsNothing(work));
}

TEST(BildModulForm, RecentPicturesAreOfferedAndOpened)
{
    const QString dir = freshDir("form-recent");
    // Angle brackets, a bar and a quote in the name show that the history file and the labels take
    // a path literally.
    const QString a = writeEditorPicture(dir + "a<b>|\".jpg");
    const QString missing = dir + "gone.jpg";
    Editor e(false, 2);
    // Starts from an empty history, so that the positions of the two entries are known.
    QFile::remove(e.form.FDataFolder + "history1.ini");
    vx::RecentList(e.form.FDataFolder + "history1.ini").add(missing);
    ASSERT_TRUE(e.form.OpenPictureFile(a));
    e.form.FileListBox->setCurrentIndex(QModelIndex());
    e.form.OpenOneSpeedButton->click();
    ASSERT_TRUE(e.form.HistoryPanel->isVisible());
    // The newest entry comes first: the picture just opened is in slot 0, the missing one added
    // earlier in slot 1, and the unused slot 2 stays hidden. The label shows a shortened path, the
    // tool tip the full one.
    EXPECT_EQ(e.form.ItemLabel[0]->text(), vx::RecentList::shortenPath(a));
    EXPECT_EQ(e.form.ItemLabel[0]->toolTip(), a);
    EXPECT_EQ(e.form.ItemLabel[1]->text(), vx::RecentList::shortenPath(missing));
    EXPECT_TRUE(e.form.ItemLabel[1]->isVisible());
    EXPECT_FALSE(e.form.ItemLabel[2]->isVisible());
    // Grey text marks a picture that no longer exists. The entry can still be clicked, which
    // closes the panel and leaves the open picture as it is.
    EXPECT_EQ(e.form.ItemLabel[1]->palette().color(QPalette::ButtonText), QColor(192, 192, 192));
    // A missing picture opens nothing; the listed one opens.
    e.form.ItemLabel[1]->click();
    EXPECT_FALSE(e.form.HistoryPanel->isVisible());
    EXPECT_EQ(displayNames(e.form), QStringList({ "a<b>|\".jpg" }));
    e.form.OpenOneSpeedButton->click();
    e.form.ItemLabel[0]->click();
    EXPECT_EQ(displayNames(e.form), QStringList({ "a<b>|\".jpg" }));
    // The open dialog starts where the last picture came from.
    vx::ScriptedPrompter prompter;
    prompter.answerFiles({ a });
    e.form.NureinBildffnen1->trigger();
    // An empty answer stands for a cancelled dialog. The second dialog is opened just to see where
    // it starts.
    prompter.answerFiles({});
    e.form.NureinBildffnen1->trigger();
    ASSERT_EQ(prompter.shown().size(), 2u);
    // For a file dialog the recorded caption holds the folder in which it starts.
    EXPECT_EQ(prompter.shown()[1].caption, QFileInfo(a).absolutePath());
}

// ---- Nothing a user can click is dead ----

TEST(BildModulForm, NothingAUserCanClickIsDead)
{
    const QString dir = freshDir("form-dead");
    writeEditorPicture(dir + "a.jpg");
    writeEditorPicture(dir + "b.gif");
    for (bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced" : "full");
        Editor e(reduced, 2, reduced ? dir + "a.jpg" : QString());
        // A disabled control does not count as dead: button 14 is missing from this list and
        // appears further down once it is enabled.
        EXPECT_EQ(vx::test::deadControls(&e.form), QStringList()) << "as shown";
        if (!reduced) {
            ASSERT_TRUE(e.form.OpenFolderPictures(dir));
            // Opens the list of recent pictures, so that its entries are examined too.
            e.form.OpenOneSpeedButton->click();
            EXPECT_EQ(vx::test::deadControls(&e.form), QStringList()) << "with pictures and the recent list";
            // The check sees a glyph button that nothing listens to.
            // (Button 14 has no operation behind it.)
            e.form.BitBtnNew[14]->setEnabled(true);
            const QStringList dead = vx::test::deadControls(&e.form);
            // Exactly one entry proves that the check can find a dead button and that it does not
            // report others along with it.
            ASSERT_EQ(dead.size(), 1);
            EXPECT_TRUE(dead[0].startsWith("button BitBtnNew14 '")) << dead[0].toStdString();
            e.form.BitBtnNew[14]->setEnabled(false);
        }
    }
}

TEST(BildModulForm, TheWayBackShowsPictureCaptionAndHint)
{
    const QString dir = freshDir("form-back");
    const QString picture = writeEditorPicture(dir + "a.jpg");
    // callerCaption is what the caller passes in, caption what the button should show. An empty
    // one falls back to the word in the editor's language.
    struct Case {
        int language;
        QString callerCaption;
        QString caption;
    };
    const Case cases[] = {
        { 2, "Back to Vilmorix", "Back to Vilmorix" },
        // A caller without a caption of its own still gets a readable button.
        { 2, "", "Back" },
        { 1, "", "Zurück" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callerCaption.toStdString() + " / " + std::to_string(c.language));
        Editor e(true, c.language, picture, c.callerCaption);
        vx::TBitBtnNew& back = *e.form.GotoArchiveBitBtnNew;
        ASSERT_TRUE(back.isVisible());
        EXPECT_EQ(back.text(), c.caption);
        // The button needs a picture and a hint in each case, also when the caption is the
        // fallback.
        EXPECT_FALSE(back.Glyph().isNull());
        EXPECT_FALSE(back.toolTip().isEmpty());
        EXPECT_EQ(vx::test::deadControls(&e.form), QStringList());
    }
}

// ---- How it looks ----

TEST(BildModulForm, LooksRightInBothModesAndLanguages)
{
    const QString dir = freshDir("form-look");
    writeOrientedJpeg(dir + "a.jpg", 1, 640, 480);
    writeEditorPicture(dir + "b.tif");
    writeEditorPicture(dir + "c.bmp");
    // Screenshots are written only if this variable is set; the checks themselves run either way.
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    for (int language : { 1, 2 }) {
        for (bool reduced : { true, false }) {
            SCOPED_TRACE(
                (language == 1 ? "German " : "English ") + std::string(reduced ? "reduced" : "full"));
            Editor e(reduced, language, reduced ? dir + "a.jpg" : QString());
            if (!reduced) {
                ASSERT_TRUE(e.form.OpenFolderPictures(dir));
            }
            QCoreApplication::processEvents();
            // No empty caption on anything visible.
            for (QAbstractButton* b : e.form.findChildren<QAbstractButton*>()) {
                // Tool buttons are left out, as they may show an icon without text.
                if (b->isVisible() && qobject_cast<QToolButton*>(b) == nullptr) {
                    EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
                }
            }
            for (QAction* menu : e.form.MainMenu->actions()) {
                if (menu->isVisible()) {
                    EXPECT_FALSE(menu->text().isEmpty()) << menu->objectName().toStdString();
                    for (QAction* entry : menu->menu()->actions()) {
                        EXPECT_TRUE(entry->isSeparator() || !entry->text().isEmpty())
                            << entry->objectName().toStdString();
                    }
                }
            }
            // The buttons of the right panel never overlap and stay inside it.
            QList<QWidget*> column;
            // Takes direct children only, because geometry() is relative to the parent. Widgets
            // nested deeper use other coordinates and would overlap their own parent anyway.
            for (QWidget* w : e.form.EffectButtonsPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w->isVisible()) {
                    column << w;
                }
            }
            for (int i = 0; i < column.size(); ++i) {
                EXPECT_TRUE(e.form.EffectButtonsPanel->rect().contains(column[i]->geometry()))
                    << column[i]->objectName().toStdString();
                // Starting at i + 1 compares each pair once and no widget with itself.
                for (int j = i + 1; j < column.size(); ++j) {
                    EXPECT_FALSE(column[i]->geometry().intersects(column[j]->geometry()))
                        << column[i]->objectName().toStdString() << " / "
                        << column[j]->objectName().toStdString();
                }
            }
            if (!shots.isEmpty()) {
                if (!reduced) {
                    // How a selection looks.
                    e.form.ViewLEADImage->setSelectionShape(vx::PictureView::SelectionShape::Ellipse);
                    e.form.ViewLEADImage->setSelection(QRect(100, 80, 300, 200));
                }
                e.form.grab().save(shots
                    + QStringLiteral("/editor-%1-%2.png")
                          .arg(reduced ? "reduced" : "full")
                          .arg(language == 1 ? "de" : "en"));
            }
        }
    }
}

} // namespace

// "Open picture" and "Open picture series" each start in the folder they were
// last used in (their own file in the data folder), and cancelling opens nothing.
TEST(BildModulForm, TheOpenCommandsRememberTheirOwnFolders)
{
    // The two folders differ in name and in the number of pictures, so a mix-up of the remembered
    // folders or of the commands shows up.
    const QString first = freshDir("open-remember-one");
    const QString second = freshDir("open-remember-many");
    writeEditorPicture(first + "a.jpg");
    writeEditorPicture(second + "b.jpg");
    writeEditorPicture(second + "c.jpg");
    vx::ScriptedPrompter prompter;
    Editor e(false, 2);
    struct Case {
        QAction* command;
        QString file;
        int pictures;
    };
    // The first command opens just the chosen file, which gives one picture. The second takes
    // b.jpg as a pointer to its folder and opens c.jpg with it, which gives two.
    const Case cases[]
        = { { e.form.NureinBildffnen1, first + "a.jpg", 1 }, { e.form.Bilderffen1, second + "b.jpg", 2 } };
    for (const Case& c : cases) {
        prompter.answerFiles({ c.file });
        c.command->trigger();
        EXPECT_EQ(e.form.session().count(), c.pictures) << c.file.toStdString();
    }
    // Again: each dialog starts where its own command was last used.
    for (const Case& c : cases) {
        prompter.answerFiles({});
        c.command->trigger();
        // The count of 2 is left from the last command of the first round and must not change in
        // the second.
        EXPECT_EQ(e.form.session().count(), 2) << "a cancelled dialog opens nothing";
    }
    const auto& shown = prompter.shown();
    ASSERT_EQ(shown.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i].kind, vx::ScriptedPrompter::Kind::OpenFiles);
    }
    // Dialogs 0 and 1 belong to the first round and have no remembered folder to prove. Dialogs 2
    // and 3 are the repeats, in the same order of commands. Both paths are cleaned before
    // comparing, so a closing slash makes no difference.
    EXPECT_EQ(QDir::cleanPath(shown[2].caption), QDir::cleanPath(first));
    EXPECT_EQ(QDir::cleanPath(shown[3].caption), QDir::cleanPath(second));
}
