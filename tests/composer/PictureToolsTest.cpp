#include "MainWindowFixture.h"
#include "common/Colors.h"
#include "common/Language.h"
#include "composer/MainForm.h"
#include "composer/NewForm.h"
#include "composer/PictureEditorHandOff.h"
#include "composer/StartupSequence.h"
#include "editor/BildModulForm.h"
#include "editor/PicInPicForm.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/ExifData.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "show/PictureTurn.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"
#include "show/ShowTables.h"
#include "show/SourceFolderLoader.h"
#include "support/PictureKinds.h"
#include "support/QuadrantPicture.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The unturned picture has red at the top left, green at the top right, blue at the bottom left
// and yellow at the bottom right. The corner lists in the tables below are worked out from this
// layout, in that same reading order.
constexpr QRgb kRed = vx::test::kQuadrantRed;
constexpr QRgb kGreen = vx::test::kQuadrantGreen;
constexpr QRgb kBlue = vx::test::kQuadrantBlue;
constexpr QRgb kYellow = vx::test::kQuadrantYellow;

// 120 x 80 pixels in four colours.
QImage quadrants()
{
    return vx::test::quadrantPicture(120, 80);
}

// The colour nearest to a decoded JPEG pixel, among the four.
QRgb nearest(QRgb pixel)
{
    // Compares by the summed differences of red, green and blue. That sum is at most 3 * 255 =
    // 765, so the first colour beats the start value, and on a tie the earlier colour in the list
    // stays.
    QRgb best = kRed;
    int bestDistance = 1 << 30;
    for (QRgb c : { kRed, kGreen, kBlue, kYellow }) {
        const int d = std::abs(qRed(pixel) - qRed(c)) + std::abs(qGreen(pixel) - qGreen(c))
            + std::abs(qBlue(pixel) - qBlue(c));
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// The four corner colours, read 5 pixels inside.
std::vector<QRgb> corners(const QImage& image)
{
    // The last column is width - 1, so width - 6 lies five pixels inside it. For 120 x 80 the
    // samples are (5, 5), (114, 5), (5, 74) and (114, 74). Staying off the rim and the colour
    // borders keeps JPEG ringing out of the reading; the picture must be at least 6 pixels each
    // way.
    const int r = image.width() - 6;
    const int b = image.height() - 6;
    return { nearest(image.pixel(5, 5)), nearest(image.pixel(r, 5)), nearest(image.pixel(5, b)),
        nearest(image.pixel(r, b)) };
}

// A stand-in for the image editor: answers "modified" or "unchanged", and
// when modified, paints the picture's file over.
class StandInEditor : public vx::PictureEditorHandOff {
public:
    bool edit(const vx::EditorRequest& request) override
    {
        // Recorded before anything else, so a test can count the calls even when the answer is
        // "unchanged".
        requests.push_back(request);
        if (modify) {
            // The new picture differs from the old one in both size and colour, so a row that was
            // not refreshed shows up in its rating as well as in its thumbnail.
            QImage changed(640, 480, QImage::Format_RGB32);
            changed.fill(Qt::white);
            vx::writeJpeg(changed, request.picture, 95);
        }
        return modify;
    }
    QString createTextPage(const vx::EditorRequest& request, int width, int height, const QString& folder,
        const QColor& colour) override
    {
        // A text page request goes into both lists: here next to the edit requests, so the two
        // kinds can be compared, and below with the size, folder and colour that only a page has.
        requests.push_back(request);
        pageRequests.push_back({ width, height, folder, colour });
        if (!makePage) {
            // An empty path is how the editor says that no page was made; the caller must then add
            // nothing.
            return {};
        }
        QImage page(width, height, QImage::Format_RGB32);
        page.fill(colour);
        // The folder is joined as it comes, so it has to end with a separator. The fixed name is
        // what shows up as "New-1" in the grid.
        const QString path = folder + "new-1.jpg";
        vx::writeJpeg(page, path, 95);
        return path;
    }
    struct PageRequest {
        int width;
        int height;
        QString folder;
        QColor colour;
    };
    bool modify = false;
    bool makePage = true;
    std::vector<PageRequest> pageRequests;
    std::vector<vx::EditorRequest> requests;
};

class PictureToolsTest : public vx::test::MainWindowFixture {
protected:
    PictureToolsTest()
        : MainWindowFixture("picturetools")
    {
    }

    vx::TMainForm& makeShow()
    {
        makeWindow();
        auto editor = std::make_unique<StandInEditor>();
        // The form takes over ownership in the move below, so the plain pointer has to be fetched
        // first. It is valid only as long as the form keeps this editor.
        m_editor = editor.get();
        m_form->PictureEditor = std::move(editor);
        const QString folder = vx::test::freshDir("picturetools-source");
        vx::writeJpeg(quadrants(), folder + "quad.jpg", 98);
        QImage grey(300, 200, QImage::Format_RGB32);
        grey.fill(Qt::gray);
        vx::writeJpeg(grey, folder + "grey.jpg", 95);
        m_form->CreateNewShow("Tools");
        m_form->AddPicturesToShow({ folder + "quad.jpg", folder + "grey.jpg" });
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a reference.
        EXPECT_EQ(m_form->model().pictures().count(), 2);
        auto& table = m_form->model().pictures();
        // Caption and time are set to values of their own so that a refresh which rebuilt the row
        // from the file would be noticed.
        table.setField(0, vx::GText, "Harbour");
        table.setField(0, vx::GTime, "9 sec");
        m_form->model().FCurrentRow = 0;
        return *m_form;
    }

    // Returns a copy, so a row fetched before a click can be compared with the same row
    // afterwards.
    vx::PictureRow row(int i) const { return m_form->model().pictures().row(i); }

    // Not owned; the form owns the editor. Null until a show has been built.
    StandInEditor* m_editor = nullptr;
};

// Checks the turning function by itself, without window or file. For RotateRight the old bottom
// left moves to the top left and the old top left to the top right, so red, green, blue, yellow
// becomes blue, red, yellow, green, and 120 x 80 becomes 80 x 120.
TEST(PictureTurnTest, EveryTurnMovesTheQuadrants)
{
    struct Case {
        vx::PictureTurn turn;
        QSize size;
        std::vector<QRgb> corners; // top left, top right, bottom left, bottom right
    } cases[] = {
        { vx::PictureTurn::RotateRight, QSize(80, 120), { kBlue, kRed, kYellow, kGreen } },
        { vx::PictureTurn::RotateLeft, QSize(80, 120), { kGreen, kYellow, kRed, kBlue } },
        { vx::PictureTurn::Rotate180, QSize(120, 80), { kYellow, kBlue, kGreen, kRed } },
        // "horizontal" mirror swaps left and right; "vertical" turns upside down.
        { vx::PictureTurn::MirrorLeftRight, QSize(120, 80), { kGreen, kRed, kYellow, kBlue } },
        { vx::PictureTurn::UpsideDown, QSize(120, 80), { kBlue, kYellow, kRed, kGreen } },
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh, unturned picture, unlike the button test below, where
        // the turns add up.
        const QImage turned = vx::TurnedPicture(quadrants(), c.turn);
        EXPECT_EQ(turned.size(), c.size) << int(c.turn);
        EXPECT_EQ(corners(turned), c.corners) << int(c.turn);
        // Pixels move exactly.
        EXPECT_EQ(turned.pixel(0, 0), c.corners[0]) << int(c.turn);
    }
}

// The five buttons of step 1, table-driven: each turns the file and the grid's
// thumbnail, and keeps caption, time and transition.
TEST_F(PictureToolsTest, TheFiveButtonsTurnTheFileAndRefreshTheRow)
{
    // The clicks add up on one file, so the order of the table matters. Right gives blue, red,
    // yellow, green; left brings the start back; the half turn gives yellow, blue, green, red; the
    // left-right mirror gives blue, yellow, red, green; and upside down ends at red, green, blue,
    // yellow again. A case that is added or moved changes the expected corners of those after it.
    vx::TMainForm& form = makeShow();
    struct Case {
        QToolButton* button;
        QSize size;
        std::vector<QRgb> corners;
    } cases[] = {
        { form.RotateRightBtn, QSize(80, 120), { kBlue, kRed, kYellow, kGreen } },
        { form.RotateLeftBtn, QSize(120, 80), { kRed, kGreen, kBlue, kYellow } },
        { form.Rotate180Btn, QSize(120, 80), { kYellow, kBlue, kGreen, kRed } },
        { form.MirrorHorizontalBtn, QSize(120, 80), { kBlue, kYellow, kRed, kGreen } },
        { form.MirrorVerticalBtn, QSize(120, 80), { kRed, kGreen, kBlue, kYellow } },
    };
    // Both rows are copied before the first click. The path in the copy stays good throughout,
    // since a turn writes over the same file.
    const vx::PictureRow first = row(0);
    const vx::PictureRow other = row(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        ASSERT_TRUE(c.button->isEnabled());
        // Cleared before each click, so that the flag found afterwards was set by this button and
        // not by an earlier one.
        form.model().setShowModified(false);
        c.button->click();
        // Decodes the file itself rather than asking the program's model, so a turn that only
        // changed the thumbnail would fail here.
        const QImage file = vx::decodeJpeg(first.path);
        EXPECT_EQ(file.size(), c.size);
        EXPECT_EQ(corners(file), c.corners);
        EXPECT_EQ(corners(row(0).thumb), c.corners) << "grid thumbnail";
        EXPECT_EQ(row(0).text, "Harbour");
        EXPECT_EQ(row(0).time, "9 sec");
        EXPECT_EQ(row(0).effect, first.effect);
        // The rating rests on width plus height, and a quarter turn only swaps the two, so the
        // value is the same for all five buttons.
        EXPECT_EQ(row(0).quality, 25); // 120 + 80 = 200
        EXPECT_TRUE(form.model().showModified());
        // No side file with this ending may remain next to the picture once the turn is done.
        EXPECT_FALSE(QFileInfo::exists(first.path + ".turning"));
    }
    // The other picture was never touched.
    EXPECT_EQ(row(1).thumb, other.thumb);
    EXPECT_EQ(vx::decodeJpeg(other.path).size(), QSize(300, 200));
}

// Overwrites the current picture with bytes that cannot be decoded and clicks a turn. One message
// must appear, and file, thumbnail, rating, modified flag and folder listing must all be as
// before.
TEST_F(PictureToolsTest, AFailedTurnSaysSoAndChangesNothing)
{
    vx::TMainForm& form = makeShow();
    const vx::PictureRow before = row(0);
    const QString folder = QFileInfo(before.path).absolutePath();
    const QStringList entries = QDir(folder).entryList(QDir::Files);
    // The first content is plain text. The second begins with the bytes a JPEG begins with, so a
    // look at the signature alone would accept it and the failure comes only on decoding.
    for (const QByteArray& broken : { QByteArray("broken"), QByteArray("\xFF\xD8\xFF not really a picture") }) {
        SCOPED_TRACE(broken.toStdString());
        vx::test::writeRaw(before.path, broken);
        form.model().setShowModified(false);
        // A new prompter for each content, so the count of one message below belongs to this click
        // alone.
        vx::ScriptedPrompter prompter;
        form.RotateRightBtn->click();
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_TRUE(prompter.shown()[0].text.startsWith("An error occured in your application, \n" + before.path))
            << prompter.shown()[0].text.toStdString();
        EXPECT_FALSE(form.model().showModified());
        EXPECT_EQ(row(0).thumb, before.thumb);
        EXPECT_EQ(row(0).quality, before.quality);
        // The unreadable bytes themselves must still be there: a failed turn may not truncate or
        // replace the file.
        EXPECT_EQ(vx::test::readRaw(before.path), broken);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), entries) << "no file left behind";
    }
}

