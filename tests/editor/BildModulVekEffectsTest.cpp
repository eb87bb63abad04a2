/*
 * Drives the effects dialog through a whole editor form and compares the pictures it shows and
 * commits with what the vx::fx routines make of the same generated picture. Tests that need a
 * dialog build an Editor, which saves photo(), opens it and lets dialogs appear without blocking,
 * so the test goes on after the click that opened one. Button 17 or a menu item opens the effect
 * list, button 11 the brightness panel and button 10 the automatic enhancement. One dialog object
 * serves repeated openings, which is why a test keeps its reference across them. Picture, undo
 * count and working copy are then read back from the form.
 */
#include "editor/BildModulVekEffects.h"

#include "EditorFixtures.h"
#include "editor/BildModulForm.h"
#include "editor/PictureView.h"
#include "editor/VekDrawImage.h"
#include "imaging/BitmapEffects.h"
#include "platform/TBitBtnNew.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using vx::TBildModulForm;
using vx::TBildModulVekEffects;
using namespace vx::test;

const QStringList kEditions { "e1", "e2", "e3", "e4", "e5", "e6", "", "e8", "", "e10", "" };

// 64 x 48 pixels of soft colours, every pixel different.
QImage photo()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Red depends on the column only and green on the row only, so no two pixels are alike
            // and a shifted or mirrored result can't pass for the right one. The values run from
            // (60, 80, 150) at the top left to (186, 174, 87) at (63, 47), clear of 0 and 255.
            image.setPixel(x, y, qRgb(60 + x * 2, 80 + y * 2, 150 - x));
        }
    }
    return image;
}

// The editor with one picture open; dialogs are shown without blocking.
struct Editor {
    explicit Editor(const QString& name, int language = 2)
    {
        // Returning at once hands control back to the test while the dialog is still open. A real
        // modal loop would keep the click from returning, and the lines after it could not work
        // the dialog.
        form.ExecModal = [](QDialog* d) {
            d->show();
            return 0;
        };
        form.resize(1180, 800);
        form.ShowEditor(QString(), "Vilmorix", kEditions, "vilmorix", "Back", QColor(222, 230, 247),
            QColor(142, 172, 229), true, false, language);
        const QString path = freshDir(name) + "p.bmp";
        // A 24-bit bitmap keeps the colours exactly, so the tests may compare the opened picture
        // with photo() pixel by pixel.
        savePicture(photo(), path, vx::SaveFormat::Bmp24);
        // An ASSERT can't be used in a constructor, because it returns from the function. A failed
        // opening is therefore recorded and the test runs on.
        EXPECT_TRUE(form.OpenPictureFile(path));
        QCoreApplication::processEvents();
    }
    // QImage counts pictures of different formats as unequal even when their colours agree. The
    // conversion brings the view's picture to the format of photo().
    QImage shown() const { return form.ViewLEADImage->picture().convertToFormat(QImage::Format_RGB32); }
    // The pointer is followed without a check, so the tests call this after a click or menu item
    // has opened the dialog.
    TBildModulVekEffects& dialog() { return *form.VekDrawImage->EffectsForm(); }
    TBildModulForm form;
};

void maybeScreenshot(QWidget& w, const QString& name)
{
    // Without the variable nothing is written, so an ordinary test run leaves no screenshots
    // behind.
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        w.grab().save(shots + "/" + name + ".png");
    }
}

