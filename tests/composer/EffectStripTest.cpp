/*
 * These tests drive the main window's strip of six transition controls through its own handlers,
 * and in places through real mouse events, then read the result back from the form. The strip
 * pages through 176 numbered styles. A click highlights one control, and its style then reaches
 * picture rows by double-click or by drag and drop. Further tests cover the framed preview that
 * plays a row's transition, the balloon hints, and opening and closing the strip. Each test makes
 * its window first, because the helpers read it through the fixture's m_form.
 */
#include "MainWindowFixture.h"
#include "common/Language.h"
#include "composer/MainForm.h"
#include "composer/StartupSequence.h"
#include "effects/TransitionNames.h"
#include "effects/view/TransitionView.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class EffectStripTest : public vx::test::MainWindowFixture {
protected:
    EffectStripTest()
        : MainWindowFixture("effectstrip")
    {
    }

    vx::TMainForm& make() { return makeWindow(); }

    // An open show with pictures of the given colours (300 x 200).
    vx::TMainForm& makeWithPictures(const std::vector<QColor>& colours)
    {
        vx::TMainForm& form = make();
        const QString folder = vx::test::freshDir("strippictures");
        QStringList files;
        QImage image(300, 200, QImage::Format_RGB32);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            image.fill(colours[i]);
            // The folder is joined without a separator, so it has to end in a slash. The index
            // keeps the names apart: p0.jpg, p1.jpg and so on.
            files << folder + QStringLiteral("p%1.jpg").arg(i);
            vx::writeJpeg(image, files.last(), 95);
        }
        form.CreateNewShow("Strip");
        // The pictures go into the show just created, in the order of the colours, so row i holds
        // colours[i]. The tests count on that order.
        form.AddPicturesToShow(files);
        return form;
    }

    // Styles in strip order, with hidden controls included. On the last page the list still has
    // six entries but only the first two count, so the tests there look at single entries and not
    // at the whole list.
    std::vector<int> styles() const
    {
        std::vector<int> result;
        for (vx::TTransitionView* view : m_form->TransitionViews) {
            result.push_back(view->Style());
        }
        return result;
    }
    // A copy of each row's effect name in row order. Tests take one before an action and compare
    // it afterwards, which also shows rows that should have kept their effect.
    QStringList effects() const
    {
        QStringList result;
        for (const vx::PictureRow& row : m_form->model().pictures().rows()) {
            result << row.effect;
        }
        return result;
    }
    // The controls hold a transition as a number and the picture rows hold it as text; this turns
    // the first into the second, so that expected values do not depend on spelled-out names.
    static QString name(int style)
    {
        QString result;
        vx::EffectNameOfStyle(style, result);
        return result;
    }
    // Replaces the selection rather than adding to it: the old one is cleared first, so an empty
    // list leaves nothing selected. The index names column 0, and the Rows flag widens it to the
    // whole row.
    void selectRows(const QList<int>& rows)
    {
        m_form->InputGrid->clearSelection();
        for (int row : rows) {
            m_form->InputGrid->selectionModel()->select(m_form->model().pictures().index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Counts by isHidden(), which tells whether the control itself was hidden, not whether it can
    // be seen on screen. The count therefore does not depend on the state of the windows around
    // it.
    int shownControls() const
    {
        int shown = 0;
        for (vx::TTransitionView* view : m_form->TransitionViews) {
            shown += view->isHidden() ? 0 : 1;
        }
        return shown;
    }
};

// Black with some tolerance, since the pictures pass through JPEG and scaling: (15, 0, 3) still
// counts as black, (16, 0, 0) does not.
bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

TEST_F(EffectStripTest, OpensAtStartOnTheFirstPageWithNumberedLabels)
{
    vx::TMainForm& form = make();
    EXPECT_FALSE(form.EffectPanel->isHidden());
    EXPECT_TRUE(form.Effekteanzeigen1->isChecked());
    // The strip counts down from 176, so position n would hold style 177 - n. Some styles have
    // changed places: position 2 holds 119 where 175 would be, and 175 turns up at position 58.
    EXPECT_EQ(styles(), (std::vector<int> { 176, 119, 151, 150, 172, 171 }));
    const std::vector<int> first = styles();
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(form.StripLabels[k]->text(), QStringLiteral("%1. %2").arg(k + 1).arg(name(first[k])));
    }
    // The bar runs backwards: 32 is the first page and the minimum, 3, is the last. That makes 30
    // pages, 29 full ones and one with two styles: 29 * 6 + 2 = 176.
    EXPECT_EQ(form.ScrollBar1->value(), 32);
    EXPECT_EQ(form.ScrollBar1->minimum(), 3);
    // The first label is chosen when the strip opens with none chosen.
    EXPECT_EQ(form.HighlightedStripControl(), 0);
    EXPECT_EQ(form.ChosenStripEffect(), 176);
    // The open strip needs more room; with the strip closed the minimum height is 627.
    EXPECT_EQ(form.minimumHeight(), 650);
}

TEST_F(EffectStripTest, PagingByButtonsAndScrollBarWithoutDrivingEachOther)
{
    vx::TMainForm& form = make();
    form.EffectsrightBtnClick();
    // One page on, the bar stands at 31 and the page starts at 6 * 31 - 16 = 170.
    EXPECT_EQ(styles(), (std::vector<int> { 170, 169, 168, 167, 166, 165 }));
    EXPECT_EQ(form.StripLabels[0]->text(), "7. " + name(170));
    EXPECT_EQ(form.ScrollBar1->value(), 31);
    form.EffectsleftBtnClick();
    EXPECT_EQ(styles(), (std::vector<int> { 176, 119, 151, 150, 172, 171 }));
    EXPECT_EQ(form.ScrollBar1->value(), 32);
    form.EffectsleftBtnClick(); // the first page stays
    EXPECT_EQ(styles()[0], 176);
    EXPECT_EQ(form.ScrollBar1->value(), 32);

    // The bar chooses the page 6p - 16 and is not moved by the step it drives.
    form.ScrollBar1->setValue(23);
    // 6 * 23 - 16 = 122, then counting down. The fourth place would be 119, but that style sits on
    // the first page and 175 stands here instead.
    EXPECT_EQ(styles(), (std::vector<int> { 122, 121, 120, 175, 118, 117 }));
    EXPECT_EQ(form.ScrollBar1->value(), 23);
    // The label number follows from the page: nine pages of six lie before this one, (32 - 23) * 6
    // + 1 = 55.
    EXPECT_EQ(form.StripLabels[0]->text(), "55. " + name(122));
    EXPECT_EQ(form.StripLabels[3]->text(), "58. " + name(175));
    form.ScrollBar1->setValue(32);
    EXPECT_EQ(styles()[0], 176);
    EXPECT_EQ(form.ScrollBar1->value(), 32);

    // The last page shows only 2 and 1; another step forward changes nothing.
    form.ScrollBar1->setValue(4);
    // 6 * 4 - 16 = 8, so this page ends at style 3 and is the last one with six controls in use.
    EXPECT_EQ(styles()[0], 8);
    EXPECT_EQ(shownControls(), 6);
    // The step leads to 6 * 3 - 16 = 2. Only styles 2 and 1 remain, so the other four controls and
    // their labels are hidden.
    form.EffectsrightBtnClick();
    EXPECT_EQ(form.ScrollBar1->value(), 3);
    EXPECT_EQ(styles()[0], 2);
    EXPECT_EQ(styles()[1], 1);
    EXPECT_EQ(shownControls(), 2);
    EXPECT_TRUE(form.StripLabels[2]->isHidden());
    EXPECT_EQ(form.StripLabels[0]->text(), "175. " + name(2));
    EXPECT_EQ(form.StripLabels[1]->text(), "176. " + name(1));
    form.EffectsrightBtnClick();
    EXPECT_EQ(styles()[0], 2);
    EXPECT_EQ(styles()[1], 1);
    EXPECT_EQ(shownControls(), 2);
    EXPECT_EQ(form.ScrollBar1->value(), 3);
    // And back: all six again.
    form.EffectsleftBtnClick();
    EXPECT_EQ(styles(), (std::vector<int> { 8, 7, 6, 5, 4, 3 }));
    EXPECT_EQ(shownControls(), 6);
    EXPECT_FALSE(form.StripLabels[5]->isHidden());
    EXPECT_EQ(form.ScrollBar1->value(), 4);
}

TEST_F(EffectStripTest, ClicksHighlightOneLabelAndChooseItsTransition)
{
    vx::TMainForm& form = make();
    // Weight and text colour as one pair, so that a single comparison catches a label that changed
    // only one of the two.
    const auto looks = [&](int k) {
        const QLabel* label = form.StripLabels[k];
        return std::make_pair(label->font().bold(), label->palette().color(QPalette::WindowText));
    };
    form.TransitionView1Click(2);
    // Checking all six labels also proves that the highlight label 0 got at the opening was taken
    // away again.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(looks(k),
            k == 2 ? std::make_pair(true, QColor(Qt::blue)) : std::make_pair(false, QColor(Qt::black)))
            << k;
    }
    EXPECT_EQ(form.ChosenStripEffect(), 151);
    form.LB1Click(4);
    EXPECT_EQ(form.HighlightedStripControl(), 4);
    EXPECT_EQ(form.ChosenStripEffect(), 172);
    // Through the mouse on a label and on a control.
    QTest::mouseClick(form.StripLabels[5], Qt::LeftButton);
    EXPECT_EQ(form.ChosenStripEffect(), 171);
    // Press and release come at the same place with no move between them, so the control takes
    // this as a click and the highlight moves to index 1.
    QTest::mousePress(form.TransitionViews[1], Qt::LeftButton);
    QTest::mouseRelease(form.TransitionViews[1], Qt::LeftButton);
    EXPECT_EQ(form.ChosenStripEffect(), 119);
    // The effect menu entry for every picture uses the chosen transition.
    EXPECT_EQ(form.HighlightedStripControl(), 1);
}