// Every kind of picture a show accepts, through a turn and a mirror: it stays
// in its format, lossless ones keep every pixel, a camera photo keeps its
// metadata (upright now, so orientation 1), and the TIFF's second page is
// named before it goes.
TEST_F(PictureToolsTest, EveryKindOfPictureTurnsInItsOwnFormatWithItsMetadata)
{
    vx::TMainForm& form = makeShow();
    const QString folder = vx::test::freshDir("picturetools-kinds");
    const QImage upright = quadrants();
    // Stored turned left and marked with orientation 6, which tells a reader to turn it right for
    // display. Shown properly it is therefore the same upright picture as the others, and one
    // expected result serves all five files.
    vx::test::writeCameraJpeg(folder + "camera.jpg", vx::TurnedPicture(upright, vx::PictureTurn::RotateLeft), 6);
    vx::test::writeRaw(folder + "screen.png", vx::encodePng(upright));
    vx::test::writeRaw(folder + "scan.tif", vx::test::twoPageTiff(upright, QImage(40, 30, QImage::Format_RGB32)));
    vx::test::writeRaw(folder + "paint.bmp", vx::encodeBmp(upright, 24));
    vx::test::writeRaw(folder + "icon.gif", vx::encodeGif8(upright));
    struct Case {
        const char* name;
        vx::PictureFormat format;
        bool lossless;
        int pages;
    } cases[] = {
        { "camera.jpg", vx::PictureFormat::Jpeg, false, 1 },
        { "screen.png", vx::PictureFormat::Png, true, 1 },
        { "scan.tif", vx::PictureFormat::Tiff, true, 2 },
        { "paint.bmp", vx::PictureFormat::Bmp, true, 1 },
        { "icon.gif", vx::PictureFormat::Gif, true, 1 },
    };
    // Makes sure the fixture really has two pages; otherwise the later check for a single page
    // would prove nothing.
    ASSERT_EQ(vx::picturePageCount(folder + "scan.tif"), 2);
    // Turned right the corners are blue, red, yellow, green; mirrored left to right they become
    // red, blue, green, yellow, at 80 x 120.
    const QImage expected = vx::TurnedPicture(
        vx::TurnedPicture(upright, vx::PictureTurn::RotateRight), vx::PictureTurn::MirrorLeftRight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = form.model().pictures().count();
        form.AddPicturesToShow({ folder + c.name });
        ASSERT_EQ(form.model().pictures().count(), before + 1);
        // Pictures are appended, so the count before adding is the index of the new row. The
        // buttons work on the current row, which is why it is set here.
        form.model().FCurrentRow = before;
        const QString path = row(before).path;
        vx::ScriptedPrompter prompter;
        if (c.pages > 1) {
            // Only one Yes is laid in for two clicks. The turn uses it and writes a single page,
            // so the mirror finds nothing left to ask about.
            prompter.answerButton(vx::PromptButton::Yes);
        }
        form.RotateRightBtn->click();
        form.MirrorHorizontalBtn->click();
        // Only the TIFF of two pages asks, before its first write; then it has one.
        QStringList expectedQuestions;
        if (c.pages > 1) {
            expectedQuestions << vx::test::twoPagesQuestion(path);
        }
        EXPECT_EQ(prompter.messages(), expectedQuestions);
        EXPECT_EQ(prompter.unscripted(), 0);
        EXPECT_EQ(vx::sniffPictureFormat(path), c.format);
        EXPECT_EQ(vx::picturePageCount(path), 1);
        // Lossless formats are held to exact pixels; the JPEG has been compressed anew and cannot
        // be.
        vx::test::expectWrittenPicture(path, expected, c.lossless);
        EXPECT_EQ(corners(row(before).thumb), corners(expected)) << "grid thumbnail";
    }
    // The camera photo: its metadata, read back as any EXIF reader does.
    vx::test::expectCameraMetadata(row(2).path, expected.size());
    EXPECT_EQ(row(2).date, "14.07.2019") << "the date column shows when it was taken";
}

