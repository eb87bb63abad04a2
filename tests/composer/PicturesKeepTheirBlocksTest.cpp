// Pictures people really have, turned and mirrored in step 1 and turned and
// saved in the image editor: what they hold beside their pixels comes back,
// judged by libpng's reader, libjpeg's marker walk, giflib's reader and a
// bitmap's header read by hand.

#include "MainWindowFixture.h"
#include "common/FileFixtures.h"
#include "composer/MainForm.h"
#include "editor/BildModulForm.h"
#include "editor/EditorSession.h"
#include "imaging/PictureWriter.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "platform/TBitBtnNew.h"
#include "show/PictureTurn.h"
#include "show/ShowModel.h"
#include "show/ShowTables.h"
#include "support/KeptPictures.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTransform>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace vx::test;

// Not square, so a quarter turn changes the size to 8 x 12 and a turn left out is noticed by the
// size alone.
constexpr int kWidth = 12;
constexpr int kHeight = 8;
// These three texts are put into the pictures by the makers below and looked for again by the
// judges.
const QByteArray kComment = "Taken at the harbour";
const QByteArray kProfileName = "Vilmorix RGB";
const QByteArray kAuthor = "Wenzel Brack";

// Half-transparent red on a transparent ground, a little off the middle so
// that every turn and mirror shows.
QImage halfTransparentRed()
{
    // The field covers columns 2 to 8 and rows 1 to 4, leaving 2 columns free on the left but 3 on
    // the right, and 1 row above but 3 below. Mirrored, it moves to columns 3 to 9.
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 1; y < 5; ++y) {
        for (int x = 2; x < 9; ++x) {
            picture.setPixel(x, y, qRgba(255, 0, 0, 128));
        }
    }
    return picture;
}

// Opaque, four colours in the quarters.
QImage quarters()
{
    // No fill is needed, since the loops set every pixel. The borders lie at x = 6 and y = 4.
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool right = x >= kWidth / 2;
            const bool bottom = y >= kHeight / 2;
            picture.setPixel(x, y,
                bottom ? (right ? qRgb(240, 220, 0) : qRgb(0, 60, 230))
                       : (right ? qRgb(0, 180, 40) : qRgb(230, 20, 20)));
        }
    }
    return picture;
}

// A sign on a transparent ground as a GIF holds it: a red and a white field,
// opaque, off the middle.
QImage seeThroughSign()
{
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 1; y < 5; ++y) {
        for (int x = 2; x < 9; ++x) {
            // Columns 2 to 5 are red and 6 to 8 white. The white field is what a mix-up with the
            // transparent colour would swallow.
            picture.setPixel(x, y, x < 6 ? qRgb(220, 30, 30) : qRgb(255, 255, 255));
        }
    }
    return picture;
}

// The transparent colour is the third entry, and white as the opaque field is.
QByteArray transparentGif()
{
    // Entry 2 is transparent and has the same colour value as the opaque white. A writer that
    // finds transparency by colour instead of by index would turn the white field see-through.
    return writeGifWithGiflib(seeThroughSign(), 2, qRgb(255, 255, 255));
}

// Written without a transparent entry; the counterpart that must not gain one.
QByteArray opaqueGif()
{
    return writeGifWithGiflib(quarters());
}

QByteArray alphaBmp()
{
    return writeBmpWithAlphaByHand(halfTransparentRed());
}

// Made by the program's own encoder, so its judge can demand the same bytes that encoder gives for
// the turned pixels.
QByteArray opaqueBmp()
{
    return vx::encodeBmp(quarters(), 24);
}

QByteArray alphaPng()
{
    return writePngWithLibpng(halfTransparentRed(), true);
}

// Carries a colour profile, an XMP packet and an author text, each of which the judge looks up
// separately.
QByteArray profilePng()
{
    return writePngWithLibpng(quarters(), false, kProfileName, cameraProfile(),
        { { "XML:com.adobe.xmp", xmpWithKeywords(3) }, { "Author", kAuthor } });
}

