/*
 * Checks how an export format becomes key frames: the format gives the frame size, mode line and
 * caption font size, a picture is fitted to the frame, and ComposeKeyFrame lays it on the
 * background with its caption. The early tests compare tables of exact numbers and names, while
 * the compose tests look at pixels. FitPictureRect links the parts, because the picture handed to
 * ComposeKeyFrame is expected to have its fitted size already. The load tests write their own
 * picture files and check that LoadPictureForFrame returns that fitted size, upright.
 */
#include "platform/JpegIO.h"
#include "support/OrientedPictures.h"
#include "support/TestEnv.h"
#include "video/KeyFrames.h"
#include "video/VideoExport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

using namespace vx;

namespace {

// The two defaults are list positions that the VCD, SVCD and DVD rows leave alone, since target
// and norm settle their size. The 3GP rows vary the last argument, the other targets the one
// before it.
ExportFormat format(const char* target, bool pal, int resolution = 4, int threeGp = 2)
{
    ExportFormat f;
    f.TargetName = QString::fromLatin1(target);
    f.pal = pal;
    f.resolutionIndex = resolution;
    f.threeGpIndex = threeGp;
    return f;
}

} // namespace

TEST(KeyFrameSizes, FrameSizeModeLineAndFontSizeByTargetNormAndLists)
{
    struct Case {
        ExportFormat format;
        QSize size;
        const char* mode;
        int fontSize;
    };
    // A compressor name replaces the target in the mode line: this DIVX format must read "MODE:
    // XVID", while the DIVX row without a compressor keeps its own name.
    ExportFormat xvid = format("DIVX", true, 2);
    xvid.compressor = QStringLiteral("XVID");
    // Font size does not follow from the frame size alone: 480 x 576 takes 18 as SVCD but 8 as
    // DIVX. The norm shows up in the mode line for the three disc targets and is left out for the
    // rest.
    const Case cases[] = {
        { format("VCD", true), { 352, 288 }, "MODE: PAL VCD", 18 },
        { format("VCD", false), { 352, 240 }, "MODE: NTSC VCD", 18 },
        { format("SVCD", true), { 480, 576 }, "MODE: PAL SVCD", 18 },
        { format("SVCD", false), { 480, 480 }, "MODE: NTSC SVCD", 18 },
        { format("DVD", true), { 720, 576 }, "MODE: PAL DVD", 18 },
        { format("DVD", false), { 720, 480 }, "MODE: NTSC DVD", 18 },
        { format("3GP", true, 0, 0), { 1408, 1152 }, "MODE: 3GP", 18 },
        { format("3GP", false, 0, 3), { 128, 96 }, "MODE: 3GP", 6 },
        { format("MP4", true, 0), { 1920, 1080 }, "MODE: MP4", 28 },
        { format("MP4", false, 3), { 960, 720 }, "MODE: MP4", 26 },
        { format("FLV", true, 9), { 512, 384 }, "MODE: FLV", 12 },
        { format("PSP", true, 15), { 480, 272 }, "MODE: PSP", 10 },
        { format("IPAD", true, 17), { 640, 480 }, "MODE: IPAD", 14 },
        { format("WMV", true, 19), { 400, 240 }, "MODE: WMV", 8 },
        { format("DIVX", true, 13), { 480, 576 }, "MODE: DIVX", 8 },
        { xvid, { 1280, 720 }, "MODE: XVID", 26 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(ExportFrameSize(c.format), c.size);
        EXPECT_EQ(ExportModeLine(c.format), QString::fromUtf8(c.mode));
        EXPECT_EQ(CaptionFontSize(c.format), c.fontSize);
    }
}

// The longer side of the picture decides which side of the frame is filled, the other side is
// scaled and rounded, and the result is centred. For 4000 x 3000 in 1920 x 1080 the height is 1920
// * 3000 / 4000 = 1440 and the top is (1080 - 1440) / 2 = -180. A negative top is therefore valid
// and means that the picture is cut.
TEST(KeyFrameFit, LandscapeFillsTheWidthAndPortraitTheHeight)
{
    struct Case {
        QSize picture;
        QSize frame;
        QRect expected;
    };
    const Case cases[] = {
        { { 4000, 3000 }, { 1920, 1080 }, { 0, -180, 1920, 1440 } }, // cut at top and bottom
        { { 3000, 4000 }, { 1920, 1080 }, { 555, 0, 810, 1080 } },
        { { 640, 480 }, { 720, 576 }, { 0, 18, 720, 540 } },
        { { 500, 500 }, { 720, 576 }, { 0, -72, 720, 720 } }, // square counts as landscape
        { { 1000, 3 }, { 720, 576 }, { 0, 287, 720, 2 } }, // 2.16 rounds to 2
        { { 3, 2 }, { 352, 288 }, { 0, 26, 352, 235 } }, // 234.67 rounds to 235, y = 53 div 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width());
        EXPECT_EQ(FitPictureRect(c.picture, c.frame), c.expected);
    }
}

TEST(KeyFrameNames, KeyAndTransitionFrameNamesSortIntoVideoOrder)
{
    // Four digits hold the picture index and three more hold the place after it. A key frame takes
    // place 000, so index 12 gives 0012 followed by 000.
    EXPECT_EQ(KeyFrameFileName(0), QStringLiteral("inp0000000Key.jpg"));
    EXPECT_EQ(KeyFrameFileName(12), QStringLiteral("inp0012000Key.jpg"));
    // Counters start at 1 because 000 belongs to the key frame. The last argument puts a hyphen
    // between index and counter.
    EXPECT_EQ(TransitionFrameFileName(3, 1, false), QStringLiteral("inp0003001.jpg"));
    EXPECT_EQ(TransitionFrameFileName(3, 20, false), QStringLiteral("inp0003020.jpg"));
    EXPECT_EQ(TransitionFrameFileName(7, 1, true), QStringLiteral("inp0007-001.jpg"));
    EXPECT_EQ(TransitionFrameFileName(7, 20, true), QStringLiteral("inp0007-020.jpg"));
    // Frames sorted by name must come out in playing order: 0003000 lies before 0003001, and
    // 0003020 before 0004000.
    EXPECT_LT(KeyFrameFileName(3), TransitionFrameFileName(3, 1, false));
    EXPECT_LT(TransitionFrameFileName(3, 20, false), KeyFrameFileName(4));
}

TEST(KeyFrameCompose, PictureOnBackgroundWithCaptionBandAboveTheOffset)
{
    // No display aspect is set here, so the frame is laid out directly on its own pixels and the
    // coordinates below need no conversion.
    KeyFrameStyle style;
    style.frame = { 720, 576 };
    style.background = QColor(0, 0, 255);
    style.textColor = Qt::white;
    style.captions = true;
    style.fontName = QStringLiteral("DejaVu Sans");
    style.fontSize = 18;
    style.textOffset = 20;
    // This is the fitted size of a 4:3 picture in 720 x 576. Centring leaves (576 - 540) / 2 = 18
    // background rows at the top and at the bottom, which is why rows 5 and 570 must be blue.
    QImage picture(720, 540, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));

    const QImage frame = ComposeKeyFrame(picture, QStringLiteral("Hello caption"), style);
    ASSERT_EQ(frame.size(), QSize(720, 576));
    EXPECT_EQ(frame.pixelColor(360, 5), QColor(0, 0, 255)); // above the picture
    EXPECT_EQ(frame.pixelColor(360, 300), QColor(255, 0, 0)); // the picture
    EXPECT_EQ(frame.pixelColor(360, 570), QColor(0, 0, 255)); // below the picture

    const QRect band = CaptionBand(style);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: the band ends on
    // row 555.
    EXPECT_EQ(band.bottom(), 576 - 20 - 1); // ends 20 pixels above the bottom edge
    EXPECT_GT(band.height(), 15);
    int white = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = 0; x < 720; ++x) {
            const QColor c = frame.pixelColor(x, y);
            // Blue, white and any blend of the two have no more red than blue, so smooth letter
            // edges pass while a picture pixel of 255 red and 0 blue fails.
            ASSERT_LT(c.red(), c.blue() + 1) << x << "," << y; // no picture red inside the band
            white += c.red() > 200 && c.green() > 200 ? 1 : 0;
        }
    }
    // The count is a loose lower limit, since the exact number of bright pixels depends on how the
    // font is drawn.
    EXPECT_GT(white, 50);
    // Just above and below the band the picture shows again.
    EXPECT_EQ(frame.pixelColor(5, band.top() - 1), QColor(255, 0, 0));
    // Row 556 is still picture, which ends on row 557. With an offset below 19 this row would fall
    // into the background strip, and the check would have to change.
    EXPECT_EQ(frame.pixelColor(5, band.bottom() + 1), QColor(255, 0, 0));

    // With the captions off there is no band.
    style.captions = false;
    const QImage plain = ComposeKeyFrame(picture, QStringLiteral("Hello caption"), style);
    EXPECT_EQ(plain.pixelColor(5, band.center().y()), QColor(255, 0, 0));
}