// Damage and further pages are named first; a "No" leaves the file as it was.
TEST_F(PictureToolsTest, ACutOffOrManyPagedPictureIsOnlyTurnedWhenTheUserSaysSo)
{
    vx::TMainForm& form = makeShow();
    const QString folder = vx::test::freshDir("picturetools-asks");
    vx::test::writeRaw(folder + "scan.tif", vx::test::twoPageTiff(quadrants(), quadrants()));
    form.AddPicturesToShow({ folder + "scan.tif" });
    ASSERT_EQ(form.model().pictures().count(), 3);
    // A cut-off photo never enters a show through the program, but may have
    // been damaged in it since.
    vx::test::writeRaw(row(0).path, vx::test::cutOffJpeg(quadrants(), 0.6));
    struct Case {
        int row;
        QString question; // empty: the question about the pages
    } cases[] = {
        { 0, "The lower part of this picture is missing: the file ends too early. Saving writes the picture "
             "as it is shown now over the file; what is left of the original file is lost.\n\nSave it anyway?" },
        { 2, QString() },
    };
    for (const Case& c : cases) {
        // Row 0 is the cut-off JPEG and row 2 the TIFF with two pages; row 1 is the grey picture
        // and is left out.
        const QString path = row(c.row).path;
        SCOPED_TRACE(path.toStdString());
        const QByteArray before = vx::test::readRaw(path);
        form.model().FCurrentRow = c.row;
        form.model().setShowModified(false);
        vx::ScriptedPrompter prompter;
        prompter.answerButton(vx::PromptButton::No);
        form.RotateRightBtn->click();
        // The whole text is compared. The damage question is preceded by the path and an empty
        // line, while the question about the pages comes ready-made from the helper. Exactly one
        // question is expected, since the answer No ends the matter.
        EXPECT_EQ(prompter.messages(),
            QStringList { c.question.isEmpty() ? vx::test::twoPagesQuestion(path) : path + "\n\n" + c.question });
        EXPECT_EQ(vx::test::readRaw(path), before);
        EXPECT_FALSE(form.model().showModified());
    }
}

