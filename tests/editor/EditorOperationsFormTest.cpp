/*
 * Drives an opened editor form through its buttons, slider, text fields and mouse events, then
 * compares the picture on show with the working copy. Turns and crops reach both at once, and like
 * paint results and resizing they save an undo state that the undo button takes back one at a
 * time. Red eye correction differs: it changes the shown picture first, and the working copy
 * follows when that mode is left. Tests that count messages create a ScriptedPrompter before the
 * action that should raise them.
 */
#include "editor/BildModulForm.h"
#include "support/QuadrantPicture.h"

#include "EditorFixtures.h"
#include "OpenedEditor.h"
#include "editor/EditorOperations.h"
#include "editor/PictureView.h"
#include "platform/ScriptedPrompter.h"
#include "platform/TBitBtnNew.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using vx::TBildModulForm;
using vx::TurnKind;
using namespace vx::test;

// 60 x 40 pixels in four colours.
QImage quadrants()
{
    return vx::test::quadrantPicture(60, 40);
}

using Editor = vx::test::OpenedEditor;

QString quadrantFile(const QString& name)
{
    const QString path = freshDir(name) + "q.bmp";
    savePicture(quadrants(), path, vx::SaveFormat::Bmp24);
    return path;
}

TEST(EditorOperationsForm, ButtonsTurnAndMirrorAndUndoWalksBack)
{
    Editor e(quadrantFile("ops-turn"));
    struct Step {
        int button;
        TurnKind kind;
    };
    const Step steps[]
        = { { 1, TurnKind::Right }, { 5, TurnKind::MirrorLeftRight }, { 6, TurnKind::UpsideDown } };
    std::vector<QImage> before;
    for (const Step& s : steps) {
        ASSERT_TRUE(e.form.BitBtnNew[size_t(s.button)]->isEnabled()) << s.button;
        const QImage was = e.shown();
        // Keeps the picture from before step i at before[i]. The undo loop below runs from 2 down
        // to 0 and expects before[i] after the click that lowers the count from i + 1 to i.
        before.push_back(was);
        e.form.BitBtnNew[size_t(s.button)]->click();
        EXPECT_EQ(e.shown(), vx::turnedPicture(was, s.kind)) << s.button;
        EXPECT_EQ(e.workCopy(), e.shown()) << s.button;
    }
    maybeScreenshot(e.form, "editor-after-turns");
    EXPECT_EQ(e.form.FUndoCount, 3);
    EXPECT_TRUE(e.form.UndoBitBtnNew->isEnabled());
    for (int i = 2; i >= 0; --i) {
        e.form.UndoBitBtnNew->click();
        EXPECT_EQ(e.shown(), before[size_t(i)]) << i;
        EXPECT_EQ(e.workCopy(), before[size_t(i)]) << i;
        EXPECT_EQ(e.form.FUndoCount, i);
    }
    EXPECT_FALSE(e.form.UndoBitBtnNew->isEnabled());
    EXPECT_FALSE(e.form.Bearbeitungrckgnig1->isEnabled());
    EXPECT_EQ(e.shown(), before[0]);
    // (0, 0) and (10, 10) share the top left quadrant of 30 x 20 pixels, while (59, 0) lies in the
    // top right one, so the first two must match and the last must differ.
    EXPECT_EQ(e.shown().pixel(0, 0), e.shown().pixel(10, 10)) << "back upright";
    EXPECT_NE(e.shown().pixel(0, 0), e.shown().pixel(59, 0));
}

TEST(EditorOperationsForm, LeftAndHalfTurnsFromTheirButtons)
{
    Editor e(quadrantFile("ops-left"));
    const QImage start = e.shown();
    e.form.BitBtnNew[0]->click();
    EXPECT_EQ(e.shown(), vx::turnedPicture(start, TurnKind::Left));
    e.form.BitBtnNew[4]->click();
    // A left turn followed by a half turn is -90 + 180 = 90 degrees, the same as one right turn of
    // the starting picture.
    EXPECT_EQ(e.shown(), vx::turnedPicture(start, TurnKind::Right));
    // A free turn of 0 degrees still saves an undo state.
    e.form.RotatePicture(int(TurnKind::Free), 0.0);
    EXPECT_EQ(e.form.FUndoCount, 3);
}

