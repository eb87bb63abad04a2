// A PNG with transparency in the image editor: every operation that moves or
// recolours pixels keeps it through the working copy, the undo states and the
// save; an effect that cannot keep it is named before saving. A bitmap with an
// alpha mask keeps it the same way, a GIF as see-through and opaque pixels.

#include "editor/BildModulForm.h"

#include "EditorFixtures.h"
#include "OpenedEditor.h"
#include "common/FileFixtures.h"
#include "editor/BildModulVekEffects.h"
#include "editor/EditorOperations.h"
#include "editor/EditorSession.h"
#include "editor/LeadEffectsForm.h"
#include "editor/PictureView.h"
#include "editor/TextForm.h"
#include "editor/VekDrawImage.h"
#include "imaging/Transparency.h"
#include "platform/ScriptedPrompter.h"
#include "platform/TBitBtnNew.h"
#include "support/KeptPictures.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTransform>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace vx;
using namespace vx::test;

const QStringList kEditions { "e1", "e2", "e3", "e4", "e5", "e6", "", "e8", "", "e10", "" };
// The tests compare the whole list of questions, so the wording and the order in which they are
// asked both count.
const QString kSaveQuestion = "ATTENTION:\nYou have not saved your changes yet!\nSave the changes now?";
// Shown after the path of the file and a blank line, which the tests put in front when they build
// the expected text.
const QString kTransparencyLost = "Saving loses the transparency of this picture: its see-through parts "
                                  "become opaque.\n\nSave it anyway?";
const QString kLevelsLost
    = "A GIF file holds only see-through and opaque pixels: saving makes the partly "
      "see-through parts of this picture fully see-through or opaque.\n\nSave it anyway?";
// An alpha of 128 is the lowest that asGifHoldsIt still counts as opaque, so the red field sits
// right on the threshold.
constexpr QRgb kHalfRed = qRgba(255, 0, 0, 128);
constexpr QRgb kGreen = qRgb(0, 160, 60);

// A sign on a transparent ground: a half-transparent red field and an
// opaque green one.
QImage sign()
{
    // Red covers x 4 to 19 and green x 24 to 33, both at y 6 to 23: 288 and 180 of the 1200
    // pixels, with 732 left see-through. The fields differ from left to right, so a mirror or a
    // quarter turn the wrong way gives other pixels.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 6; y < 24; ++y) {
        for (int x = 4; x < 20; ++x) {
            picture.setPixel(x, y, kHalfRed);
        }
        for (int x = 24; x < 34; ++x) {
            picture.setPixel(x, y, kGreen);
        }
    }
    return picture;
}

// The editor with the sign open (as a PNG unless given another file); its
// dialogs are answered by `dialog`.
struct Editor {
    // The handler set below captures `this`, so an Editor must stay where it was built and not be
    // copied or moved.
    explicit Editor(const QString& folder, const QString& name = "sign.png",
        const QByteArray& bytes = writePngWithLibpng(sign(), true))
        : path(freshDir(folder) + name)
    {
        writeRaw(path, bytes);
        // `dialog` is looked up when a dialog opens, so an operation assigns its answer first and
        // clicks the button after that.
        form.ExecModal = [this](QDialog* d) { return showAnswered(&form, d, dialog); };
        form.resize(1180, 800);
        form.ShowEditor(QString(), "Vilmorix", kEditions, "vilmorix", "Back", QColor(222, 230, 247),
            QColor(142, 172, 229), true, false, 2);
        EXPECT_TRUE(form.OpenPictureFile(path));
        QCoreApplication::processEvents();
    }
    // Brought to one format so that comparisons with the sign and with the written file are about
    // pixels, not about how the working copy is stored.
    QImage workCopy() { return form.session().loadWorkCopy(0).convertToFormat(QImage::Format_ARGB32); }
    QString path;
    TBildModulForm form;
    std::function<void(QDialog*)> dialog;
};

// Counts exact matches only: an alpha of 127 does not count for 128.
int pixelsWithAlpha(const QImage& picture, int alpha)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            count += qAlpha(argb.pixel(x, y)) == alpha;
        }
    }
    return count;
}

QImage asPicture(const PngFile& png)
{
    QImage picture(png.width, png.height, QImage::Format_ARGB32);
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            picture.setPixel(x, y, png.pixel(x, y));
        }
    }
    return picture;
}

