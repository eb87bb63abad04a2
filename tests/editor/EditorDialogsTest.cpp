/*
 * Tests the editor's rotation, size, colour, sharpness and text dialogs, partly on their own and
 * partly through the form that opens them. In the form tests an Editor opens a generated picture,
 * and its ExecModal hook hands each dialog to the function a test has put into `dialog`, so that
 * function must be set before the click. Afterwards the test compares the shown picture, the
 * working copy and the undo count with results worked out directly by the imaging functions. A
 * ScriptedPrompter answers message boxes and colour choices from a queue and records the messages,
 * so answers are queued before the action that asks.
 */
#include "editor/BildModulForm.h"

#include "EditorFixtures.h"
#include "common/IniFile.h"
#include "editor/EditorOperations.h"
#include "editor/LeadEffectsForm.h"
#include "editor/PictureView.h"
#include "editor/RotateForm.h"
#include "editor/SizeForm.h"
#include "editor/TextForm.h"
#include "imaging/ColourSharpness.h"
#include "platform/ScriptedPrompter.h"
#include "platform/TBitBtnNew.h"
#include "support/DeadControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vx;
using namespace vx::test;

const QStringList kEditions { "e1", "e2", "e3", "e4", "e5", "e6", "", "e8", "", "e10", "" };

// A picture with some detail: a gradient with a dark block.
QImage detailed(int w = 120, int h = 80)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The comparisons are strict: for 120 x 80 the block covers columns 31 to 59 and rows
            // 21 to 59. Its hard edges give blur and sharpening something to change, which a plain
            // gradient hardly would.
            const bool block = x > w / 4 && x < w / 2 && y > h / 4 && y < h * 3 / 4;
            // At the default size the gradient never wraps (238 and 237 at most). Larger pictures
            // start over, red at column 128 and blue at row 86. Green stays 200 outside the block,
            // which the search for text pixels relies on.
            image.setPixel(x, y, block ? qRgb(20, 30, 40) : qRgb(2 * x % 256, 200, (3 * y) % 256));
        }
    }
    return image;
}

// The editor with one picture open; its dialogs are answered by `dialog`.
struct Editor {
    explicit Editor(const QString& name, int language = 2, QSize pictureSize = QSize(120, 80))
    {
        // The hook reads `dialog` when it is called, not when it is made, so a test may replace
        // the answer between two clicks. It holds this object's address, so an Editor must not be
        // copied or moved.
        form.ExecModal = [this](QDialog* d) {
            // The form itself can come through the same hook and is left out of the count, which
            // is for the dialogs it opens.
            if (d != &form) {
                ++dialogs;
            }
            return showAnswered(&form, d, dialog);
        };
        form.resize(1180, 800);
        form.ShowEditor(QString(), "Vilmorix", kEditions, "vilmorix", "Back", QColor(222, 230, 247),
            QColor(142, 172, 229), true, false, language);
        const QString path = freshDir(name) + "p.bmp";
        savePicture(detailed(pictureSize.width(), pictureSize.height()), path, SaveFormat::Bmp24);
        EXPECT_TRUE(form.OpenPictureFile(path));
        QCoreApplication::processEvents();
    }
    QImage shown() const { return form.ViewLEADImage->picture().convertToFormat(QImage::Format_RGB32); }
    // Read back from the session rather than from the view, so a change that was shown but never
    // stored is noticed.
    QImage workCopy() { return form.session().loadWorkCopy(0).convertToFormat(QImage::Format_RGB32); }
    TBildModulForm form;
    std::function<void(QDialog*)> dialog;
    int dialogs = 0;
};

void maybeScreenshot(QWidget* w, const QString& name)
{
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        w->grab().save(shots + "/" + name + ".png");
    }
}

// ---- Wiring ----

TEST(EditorDialogs, ButtonsToolButtonsAndMenuItemsFollowThePicture)
{
    ScriptedPrompter prompter;
    TBildModulForm form;
    form.ExecModal = [](QDialog* d) {
        d->show();
        return 0;
    };
    form.ShowEditor(QString(), "Vilmorix", kEditions, "vilmorix", "Back", QColor(), QColor(), true, false, 2);
    // No picture is open yet, so these entries, which all need one, have to be disabled both as
    // buttons and as menu items.
    for (int n : { 2, 3, 8, 12, 13, 15 }) {
        EXPECT_FALSE(form.BitBtnNew[size_t(n)]->isEnabled()) << n;
        EXPECT_FALSE(form.MainMenuItem[size_t(n)]->isEnabled()) << n;
    }
    const QString path = freshDir("dialogs-wiring") + "p.bmp";
    savePicture(detailed(), path, SaveFormat::Bmp24);
    ASSERT_TRUE(form.OpenPictureFile(path));
    int opened = 0;
    // From here on dialogs are only counted and at once reported as cancelled, without being
    // shown. That is enough to prove the wiring of the three ways in.
    form.ExecModal = [&](QDialog* d) {
        if (d != &form) {
            ++opened;
        }
        return int(QDialog::Rejected);
    };
    for (int n : { 2, 3, 8, 12, 13, 15 }) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(form.BitBtnNew[size_t(n)]->isEnabled());
        EXPECT_TRUE(form.EffectToolButton[size_t(n)]->isEnabled());
        EXPECT_TRUE(form.MainMenuItem[size_t(n)]->isEnabled());
        const int before = opened;
        form.BitBtnNew[size_t(n)]->click();
        form.EffectToolButton[size_t(n)]->click();
        form.MainMenuItem[size_t(n)]->trigger();
        // One opening each for button, tool button and menu item. A missing or doubled connection
        // would give 2 or 4.
        EXPECT_EQ(opened, before + 3) << "each entry opens its dialog";
    }
    EXPECT_EQ(form.FUndoCount, 0) << "a cancelled dialog changes nothing";
}