TEST(EditorOperationsForm, AFailedUndoIsReportedAndChangesNothing)
{
    Editor e(quadrantFile("ops-undo-fail"));
    e.form.BitBtnNew[1]->click();
    e.form.BitBtnNew[1]->click();
    const QImage turned = e.shown();
    // The two turns have saved UNDO_1.bmp and UNDO_2.bmp. Undo needs the newest one, so removing
    // it makes the next click fail.
    QFile::remove(QDir(e.form.session().workFolder()).filePath("UNDO_2.bmp"));
    vx::ScriptedPrompter prompter;
    e.form.UndoBitBtnNew->click();
    EXPECT_EQ(prompter.messages().size(), 1);
    // The count stays at 2: a failed undo must neither use up its state nor fall back to the older
    // UNDO_1.bmp.
    EXPECT_EQ(e.form.FUndoCount, 2);
    EXPECT_EQ(e.shown(), turned);
    EXPECT_EQ(e.workCopy(), turned);
}

// The marked rectangle is mapped from the view into the picture at any zoom.
TEST(EditorOperationsForm, CropTakesTheDraggedRectangleAtEveryZoom)
{
    for (int zoom : { 100, 200, 50 }) {
        SCOPED_TRACE(zoom);
        Editor e(quadrantFile("ops-crop"));
        const QImage start = e.shown();
        e.form.ZoomTrackBar->setValue(zoom);
        QCoreApplication::processEvents();
        e.form.BitBtnNew[7]->click();
        ASSERT_TRUE(e.form.ZuschneidenPanel->isVisible());
        ASSERT_FALSE(e.form.EffectsPanel->isVisible());
        vx::PictureView* view = e.form.ViewLEADImage;
        const vx::ViewMapping m = view->mapping();
        // From picture point (10, 5) to (40, 30), in view pixels.
        const QPoint from = m.toView(QPointF(10, 5)).toPoint();
        // The drag covers 30 x 25 picture pixels: 60 x 50 view pixels at zoom 200, but 15 x 12.5
        // before rounding at zoom 50.
        const QPoint to = m.toView(QPointF(40, 30)).toPoint();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        const QRect marked = view->selection();
        // One pixel of tolerance is needed because mouse positions are whole view pixels, and at
        // zoom 50 one of them spans two picture pixels. The + 1 below is there because
        // QRect::right() and bottom() name the last pixel inside, not the edge behind it.
        EXPECT_NEAR(marked.left(), 10, 1);
        EXPECT_NEAR(marked.top(), 5, 1);
        EXPECT_NEAR(marked.right() + 1, 40, 1);
        EXPECT_NEAR(marked.bottom() + 1, 30, 1);
        if (zoom == 200) {
            maybeScreenshot(e.form, "editor-crop-marked");
        }
        e.form.AusfuehrenBitBtn->click();
        // The crop is compared with the rectangle really marked, not with the ideal 30 x 25, so
        // rounding in the drag cannot fail it.
        EXPECT_EQ(e.shown().size(), marked.size());
        EXPECT_EQ(e.shown(), start.copy(marked));
        EXPECT_EQ(e.workCopy(), e.shown());
        EXPECT_TRUE(e.form.EffectsPanel->isVisible());
        EXPECT_EQ(e.form.FUndoCount, 1);
    }
}

TEST(EditorOperationsForm, CropWithoutAMarkSaysSoAndCancelLeavesThePicture)
{
    Editor e(quadrantFile("ops-crop-none"));
    const QImage start = e.shown();
    e.form.BitBtnNew[7]->click();
    vx::ScriptedPrompter prompter;
    e.form.AusfuehrenBitBtn->click();
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(e.form.FUndoCount, 0);
    e.form.AbortZuschneidenBitBtn->click();
    EXPECT_TRUE(e.form.EffectsPanel->isVisible());
    EXPECT_EQ(e.form.ViewLEADImage->selectionShape(), vx::PictureView::SelectionShape::None);
    EXPECT_EQ(e.shown(), start);
}