// One row of the table below. An empty `exact` means the result is not predicted pixel by pixel,
// and only its alpha values are checked.
struct Operation {
    const char* what;
    std::function<void(Editor&)> apply;
    // The picture the operation makes from the sign, where it is exact.
    std::function<QImage(const QImage&)> exact;
};

TEST(EditorTransparency, EveryOperationThatMovesOrRecoloursPixelsKeepsItToTheSavedFile)
{
    const Operation operations[] = {
        { "turn right", [](Editor& e) { e.form.BitBtnNew[1]->click(); },
            [](const QImage& p) { return p.transformed(QTransform().rotate(90)); } },
        { "turn left", [](Editor& e) { e.form.BitBtnNew[0]->click(); },
            [](const QImage& p) { return p.transformed(QTransform().rotate(-90)); } },
        { "half turn", [](Editor& e) { e.form.BitBtnNew[4]->click(); },
            [](const QImage& p) { return p.transformed(QTransform().rotate(180)); } },
        { "mirror", [](Editor& e) { e.form.BitBtnNew[5]->click(); },
            [](const QImage& p) { return p.mirrored(true, false); } },
        { "upside down", [](Editor& e) { e.form.BitBtnNew[6]->click(); },
            [](const QImage& p) { return p.mirrored(false, true); } },
        { "crop",
            [](Editor& e) {
                // Cropping takes three steps in this order: enter the mode, select, carry out. The
                // rectangle spans x 2 to 31 and y 2 to 21, so it keeps see-through ground and part
                // of the red field, as the alpha counts further down need.
                e.form.BitBtnNew[7]->click();
                e.form.ViewLEADImage->setSelection(QRect(2, 2, 30, 20));
                e.form.AusfuehrenBitBtn->click();
            },
            [](const QImage& p) { return p.copy(2, 2, 30, 20); } },
        { "free rotation", [](Editor& e) { e.form.RotatePicture(int(TurnKind::Free), 30); }, {} },
        { "resize", [](Editor& e) { e.form.ResizePicture(QSize(80, 60)); }, {} },
        { "red eyes",
            [](Editor& e) {
                e.form.BitBtnNew[18]->click();
                // Exactly the red field, so the recolouring works on half-transparent pixels.
                e.form.ViewLEADImage->setSelection(QRect(4, 6, 16, 18));
                e.form.EyeColorComboBox->setCurrentIndex(1);
                e.form.DoBitBtn->click();
                e.form.RoteAugenZurueckBitBtn->click();
            },
            {} },
        { "colour correction",
            [](Editor& e) {
                // Set before the click, because the click opens the dialog. ASSERT_NE needs a
                // function without a result and leaves only this lambda when it fails, not the
                // test.
                e.dialog = [](QDialog* d) {
                    auto* f = qobject_cast<TLeadEffectsForm*>(d);
                    ASSERT_NE(f, nullptr);
                    f->GreenTrackBar->setValue(40);
                    f->OKBitBtn->click();
                };
                e.form.BitBtnNew[12]->click();
            },
            {} },
        { "text",
            [](Editor& e) {
                e.dialog = [](QDialog* d) {
                    auto* t = qobject_cast<TTextForm*>(d);
                    ASSERT_NE(t, nullptr);
                    t->ComboBox1->setCurrentIndex(0);
                    t->Memo1->setPlainText("Hi");
                    t->OKBitBtn->click();
                };
                e.form.BitBtnNew[15]->click();
            },
            {} },
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.what);
        // A folder for each operation: "turn right" works in "transparency-turn-right".
        Editor e(QStringLiteral("transparency-%1").arg(QString(operation.what).replace(' ', '-')));
        // Checks the opening by itself, so a loss there is not blamed on the operation.
        ASSERT_EQ(e.workCopy(), sign()) << "opened with its transparency";
        operation.apply(e);
        // Taken before the editor is left, to hold against the file that leaving writes.
        const QImage changed = e.workCopy();
        // Without this mark the save question expected below would have no change to ask about.
        ASSERT_TRUE(e.form.session().items()[0].modified);
        if (operation.exact) {
            EXPECT_EQ(changed, operation.exact(sign()).convertToFormat(QImage::Format_ARGB32));
        }
        EXPECT_GT(pixelsWithAlpha(changed, 0), 0) << "the ground stays see-through";
        // Scaling and free rotation blend alpha along the edges, but inside the red field
        // neighbouring pixels all have 128, so some pixels with exactly that value must survive.
        EXPECT_GT(pixelsWithAlpha(changed, 128), 0) << "the red field stays half-transparent";
        // The save question alone is expected: a second one about lost transparency would make the
        // list longer and fail.
        EXPECT_EQ(leaveEditor(e.form, { PromptButton::Yes }), QStringList { kSaveQuestion });
        // Read with libpng directly rather than with the editor's own loader, so an error shared
        // by its writing and reading cannot hide.
        const PngFile written = readPngWithLibpng(readRaw(e.path));
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        EXPECT_TRUE(written.alphaChannel);
        EXPECT_EQ(asPicture(written), changed) << "written as the working copy holds it";
    }
}