TEST_F(EffectStripTest, DoubleClicksGiveTheSelectedPicturesTheTransition)
{
    vx::TMainForm& form = makeWithPictures({ Qt::red, Qt::green, Qt::blue });
    vx::ScriptedPrompter prompter;
    const QStringList before = effects();
    selectRows({});
    // Making the show may already have marked it as modified. With the flag cleared here, a false
    // below proves that the refused double-click changed nothing.
    form.model().setShowModified(false);
    form.TransitionView1DblClick(1);
    EXPECT_EQ(prompter.messages(), QStringList { "First select one or more Pictures" });
    EXPECT_EQ(effects(), before);
    EXPECT_FALSE(form.model().showModified());

    selectRows({ 0, 2 });
    // Control 1 shows style 119. Rows 0 and 2 are selected and get its name, while row 1 in
    // between keeps its old effect.
    form.TransitionView1DblClick(1);
    EXPECT_EQ(effects(), (QStringList { name(119), before[1], name(119) }));
    EXPECT_TRUE(form.model().showModified());

    // A label's double-click uses the highlighted control.
    selectRows({ 1 });
    // Label 3 belongs to style 150, which goes to the selected row 1. Rows 0 and 2 keep the 119
    // from the step before.
    QTest::mouseDClick(form.StripLabels[3], Qt::LeftButton);
    EXPECT_EQ(form.HighlightedStripControl(), 3);
    EXPECT_EQ(effects(), (QStringList { name(119), name(150), name(119) }));
}