// Disc frames are shown at 4:3 whatever their pixel grid: they are laid out
// on a square-pixel canvas of that aspect and squeezed onto the grid, so a
// picture and its caption keep their shape on the screen.
TEST(KeyFrameCompose, DiscFramesKeepTheirShapeAtTheDisplayAspect)
{
    // The canvas is the smallest 4:3 size that holds the frame, so one side stays and the other
    // grows. For 352 x 288 the width becomes 288 * 4 / 3 = 384; for 352 x 240 that would give 320,
    // less than 352, so the height becomes 352 * 3 / 4 = 264 instead.
    struct Case {
        QSize frame;
        QSize canvas;
    };
    const Case cases[] = {
        { { 352, 288 }, { 384, 288 } }, // VCD PAL
        { { 352, 240 }, { 352, 264 } }, // VCD NTSC
        { { 480, 576 }, { 768, 576 } }, // SVCD PAL
        { { 480, 480 }, { 640, 480 } }, // SVCD NTSC
        { { 720, 576 }, { 768, 576 } }, // DVD PAL
        { { 720, 480 }, { 720, 540 } }, // DVD NTSC
    };
    const QColor blue(0, 0, 255);
    const QColor red(255, 0, 0);
    // The bounding box of the pixels that are not background blue.
    const auto inkBox = [&](const QImage& image) {
        // A null QRect joined with a pixel gives just that pixel, so the box needs no special
        // first step.
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Both the red picture and white letters pass this test, so the same helper
                // measures either. Half strength is the limit for blended edges.
                if (c.red() > 128) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    for (const Case& c : cases) {
        // Width and height are packed into one number for the failure message: 352 x 288 reads
        // 352288.
        SCOPED_TRACE(c.frame.width() * 1000 + c.frame.height());
        KeyFrameStyle style;
        style.frame = c.frame;
        style.displayAspect = { 4, 3 };
        style.background = blue;
        ASSERT_EQ(KeyFrameCanvas(style), c.canvas);
        // How much wider than high a pixel is on the screen.
        const double pixel = 4.0 / 3.0 * c.frame.height() / c.frame.width();

        // A 4:3 picture fills the whole 4:3 screen.
        const QRect wide = FitPictureRect({ 400, 300 }, c.canvas);
        // The picture is made at its size on the canvas, not on the frame's grid; ComposeKeyFrame
        // has to do the squeezing.
        QImage picture(wide.size(), QImage::Format_RGB32);
        picture.fill(red);
        QImage frame = ComposeKeyFrame(picture, QString(), style);
        ASSERT_EQ(frame.size(), c.frame);
        EXPECT_EQ(inkBox(frame), QRect(QPoint(0, 0), c.frame));

        // A 3:4 picture fills the height and three quarters of it across.
        const QRect tall = FitPictureRect({ 300, 400 }, c.canvas);
        picture = QImage(tall.size(), QImage::Format_RGB32);
        picture.fill(red);
        frame = ComposeKeyFrame(picture, QString(), style);
        QRect box = inkBox(frame);
        EXPECT_EQ(box.height(), c.frame.height());
        // On PAL DVD the picture is 432 x 576 on the canvas and 405 pixels wide in the frame. A
        // pixel there is 4 / 3 * 576 / 720 = 1.067 times as wide as high, so 405 * 1.067 / 576
        // gives back 0.75.
        EXPECT_NEAR(box.width() * pixel / box.height(), 0.75, 0.01) << box.width();
        EXPECT_NEAR(box.center().x(), c.frame.width() / 2.0, 1.0);

        // A round caption letter stays as wide as it is on square pixels.
        style.captions = true;
        style.fontName = QStringLiteral("DejaVu Sans");
        style.fontSize = 48;
        style.textColor = Qt::white;
        // The null picture leaves plain background, so the ink box holds nothing but the letter.
        box = inkBox(ComposeKeyFrame(QImage(), QStringLiteral("O"), style));
        KeyFrameStyle square = style;
        square.frame = c.canvas;
        square.displayAspect = {};
        // The font size counts in lines of the frame, so the square reference needs it scaled to
        // the canvas height: NTSC DVD gives 48 * 540 / 480 = 54. Where both heights agree it stays
        // 48.
        square.fontSize = int(std::lround(48.0 * c.canvas.height() / c.frame.height()));
        const QRect reference = inkBox(ComposeKeyFrame(QImage(), QStringLiteral("O"), square));
        EXPECT_NEAR(box.width() * pixel / box.height(), double(reference.width()) / reference.height(), 0.03)
            << box.width() << " x " << box.height() << ", square " << reference.width() << " x "
            << reference.height();
        // The band covers the same lines of the frame as without the canvas.
        const QRect band = CaptionBand(style);
        // No text offset is set in this style, so the band reaches down to the last line of the
        // frame.
        EXPECT_EQ(band.bottom(), c.frame.height() - 1);
        EXPECT_GE(box.top(), band.top());
    }
    // Square pixels: the frame is its own canvas.
    KeyFrameStyle plain;
    plain.frame = { 1920, 1080 };
    EXPECT_EQ(KeyFrameCanvas(plain), QSize(1920, 1080));
}

TEST(KeyFrameLoad, JpegIsDecodedReducedAndResizedToItsFittedSize)
{
    const QString dir = test::freshDir(QStringLiteral("keyframe-load"));
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(QColor(10, 200, 30));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is written.
    QPainter(&big).fillRect(QRect(0, 0, 2000, 3000), QColor(200, 10, 30));
    writeJpeg(big, dir + QStringLiteral("/big.jpg"), 90);
    QImage tall(300, 400, QImage::Format_RGB32);
    tall.fill(Qt::yellow);
    tall.save(dir + QStringLiteral("/tall.png"));

    QString error;
    const QImage landscape = LoadPictureForFrame(dir + QStringLiteral("/big.jpg"), { 1920, 1080 }, &error);
    // The whole fitted picture comes back, taller than the 1080 lines of the frame; cutting is
    // left to the composing step.
    EXPECT_EQ(landscape.size(), QSize(1920, 1440)) << error.toStdString();
    // Left must still be red and right green after decoding and scaling. The limits sit well under
    // the painted 200 to allow for JPEG loss.
    EXPECT_GT(landscape.pixelColor(100, 700).red(), 150);
    EXPECT_GT(landscape.pixelColor(1800, 700).green(), 150);

    const QImage portrait = LoadPictureForFrame(dir + QStringLiteral("/tall.png"), { 720, 576 }, &error);
    EXPECT_EQ(portrait.size(), QSize(432, 576));

    // Clearing the text first ensures that the message checked below comes from the failed load.
    error.clear();
    EXPECT_TRUE(LoadPictureForFrame(dir + QStringLiteral("/missing.jpg"), { 720, 576 }, &error).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("missing.jpg")));
}

TEST(KeyFrameLoad, PhotosGoIntoTheFrameUpright)
{
    const QString dir = test::freshDir(QStringLiteral("keyframe-upright"));
    for (const auto& c : test::kOrientationCases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        // Large enough that the decoder reduces it on the way.
        const QString path = test::writeOrientedJpeg(
            dir + QStringLiteral("/o%1.jpg").arg(c.orientation), c.orientation, 480, 320);
        QString error;
        const QImage picture = LoadPictureForFrame(path, { 160, 128 }, &error);
        EXPECT_EQ(test::uprightProblem(picture, c, { 480, 320 }), "") << error.toStdString();
    }
    // Pictures Qt reads keep their own orientation as well.
    const auto& c = test::kOrientationCases[7];
    const QString tiff = test::writeOrientedTiff(dir + QStringLiteral("/scan.tif"), c.orientation);
    // Stops on an empty path, so that a TIFF that could not be written is not taken for a wrong
    // orientation.
    ASSERT_FALSE(tiff.isEmpty());
    QString error;
    EXPECT_EQ(test::uprightProblem(LoadPictureForFrame(tiff, { 160, 128 }, &error), c), "")
        << error.toStdString();
}