// Goes through the three ways to the editor in turn and counts the recorded requests: one after
// the button, two after F5, three after the double-click. The first two calls answer "unchanged"
// and only the third "modified".
TEST_F(PictureToolsTest, TheEditorIsReachedByButtonF5AndDoubleClick)
{
    vx::TMainForm& form = makeShow();
    ASSERT_TRUE(form.BildbearbeitungBitBtn->isEnabled());
    const vx::PictureRow before = row(0);

    // "Unchanged": the row stays as it was.
    m_editor->modify = false;
    form.BildbearbeitungBitBtn->click();
    ASSERT_EQ(m_editor->requests.size(), 1u);
    EXPECT_EQ(m_editor->requests[0].picture, before.path);
    // False because makeShow leaves the window in its ordinary mode; the text page test further
    // down covers the other one.
    EXPECT_FALSE(m_editor->requests[0].photoArchiveMode);
    EXPECT_EQ(row(0).thumb, before.thumb);
    EXPECT_EQ(row(0).quality, before.quality);

    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // Sent straight to the form and handled before the call returns, so the test needs neither
    // keyboard focus nor an active window.
    QCoreApplication::sendEvent(&form, &f5);
    EXPECT_EQ(m_editor->requests.size(), 2u);

    // "Modified": a fresh thumbnail, rating and dates; caption and time kept.
    m_editor->modify = true;
    form.model().setShowModified(false);
    QTest::mouseDClick(form.LEADImage2, Qt::LeftButton);
    ASSERT_EQ(m_editor->requests.size(), 3u);
    // Pixel (20, 20) was red in the old thumbnail. A grey value above 240 leaves room for JPEG and
    // scaling, yet only a nearly white thumbnail reaches it.
    EXPECT_GT(qGray(row(0).thumb.pixel(20, 20)), 240) << "the white picture's thumbnail";
    EXPECT_EQ(row(0).quality, 90) << "640 x 480, as when it was added";
    EXPECT_EQ(row(0).text, "Harbour");
    EXPECT_EQ(row(0).time, "9 sec");
    EXPECT_TRUE(form.model().showModified());
}