// ---- Free rotation ----

TEST(EditorDialogs, FreeRotationTurnsByTheTypedAngle)
{
    ScriptedPrompter prompter;
    Editor e("dialogs-rotate");
    const QImage start = e.shown();
    struct Case {
        int button;
        QString typed;
        int angle; // as the dialog ends up; -1: nothing applied
        double turned; // degrees the picture turns, clockwise
    };
    // The cases build on one another: each turns the picture the one before has left. The expected
    // picture is therefore made from `before`, taken at the start of the case, and not from the
    // first picture.
    const Case cases[] = {
        { 2, "30", 30, 30 }, { 3, "30", 30, -30 }, { 2, "200", 180, 180 }, // above 180 becomes 180
        { 2, "abc", -1, 0 }, // no number: ignored, "Anwenden" does nothing
        { 3, "0", 0, 0 }, // no turn, but still a step to undo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " on " + std::to_string(c.button));
        const QImage before = e.shown();
        const int undo = e.form.FUndoCount;
        e.dialog = [&](QDialog* d) {
            auto* rotate = qobject_cast<TRotateForm*>(d);
            // An ASSERT leaves only this lambda, not the test. It still keeps the lines below from
            // following a null pointer.
            ASSERT_NE(rotate, nullptr);
            EXPECT_EQ(rotate->Label1->text(),
                c.button == 3 ? "Turn the current picture to the left"
                              : "Turn the current picture to the right");
            // The angle starts at 0 at each opening, even after an earlier case ended at 30 or
            // 180.
            EXPECT_EQ(rotate->Edit1->text(), "0");
            const QImage unturned = rotate->ViewLEADImage->picture();
            rotate->Edit1->selectAll();
            QTest::keyClicks(rotate->Edit1, c.typed);
            if (c.angle >= 0) {
                // The text is corrected along with the bar: typing "200" leaves 180 in both.
                EXPECT_EQ(rotate->Edit1->text(), QString::number(c.angle));
                EXPECT_EQ(rotate->TrackBar1->value(), c.angle);
                if (c.angle != 0) {
                    EXPECT_NE(rotate->ViewLEADImage->picture(), unturned) << "the preview turns";
                }
            } else {
                EXPECT_EQ(rotate->TrackBar1->value(), 0);
            }
            rotate->BitBtn1->click();
            if (c.angle < 0) {
                EXPECT_TRUE(rotate->isVisible()) << "stays open";
                // The refused apply leaves the dialog open, so it is closed by the other button;
                // the editor then has to look as if it had never been opened.
                rotate->BitBtn2->click();
            }
        };
        e.form.BitBtnNew[size_t(c.button)]->click();
        if (c.angle < 0) {
            EXPECT_EQ(e.form.FUndoCount, undo);
            EXPECT_EQ(e.shown(), before);
        } else {
            // This holds for the angle 0 as well: the picture looks the same, but the step is
            // counted.
            EXPECT_EQ(e.form.FUndoCount, undo + 1);
            EXPECT_EQ(e.shown(), turnedPicture(before, TurnKind::Free, c.turned));
            EXPECT_EQ(e.workCopy(), e.shown());
        }
    }
    // The menu item of the left turn works like its button.
    e.dialog = [](QDialog* d) {
        auto* rotate = qobject_cast<TRotateForm*>(d);
        rotate->TrackBar1->setValue(90);
        EXPECT_EQ(rotate->Edit1->text(), "90");
        rotate->BitBtn1->click();
    };
    const QImage before = e.shown();
    e.form.MainMenuItem[3]->trigger();
    // The dialog takes a positive angle for both directions. Opened from entry 3, 90 means a turn
    // of -90, to the left.
    EXPECT_EQ(e.shown(), turnedPicture(before, TurnKind::Free, -90));
    // Undo walks back to the start.
    while (e.form.FUndoCount > 0) {
        e.form.UndoBitBtnNew->click();
    }
    EXPECT_EQ(e.shown(), start);
    EXPECT_EQ(prompter.unscripted(), 0);
}

// ---- Size ----