TEST_F(EffectStripTest, ADraggedTransitionLandsOnTheDropRowOrOnTheSelection)
{
    {
        // The reference is used in this block only, since a second window is made right after it.
        vx::TMainForm& empty = make();
        empty.TransitionView1StartDrag(0);
        EXPECT_TRUE(empty.FDraggedEffect.isEmpty()); // nothing to drop it on
    }
    vx::TMainForm& form = makeWithPictures({ Qt::red, Qt::green, Qt::blue, Qt::yellow });
    const QStringList before = effects();
    // The start of the drag stores the effect name in FDraggedEffect, where the drop finds it. The
    // drops below all use this one start, so a drop must not use the name up.
    form.TransitionView1StartDrag(4);
    EXPECT_EQ(form.FDraggedEffect, name(172));
    EXPECT_EQ(form.HighlightedStripControl(), 4);

    // The rows selected before the drop, the row under the mouse (-1 for none) and the rows that
    // should end up with the dragged effect.
    struct Case {
        QList<int> selected;
        int dropRow;
        QList<int> changed;
    };
    const Case cases[] = {
        { {}, 2, { 2 } }, // nothing selected: the row under the drop
        { { 0 }, 3, { 3 } }, // one selected row: still the drop row
        { { 0, 1 }, 3, { 0, 1 } }, // several selected: all of them, not the drop row
        { {}, -1, {} }, // below the rows: nothing
    };
    for (const Case& c : cases) {
        // Each case starts from the same effects; otherwise rows changed by an earlier case would
        // hide a drop that did nothing.
        for (int row = 0; row < 4; ++row) {
            form.model().pictures().setField(row, vx::GEffect, before[row]);
        }
        selectRows(c.selected);
        // Cleared after the rows are set back, so that the flag checked below can only come from
        // the drop.
        form.model().setShowModified(false);
        form.DropDraggedEffect(c.dropRow);
        QStringList expected = before;
        for (int row : c.changed) {
            expected[row] = name(172);
        }
        EXPECT_EQ(effects(), expected) << c.dropRow;
        // Expected for every case, also for the drop at -1, which changes no row.
        EXPECT_TRUE(form.model().showModified());
    }
}