// Paper prints: the marked rectangle keeps the chosen format's ratio, at every
// zoom, with the ratio typed with a decimal point or comma.
TEST(EditorOperationsForm, PaperPrintsMarkTheFormatsRatioThroughTheView)
{
    const QString path = freshDir("ops-prints") + "big.bmp";
    savePicture(quadrants().scaled(400, 300), path, vx::SaveFormat::Bmp24);
    struct Case {
        int zoom;
        QString typed; // empty: as the format buttons write it
        QSize expected; // picture pixels of a drag 100 view pixels to the right
    };
    // The ratio is height divided by width, and the width comes from the drag. At zoom 200 a drag
    // of 100 view pixels spans 50 picture pixels, and 50 * 1.5 gives 75. At zoom 50 it spans 200,
    // and 200 * 0.5 gives 100.
    const Case cases[] = { { 100, QString(), { 100, 150 } }, { 200, QString(), { 50, 75 } },
        { 100, "1,5", { 100, 150 } }, { 100, "0.5", { 100, 50 } }, { 50, "0,5", { 200, 100 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        SCOPED_TRACE(c.typed.toStdString());
        Editor e(path);
        const QImage start = e.shown();
        e.form.ZoomTrackBar->setValue(c.zoom);
        QCoreApplication::processEvents();
        e.form.BitBtnNew[9]->click();
        ASSERT_TRUE(e.form.ZuschneidenPanel->isVisible());
        EXPECT_TRUE(e.form.FormatAnpassungGroupBox1->isVisible());
        EXPECT_TRUE(e.form.SeitenvhEdit->isVisible());
        EXPECT_FALSE(e.form.RadioButton_Frei->isVisible());
        EXPECT_TRUE(e.form.RadioButton9_13->isChecked());
        // 0.6923 is 9 / 13, and the 1.4444 expected after the click on RadioButtonVer is its
        // inverse, 13 / 9.
        EXPECT_EQ(e.form.SeitenvhEdit->text(), "0.6923");
        e.form.RadioButtonVer->click();
        EXPECT_EQ(e.form.SeitenvhEdit->text(), "1.4444");
        e.form.RadioButton10_15->click();
        EXPECT_EQ(e.form.SeitenvhEdit->text(), "1.5000");
        if (!c.typed.isEmpty()) {
            // Typed after the radio buttons were clicked, because those clicks write their own
            // ratio into the field and would replace this one.
            e.form.SeitenvhEdit->setText(c.typed);
        }
        vx::PictureView* view = e.form.ViewLEADImage;
        // Scrolled to the top left before the mapping is read, so that the start of the drag is in
        // view even when the picture is larger than the window.
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        const vx::ViewMapping m = view->mapping();
        // A point slightly inside pixel 10, not on its border, stays in that pixel after rounding
        // to whole view pixels. Leaving any offset aside, zoom 50 gives 5.1, rounded to 5, which
        // maps back to 10.
        const QPoint from = m.toView(QPointF(10.2, 10.2)).toPoint();
        const QPoint to = from + QPoint(100, 40);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->viewport(), from + QPoint(50, 10));
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(view->selection(), QRect(QPoint(10, 10), c.expected));
        // The label counts picture pixels, not view pixels. The space at the end of the prefix
        // keeps 50x75 from also matching a longer number such as 50x750.
        EXPECT_TRUE(e.form.MaskSizeLabel->text().startsWith(
            QString("%1x%2 ").arg(c.expected.width()).arg(c.expected.height())))
            << e.form.MaskSizeLabel->text().toStdString();
        if (c.zoom == 100 && c.typed.isEmpty()) {
            maybeScreenshot(e.form, "editor-paper-prints");
        }
        e.form.AusfuehrenBitBtn->click();
        EXPECT_EQ(e.shown(), start.copy(QRect(QPoint(10, 10), c.expected)));
        EXPECT_EQ(e.workCopy(), e.shown());
    }
}

TEST(EditorOperationsForm, PaperPrintsStopOnARatioThatIsNoNumberAndCropDrawsFreely)
{
    const QString path = freshDir("ops-prints-bad") + "big.bmp";
    savePicture(quadrants().scaled(400, 300), path, vx::SaveFormat::Bmp24);
    Editor e(path);
    e.form.ZoomTrackBar->setValue(100);
    QCoreApplication::processEvents();
    e.form.BitBtnNew[9]->click();
    e.form.SeitenvhEdit->setText("1.5x");
    vx::PictureView* view = e.form.ViewLEADImage;
    const QPoint from = view->mapping().toView(QPointF(10.2, 10.2)).toPoint();
    vx::ScriptedPrompter prompter;
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), from + QPoint(50, 10));
    // Mended while the button is still down: the drawing stays stopped.
    e.form.SeitenvhEdit->setText("1.5");
    QTest::mouseMove(view->viewport(), from + QPoint(100, 40));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(100, 40));
    // The whole drag gives one message, not one for each mouse move.
    EXPECT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(view->selection().isEmpty());
    // The next press draws again.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // The new press takes up the mended ratio: 100 pixels across times 1.5 gives a height of 150,
    // whatever the 40 pixels downwards say.
    QTest::mouseMove(view->viewport(), from + QPoint(100, 40));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(100, 40));
    EXPECT_EQ(view->selection(), QRect(10, 10, 100, 150));
    EXPECT_EQ(prompter.messages().size(), 1);

    // The plain crop hides the formats and follows the mouse freely.
    e.form.BitBtnNew[7]->click();
    EXPECT_TRUE(e.form.RadioButton_Frei->isChecked());
    EXPECT_FALSE(e.form.FormatAnpassungGroupBox1->isVisible());
    EXPECT_FALSE(e.form.SeitenvhEdit->isVisible());
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), from + QPoint(100, 40));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, from + QPoint(100, 40));
    EXPECT_EQ(view->selection(), QRect(10, 10, 100, 40));
}