// EXIF and XMP both travel in segments marked 0xE1 and are told apart by the signature they start
// with. The XMP packet is sized to fill its segment, whose length field has only 16 bits, so
// anything added on rewriting may have to move to an extension.
QByteArray largeXmpJpeg()
{
    const QByteArray blocks = jpegSegmentBytes(0xE1, handMadeExif(1))
        + jpegSegmentBytes(0xE1, kXmpSignature + xmpWithKeywords(keywordsFillingASegment()))
        + iccSegment(cameraProfile()) + jpegSegmentBytes(0xFE, kComment);
    return withJpegSegmentsAtStart(vx::encodeJpeg(quarters(), 95), blocks);
}

// The first segment bears the EXIF signature but no readable content. The other three blocks are
// sound, so only the EXIF block may be lost.
QByteArray garbageExifJpeg()
{
    const QByteArray blocks
        = jpegSegmentBytes(0xE1, kExifSignature + "\x13\x37 no camera wrote this, it is not a TIFF header")
        + jpegSegmentBytes(0xE1, kXmpSignature + xmpWithKeywords(3)) + iccSegment(cameraProfile())
        + jpegSegmentBytes(0xFE, kComment);
    return withJpegSegmentsAtStart(vx::encodeJpeg(quarters(), 95), blocks);
}

// A JPEG whose extended XMP lost its last piece on the way: the main packet
// (the format and the note naming the extension) and the other pieces.
QByteArray incompleteXmpJpeg()
{
    return withJpegSegmentsAtStart(vx::encodeJpeg(quarters(), 95),
        jpegSegmentBytes(0xE1, handMadeExif(1)) + extendedXmpSegments(5000, true));
}

// The three routes a picture is taken along. The first and the last turn it right, through
// different code, and must give the same pixels.
enum class Way { TurnInStepOne, MirrorInStepOne, TurnAndSaveInEditor };

const char* wayName(Way way)
{
    switch (way) {
    case Way::TurnInStepOne:
        return "turned in step 1";
    case Way::MirrorInStepOne:
        return "mirrored in step 1";
    case Way::TurnAndSaveInEditor:
        return "turned and saved in the editor";
    }
    return "";
}

// Qt's rotate(90) turns clockwise, as the y axis points down. In the 12 x 8 picture, pixel (2, 1)
// goes to (6, 2) when turned and to (9, 1) when mirrored.
QImage expectedPixels(const QImage& original, Way way)
{
    return way == Way::MirrorInStepOne ? original.mirrored(true, false)
                                       : original.transformed(QTransform().rotate(90));
}

// Builds the exact text expected, for example "The EXIF block of garbage-exif.jpg cannot be
// written back: turn the picture without it?". Only the verb depends on the way taken.
QString goOnQuestion(Way way, const QString& block, const QString& file)
{
    const char* tail = way == Way::TurnInStepOne ? "turn" : way == Way::MirrorInStepOne ? "mirror" : "save";
    return QStringLiteral("The %1 of %2 cannot be written back: %3 the picture without it?")
        .arg(block, file, tail);
}

// The editor asks this on closing with unsaved changes, before any question about a block.
const QString kSaveQuestion = "ATTENTION:\nYou have not saved your changes yet!\nSave the changes now?";

// The sizes are compared first and a mismatch leaves the function, so the loops never read outside
// the picture. Both sides are compared as ARGB, so alpha counts as much as colour.
void expectPixels(const PngFile& png, const QImage& expected)
{
    ASSERT_EQ(QSize(png.width, png.height), expected.size());
    const QImage argb = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            ASSERT_EQ(png.pixel(x, y), argb.pixel(x, y)) << "pixel " << x << "," << y;
        }
    }
}

void expectPixels(const QImage& written, const QImage& expected)
{
    ASSERT_EQ(written.size(), expected.size());
    const QImage argb = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            ASSERT_EQ(written.pixel(x, y), argb.pixel(x, y)) << "pixel " << x << "," << y;
        }
    }
}