TEST_F(EffectStripTest, PreviewShowsTheStartPictureThenPlaysTheTransition)
{
    vx::TMainForm& form = makeWithPictures({ Qt::red, QColor(0, 0, 255), Qt::green });
    auto& table = form.model().pictures();
    // A style set on purpose for row 1, so that the check for 30 further down shows the player
    // took the transition from the row it previews.
    table.setField(1, vx::GEffect, name(30));
    form.model().setShowModified(false);

    // The first picture starts from black.
    form.PreviewTransition(0);
    // The player and the large preview take turns: while one is shown, the other is hidden.
    EXPECT_FALSE(form.TransitionView1X->isHidden());
    EXPECT_TRUE(form.LEADImage2->isHidden());
    EXPECT_EQ(form.FPreviewPhase, 0);
    EXPECT_TRUE(form.model().showModified());
    QImage frame = form.TransitionView1X->currentFrame();
    // The pixel read next is the centre, 229 / 2 = 114 and 169 / 2 = 84. It is valid only if the
    // frame has this size, so a wrong size ends the test here.
    ASSERT_EQ(frame.size(), QSize(229, 169));
    EXPECT_TRUE(isBlack(frame.pixel(114, 84)));

    // Phase 0 ends: the transition to the current picture plays.
    form.TransitionView1XComplete();
    EXPECT_EQ(form.FPreviewPhase, 1);
    EXPECT_TRUE(form.TransitionView1X->Busy());
    // Phase 1 ends: the large preview is back.
    form.TransitionView1XComplete();
    EXPECT_EQ(form.FPreviewPhase, 0);
    EXPECT_FALSE(form.LEADImage2->isHidden());
    EXPECT_TRUE(form.TransitionView1X->isHidden());

    // A later picture starts from the previous one, with its own transition.
    form.PreviewTransition(1);
    EXPECT_EQ(form.TransitionView1X->Style(), 30);
    frame = form.TransitionView1X->currentFrame();
    // Row 0 is red and row 1 is blue, so a red centre proves that the start picture is the
    // previous row's. The limits leave room for JPEG losses.
    EXPECT_GT(qRed(frame.pixel(114, 84)), 200);
    EXPECT_LT(qBlue(frame.pixel(114, 84)), 60);

    // Typing a transition into the effect cell previews that row.
    form.TransitionView1XComplete();
    form.TransitionView1XComplete();
    ASSERT_TRUE(form.TransitionView1X->isHidden());
    // setData() is the model call a cell editor uses to store its text, so this stands for typing
    // into the cell.
    EXPECT_TRUE(table.setData(table.index(2, vx::GEffect), name(12)));
    EXPECT_FALSE(form.TransitionView1X->isHidden());
    EXPECT_EQ(form.TransitionView1X->Style(), 12);

    // A previous picture that cannot be read: the large preview stays.
    QFile::remove(table.row(1).path);
    // The preview begun by the edit above is still on; it is stopped so that what shows afterwards
    // comes from the new call.
    form.TransitionView1X->Stop();
    form.PreviewTransition(2);
    EXPECT_FALSE(form.LEADImage2->isHidden());
    EXPECT_TRUE(form.TransitionView1X->isHidden());
}