// The editor shows the pixels of a lossless picture as they are in the file:
// pure red stays 255, 0, 0.
TEST(EditorOperationsForm, PureColoursOfLosslessPicturesAreShownExactly)
{
    QImage pure(4, 2, QImage::Format_RGB32);
    // Besides the pure colours, 254, 1, 128 and 1, 2, 3 sit close to the ends of the range, where
    // a rounding loss of a single step would show.
    const QRgb colours[] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255),
        qRgb(0, 0, 0), qRgb(255, 255, 0), qRgb(254, 1, 128), qRgb(1, 2, 3) };
    for (int i = 0; i < 8; ++i) {
        pure.setPixel(i % 4, i / 4, colours[i]);
    }
    const QString folder = freshDir("ops-pure");
    const struct {
        const char* name;
        const char* format;
        QImage::Format depth;
    } cases[] = { { "p.bmp", "BMP", QImage::Format_RGB888 }, { "p.tif", "TIFF", QImage::Format_RGB32 },
        { "p.gif", "GIF", QImage::Format_Indexed8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + c.name;
        if (QByteArray(c.format) == "GIF") {
            // Qt reads GIF but cannot write it.
            savePicture(pure, path, vx::SaveFormat::Gif8);
        } else {
            ASSERT_TRUE(pure.convertToFormat(c.depth).save(path, c.format));
        }
        Editor e(path);
        // Equality can be asked of the GIF too, because eight colours fit into its palette of up
        // to 256.
        EXPECT_EQ(e.shown(), pure);
        EXPECT_EQ(QColor(e.shown().pixel(0, 0)), QColor(255, 0, 0));
        // A turn there and back changes nothing either.
        e.form.BitBtnNew[1]->click();
        e.form.BitBtnNew[0]->click();
        EXPECT_EQ(e.workCopy(), pure);
    }
}

// The red patch covers x 30 to 49 and y 20 to 39 on a skin-like ground. The 24 x 24 mark from (28,
// 18) that the red eye tests set encloses it, and both are centred on (40, 30).
QString redFaceFile(const QString& name)
{
    QImage face(80, 60, QImage::Format_RGB32);
    face.fill(QColor(200, 170, 150));
    for (int y = 20; y < 40; ++y) {
        for (int x = 30; x < 50; ++x) {
            face.setPixel(x, y, qRgb(220, 30, 30));
        }
    }
    const QString path = freshDir(name) + "face.bmp";
    savePicture(face, path, vx::SaveFormat::Bmp24);
    return path;
}