// A picture must get the same rating whether it is added or refreshed after an edit; otherwise a
// mere refresh would change the value shown for an unchanged file.
TEST_F(PictureToolsTest, AddingRatesLikeRefreshing)
{
    vx::TMainForm& form = makeShow();
    // 300 x 200 as added: the rule of width plus height (500: 50).
    EXPECT_EQ(row(1).quality, 50);
    // The refresh works on the current row, so the grey picture has to be made current first.
    form.model().FCurrentRow = 1;
    form.RefreshRotatedPicture();
    EXPECT_EQ(row(1).quality, 50);
}

// The tools are enabled once the show has pictures and go off together. The double-click is tried
// too, because it lands on the picture and not on a button, so a disabled button alone does not
// stop it.
TEST_F(PictureToolsTest, ToolsFollowThePictureList)
{
    vx::TMainForm& form = makeShow();
    for (QWidget* tool : std::initializer_list<QWidget*> { form.BildbearbeitungBitBtn, form.RotateLeftBtn,
             form.RotateRightBtn, form.Rotate180Btn, form.MirrorHorizontalBtn, form.MirrorVerticalBtn }) {
        EXPECT_TRUE(tool->isEnabled()) << tool->objectName().toStdString();
    }
    form.DisablePictureTools();
    QTest::mouseDClick(form.LEADImage2, Qt::LeftButton);
    EXPECT_TRUE(m_editor->requests.empty()) << "a double-click acts only while the button is enabled";
    for (QWidget* tool : std::initializer_list<QWidget*> { form.BildbearbeitungBitBtn, form.RotateLeftBtn,
             form.RotateRightBtn, form.Rotate180Btn, form.MirrorHorizontalBtn, form.MirrorVerticalBtn }) {
        EXPECT_FALSE(tool->isEnabled()) << tool->objectName().toStdString();
    }
}

// The window is created on first use and then reused: the pointer must stay the same through a
// second trigger, through hiding and reopening, and through the other button. It is not modal, so
// the main window stays usable beside it.
TEST_F(PictureToolsTest, TheStandAloneEditorOpensBesideTheMainWindowAndIsKept)
{
    vx::TMainForm& form = makeShow();
    form.Bildbearbeitung1->setVisible(true); // as in the photo-archive mode
    ASSERT_TRUE(form.Bildbearbeitung1->isEnabled());
    form.Bildbearbeitung1->trigger();
    vx::TBildModulForm* editor = form.FStandAloneEditor;
    ASSERT_NE(editor, nullptr);
    // Visible with the ordinary file menu, since this editor opens its own files instead of
    // receiving the show's picture.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->isModal());
    EXPECT_FALSE(editor->FReducedMode);
    EXPECT_TRUE(editor->Datei1->menuAction()->isVisible()) << "its own file menu";
    EXPECT_TRUE(m_editor->requests.empty()) << "not the show's picture hand-off";
    form.Bildbearbeitung1->trigger();
    EXPECT_EQ(form.FStandAloneEditor, editor);
    editor->hide();
    form.Bildbearbeitung1->trigger();
    EXPECT_EQ(form.FStandAloneEditor, editor);
    EXPECT_TRUE(editor->isVisible());
    // Hidden again so that the visibility checked below can only come from the archive's button.
    editor->hide();
    // The archive's editor button opens the same window.
    form.btnTamborell->setVisible(true);
    ASSERT_TRUE(form.btnTamborell->isEnabled());
    form.btnTamborell->click();
    EXPECT_EQ(form.FStandAloneEditor, editor);
    EXPECT_TRUE(editor->isVisible());
    editor->hide();
}