// One kind of picture, how to make it, what the program must ask and how to judge the result. A
// new kind needs only a new entry in the table.
struct Case {
    const char* name;
    // A function and not finished bytes, as the picture is made once as a source for the show and
    // again for each editor run.
    QByteArray (*make)();
    // The block named in the question, or empty when nothing is asked.
    QString notKept;
    // Judges the written file against the original.
    std::function<void(const QByteArray& written, Way way)> judge;
};

// Built on the first call and kept until the program ends, so the reference stays good. An ASSERT
// inside a judge leaves only that judge; the loop goes on with the next case.
const std::vector<Case>& cases()
{
    static const std::vector<Case> table {
        { "alpha.png", alphaPng, {},
            [](const QByteArray& written, Way way) {
                const PngFile png = readPngWithLibpng(written);
                ASSERT_TRUE(png.ok) << png.error.toStdString();
                EXPECT_TRUE(png.alphaChannel);
                expectPixels(png, expectedPixels(halfTransparentRed(), way));
            } },
        { "profile.png", profilePng, {},
            [](const QByteArray& written, Way way) {
                const PngFile png = readPngWithLibpng(written);
                ASSERT_TRUE(png.ok) << png.error.toStdString();
                // libpng may report a faulty profile as a mere warning and still read the picture,
                // so the warnings are searched too.
                EXPECT_TRUE(png.warnings.filter("iCCP").isEmpty()) << png.warnings.join("|").toStdString();
                EXPECT_TRUE(png.hasProfile);
                EXPECT_EQ(png.profile, cameraProfile());
                EXPECT_EQ(png.profileName, kProfileName);
                EXPECT_EQ(missingKeywords(png.text("XML:com.adobe.xmp"), 3), QStringList());
                EXPECT_EQ(png.text("Author"), kAuthor);
                expectPixels(png, expectedPixels(quarters(), way));
            } },
        { "large-xmp.jpg", largeXmpJpeg, {},
            [](const QByteArray& written, Way way) {
                const JpegFile jpeg = readJpegWithLibjpeg(written);
                ASSERT_TRUE(jpeg.ok) << jpeg.error.toStdString();
                // Only the size is compared, since compressing anew changes the pixels of a JPEG.
                EXPECT_EQ(QSize(jpeg.width, jpeg.height), expectedPixels(quarters(), way).size());
                QString problem;
                const QByteArray extension = jpeg.xmpExtension(&problem);
                EXPECT_EQ(problem, QString());
                // The keywords may be spread over the main packet and its extension, so both are
                // joined before looking for missing ones.
                EXPECT_EQ(
                    missingKeywords(jpeg.xmpMain() + extension, keywordsFillingASegment()), QStringList());
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x010F), kHandMadeMake);
                // The pixels themselves have been turned, so the orientation has to remain 1; any
                // other value would make a viewer turn the picture a second time.
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x0112), "1");
                EXPECT_EQ(jpeg.icc(), cameraProfile());
                EXPECT_EQ(jpeg.comment(), kComment);
            } },
        { "garbage-exif.jpg", garbageExifJpeg, "EXIF block",
            [](const QByteArray& written, Way) {
                const JpegFile jpeg = readJpegWithLibjpeg(written);
                ASSERT_TRUE(jpeg.ok) << jpeg.error.toStdString();
                EXPECT_TRUE(jpeg.exif().isEmpty()) << "the block the user let go";
                EXPECT_EQ(missingKeywords(jpeg.xmpMain(), 3), QStringList());
                EXPECT_EQ(jpeg.icc(), cameraProfile());
                EXPECT_EQ(jpeg.comment(), kComment);
            } },
        { "transparent.gif", transparentGif, {},
            [](const QByteArray& written, Way way) {
                const GifFile gif = readGifWithGiflib(written);
                ASSERT_TRUE(gif.ok) << gif.error.toStdString();
                EXPECT_EQ(gif.images, 1);
                // Any index will do, because the writer may order the colour table anew. That the
                // right pixels are transparent is checked by the comparison below.
                EXPECT_GE(gif.transparentIndex, 0) << "a transparent colour";
                expectPixels(gif.picture, expectedPixels(seeThroughSign(), way));
            } },
        { "opaque.gif", opaqueGif, {},
            [](const QByteArray& written, Way way) {
                const GifFile gif = readGifWithGiflib(written);
                ASSERT_TRUE(gif.ok) << gif.error.toStdString();
                // Transparency is declared in a control block, so an opaque still picture has no
                // use for one.
                EXPECT_EQ(gif.controlBlocks, 0);
                EXPECT_EQ(gif.transparentIndex, -1) << "no transparent colour";
                expectPixels(gif.picture, expectedPixels(quarters(), way));
            } },
        { "alpha.bmp", alphaBmp, {},
            [](const QByteArray& written, Way way) {
                const BmpFile bmp = readBmpByHand(written);
                ASSERT_TRUE(bmp.ok);
                EXPECT_EQ(bmp.bitsPerPixel, 32);
                EXPECT_GE(bmp.infoSize, 108) << "a header that holds an alpha mask";
                EXPECT_EQ(bmp.alphaMask(), 0xFF000000u);
                expectPixels(bmp.picture(), expectedPixels(halfTransparentRed(), way));
            } },
        { "opaque.bmp", opaqueBmp, {},
            [](const QByteArray& written, Way way) {
                // Compared with == inside EXPECT_TRUE, so a failure does not print both files in
                // full.
                EXPECT_TRUE(written == vx::encodeBmp(expectedPixels(quarters(), way), 24))
                    << "written as before: 24 bits under the plain header";
                const BmpFile bmp = readBmpByHand(written);
                ASSERT_TRUE(bmp.ok);
                EXPECT_EQ(bmp.infoSize, 40);
                EXPECT_EQ(bmp.bitsPerPixel, 24);
                EXPECT_EQ(bmp.alphaMask(), 0u);
                expectPixels(bmp.picture(), expectedPixels(quarters(), way));
            } },
        { "incomplete-xmp.jpg", incompleteXmpJpeg, "extended part of the XMP block",
            [](const QByteArray& written, Way) {
                const JpegFile jpeg = readJpegWithLibjpeg(written);
                ASSERT_TRUE(jpeg.ok) << jpeg.error.toStdString();
                EXPECT_TRUE(jpeg.xmpMain().contains("image/jpeg")) << "the main packet stays";
                // The note in the main packet must go along with the extension; left alone, it
                // would point to pieces that are no longer in the file.
                EXPECT_FALSE(jpeg.xmpMain().contains("HasExtendedXMP"));
                EXPECT_TRUE(jpeg.payloads(0xE1, kXmpExtensionSignature).isEmpty());
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x010F), kHandMadeMake);
            } },
    };
    return table;
}