TEST(EditorOperationsForm, RedEyeIsShownAtOnceAndKeptWhenTheEditorIsLeftInRedEyeMode)
{
    Editor e(redFaceFile("ops-redeye"));
    const QImage original = e.shown();
    e.form.BitBtnNew[18]->click();
    ASSERT_TRUE(e.form.RedeyePanel->isVisible());
    EXPECT_FALSE(e.form.FileListPanel->isEnabled());
    vx::ScriptedPrompter prompter;
    e.form.DoBitBtn->click(); // nothing marked
    EXPECT_EQ(prompter.messages().size(), 1);
    e.form.ViewLEADImage->setSelection(QRect(28, 18, 24, 24));
    e.form.EyeColorComboBox->setCurrentIndex(0);
    e.form.DoBitBtn->click();
    const QImage fixed = e.shown();
    EXPECT_NE(fixed, original);
    // (40, 30) is the centre of the mark, where red was 220. (5, 5) lies outside the mark and must
    // keep its colour.
    EXPECT_LT(qRed(fixed.pixel(40, 30)), 100);
    EXPECT_EQ(fixed.pixel(5, 5), original.pixel(5, 5));
    maybeScreenshot(e.form, "editor-redeye");
    // Not in the working copy yet.
    EXPECT_EQ(e.workCopy(), original);
    EXPECT_FALSE(e.form.session().items()[0].modified);
    // Leaving asks to save; "No" drops the changes, but the working copy got them first.
    prompter.answerButton(vx::PromptButton::No);
    e.form.FormCloseQuery();
    EXPECT_FALSE(e.form.FRedeyeMode);
    EXPECT_TRUE(e.form.FileListPanel->isEnabled());
    EXPECT_EQ(e.workCopy(), fixed);
}

TEST(EditorOperationsForm, DoneInRedEyeModeCommitsAndUndoWorksInside)
{
    Editor e(redFaceFile("ops-redeye-done"));
    const QImage original = e.shown();
    e.form.BitBtnNew[18]->click();
    e.form.ViewLEADImage->setSelection(QRect(28, 18, 24, 24));
    e.form.EyeColorComboBox->setCurrentIndex(1);
    e.form.DoBitBtn->click();
    EXPECT_TRUE(e.form.RedeyeUndoBitBtn->isEnabled());
    // Undo inside the mode restores the shown picture without leaving the mode, and since the mark
    // survives, DoBitBtn can be clicked again without a new selection.
    e.form.RedeyeUndoBitBtn->click();
    EXPECT_EQ(e.shown(), original);
    EXPECT_TRUE(e.form.ViewLEADImage->hasSelection()) << "the mark stays for another try";
    e.form.DoBitBtn->click();
    const QImage fixed = e.shown();
    e.form.RoteAugenZurueckBitBtn->click();
    EXPECT_TRUE(e.form.EffectsPanel->isVisible());
    EXPECT_EQ(e.workCopy(), fixed);
}

TEST(EditorOperationsForm, PaintResultAndResizeAreUndoable)
{
    Editor e(quadrantFile("ops-paint"));
    const QImage start = e.shown();
    // QImage treats pictures of different formats as unequal even when their colours match, so the
    // paint input is brought to RGB32 first.
    EXPECT_EQ(e.form.PaintInput().convertToFormat(QImage::Format_RGB32), start);
    QImage painted = start;
    painted.fill(Qt::black);
    e.form.TakePaintResult(painted);
    EXPECT_EQ(e.workCopy(), painted);
    e.form.ResizePicture(QSize(30, 10));
    EXPECT_EQ(e.shown().size(), QSize(30, 10));
    // Painting and resizing saved one state each. Going from 60 x 40 to 30 x 10 means that undo
    // has to bring back the dimensions as well as the pixels.
    EXPECT_EQ(e.form.FUndoCount, 2);
    e.form.UndoBitBtnNew->click();
    e.form.UndoBitBtnNew->click();
    EXPECT_EQ(e.shown(), start);
}

} // namespace