TEST_F(EffectStripTest, FramedPreviewFitsAndCentresThePicture)
{
    const QString folder = vx::test::freshDir("framed");
    struct Case {
        QSize picture;
        QRect placed;
    };
    // The picture is scaled to fit 229 x 169 and fractions are dropped. 800 x 600 is bound by the
    // height: 169 * 800 / 600 gives 225, and (229 - 225) / 2 leaves 2 on the left. 600 x 800 gives
    // 126 wide with 51 on the left. 458 x 169 is bound by the width: it is halved to 229 x 84,
    // with 42 above.
    const Case cases[] = {
        { { 800, 600 }, { 2, 0, 225, 169 } },
        { { 600, 800 }, { 51, 0, 126, 169 } },
        { { 458, 169 }, { 0, 42, 229, 84 } },
    };
    for (const Case& c : cases) {
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Every case writes to the same name, so the preview has to read the file anew each time;
        // a result remembered by path would show the picture of the case before.
        const QString path = folder + "p.jpg";
        vx::writeJpeg(image, path, 95);
        const QImage framed = vx::TMainForm::MakeFramedPreview(path);
        ASSERT_EQ(framed.size(), QSize(229, 169));
        const QRect p = c.placed;
        const int midY = p.top() + p.height() / 2;
        const int midX = p.left() + p.width() / 2;
        // The four edge pixels lie just inside the picture. QRect::right() is left + width - 1, so
        // for the first case the last column is 226 and 227 is already border.
        EXPECT_FALSE(isBlack(framed.pixel(p.left(), midY))) << c.picture.width();
        EXPECT_FALSE(isBlack(framed.pixel(p.right(), midY))) << c.picture.width();
        EXPECT_FALSE(isBlack(framed.pixel(midX, p.top()))) << c.picture.width();
        EXPECT_FALSE(isBlack(framed.pixel(midX, p.bottom()))) << c.picture.width();
        // Only a picture with a border at the sides has pixels there to test; with left at 0 the
        // column before it would be -1, outside the image.
        if (p.left() > 0) {
            EXPECT_TRUE(isBlack(framed.pixel(p.left() - 1, midY))) << c.picture.width();
            EXPECT_TRUE(isBlack(framed.pixel(p.right() + 1, midY))) << c.picture.width();
        }
        if (p.top() > 0) {
            EXPECT_TRUE(isBlack(framed.pixel(midX, p.top() - 1))) << c.picture.width();
            EXPECT_TRUE(isBlack(framed.pixel(midX, p.bottom() + 1))) << c.picture.width();
        }
    }
}