TEST(SizeDialog, LengthsAreWrittenWithAPointAndReadWithEither)
{
    EXPECT_EQ(lengthText(2.5), "2.50");
    // 600 pixels at 300 per inch are 2 inches, so 5.08 cm. The last argument is the number of
    // units in a centimetre, 10 for millimetres, which gives 50.80.
    EXPECT_EQ(lengthText(lengthOfPixels(600, 300, 1)), "5.08");
    EXPECT_EQ(lengthText(lengthOfPixels(600, 300, 10)), "50.80");
    // Blanks around the number are allowed. A sign, an exponent or a second point makes the whole
    // text invalid, and so does an empty one; none of them is read as 0 or cut short.
    const std::pair<const char*, std::optional<double>> typed[]
        = { { "10.5", 10.5 }, { "10,5", 10.5 }, { " 7 ", 7.0 }, { "", std::nullopt }, { "abc", std::nullopt },
              { "1.2.3", std::nullopt }, { "-4", std::nullopt }, { "1e3", std::nullopt } };
    for (auto [text, value] : typed) {
        EXPECT_EQ(readLength(text), value) << text;
    }
    // 10 / 2.54 * 300 is 1181.1, rounded to 1181. 100 mm must lead to the same number.
    EXPECT_EQ(pixelsOfLength(10, 300, 1), 1181);
    EXPECT_EQ(pixelsOfLength(100, 300, 10), 1181);
}

TEST(SizeDialog, UnitsResolutionsAspectLockAndLimit)
{
    struct Case {
        const char* what;
        int origWidth, origHeight;
        int unit; // 0 pixel, 1 cm, 2 mm
        // The cases also use entry 0 for 72 and entry 6 for 600 dots per inch.
        int dpi; // index of the list; 4 = 300
        bool keepRatio;
        const char* width; // typed into the box of the unit
        const char* height; // nullptr: left as the dialog makes it
        bool accepted;
        int newWidth, newHeight;
    };
    // Worked numbers: 301 * 300 / 600 is 150.5 and goes to the even 150; 5.5 cm at 300 dpi is
    // 649.6, so 650. 300 cm at 600 dpi is 70866 pixels, and with 1 cm (236) that is fewer pixels
    // in all than the allowed 5000 x 5000, so it is the single side that fails. In the case of the
    // following height, 10 cm gives 2362 and the ratio 1 : 100 makes the height over 236000.
    const Case cases[] = {
        { "5000 x 5000 is allowed", 4000, 3000, 0, 4, false, "5000", "5000", true, 5000, 5000 },
        { "5001 x 5000 is too large", 4000, 3000, 0, 4, false, "5001", "5000", false, 0, 0 },
        { "the height follows the width", 600, 400, 0, 4, true, "300", nullptr, true, 300, 200 },
        { "halves round to even", 600, 300, 0, 4, true, "301", nullptr, true, 301, 150 },
        { "10 cm at 300 dpi", 600, 400, 1, 4, false, "10", "10", true, 1181, 1181 },
        { "100 mm at 300 dpi", 600, 400, 2, 4, false, "100", "100", true, 1181, 1181 },
        { "a decimal comma", 600, 400, 1, 4, false, "10,00", "5,5", true, 1181, 650 },
        { "2.54 cm at 72 dpi keeping the ratio", 600, 400, 1, 0, true, "2.54", nullptr, true, 72, 48 },
        { "25.4 mm at 600 dpi", 600, 400, 2, 6, false, "25.4", "25.4", true, 600, 600 },
        { "200 x 150 cm at 600 dpi is too large", 600, 400, 1, 6, false, "200", "150", false, 0, 0 },
        { "5000 x 5001 is too large", 4000, 3000, 0, 4, false, "5000", "5001", false, 0, 0 },
        { "a width beyond 32767 is too large", 600, 400, 1, 6, false, "300", "1", false, 0, 0 },
        { "a height beyond 32767 is too large", 600, 400, 2, 6, false, "10", "3000", false, 0, 0 },
        { "the height that follows is judged too", 100, 10000, 1, 6, true, "10", nullptr, false, 0, 0 },
        { "a length that is no number", 600, 400, 1, 4, false, "ten", "5", false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new prompter for each case keeps the messages apart, so exactly one can be expected
        // from a refused case and none from an accepted one.
        ScriptedPrompter prompter;
        TSizeForm form;
        form.setLook({ .productName = "Vilmorix", .languageIndex = 1 });
        form.prepare(c.origWidth, c.origHeight, QString());
        form.show();
        // The lock is set before the width is entered, because the height is expected to follow
        // that entry. With the lock off the two boxes are independent.
        form.SeitenCheckBox->setChecked(c.keepRatio);
        form.EinheitComboBox->setCurrentIndex(c.unit);
        form.DPIComboBox->setCurrentIndex(c.dpi);
        EXPECT_EQ(form.cmGroupBox->isVisible(), c.unit != 0);
        EXPECT_EQ(form.PixelGroupBox->isVisible(), c.unit == 0);
        if (c.unit == 0) {
            form.SpinEditW->setValue(QString(c.width).toInt());
            if (c.height) {
                form.SpinEditH->setValue(QString(c.height).toInt());
            }
        } else {
            // The text is typed key by key, so the dialog sees the unfinished numbers on the way
            // as it would with a user.
            form.BreitEdit->clear();
            QTest::keyClicks(form.BreitEdit, c.width);
            if (c.height) {
                form.HochEdit->clear();
                QTest::keyClicks(form.HochEdit, c.height);
            }
        }
        form.OKBitBtn->click();
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(form.FNewWidth, c.newWidth);
            EXPECT_EQ(form.FNewHeight, c.newHeight);
            EXPECT_TRUE(prompter.messages().isEmpty());
        } else {
            EXPECT_TRUE(form.isVisible()) << "stays open";
            // This must stop the test when it fails, since the next line reads the first message.
            ASSERT_EQ(prompter.messages().size(), 1);
            // "ten" is the one width that is no number and brings the request for width and
            // height. The other refused cases must name the limit instead.
            EXPECT_TRUE(prompter.messages()[0].startsWith(
                QString(c.width) == "ten" ? "Bitte geben Sie Breite und Höhe" : "Ihr Bild überschreitet"));
        }
    }
}