TEST_F(PictureToolsTest, TheShowsEditorHidesItsFileMenuInThePhotoArchive)
{
    vx::TBildModulForm editor;
    // Returns at once instead of running a modal loop, which would wait for a user who is not
    // there.
    editor.ExecModal = [](QDialog*) { return 0; };
    for (bool archive : { false, true }) {
        editor.FEmbeddedInArchive = archive;
        editor.ShowEditor(QString(), "Kestrovian", QStringList(11, QString()), QString(), "Back", Qt::white,
            Qt::blue, true, false, 2);
        // The editor window itself may be hidden here. An action keeps its own visible flag, and
        // isVisibleTo asks whether the tool bar would show if the editor did; plain isVisible
        // would be false in both modes.
        EXPECT_EQ(editor.Datei1->menuAction()->isVisible(), !archive);
        EXPECT_EQ(editor.BefehlToolBar->isVisibleTo(&editor), !archive);
    }
}

// Two things take a balloon away: changing the step and unticking the menu entry. Each time a
// balloon is first shown and checked, so the null pointer afterwards means it was removed.
TEST_F(PictureToolsTest, BalloonsGoOnStepChangesAndWhenTurnedOff)
{
    vx::TMainForm& form = makeShow();
    form.ChkBallonHints->setChecked(true);
    form.ShowBalloonHint(1);
    ASSERT_NE(form.BalloonHint, nullptr);
    form.BrindeluxPageControl->setCurrentIndex(1);
    EXPECT_EQ(form.BalloonHint, nullptr);
    form.BrindeluxPageControl->setCurrentIndex(0);
    form.ShowBalloonHint(3);
    ASSERT_NE(form.BalloonHint, nullptr);
    // trigger() toggles the ticked entry as a user's click does, which setChecked(true) above made
    // possible.
    form.ChkBallonHints->trigger(); // unticked
    EXPECT_EQ(form.BalloonHint, nullptr);
}

// The balloons come at their moments: the scanned folder (1), the first
// picture of a show (2, once per show), a new show (3).
TEST_F(PictureToolsTest, BalloonsComeAtTheirMoments)
{
    vx::TMainForm& form = makeShow();
    form.ChkBallonHints->setChecked(true);
    // Gives the heading of the balloon on show, or an empty string when there is none, so "no
    // balloon" can be compared like any other heading.
    const auto header = [&form]() -> QString {
        if (!form.BalloonHint) {
            return QString();
        }
        return form.BalloonHint->findChild<QLabel*>("BalloonHeader")->text();
    };
    const auto headerOf
        = [](int kind) { return vx::TMainForm::BalloonHintTexts(kind, "ENGLISH", false).value(0); };

    // A new show from its dialog: balloon 3, whatever the dialog answers.
    for (int answer : { int(QDialog::Accepted), int(QDialog::Rejected) }) {
        // Removes the balloon left from the previous step, so the heading read next belongs to the
        // click under test. The same is done before each later step.
        form.HideBalloonHint();
        form.NewForm()->Edit1->setText("Autumn");
        // The answer is captured by value because the function stays installed after the loop and
        // is called once more by the last new show of this test.
        form.ExecModal = [answer](QDialog*) { return answer; };
        form.NewVilmora1XClick();
        EXPECT_EQ(header(), headerOf(3)) << answer;
    }
    // The two pictures from makeShow are gone, so the next picture added really is the first of
    // its show.
    EXPECT_EQ(form.model().pictures().count(), 0);

    // The first picture of the new show: balloon 2; the second brings none.
    const QString folder = vx::test::freshDir("picturetools-balloons");
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    vx::writeJpeg(image, folder + "a.jpg", 90);
    vx::writeJpeg(image, folder + "b.jpg", 90);
    form.HideBalloonHint();
    form.AddPicturesToShow({ folder + "a.jpg" });
    EXPECT_EQ(header(), headerOf(2));
    form.HideBalloonHint();
    form.AddPicturesToShow({ folder + "b.jpg" });
    EXPECT_EQ(header(), QString());
    // Made anew, the next show gets it again.
    form.CreateNewShow("Winter");
    form.HideBalloonHint();
    form.AddPicturesToShow({ folder + "a.jpg" });
    EXPECT_EQ(header(), headerOf(2));

    // A folder scanned into the source grid: balloon 1 when the scan is done.
    form.HideBalloonHint();
    // The spy is attached before the scan starts; wait() then runs the event loop until the loader
    // reports that it has finished.
    QSignalSpy finished(form.LoadPicsThread, &vx::SourceFolderLoader::finished);
    form.LoadSourceFolder(folder);
    ASSERT_TRUE(finished.wait(120000)); // only against a hang
    EXPECT_EQ(header(), headerOf(1));

    // None while the menu entry is unticked.
    form.ChkBallonHints->setChecked(false);
    form.HideBalloonHint();
    form.NewVilmora1XClick();
    EXPECT_EQ(header(), QString());
}