// Keeps the event loop turning until the image has no work left, since the test occupies the GUI
// thread itself. The result is false if the image is still busy when the time is up, so callers
// have to check it.
bool waitIdle(vx::TvekDrawImage& image)
{
    QElapsedTimer timer;
    timer.start();
    while (image.IsBusy() && timer.elapsed() < 120000) { // only against a hang
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // One more pass delivers what was posted just as the image became idle.
    QCoreApplication::processEvents();
    return !image.IsBusy();
}

TEST(EffectsDialog, ListHoldsTheTwentyOneEffectsWithTheirNumbers)
{
    const struct {
        // An index outside the list, here -1 and 21 on either side of 0..20, has to give the
        // number 0 and an empty text. The effect numbers do not follow the list order: entry 4 is
        // 53, entry 8 is 6.
        int index;
        int number;
        const char* german;
        const char* english;
    } cases[] = { { 0, 16, "Licht-Teilen", "Split-Light" }, { 4, 53, "Solarisieren", "Posterize" },
        { 8, 6, "Rauschen in Schwarz-Weiß", "NoiseMono" }, { 10, 9, "Mosaik", "Mosaic" },
        { 20, 50, "Kacheln überlappend", "Ripple Random" }, { -1, 0, "", "" }, { 21, 0, "", "" } };
    for (const auto& c : cases) {
        EXPECT_EQ(TBildModulVekEffects::EffectNumberOfItem(c.index), c.number) << c.index;
        EXPECT_EQ(TBildModulVekEffects::EffectItemText(c.index, "GERMAN"), QString::fromUtf8(c.german));
        EXPECT_EQ(TBildModulVekEffects::EffectItemText(c.index, "ENGLISH"), QString::fromUtf8(c.english));
        // A language name other than the German one gets the English text, shown here with
        // "FRANCE".
        EXPECT_EQ(TBildModulVekEffects::EffectItemText(c.index, "FRANCE"), QString::fromUtf8(c.english));
    }
    // Every entry reaches an operation that is there.
    for (int i = 0; i < TBildModulVekEffects::kEffectItems; ++i) {
        EXPECT_TRUE(vx::TvekDrawImage::HasEffect(TBildModulVekEffects::EffectNumberOfItem(i))) << i;
    }
}

TEST(EffectsDialog, MenuEntryOpensTheListOnItsEffect)
{
    Editor e("fx_menu");
    QAction* mosaic = e.form.MainMenuEffectsItem[10];
    EXPECT_EQ(mosaic->text(), "Mosaic");
    ASSERT_TRUE(mosaic->isEnabled());
    mosaic->trigger();
    TBildModulVekEffects& d = e.dialog();
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(e.form.FEffectIndex, 10);
    EXPECT_TRUE(d.EffectPanel->isVisible());
    EXPECT_FALSE(d.HelligkeitPanel->isVisible());
    EXPECT_EQ(d.ListBox1->currentRow(), 10);
    EXPECT_EQ(d.EBar->value(), 15);
    EXPECT_EQ(d.Edit1->text(), "15");
    EXPECT_TRUE(d.SaveBitBtn->isEnabled());
    QImage expected = photo();
    // The expected picture is worked out from a new photo() in place. Applying a second strength
    // to the result of the first would give a picture the dialog never shows, hence the fresh copy
    // again before strength 20.
    vx::fx::Mosaic(expected, 15);
    EXPECT_EQ(d.Image->picture(), expected);
    EXPECT_EQ(d.OriginalImage->picture(), photo());
    EXPECT_EQ(d.windowTitle(), "Vilmorix");
    // The hidden centre bars sit in the middle of the dialog.
    EXPECT_EQ(d.centreX(), d.cxbar->maximum() / 2);
    EXPECT_EQ(d.cxbar->maximum(), d.width());
    EXPECT_EQ(d.cybar->maximum(), d.height());

    // Activating the window again keeps the chosen strength.
    d.EBar->setValue(20);
    // The event is sent by hand because a test window can't count on being activated by the
    // desktop. If activation set the dialog up anew, the bar would fall back from 20 to its
    // starting value 15.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&d, &activate);
    EXPECT_EQ(d.EBar->value(), 20);
    expected = photo();
    vx::fx::Mosaic(expected, 20);
    EXPECT_EQ(d.Image->picture(), expected);
    d.AbortBitBtn->click();
}

TEST(EffectsDialog, CancelLeavesThePictureAndItsUndoStates)
{
    Editor e("fx_cancel");
    const QImage before = e.shown();
    // Both ways in are tried with the same moves, so the sliders of the panel that is not showing
    // are moved too. Neither kind of change may outlive a cancel.
    for (int button : { 17, 11 }) {
        e.form.BitBtnNew[size_t(button)]->click();
        TBildModulVekEffects& d = e.dialog();
        ASSERT_TRUE(d.isVisible()) << button;
        d.ListBox1->setCurrentRow(6);
        d.EBar->setValue(4);
        d.HelligkeitTrackBar->setValue(120);
        d.FarbeTrackBar->setValue(400);
        d.AbortBitBtn->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(e.shown(), before) << button;
        EXPECT_EQ(e.form.FUndoCount, 0) << button;
        EXPECT_FALSE(e.form.UndoBitBtnNew->isEnabled());
        EXPECT_FALSE(e.form.FModified);
    }
    // Esc cancels as well.
    e.form.EffectsSpeedButton->click();
    e.dialog().EBar->setValue(3);
    QTest::keyClick(&e.dialog(), Qt::Key_Escape);
    EXPECT_FALSE(e.dialog().isVisible());
    EXPECT_EQ(e.shown(), before);
    EXPECT_EQ(e.form.FUndoCount, 0);
}

TEST(EffectsDialog, OkCommitsTheShownResultOnce)
{
    Editor e("fx_ok");
    // The index is set before the click because the dialog opens on the effect it names; changing
    // it afterwards is not what this test is about.
    e.form.FEffectIndex = 9; // "Bewegung"
    e.form.BitBtnNew[17]->click();
    TBildModulVekEffects& d = e.dialog();
    d.EBar->setValue(7);
    d.SaveBitBtn->click();
    // click() acts on a hidden button too, as long as it is enabled, so this press can still reach
    // its handler after the dialog has closed. An undo count of 1 below shows that nothing was
    // committed twice.
    d.SaveBitBtn->click(); // a second press has nothing left to do
    EXPECT_FALSE(d.isVisible());
    QImage expected = photo();
    vx::fx::SeamlessEdges(expected, 7);
    EXPECT_EQ(e.shown(), expected);
    EXPECT_EQ(e.form.FUndoCount, 1);
    EXPECT_TRUE(e.form.FModified);
    // One new version of the working copy (opening made the first).
    EXPECT_TRUE(QFileInfo(e.form.session().items()[0].thumbPath).fileName().startsWith("_THUMB_2"))
        << e.form.session().items()[0].thumbPath.toStdString();
    EXPECT_EQ(e.form.session().loadWorkCopy(0).convertToFormat(QImage::Format_RGB32), expected);
    // Undo takes the count back to 0 and restores photo(), so the count of 1 at the end belongs to
    // the brightness panel alone.
    e.form.UndoClick();
    EXPECT_EQ(e.shown(), photo());

    // The brightness panel: OK takes the positions as they stand.
    e.form.BitBtnNew[11]->click();
    EXPECT_TRUE(d.HelligkeitPanel->isVisible());
    d.HelligkeitTrackBar->setValue(40);
    d.KontrastTrackBar->setValue(30);
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    expected = photo();
    vx::fx::Lightness(expected, 40);
    // Contrast works on the picture Lightness has already changed. The routines write whole colour
    // values, so the order is part of the expected result.
    vx::fx::Contrast(expected, 30);
    EXPECT_EQ(e.shown(), expected);
    EXPECT_EQ(e.form.FUndoCount, 1);
}

TEST(EffectsDialog, StrengthEditKeepsTheBarInItsRange)
{
    Editor e("fx_edit");
    e.form.FEffectIndex = 9; // "Bewegung", 3..15, start 5
    e.form.BitBtnNew[17]->click();
    TBildModulVekEffects& d = e.dialog();
    EXPECT_EQ(d.EBar->value(), 5);
    EXPECT_EQ(d.EBar->minimum(), 3);
    EXPECT_EQ(d.EBar->maximum(), 15);
    // The slider clamps by itself: 2 becomes 3 and 16 becomes 15.
    d.EBar->setValue(2);
    EXPECT_EQ(d.EBar->value(), 3);
    d.EBar->setValue(16);
    EXPECT_EQ(d.EBar->value(), 15);
    // Text that is no number, or a number above 15, is replaced by "1". The bar can't follow below
    // its minimum and stops at 3, so text and bar differ on purpose: "99" ends as "1" with the bar
    // at 3, while "12" is taken as typed.
    const struct {
        const char* typed;
        const char* shown;
        int bar;
    } cases[] = { { "ab", "1", 3 }, { "12", "12", 12 }, { "99", "1", 3 }, { "7", "7", 7 } };
    for (const auto& c : cases) {
        d.Edit1->clear();
        QTest::keyClicks(d.Edit1, c.typed);
        EXPECT_EQ(d.Edit1->text(), c.shown) << c.typed;
        EXPECT_EQ(d.EBar->value(), c.bar) << c.typed;
    }
    // The last case left the strength at 7, so the preview must be that of 7 and not of a value
    // passed through on the way.
    QImage expected = photo();
    vx::fx::SeamlessEdges(expected, 7);
    EXPECT_EQ(d.Image->picture(), expected);
    d.AbortBitBtn->click();
}

TEST(EffectsDialog, ColourLabelIsRelativeToTheNeutralPosition)
{
    Editor e("fx_colour", 1);
    e.form.BitBtnNew[11]->click();
    TBildModulVekEffects& d = e.dialog();
    EXPECT_EQ(d.FarbeLabel->text(), "Farbe: 0");
    EXPECT_EQ(d.HelligkeitLabel->text(), "Helligkeit: 0");
    EXPECT_EQ(d.Image->picture(), photo()) << "the neutral position changes nothing";
    d.FarbeTrackBar->setValue(300);
    // The label shows the distance from the neutral position 250, so 300 reads as 50 and the reset
    // to 250 reads as 0.
    EXPECT_EQ(d.FarbeLabel->text(), "Farbe: 50");
    d.ZuruecksetzenButton->click();
    EXPECT_EQ(d.FarbeTrackBar->value(), 250);
    EXPECT_EQ(d.FarbeLabel->text(), "Farbe: 0");
    d.AbortBitBtn->click();

    e.form.BitBtnNew[10]->click();
    EXPECT_TRUE(d.AutomaticPanel->isVisible());
    EXPECT_EQ(d.FarbeLabel->text(), "Farbe: 100");
    d.AbortBitBtn->click();
}

TEST(EffectsDialog, AutomaticEnhancementKeepsTheUntouchedPictureToUndo)
{
    Editor e("fx_auto");
    e.form.BitBtnNew[10]->click();
    TBildModulVekEffects& d = e.dialog();
    ASSERT_TRUE(d.isVisible());
    EXPECT_FALSE(d.EffectPanel->isVisible());
    EXPECT_FALSE(d.HelligkeitPanel->isVisible());
    QImage enhanced = photo();
    vx::fx::Saturation(enhanced, 357);
    // Opening is enough to show the enhanced picture; no slider is touched. OK then commits it as
    // one step, and undo has to lead to the picture from before the enhancement.
    EXPECT_EQ(d.Image->picture(), enhanced);
    d.SaveBitBtn->click();
    EXPECT_EQ(e.shown(), enhanced);
    EXPECT_EQ(e.form.FUndoCount, 1);
    e.form.UndoClick();
    EXPECT_EQ(e.shown(), photo());
    EXPECT_EQ(e.form.FUndoCount, 0);
}

TEST(EffectsDialog, LongEffectsRunAsideAndOkWaitsForTheNewest)
{
    Editor e("fx_worker");
    // With the limit at 0 even this picture of 64 x 48 = 3072 pixels is handed to the worker,
    // which makes the asynchronous path testable without a large picture.
    e.form.VekDrawImage->workerPixels = 0;
    e.form.FEffectIndex = 11; // "Wirbel"
    e.form.BitBtnNew[17]->click();
    TBildModulVekEffects& d = e.dialog();
    d.EBar->setValue(300);
    // The second value arrives while the work for 300 may still be running. Only the result for 40
    // may reach the picture.
    d.EBar->setValue(40);
    EXPECT_TRUE(d.BusyBar->isVisibleTo(&d));
    // OK pressed during the work does not commit what is shown at that moment. It disables the
    // button, and the dialog closes once the newest result is there.
    d.SaveBitBtn->click();
    EXPECT_FALSE(d.SaveBitBtn->isEnabled());
    ASSERT_TRUE(waitIdle(*e.form.VekDrawImage));
    EXPECT_FALSE(d.isVisible());
    // isVisibleTo() asks whether the bar would show if the dialog did. Plain isVisible() would be
    // false here anyway, because the dialog has closed.
    EXPECT_FALSE(d.BusyBar->isVisibleTo(&d));
    QImage expected = photo();
    const QImage source = expected;
    // Twist reads from one picture and writes to another. Both start as the same shared data, and
    // QImage separates them at the first write, so the source keeps its pixels.
    vx::fx::Twist(source, expected, 40);
    EXPECT_EQ(e.shown(), expected);
    EXPECT_EQ(e.form.FUndoCount, 1);

    // Cancelled while a routine runs: nothing arrives later.
    e.form.BitBtnNew[17]->click();
    d.EBar->setValue(200);
    d.AbortBitBtn->click();
    QElapsedTimer timer;
    timer.start();
    // No signal can announce that nothing happens, so events are handled for 300 ms to give a late
    // result the chance to do damage.
    while (timer.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(e.shown(), expected);
    EXPECT_EQ(e.form.FUndoCount, 1);
}

TEST(EffectsDialog, LooksRight)
{
    for (int language : { 1, 2 }) {
        Editor e(QStringLiteral("fx_look%1").arg(language), language);
        const QString tag = language == 1 ? "de" : "en";
        e.form.MainMenuEffectsItem[11]->trigger();
        TBildModulVekEffects& d = e.dialog();
        EXPECT_EQ(d.ListBox1->item(11)->text(), language == 1 ? "Wirbel" : "Twist");
        maybeScreenshot(d, "effects_list_" + tag);
        d.AbortBitBtn->click();
        e.form.BitBtnNew[11]->click();
        d.HelligkeitTrackBar->setValue(60);
        maybeScreenshot(d, "effects_brightness_" + tag);
        d.AbortBitBtn->click();
        e.form.BitBtnNew[10]->click();
        maybeScreenshot(d, "effects_automatic_" + tag);
        d.AbortBitBtn->click();
        // The tool button and button 17 must carry the same caption in both languages.
        EXPECT_EQ(e.form.EffectsSpeedButton->text(), e.form.BitBtnNew[17]->text());
    }
}

} // namespace