TEST(SizeDialog, TheAnswerIsWhatTheBoxesShowAndTheCloseBoxCancels)
{
    TSizeForm form;
    form.prepare(800, 600, QString());
    form.show();
    {
        // A change event that never arrives must not matter.
        const QSignalBlocker block(form.SpinEditW);
        form.SpinEditW->setValue(777);
    }
    form.OKBitBtn->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.FNewWidth, 777);
    // A second showing for a picture of the same size starts from it again.
    form.prepare(800, 600, QString());
    form.show();
    EXPECT_EQ(form.SpinEditW->value(), 800);
    EXPECT_EQ(form.SpinEditH->value(), 600);
    // The length boxes are filled even while pixels are the unit: 800 / 300 * 2.54 is 6.77 cm. In
    // millimetres the text is made from the pixels again, 67.73, and not from the rounded 6.77,
    // which would give 67.70.
    EXPECT_EQ(form.BreitEdit->text(), "6.77");
    form.EinheitComboBox->setCurrentIndex(1);
    EXPECT_EQ(form.BreitEdit->text(), "6.77");
    form.EinheitComboBox->setCurrentIndex(2);
    EXPECT_EQ(form.BreitEdit->text(), "67.73");
    EXPECT_EQ(form.HochEdit->text(), "50.80");
    form.close();
    EXPECT_FALSE(form.isVisible());
    // The first showing was accepted, so closing the window has to replace that result.
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(EditorDialogs, ResizeGoesThroughUndoAndTheWorkingCopy)
{
    ScriptedPrompter prompter;
    Editor e("dialogs-size");
    const QImage start = e.shown();
    e.dialog = [](QDialog* d) {
        auto* size = qobject_cast<TSizeForm*>(d);
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->TopLabel->text(), "Change size");
        EXPECT_TRUE(size->SeitenCheckBox->isChecked());
        EXPECT_EQ(size->SpinEditW->value(), 120);
        // The lock is on by default, so 60 of 120 halves the height from 80 to 40 before OK is
        // pressed.
        size->SpinEditW->setValue(60);
        EXPECT_EQ(size->SpinEditH->value(), 40);
        size->OKBitBtn->click();
    };
    e.form.BitBtnNew[8]->click();
    EXPECT_EQ(e.shown().size(), QSize(60, 40));
    EXPECT_EQ(e.workCopy().size(), QSize(60, 40));
    EXPECT_EQ(e.form.FUndoCount, 1);
    e.form.UndoBitBtnNew->click();
    EXPECT_EQ(e.shown(), start);
}

// ---- Colour and sharpness ----