// Gives the tests two steps: inShow puts a picture into the show, and take sends it along one of
// the three ways and returns the texts shown.
class PicturesKeepTheirBlocks : public MainWindowFixture {
protected:
    PicturesKeepTheirBlocks()
        : MainWindowFixture("keep-blocks")
    {
    }

    // The picture as the current row of the show, copied into its folder
    // (under a name of its own); the copy's path.
    QString inShow(const QString& source)
    {
        // The window and show are made on first use; later calls append to the same show, so its
        // rows grow through the test.
        if (!m_form) {
            makeWindow().CreateNewShow("Keep");
        }
        vx::PictureTable& pictures = m_form->model().pictures();
        const int before = pictures.count();
        m_form->AddPicturesToShow({ source });
        EXPECT_EQ(pictures.count(), before + 1);
        // The new picture is made current because the turn in take works on the current row.
        m_form->model().FCurrentRow = pictures.count() - 1;
        return pictures.row(pictures.count() - 1).path;
    }

    // Takes the picture at `path` the way given; `answer` answers the question
    // about a block, if one is asked. The texts shown are returned.
    QStringList take(const QString& path, Way way, vx::PromptButton answer)
    {
        // Lives for one call, so the texts returned belong to this way alone. For the two ways of
        // step 1, inShow must have been called before, as they need the window and its current
        // row.
        vx::ScriptedPrompter prompter;
        if (way == Way::TurnAndSaveInEditor) {
            vx::TBildModulForm editor;
            // Shows the editor and returns at once instead of waiting in a modal loop, so the
            // lines below can press its buttons.
            editor.ExecModal = [](QDialog* d) {
                d->show();
                return 0;
            };
            editor.ShowEditor(QString(), "Vilmorix",
                { "e1", "e2", "e3", "e4", "e5", "e6", "", "e8", "", "e10", "" }, "vilmorix", "Back",
                QColor(222, 230, 247), QColor(142, 172, 229), true, false, 2);
            EXPECT_TRUE(editor.OpenPictureFile(path));
            // Drops what opening may have shown, so that only the questions asked on closing are
            // returned.
            prompter.clear();
            editor.BitBtnNew[1]->click(); // turn right
            // Answers are used in the order given: Yes to saving first, then the caller's answer
            // to the block question. When no block is asked about, the second one is simply left
            // over.
            prompter.answerButton(vx::PromptButton::Yes); // save the changes
            prompter.answerButton(answer);
            EXPECT_TRUE(editor.FormCloseQuery());
            editor.FormClose();
        } else {
            prompter.answerButton(answer);
            m_form->turnCurrentPicture(
                way == Way::TurnInStepOne ? vx::PictureTurn::RotateRight : vx::PictureTurn::MirrorLeftRight);
        }
        // Every question must have had an answer laid in; one too many is caught here as well as
        // in the list of texts.
        EXPECT_EQ(prompter.unscripted(), 0);
        return prompter.messages();
    }
};