// An effect of the paint dialog, which works on opaque pixels only.
void brighten(Editor& e)
{
    // Return closes the effects dialog with the new value, the way a user would from the keyboard.
    e.dialog = [](QDialog* d) {
        auto* effects = qobject_cast<TBildModulVekEffects*>(d);
        ASSERT_NE(effects, nullptr);
        effects->HelligkeitTrackBar->setValue(40);
        QTest::keyClick(effects, Qt::Key_Return);
    };
    e.form.BitBtnNew[11]->click();
    // Cleared so that a later dialog is not given this answer, which fails on anything but the
    // effects dialog.
    e.dialog = {};
}

TEST(EditorTransparency, AnEffectThatCannotKeepItIsNamedBeforeSavingAndUndoBringsItBack)
{
    {
        Editor e("transparency-effect-no");
        const QByteArray before = readRaw(e.path);
        // The effect itself asks nothing; the warning is due only when the picture is about to be
        // saved.
        brighten(e);
        EXPECT_FALSE(hasTransparency(e.workCopy()));
        // The ground is stored as 0x00000000, which turns black if the alpha is merely dropped.
        // White shows that the picture was laid on a white ground first.
        EXPECT_EQ(e.workCopy().pixel(0, 0), qRgb(255, 255, 255)) << "the ground shows white, not black";
        // No to the second question gives up the save but not the leaving: leaveEditor still
        // expects the close to be allowed.
        EXPECT_EQ(leaveEditor(e.form, { PromptButton::Yes, PromptButton::No }),
            (QStringList { kSaveQuestion, e.path + "\n\n" + kTransparencyLost }));
        // Compared inside EXPECT_TRUE so that a failure does not print the bytes of the whole
        // file.
        EXPECT_TRUE(readRaw(e.path) == before) << "No leaves the file as it was";
    }
    {
        Editor e("transparency-effect-yes");
        brighten(e);
        const QImage changed = e.workCopy();
        EXPECT_EQ(leaveEditor(e.form, { PromptButton::Yes, PromptButton::Yes }),
            (QStringList { kSaveQuestion, e.path + "\n\n" + kTransparencyLost }));
        const PngFile written = readPngWithLibpng(readRaw(e.path));
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        // After Yes the file holds the opaque picture as the working copy had it, with no further
        // change on the way out.
        EXPECT_EQ(asPicture(written), changed);
        EXPECT_EQ(written.pixel(0, 0), qRgb(255, 255, 255));
    }
    {
        // Undone, the transparency is back, and nothing more is asked.
        Editor e("transparency-effect-undone");
        // The turn comes first so that a change is left to save once the brightening is undone.
        e.form.BitBtnNew[1]->click();
        brighten(e);
        // Takes back one step, the brightening, and so returns to the turned picture with its
        // alpha.
        e.form.UndoClick();
        EXPECT_TRUE(hasTransparency(e.workCopy()));
        // One question only: the warning depends on the picture as it now is, not on an effect
        // that was used and undone.
        EXPECT_EQ(leaveEditor(e.form, { PromptButton::Yes }), QStringList { kSaveQuestion });
        const PngFile written = readPngWithLibpng(readRaw(e.path));
        // The turn has to be in the file and the brightening not.
        EXPECT_EQ(asPicture(written), sign().transformed(QTransform().rotate(90)));
    }
}

// What a GIF can hold of a picture: a pixel less than half opaque is
// see-through, any other opaque in its own colour.
QImage asGifHoldsIt(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            // The half-transparent red 0x80FF0000 becomes 0xFFFF0000, while an alpha of 127 gives
            // 0. See-through pixels lose their colour as well, to match what the GIF reader
            // returns for them.
            out.setPixel(x, y, qAlpha(c) < 128 ? 0u : c | 0xFF000000u);
        }
    }
    return out;
}