TEST(EditorDialogs, ColourAndSharpnessCommitTheFullSizeResult)
{
    ScriptedPrompter prompter;
    Editor e("dialogs-colour");
    const QImage start = e.shown();
    struct Case {
        const char* what;
        int button;
        std::function<void(TLeadEffectsForm*)> choose;
        // Gives the result for the full-size picture, worked out without the dialog, so that a
        // reduced preview can't be committed unnoticed.
        std::function<QImage(const QImage&)> expected;
    };
    // 100 is the neutral percentage of a colour. The lowest sharpness, -1000, has to match a blur
    // of 200. Sepia comes right after black and white and so works on a grey picture.
    const Case cases[] = {
        { "red at 50 %", 12, [](TLeadEffectsForm* f) { f->RedTrackBar->setValue(50); },
            [](const QImage& p) { return balancedColours(p, 50, 100, 100); } },
        { "black and white", 12, [](TLeadEffectsForm* f) { f->Button->click(); },
            [](const QImage& p) { return greyPicture(p); } },
        { "sepia", 12, [](TLeadEffectsForm* f) { f->SepiaButton->click(); },
            [](const QImage& p) { return sepiaPicture(p); } },
        { "sharper by 500", 13, [](TLeadEffectsForm* f) { f->SharpenTrackBar->setValue(500); },
            [](const QImage& p) { return sharpened(p, 500); } },
        { "softest", 13, [](TLeadEffectsForm* f) { f->SharpenTrackBar->setValue(-1000); },
            [](const QImage& p) { return gaussianBlurred(p, 200); } },
    };
    int undo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage before = e.shown();
        e.dialog = [&](QDialog* d) {
            auto* f = qobject_cast<TLeadEffectsForm*>(d);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->RGBPanel->isVisible(), c.button == 12);
            EXPECT_EQ(f->SharpenPanel->isVisible(), c.button == 13);
            EXPECT_EQ(f->RedLabel->text(), "Red: 100%");
            const QImage preview = f->LEADImage1->picture();
            c.choose(f);
            // Whatever the case chooses has to show in the preview before OK. The second image
            // serves as the comparison and keeps the picture as it was at the opening.
            EXPECT_NE(f->LEADImage1->picture(), preview) << "the preview follows";
            EXPECT_EQ(f->LEADImage2->picture(), preview) << "the original stays";
            f->OKBitBtn->click();
        };
        e.form.BitBtnNew[size_t(c.button)]->click();
        EXPECT_EQ(e.shown(), c.expected(before));
        EXPECT_EQ(e.workCopy(), e.shown());
        // The macro evaluates its arguments once, so the expected count goes up by exactly one per
        // case. It is used again below to show that a cancel adds nothing.
        EXPECT_EQ(e.form.FUndoCount, ++undo);
    }
    // Cancel changes nothing.
    const QImage before = e.shown();
    e.dialog = [](QDialog* d) {
        auto* f = qobject_cast<TLeadEffectsForm*>(d);
        // The slider is moved first, so that there is a change for the cancel to drop.
        f->SharpenTrackBar->setValue(300);
        f->AbortBitBtn->click();
        EXPECT_TRUE(f->FCancel);
    };
    e.form.BitBtnNew[13]->click();
    EXPECT_EQ(e.shown(), before);
    EXPECT_EQ(e.form.FUndoCount, undo);
    while (e.form.FUndoCount > 0) {
        e.form.UndoBitBtnNew->click();
    }
    EXPECT_EQ(e.shown(), start);
}

TEST(LeadEffectsDialog, DraggingWaitsForTheReleaseAndLabelsRoundHalfToEven)
{
    TLeadEffectsForm form;
    form.setLook({ .productName = "Vilmorix", .languageIndex = 1 });
    form.prepare(detailed(), TLeadEffectsForm::Sharpness);
    form.show();
    const QImage start = form.LEADImage1->picture();
    // The label is a tenth of the position, with halves going to the even number: 25 is 2.5 and
    // gives 2, 35 is 3.5 and gives 4. -5 is -0.5 and must read "0%", not "-0%".
    const std::pair<int, const char*> labels[] = { { 25, "Schärfe: 2%" }, { 35, "Schärfe: 4%" },
        { -5, "Schärfe: 0%" }, { -1000, "Schärfe: -100%" } };
    for (auto [value, text] : labels) {
        form.SharpenTrackBar->setValue(value);
        EXPECT_EQ(form.SharpenLabel->text(), text);
    }
    form.Button1->click();
    EXPECT_EQ(form.SharpenTrackBar->value(), 0);
    EXPECT_EQ(form.LEADImage1->picture(), start) << "reset shows the picture as it is";
    // While the slider is held only the pending flag is set.
    form.SharpenTrackBar->setSliderDown(true);
    form.SharpenTrackBar->setValue(-400);
    EXPECT_TRUE(form.FPending);
    EXPECT_EQ(form.LEADImage1->picture(), start);
    form.SharpenTrackBar->setSliderDown(false);
    EXPECT_FALSE(form.FPending);
    EXPECT_NE(form.LEADImage1->picture(), start);
    // The preview is a small copy: a blur's radius shrinks with it.
    form.prepare(detailed(1200, 800), TLeadEffectsForm::Sharpness);
    // The picture of 1200 x 800 is reduced for the preview, to a width of 480 at most.
    EXPECT_LE(form.LEADImage1->picture().width(), 480);
    maybeScreenshot(&form, "sharpness-dialog-de");
}