// Runs nine kinds of picture along three ways. Where a block cannot be kept, the picture is first
// refused with No and then taken with Yes, in that order, because only the refusal leaves the file
// fit for a second go.
TEST_F(PicturesKeepTheirBlocks, TurnedMirroredAndSavedTheyKeepWhatTheyHold)
{
    const QString sources = freshDir("keep-blocks-sources");
    for (const Case& c : cases()) {
        writeRaw(sources + c.name, c.make());
    }
    for (const Way way : { Way::TurnInStepOne, Way::MirrorInStepOne, Way::TurnAndSaveInEditor }) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + ", " + wayName(way));
            // Each editor run gets a fresh folder with only its own file. For step 1 the source is
            // copied into the show, so the second way starts from an unchanged source again.
            const QString path = way == Way::TurnAndSaveInEditor ? freshDir("keep-blocks-editor") + c.name
                                                                 : inShow(sources + c.name);
            if (way == Way::TurnAndSaveInEditor) {
                writeRaw(path, c.make());
            }
            const QByteArray before = readRaw(path);
            // An empty read would mean a missing file and make the comparisons below worthless.
            ASSERT_FALSE(before.isEmpty());
            QStringList expected;
            if (way == Way::TurnAndSaveInEditor) {
                expected << kSaveQuestion;
            }
            if (!c.notKept.isEmpty()) {
                // Asked, and "No" leaves the file as it was.
                expected << goOnQuestion(way, c.notKept, QFileInfo(path).fileName());
                EXPECT_EQ(take(path, way, vx::PromptButton::No), expected);
                EXPECT_TRUE(readRaw(path) == before) << "the answer was No: the file stays as it was";
            }
            EXPECT_EQ(take(path, way, vx::PromptButton::Yes), expected);
            const QByteArray written = readRaw(path);
            // Shows that the file was rewritten at all before the judge looks at what it holds.
            EXPECT_TRUE(written != before) << "written";
            c.judge(written, way);
        }
    }
}

} // namespace