class TextPageTest : public PictureToolsTest {
protected:
    // A show of five pictures, named one to five.
    vx::TMainForm& makeFivePictures()
    {
        makeWindow();
        auto editor = std::make_unique<StandInEditor>();
        m_editor = editor.get();
        m_form->PictureEditor = std::move(editor);
        const QString folder = vx::test::freshDir("textpage-source");
        QStringList paths;
        for (const char* name : { "one", "two", "three", "four", "five" }) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            vx::writeJpeg(picture, folder + name + ".jpg", 90);
            paths << folder + name + ".jpg";
        }
        m_form->CreateNewShow("Pages");
        m_form->AddPicturesToShow(paths);
        EXPECT_EQ(m_form->model().pictures().count(), 5);
        // The settings are fetched, changed and handed back as a whole. The odd colour is there to
        // be recognised in the page request.
        vx::ShowSettings settings = m_form->model().settings();
        settings.backgroundColor = vx::rgbColor(10, 20, 90);
        m_form->model().setSettings(settings);
        return *m_form;
    }

    // The names in grid order. They are shown without ending and with a capital, so one.jpg is
    // listed as "One".
    QStringList names() const
    {
        QStringList list;
        for (int i = 0; i < m_form->model().pictures().count(); ++i) {
            list << m_form->model().pictures().row(i).fileName;
        }
        return list;
    }

    // Clears first, so at most one row is selected. A negative row selects nothing, which is the
    // case where the page goes to the end.
    void selectRow(int row)
    {
        m_form->InputGrid->clearSelection();
        if (row >= 0) {
            m_form->InputGrid->selectionModel()->select(m_form->InputGrid->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

// Rows count from 0. With row 2 ("Three") selected the page takes index 2 and pushes "Three" to 3;
// without a selection it becomes index 5. With row 4 selected it also lands at 5, behind "Five"
// and not before it.
TEST_F(TextPageTest, ThePageGoesBeforeTheFirstSelectedRowOrAtTheEnd)
{
    struct Case {
        int selected;
        QStringList names;
    } cases[] = {
        { 2, { "One", "Two", "New-1", "Three", "Four", "Five" } },
        { -1, { "One", "Two", "Three", "Four", "Five", "New-1" } },
        // The last row selected also appends.
        { 4, { "One", "Two", "Three", "Four", "Five", "New-1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        vx::TMainForm& form = makeFivePictures();
        EXPECT_TRUE(form.BtnZwischentitel->isEnabled());
        EXPECT_TRUE(form.Zwischentiteleinfgen1->isEnabled());
        selectRow(c.selected);
        form.BtnZwischentitel->click();
        EXPECT_EQ(names(), c.names);
        ASSERT_EQ(m_editor->pageRequests.size(), 1u);
        const auto& request = m_editor->pageRequests.front();
        EXPECT_EQ(QSize(request.width, request.height), QSize(1600, 1200));
        EXPECT_EQ(request.folder, form.FTempFolder);
        EXPECT_EQ(request.colour, QColor(10, 20, 90)); // the show's background colour
        // The page lives in the show folder with its thumbnail; the made file is gone.
        const int row = int(c.names.indexOf("New-1"));
        const vx::PictureRow page = form.model().pictures().row(row);
        EXPECT_TRUE(page.path.startsWith(form.model().FShowFolder));
        // Loads the file behind the row at full size, so a scaled-down copy would be found out.
        EXPECT_EQ(vx::loadPicture(page.path).size(), QSize(1600, 1200));
        EXPECT_FALSE(page.thumb.isNull());
        EXPECT_EQ(page.thumb.height(), 70);
        EXPECT_FALSE(QFileInfo::exists(form.FTempFolder + "new-1.jpg"));
        EXPECT_TRUE(form.model().showModified());
    }
}

// Inserts through the menu entry this time, then saves and loads the same folder. Order, thumbnail
// and page file must all come back from disk.
TEST_F(TextPageTest, ThePageSurvivesSavingAndLoading)
{
    vx::TMainForm& form = makeFivePictures();
    selectRow(1);
    form.Zwischentiteleinfgen1->trigger();
    ASSERT_EQ(names(), QStringList({ "One", "New-1", "Two", "Three", "Four", "Five" }));
    // Noted before saving, because loading needs the folder of the show that is open now.
    const QString folder = form.model().FShowFolder;
    ASSERT_TRUE(form.store().SaveShow(false));
    ASSERT_TRUE(form.store().LoadShow(folder));
    EXPECT_EQ(names(), QStringList({ "One", "New-1", "Two", "Three", "Four", "Five" }));
    EXPECT_FALSE(form.model().pictures().row(1).thumb.isNull());
    EXPECT_EQ(vx::loadPicture(form.model().pictures().row(1).path).size(), QSize(1600, 1200));
}

TEST_F(TextPageTest, NoPageFromTheEditorAddsNothing)
{
    vx::TMainForm& form = makeFivePictures();
    m_editor->makePage = false;
    selectRow(2);
    form.BtnZwischentitel->click();
    EXPECT_EQ(names(), QStringList({ "One", "Two", "Three", "Four", "Five" }));
    // The editor was asked once, so the unchanged list is due to its empty answer and not to a
    // button that did nothing.
    EXPECT_EQ(m_editor->pageRequests.size(), 1u);
}

// Editing the current picture and making a text page hand the editor the
// same things: this window as its owner, the edition's eleven texts, the
// language and the mode, for the current picture.
TEST_F(TextPageTest, EditingAndATextPageHandTheEditorTheSameRequest)
{
    vx::TMainForm& form = makeFivePictures();
    // Switches the window to the mode that must reach the editor as photoArchiveMode, the opposite
    // of what the button test above expects.
    form.FKestrovianMode = true;
    form.model().FCurrentRow = 3;
    form.BildbearbeitungBitBtn->click();
    form.BtnZwischentitel->click();
    // Index 0 is the edit and index 1 the text page, in the order of the two clicks.
    ASSERT_EQ(m_editor->requests.size(), 2u);
    for (const vx::EditorRequest& request : m_editor->requests) {
        EXPECT_EQ(request.owner, &form);
        // Row 3 is read after the page has been added, so this holds only while the page lands
        // behind that row, as it does with nothing selected.
        EXPECT_EQ(request.picture, form.model().pictures().row(3).path);
        EXPECT_EQ(request.productName, form.FProductName);
        ASSERT_EQ(request.editions.size(), 11);
        EXPECT_EQ(request.editions.front(), form.FProductName);
        EXPECT_EQ(request.editions.back(), form.FHelpFileName);
        EXPECT_TRUE(request.photoArchiveMode);
        EXPECT_EQ(request.languageIndex, vx::LanguageNumber());
    }
    const vx::EditorRequest& edit = m_editor->requests[0];
    const vx::EditorRequest& page = m_editor->requests[1];
    EXPECT_EQ(page.editions, edit.editions);
    EXPECT_EQ(page.backButtonCaption, edit.backButtonCaption);
    EXPECT_EQ(page.gradientStart, edit.gradientStart);
    EXPECT_EQ(page.gradientEnd, edit.gradientEnd);
}

// The program's own editor and composer, as the main window's button uses them.
TEST(TextPageHandOff, TheEditorMakesThePageInTheComposer)
{
    const QString folder = vx::test::freshDir("handoff-page");
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    vx::writeJpeg(picture, folder + "current.jpg", 90);
    vx::ScriptedPrompter prompter;
    // Answers the colour dialog. The page's ground must take this red, although black is passed in
    // as the colour.
    prompter.answerColor(QColor(200, 30, 30));
    // The user adds a white picture in the composer and presses OK.
    bool composed = false;
    // A zero timer fires only when an event loop runs, which here is the one inside
    // createTextPage. The locals captured by reference are still alive then, as that call has not
    // returned.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* composer = qobject_cast<vx::TPicInPicForm*>(window);
                composer && composer->isVisible()) {
                QImage white(300, 400, QImage::Format_RGB32);
                white.fill(Qt::white);
                composer->AddLayer(white, QImage());
                // Puts the white layer on the top left 500 x 500 of the page. That leaves (250,
                // 250) inside it and (1200, 900) on the bare ground for the two colour checks at
                // the end.
                composer->composition().layer(0).rect = QRectF(0, 0, 500, 500);
                composer->SaveBitBtn->click();
                composed = true;
            }
        }
    });
    vx::EditorRequest request;
    request.picture = folder + "current.jpg";
    request.productName = "Vilmorix";
    request.languageIndex = 2;
    const QString page
        = vx::ImageEditorHandOff().createTextPage(request, 1600, 1200, folder, QColor(0, 0, 0));
    // Without this a composer that never appeared would be noticed only through its missing page.
    EXPECT_TRUE(composed);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messages().join("\n").toStdString();
    ASSERT_EQ(page, folder + "new-1.jpg");
    const QImage made = vx::loadPicture(page);
    ASSERT_EQ(made.size(), QSize(1600, 1200));
    // Two channels are summed and may be off by less than 12 together, which allows for JPEG
    // rounding. Red and blue tell white from the ground, where blue is only 30.
    EXPECT_LT(std::abs(qRed(made.pixel(250, 250)) - 255) + std::abs(qBlue(made.pixel(250, 250)) - 255), 12);
    EXPECT_LT(std::abs(qRed(made.pixel(1200, 900)) - 200) + std::abs(qGreen(made.pixel(1200, 900)) - 30), 12);
}

} // namespace