TEST(LeadEffectsDialog, TheFullSizeWorkRunsOnAWorkerWhileTheWindowIsDisabled)
{
    const QImage done = runOnWorker([] {
        // The work must not run on the thread of the application object, or the window could not
        // repaint while it lasts.
        EXPECT_NE(QThread::currentThread(), QCoreApplication::instance()->thread());
        return detailed(10, 10);
    });
    EXPECT_EQ(done, detailed(10, 10));
    // An exception must not leave the worker's thread. Running out of memory comes back as a null
    // picture, which the caller has to take as a failure.
    EXPECT_TRUE(runOnWorker([]() -> QImage { throw std::bad_alloc(); }).isNull()) << "out of memory";

    ScriptedPrompter prompter;
    TLeadEffectsForm form;
    form.prepare(detailed(), TLeadEffectsForm::Colour);
    form.show();
    bool disabledMeanwhile = false;
    // The hook notes the state of the window at the moment the work starts and then runs it as
    // usual. After OK the window must be enabled again, or a dialog opened once more would be
    // dead.
    form.RunLongWork = [&](std::function<QImage()> work) {
        disabledMeanwhile = !form.isEnabled();
        return runOnWorker(work);
    };
    form.GreenTrackBar->setValue(20);
    form.OKBitBtn->click();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(form.isEnabled());
    // The colours keep the order red, green, blue; only green was moved, so the others stay at
    // 100.
    EXPECT_EQ(form.resultPicture(), balancedColours(detailed(), 100, 20, 100));
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // A failed run says so and keeps the dialog open.
    form.prepare(detailed(), TLeadEffectsForm::Colour);
    form.show();
    // A null picture is how a failed run reports itself. The dialog must then stay open with one
    // message, so the user can try again or cancel.
    form.RunLongWork = [](std::function<QImage()>) { return QImage(); };
    form.OKBitBtn->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(prompter.messages().size(), 1);
}

// ---- Text ----

struct TextIni {
    explicit TextIni(const QString& folder)
        : path(folder + "text.ini")
    {
    }
    QString read(const char* key) const { return TIniFile(path).ReadString("Text", key, "<none>"); }
    QString path;
};

TEST(EditorDialogs, TextSettingsAreWrittenAlsoWhenCancelled)
{
    ScriptedPrompter prompter;
    Editor e("dialogs-text-cancel", 1);
    // Settings left by an earlier test would replace the defaults this test expects.
    QFile::remove(e.form.FDataFolder + "text.ini");
    const QImage before = e.shown();
    prompter.answerButton(PromptButton::No);
    e.dialog = [](QDialog* d) {
        auto* t = qobject_cast<TTextForm*>(d);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Memo1->toPlainText(), "Ihr Text");
        EXPECT_EQ(t->ColorPanel->text(), "  R:200  G:0  B:0");
        EXPECT_TRUE(t->ShadowTrackBar->isVisible()) << "the default look has a shadow";
        t->AbortBitBtn->click();
    };
    e.form.BitBtnNew[15]->click();
    // The cancel asks first, and the No queued above drops the text. The settings are a separate
    // matter: they are written all the same, as the values below show.
    ASSERT_EQ(prompter.messages(), QStringList { "Änderungen speichern?" });
    EXPECT_EQ(e.shown(), before);
    EXPECT_EQ(e.form.FUndoCount, 0);
    const TextIni ini(e.form.FDataFolder);
    // Colours are written as six hexadecimal digits in the order red, green, blue: C8 is 200, so
    // C80000 is the R:200 G:0 B:0 of the panel.
    const std::pair<const char*, const char*> written[] = { { "Size", "32" }, { "Rotation", "0" },
        { "Shadow", "2" }, { "Effect", "9" }, { "FontName", "Arial Black" }, { "FontColor", "C80000" },
        { "HiliteColor", "FFFFFF" }, { "ShadowColor", "000000" } };
    for (auto [key, value] : written) {
        EXPECT_EQ(ini.read(key), value) << key;
    }
}