TEST_F(EffectStripTest, TheMenuEntryClosesAndOpensTheStrip)
{
    vx::TMainForm& form = makeWithPictures({ Qt::red });
    // The strip is open from the start, so the first call closes it and the next one opens it.
    form.Effekteanzeigen1Click();
    EXPECT_TRUE(form.EffectPanel->isHidden());
    EXPECT_FALSE(form.Effekteanzeigen1->isChecked());
    EXPECT_EQ(form.minimumHeight(), 627);
    EXPECT_FALSE(form.InfoGroupBox->isHidden());
    for (vx::TTransitionView* view : form.TransitionViews) {
        EXPECT_FALSE(view->Busy()); // nothing plays out of sight
    }
    // Chosen while the strip is closed. The opening picks label 0 only when none is chosen, so 3
    // has to survive it.
    form.LB1Click(3);
    form.Effekteanzeigen1Click();
    EXPECT_FALSE(form.EffectPanel->isHidden());
    EXPECT_TRUE(form.Effekteanzeigen1->isChecked());
    EXPECT_EQ(form.minimumHeight(), 650);
    EXPECT_EQ(form.HighlightedStripControl(), 3); // a chosen label stays chosen
}

TEST_F(EffectStripTest, TheControlsPlayBetweenTheSamplePictures)
{
    vx::TMainForm& form = makeWithPictures({ Qt::red });
    form.model().FPreviewPicture1 = QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "preview1.jpg";
    form.model().FPreviewPicture2 = QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "preview2.jpg";
    form.resize(1280, 860);
    const QString before = form.FStripPictureNames.value(0);
    // All six controls change to the other sample picture together and start playing.
    form.EffectRepeatButtonClick();
    EXPECT_NE(form.FStripPictureNames.value(0), before);
    // QStringList(6, x) is a list of six copies of x, so this checks both that there are six names
    // and that they are equal. The mouse check at the end relies on that.
    EXPECT_EQ(form.FStripPictureNames, QStringList(6, form.FStripPictureNames.value(0)));
    EXPECT_TRUE(form.TransitionViews[0]->Busy());

    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    // Lets the event loop run for a moment so that the controls are in the middle of playing when
    // the picture is taken. Screenshots are saved only if the variable names a folder.
    QTest::qWait(300);
    if (!shots.isEmpty()) {
        form.grab().save(shots + "/strip-playing.png");
    }
    const auto busy = [&] {
        for (vx::TTransitionView* view : form.TransitionViews) {
            if (view->Busy()) {
                return true;
            }
        }
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    // Waiting through qWait() keeps the event loop running, which the playing needs in order to
    // reach its end.
    while (busy() && clock.elapsed() < 120000) { // only against a hang
        QTest::qWait(50);
    }
    ASSERT_FALSE(busy());
    // At rest every control shows the sample picture, not black.
    for (vx::TTransitionView* view : form.TransitionViews) {
        const QImage frame = view->currentFrame();
        ASSERT_FALSE(frame.isNull());
        EXPECT_FALSE(isBlack(frame.pixel(frame.width() / 2, frame.height() / 2)));
    }
    if (!shots.isEmpty()) {
        form.grab().save(shots + "/strip-rest.png");
    }

    // The mouse over one control switches only that one to the other sample.
    const QString shown = form.FStripPictureNames.value(2);
    // All controls are at rest and show the same sample here, so control 2 must differ from the
    // name noted before, and its neighbour must still match it and stay idle.
    form.TransitionView1MouseEnter(2);
    EXPECT_NE(form.FStripPictureNames.value(2), shown);
    EXPECT_EQ(form.FStripPictureNames.value(1), shown);
    EXPECT_TRUE(form.TransitionViews[2]->Busy());
    EXPECT_FALSE(form.TransitionViews[1]->Busy());
}

TEST_F(EffectStripTest, BalloonHintTextsByLanguageAndKind)
{
    // The inputs and the two expected texts. The archive flag changes the wording of the German
    // text of kind 1, which is why that kind appears twice.
    struct Case {
        int kind;
        const char* language;
        bool archive;
        QString header;
        QString text;
    };
    const Case cases[] = {
        { 1, "GERMAN", false, "Hilfe - Bilder auswählen",
            "Ziehen Sie die gewünschten Bilder für die Vilmora mit gedrückter Maustaste vom Quellfenster ins "
            "Zielfenster." },
        { 1, "GERMAN", true, "Hilfe - Bilder auswählen",
            "Ziehen Sie die gewünschten Bilder für das Kestrovian mit gedrückter Maustaste vom Quellfenster "
            "ins "
            "Zielfenster." },
        { 2, "ENGLISH", false, QStringLiteral("Help \u2013 Select Effects"),
            "Double-click the Effect you want to use\ror move Effect to selected Picture with pressed left "
            "Mouse "
            "Button." },
        { 3, "FRANCE", false, "Aide - Images", "Au début, vous devez ouvrir vos propres photos ici" },
        { 3, "SPAIN", false, "Ayuda - Imágenes", "Al principio tiene que abrir sus propias imágenes aquí" },
    };
    for (const Case& c : cases) {
        // The result is a list with the header first and the text second. The comparison is exact,
        // down to the dash in the English header and the line break in its text.
        EXPECT_EQ(vx::TMainForm::BalloonHintTexts(c.kind, c.language, c.archive),
            (QStringList { c.header, c.text }))
            << c.kind << c.language;
    }
    // A kind without texts gives an empty list, not a list of empty strings.
    EXPECT_TRUE(vx::TMainForm::BalloonHintTexts(4, "GERMAN", false).isEmpty());
}

TEST_F(EffectStripTest, TheBalloonComesWithTheStripButNotAtStart)
{
    vx::TMainForm& form = make();
    EXPECT_EQ(form.BalloonHint, nullptr); // the strip opened at start brought none
    const QString folder = vx::test::freshDir("stripballoon");
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    vx::writeJpeg(image, folder + "p0.jpg", 95);
    form.CreateNewShow("Strip");
    form.AddPicturesToShow({ folder + "p0.jpg" });
    // With this one gone, a balloon found after the strip is opened again can only come from that
    // opening.
    form.HideBalloonHint(); // the one of the show's first picture
    form.Effekteanzeigen1Click(); // closed
    form.Effekteanzeigen1Click(); // opened again: the hint on choosing transitions
    // The lines below use the pointer, so the test must end here if no balloon came.
    ASSERT_NE(form.BalloonHint, nullptr);
    if (const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        form.BalloonHint->grab().save(shots + "/strip-balloon.png");
    }
    EXPECT_EQ(form.BalloonHint->findChild<QLabel*>("BalloonHeader")->text(),
        QStringLiteral("Help \u2013 Select Effects"));
    // A click on a control puts it away.
    form.TransitionView1Click(1);
    // Putting the balloon away also sets the pointer to null, which is how these checks tell that
    // it is gone.
    EXPECT_EQ(form.BalloonHint, nullptr);
    // Without the menu entry no balloon at all.
    form.ChkBallonHints->setChecked(false);
    form.ShowBalloonHint(3);
    EXPECT_EQ(form.BalloonHint, nullptr);
    form.ChkBallonHints->setChecked(true);
    form.ShowBalloonHint(3);
    ASSERT_NE(form.BalloonHint, nullptr);
    form.HideBalloonHint();
    EXPECT_EQ(form.BalloonHint, nullptr);
}

TEST_F(EffectStripTest, DoubleClickOnThePreviewPlayerOpensTheEditorOnlyWithPictures)
{
    vx::TMainForm& form = makeWithPictures({ Qt::red });
    int edits = 0;
    // The command is replaced by a counter, so no editor opens and each request can be counted.
    form.EditPictureCommand = [&] { ++edits; };
    form.model().setShowModified(false);
    // The state of this button decides, not the number of rows: the show has a picture here, and
    // still the double-click does nothing while the button is disabled.
    form.BildbearbeitungBitBtn->setEnabled(false);
    form.TransitionView1XDblClick();
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(form.model().showModified());
    form.BildbearbeitungBitBtn->setEnabled(true);
    form.TransitionView1XDblClick();
    EXPECT_EQ(edits, 1);
    // Asking for the editor marks the show as modified, even though the replaced command edits
    // nothing.
    EXPECT_TRUE(form.model().showModified());
}

} // namespace