// The written file's pixels as its format's reader gives them: giflib's for a
// GIF (see-through as 0x00000000), the bitmap's own header and masks for a BMP.
QImage writtenPixels(const QString& path)
{
    // The checks in here are EXPECTs because ASSERT cannot be used in a function that returns a
    // value; after a failed one the picture is still returned and compared.
    const QByteArray bytes = readRaw(path);
    if (path.endsWith(".gif")) {
        const GifFile gif = readGifWithGiflib(bytes);
        EXPECT_TRUE(gif.ok) << gif.error.toStdString();
        // The reader gives -1 when the file has no transparent colour, so index 0 is a valid one.
        EXPECT_GE(gif.transparentIndex, 0) << "a transparent colour";
        return gif.picture;
    }
    const BmpFile bmp = readBmpByHand(bytes);
    EXPECT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.alphaMask(), 0xFF000000u) << "a header with an alpha mask";
    return bmp.picture();
}

TEST(EditorTransparency, GifAndBitmapAskOnlyForWhatTheirFormatCannotKeep)
{
    // The sign is reduced to on/off transparency first, since a GIF cannot hold its
    // half-transparent red. The bitmap keeps the 128.
    const QByteArray gif = writeGifWithGiflib(onOffTransparency(sign()), 0);
    const QByteArray bmp = writeBmpWithAlphaByHand(sign());
    const auto turnRight = [](Editor& e) { e.form.BitBtnNew[1]->click(); };
    // Smooth scaling makes partly see-through edges.
    const auto resize = [](Editor& e) { e.form.ResizePicture(QSize(80, 60)); };
    const struct {
        const char* what;
        const char* name;
        // A reference to `gif` or `bmp` above, which therefore have to outlive the table.
        const QByteArray& bytes;
        std::function<void(Editor&)> apply;
        // True for the turned bitmap too, whose red field was partly see-through from the start.
        // The turned GIF has only alpha 0 and 255, and the brightened one has no transparency left
        // at all.
        bool partly; // the change makes partly see-through pixels
        QString lost; // the question about the transparency; empty when none is asked
    } cases[] = {
        { "GIF turned", "sign.gif", gif, turnRight, false, {} },
        { "GIF resized", "sign.gif", gif, resize, true, kLevelsLost },
        { "GIF brightened", "sign.gif", gif, brighten, false, kTransparencyLost },
        { "BMP turned", "sign.bmp", bmp, turnRight, true, {} },
        { "BMP resized", "sign.bmp", bmp, resize, true, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QStringLiteral("transparency-%1").arg(QString(c.what).replace(' ', '-'));
        const bool gifFile = QString(c.name).endsWith(".gif");
        // Builds the expected questions from the editor it is given, because the path in the
        // second one differs between the "-no" run and the main run.
        const auto asked = [&](const Editor& e) {
            return c.lost.isEmpty() ? QStringList { kSaveQuestion }
                                    : QStringList { kSaveQuestion, e.path + "\n\n" + c.lost };
        };
        // Answering No needs an editor of its own: leaving ends the session, so the Yes run below
        // starts again from the untouched bytes.
        if (!c.lost.isEmpty()) {
            Editor e(folder + "-no", c.name, c.bytes);
            c.apply(e);
            EXPECT_EQ(leaveEditor(e.form, { PromptButton::Yes, PromptButton::No }), asked(e));
            EXPECT_TRUE(readRaw(e.path) == c.bytes) << "No leaves the file as it was";
        }
        Editor e(folder, c.name, c.bytes);
        ASSERT_TRUE(hasTransparency(e.workCopy())) << "opened with its transparency";
        c.apply(e);
        const QImage changed = e.workCopy();
        EXPECT_EQ(hasPartialTransparency(changed), c.partly);
        // As many answers as there are questions; an unscripted question fails inside leaveEditor.
        EXPECT_EQ(c.lost.isEmpty() ? leaveEditor(e.form, { PromptButton::Yes })
                                   : leaveEditor(e.form, { PromptButton::Yes, PromptButton::Yes }),
            asked(e));
        if (c.lost == kTransparencyLost) {
            EXPECT_EQ(readGifWithGiflib(readRaw(e.path)).transparentIndex, -1) << "written opaque";
            // writtenPixels insists on a transparent colour, which an opaque GIF does not have, so
            // this case ends here.
            continue;
        }
        // A GIF is held against the rounded picture: for the resized one, an edge pixel of alpha
        // 100 must come back see-through and one of alpha 200 opaque. A bitmap must match in every
        // alpha value.
        EXPECT_EQ(writtenPixels(e.path), gifFile ? asGifHoldsIt(changed) : changed);
    }
}

} // namespace