TEST(EditorDialogs, TextSettingsAreReadBackAndADamagedColourFallsBack)
{
    ScriptedPrompter prompter;
    Editor e("dialogs-text-read");
    QDir().mkpath(e.form.FDataFolder);
    {
        // The block closes the file, and with that writes it out, before the dialog reads it.
        QFile file(e.form.FDataFolder + "text.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Good and damaged values are mixed to show that each key is judged alone: 400 is no
        // allowed angle, "zz12" is not hexadecimal and "1234" is too short, yet size, shadow,
        // effect and light colour from the same file are kept.
        file.write("[Text]\nSize=50\nRotation=400\nShadow=7\nEffect=0\nFontName=No Such Font Family\n"
                   "FontColor=zz12\nHiliteColor=00FF00\nShadowColor=1234\n");
    }
    e.dialog = [](QDialog* d) {
        auto* t = qobject_cast<TTextForm*>(d);
        EXPECT_EQ(t->FontSizeTrackBar->value(), 50);
        EXPECT_EQ(t->Edit2->text(), "50");
        EXPECT_EQ(t->RotTrackBar->value(), 0) << "out of range: the default";
        EXPECT_EQ(t->ShadowTrackBar->value(), 7);
        EXPECT_EQ(t->ComboBox1->currentIndex(), 0);
        // Effect 0 hides the shadow slider, but the 7 that was read stays in it.
        EXPECT_FALSE(t->ShadowTrackBar->isVisible());
        EXPECT_EQ(t->fontName(), "No Such Font Family") << "kept, drawn with a stand-in";
        EXPECT_EQ(t->NxFontComboBox1->currentText(), "No Such Font Family");
        EXPECT_EQ(t->textColour(), QColor(200, 0, 0));
        EXPECT_EQ(t->lightColour(), QColor(0, 255, 0));
        EXPECT_EQ(t->shadowColour(), QColor(Qt::black));
        t->OKBitBtn->click();
    };
    e.form.BitBtnNew[15]->click();
    EXPECT_EQ(e.form.FUndoCount, 1);
    const TextIni ini(e.form.FDataFolder);
    // OK writes the defaults that took the place of the damaged colours, so the file is valid
    // again afterwards. The unknown font name is written back unchanged.
    EXPECT_EQ(ini.read("FontColor"), "C80000");
    EXPECT_EQ(ini.read("ShadowColor"), "000000");
    EXPECT_EQ(ini.read("FontName"), "No Such Font Family");
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST(EditorDialogs, TextEscAsksAndYesPutsTheTextOnThePicture)
{
    ScriptedPrompter prompter;
    Editor e("dialogs-text-esc");
    const QImage before = e.shown();
    prompter.answerButton(PromptButton::Yes);
    e.dialog = [](QDialog* d) {
        auto* t = qobject_cast<TTextForm*>(d);
        // Entry 0 has no shadow, so the text stands on the picture in its plain colour and its
        // pixels can be counted.
        t->ComboBox1->setCurrentIndex(0);
        t->Memo1->setPlainText("Hi");
        QTest::keyClick(t, Qt::Key_Escape);
    };
    e.form.BitBtnNew[15]->click();
    EXPECT_EQ(prompter.messages(), QStringList { "Save the changes?" });
    EXPECT_EQ(e.form.FUndoCount, 1);
    EXPECT_NE(e.shown(), before);
    EXPECT_EQ(e.workCopy(), e.shown());
    int red = 0;
    for (int y = 0; y < e.shown().height(); ++y) {
        for (int x = 0; x < e.shown().width(); ++x) {
            // Adds 1 for each pixel of exactly the text colour. The picture can't supply any, as
            // its green is 200 or 30 and never 0. Smoothed edges of the letters don't count, so
            // the limit of 20 is set low.
            red += e.shown().pixel(x, y) == qRgb(200, 0, 0);
        }
    }
    EXPECT_GT(red, 20) << "the text in its colour";
    e.form.UndoBitBtnNew->click();
    EXPECT_EQ(e.shown(), before);
}

TEST(TextDialog, RotationNeedsOneLineEditsFallBackAndDraggingMovesTheText)
{
    ScriptedPrompter prompter;
    TTextForm form;
    form.setLook({ .productName = "Vilmorix", .languageIndex = 2 });
    form.resize(900, 500);
    form.prepare(detailed(400, 300), freshDir("text-dialog") + "text.ini");
    form.show();
    QCoreApplication::processEvents();
    form.RotTrackBar->setValue(45);
    EXPECT_EQ(form.Edit3->text(), "45");
    // The second line arrives while the text is turned by 45, so the dialog has to take the angle
    // back to 0 and say why. Trying 30 afterwards is refused in the same way, with a second
    // message.
    form.Memo1->setPlainText("one\ntwo");
    EXPECT_EQ(form.RotTrackBar->value(), 0);
    EXPECT_EQ(form.Edit3->text(), "0");
    EXPECT_EQ(prompter.messages(), QStringList { "Only text of one line can be rotated!" });
    form.RotTrackBar->setValue(30);
    EXPECT_EQ(form.RotTrackBar->value(), 0);
    EXPECT_EQ(prompter.messages().size(), 2);
    // Back to one line, or the angle typed in the loop below would be refused.
    form.Memo1->setPlainText("one");

    struct Edit {
        QLineEdit* edit;
        QSlider* bar;
        // The value that takes the place of text that is no number. It differs per field, and for
        // the size it is 12, not the 32 a new dialog starts with.
        int fallback;
    };
    for (const Edit& e : { Edit { form.Edit2, form.FontSizeTrackBar, 12 },
             Edit { form.Edit3, form.RotTrackBar, 0 }, Edit { form.Edit4, form.ShadowTrackBar, 4 } }) {
        SCOPED_TRACE(e.edit->objectName().toStdString());
        e.edit->setFocus();
        e.edit->selectAll();
        QTest::keyClicks(e.edit, "7");
        EXPECT_EQ(e.bar->value(), 7);
        e.edit->selectAll();
        QTest::keyClicks(e.edit, "x");
        // Typing keys does not leave the field, so the end of the editing is signalled by hand.
        // The fallback is checked only after it.
        emit e.edit->editingFinished();
        EXPECT_EQ(e.edit->text(), QString::number(e.fallback));
        EXPECT_EQ(e.bar->value(), e.fallback);
    }

    // Dragging centres the text on the mouse.
    const QRectF shown = form.ViewLEADImage->pictureRect();
    // A quarter of the way into the shown picture is (100, 75) in its 400 x 300 pixels. The mouse
    // works in whole screen pixels, so the centre may be off by up to 3.
    const QPoint target = (shown.topLeft() + QPointF(shown.width() / 4, shown.height() / 4)).toPoint();
    QTest::mousePress(form.ViewLEADImage, Qt::LeftButton, {}, shown.center().toPoint());
    // In a move event no button has changed, but the left one is listed as held. Without that
    // state it would be a plain hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(target), form.ViewLEADImage->mapToGlobal(QPointF(target)),
        Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.ViewLEADImage, &move);
    QTest::mouseRelease(form.ViewLEADImage, Qt::LeftButton, {}, target);
    EXPECT_NEAR(form.textCentre().x(), 100, 3);
    EXPECT_NEAR(form.textCentre().y(), 75, 3);

    // Picking a colour from the preview. The help line takes room from the
    // preview: the point is chosen where the preview lies once the layout has
    // made that room, and the colour expected is that of the pixel the point
    // lies in (not of the nearest pixel corner).
    form.BitBtn22->click();
    EXPECT_TRUE(form.FPicking);
    EXPECT_TRUE(form.PickerHelpLabel->isVisible());
    // The help label has just appeared and the layout is only requested so far. Handling the
    // request now gives the preview its final place before the point is worked out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRectF now = form.ViewLEADImage->pictureRect();
    // This is near (160, 270) in the picture, below the dark block that ends at row 224 and away
    // from the text moved to (100, 75).
    const QPoint block = (now.topLeft() + QPointF(now.width() * 0.4, now.height() * 0.9)).toPoint();
    const QPointF inPicture = form.ViewLEADImage->toPicture(QPointF(block));
    const QPoint pixel(int(std::floor(inPicture.x())), int(std::floor(inPicture.y())));
    QTest::mouseMove(form.ViewLEADImage, block);
    QTest::mouseClick(form.ViewLEADImage, Qt::LeftButton, {}, block);
    EXPECT_FALSE(form.FPicking);
    EXPECT_FALSE(form.PickerHelpLabel->isVisible());
    // If the preview had moved after the point was chosen, the colour would belong to another
    // pixel and the comparison would mean nothing.
    ASSERT_EQ(form.ViewLEADImage->toPicture(QPointF(block)), inPicture) << "the preview moved";
    const QColor picked = form.ViewLEADImage->picture().pixelColor(pixel);
    EXPECT_EQ(form.textColour(), picked);
    EXPECT_EQ(form.ColorPanel->text(),
        QString("  R:%1  G:%2  B:%3").arg(picked.red()).arg(picked.green()).arg(picked.blue()));

    // The light colour keeps its value when its dialog is cancelled.
    prompter.answerColor(std::nullopt);
    prompter.answerColor(QColor(1, 2, 3));
    const QColor light = form.lightColour();
    form.BitBtn3->click();
    EXPECT_EQ(form.lightColour(), light);
    form.BitBtn4->click();
    EXPECT_EQ(form.shadowColour(), QColor(1, 2, 3));
    // Leaving the dialog asks whether to save, so an answer has to be ready.
    prompter.answerButton(PromptButton::No);
    form.reject();
}

TEST(EditorDialogs, LookRightInGermanAndEnglish)
{
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    for (int language : { 1, 2 }) {
        SCOPED_TRACE(language);
        ScriptedPrompter prompter;
        Editor e(QString("dialogs-look-%1").arg(language), language, QSize(640, 480));
        QFile::remove(e.form.FDataFolder + "text.ini");
        // Captured by reference and set before each click, so the screenshots are named after the
        // button that opened the dialog.
        int button = 0;
        const QString suffix = language == 1 ? "de" : "en";
        e.dialog = [&](QDialog* d) {
            d->resize(d->sizeHint().expandedTo(QSize(500, 300)));
            QCoreApplication::processEvents();
            EXPECT_EQ(d->windowTitle(), "Vilmorix");
            for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
                if (b->isVisible()) {
                    EXPECT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
                }
            }
            for (QLabel* l : d->findChildren<QLabel*>()) {
                // A label that holds a picture needs no text.
                if (l->isVisible() && l->pixmap().isNull() && l->objectName() != "ColorPanel") {
                    EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
                }
            }
            EXPECT_EQ(deadControls(d), QStringList()) << d->objectName().toStdString();
            maybeScreenshot(d, QString("%1-%2-%3").arg(d->objectName()).arg(button).arg(suffix));
            if (auto* t = qobject_cast<TTextForm*>(d)) {
                // The text dialog would ask a question if it were rejected, and no answer is
                // queued here. OK closes it without one, which keeps the count of unscripted
                // prompts at 0.
                t->OKBitBtn->click();
            } else {
                d->reject();
            }
        };
        // Button 3 is left out because it opens the same kind of dialog as button 2, only for the
        // other direction.
        for (int n : { 2, 8, 12, 13, 15 }) {
            button = n;
            e.form.BitBtnNew[size_t(n)]->click();
        }
        e.dialog = [&](QDialog* d) {
            auto* size = qobject_cast<TSizeForm*>(d);
            size->EinheitComboBox->setCurrentIndex(1);
            maybeScreenshot(d, "SizeForm-cm-" + suffix);
            d->reject();
        };
        e.form.BitBtnNew[8]->click();
        // Five dialogs from the loop and the size dialog once more in centimetres.
        EXPECT_EQ(e.dialogs, 6);
        EXPECT_EQ(prompter.unscripted(), 0);
    }
}

} // namespace
