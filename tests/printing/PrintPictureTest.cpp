/*
 * Checks the functions behind printed pictures without opening a print session: the mapping
 * between a file name and its JPEG working copy, the size and place a picture gets in a list,
 * album, overview or card, and the pixel work on an image. Names and most placements are tables of
 * input and expected result walked by one loop, so a new case is a new row. The pixel tests build
 * small images in memory and look at chosen points.
 */
#include "printing/PrintPicture.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using namespace vx;

namespace {

const QSize kLandscape(1600, 1200);
const QSize kPortrait(1000, 1600);
const QSize kSquare(1000, 1000);

TEST(PrintPictureNames, WorkingCopyNamesForEachExtension)
{
    // Only the part after the last dot counts, and its capitals make no difference: scan.TIFF
    // becomes scan_tiff_ff.jpg with the extension in small letters. A .jpg name stays as it is,
    // and so does one with an extension that is not converted, such as .webp.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        { "beach.jpg", "beach.jpg" },
        { "beach.JPG", "beach.JPG" },
        { "scan.tif", "scan_tif_ff.jpg" },
        { "scan.TIFF", "scan_tiff_ff.jpg" },
        { "logo.bmp", "logo_bmp_ff.jpg" },
        { "anim.gif", "anim_gif_ff.jpg" },
        { "photo.jpeg", "photo_jpeg_ff.jpg" },
        { "a.b.tif", "a.b_tif_ff.jpg" },
        { "picture.png", "picture_png_ff.jpg" },
        { "picture.webp", "picture.webp" },
        { "noextension", "noextension" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(workingCopyName(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
    }
}

// The way back drops the folder and removes a marker even if it stands twice. Capitals are not
// recovered: scan.TIFF becomes scan_tiff_ff.jpg and comes back as scan.tiff.
TEST(PrintPictureNames, DisplayNameRestoresTheOriginalExtension)
{
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        { "/shows/a/scan_tif_ff.jpg", "scan.tif" },
        { "scan_tiff_ff.jpg", "scan.tiff" },
        { "logo_bmp_ff.jpg", "logo.bmp" },
        { "anim_gif_ff.jpg", "anim.gif" },
        { "photo_jpeg_ff.jpg", "photo.jpeg" },
        { "screen_png_ff.jpg", "screen.png" },
        { "twice_bmp_ff_bmp_ff.jpg", "twice.bmp" },
        { "upper_TIF_FF.jpg", "upper_TIF_FF.jpg" }, // markers match in their exact case
        { "beach.jpg", "beach.jpg" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintDisplayName(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
    }
}

TEST(PrintPictureGeometry, ListPlacements)
{
    const struct {
        const char* what;
        QSize picture;
        int size;
        bool upright, album, texts;
        QSize resize;
        bool turned;
        int band, textTop;
    } cases[] = {
        // 9 x 13 on A4: the long side is 495, the other in proportion.
        { "landscape 9x13", kLandscape, 495, false, false, false, { 495, 371 }, false, 391, 391 },
        { "portrait 9x13", kPortrait, 495, false, false, false, { 309, 495 }, false, 515, 515 },
        { "square 9x13", kSquare, 495, false, false, false, { 495, 495 }, false, 515, 515 },
        { "texts leave 50", kLandscape, 495, false, false, true, { 495, 371 }, false, 421, 391 },
        // DIN A4: landscape pictures are turned and stand 900 high.
        { "landscape DIN", kLandscape, 900, true, false, false, { 900, 675 }, true, 920, 920 },
        { "portrait DIN, half to even", kPortrait, 900, true, false, false, { 562, 900 }, false, 920, 920 },
        { "square DIN is turned", kSquare, 900, true, false, false, { 900, 900 }, true, 920, 920 },
        { "A5 with texts", kPortrait, 600, true, false, true, { 375, 600 }, false, 650, 620 },
        // The album's own sizes: 550 across, 435 high.
        { "album landscape", kLandscape, 495, false, true, false, { 550, 412 }, false, 432, 432 },
        { "album portrait", kPortrait, 495, false, true, true, { 272, 435 }, false, 485, 455 },
        // A square 550 wide would overrun its half page (481): it keeps the album's height.
        { "album square", kSquare, 495, false, true, false, { 435, 435 }, false, 455, 455 },
        { "album nearly square", QSize(1200, 1000), 495, false, true, false, { 522, 435 }, false, 455, 455 },
        { "album wide enough", QSize(1300, 1000), 495, false, true, false, { 550, 423 }, false, 443, 443 },
    };
    for (const auto& c : cases) {
        const ListPlacement p = listPlacement(c.picture, c.size, c.upright, c.album, c.texts);
        EXPECT_EQ(p.resize, c.resize) << c.what;
        EXPECT_EQ(p.turnRight, c.turned) << c.what;
        EXPECT_EQ(p.bandHeight, c.band) << c.what;
        EXPECT_EQ(p.textTop, c.textTop) << c.what;
        EXPECT_EQ(p.imageTop, 18) << c.what;
        EXPECT_EQ(p.nameTop, 0) << c.what;
    }
}

TEST(PrintPictureGeometry, ThumbnailsHaveALongSideOf120)
{
    EXPECT_EQ(thumbnailSize(kLandscape), QSize(120, 90));
    EXPECT_EQ(thumbnailSize(kPortrait), QSize(75, 120));
    EXPECT_EQ(thumbnailSize(kSquare), QSize(120, 120));
    // 120 * 10 / 5000 is 0.24 and would round to a height of 0, so the short side is held at 1.
    EXPECT_EQ(thumbnailSize(QSize(5000, 10)), QSize(120, 1)) << "a sliver keeps one pixel";
}

// Square and landscape pictures are turned, and resize is the size before turning: 1600 x 1200
// becomes 453 x 340, stands 453 high, and (489 - 453) / 2 = 18 centres it. 1000 x 1200 at 489 high
// would be 408 wide, over 340, so the width decides and gives 340 x 408. Half a pixel is dropped
// in centring: (489 - 340) / 2 = 74.5 gives 74.
TEST(PrintPictureGeometry, CardPlacements)
{
    const struct {
        const char* what;
        QSize picture;
        int width, height;
        QSize resize;
        bool turned;
        QPoint topLeft;
    } cases[] = {
        // A square picture on a 9 x 13 card is limited by the card's width.
        { "square 9x13", kSquare, 340, 489, { 340, 340 }, true, { 0, 74 } },
        { "landscape 9x13", kLandscape, 340, 489, { 453, 340 }, true, { 0, 18 } },
        { "portrait 9x13", kPortrait, 340, 489, { 306, 489 }, false, { 17, 0 } },
        { "wide portrait 9x13", QSize(1000, 1200), 340, 489, { 340, 408 }, false, { 0, 40 } },
        { "landscape 13x18", kLandscape, 492, 681, { 656, 492 }, true, { 0, 12 } },
        { "portrait 10x15", kPortrait, 378, 567, { 354, 567 }, false, { 12, 0 } },
    };
    for (const auto& c : cases) {
        const CardPlacement p = cardPlacement(c.picture, c.width, c.height);
        EXPECT_EQ(p.resize, c.resize) << c.what;
        EXPECT_EQ(p.turnRight, c.turned) << c.what;
        EXPECT_EQ(p.topLeft, c.topLeft) << c.what;
    }
}

TEST(PrintPicturePixels, BicubicResizeKeepsEachChannel)
{
    QImage flat(64, 48, QImage::Format_RGB32);
    flat.fill(QColor(200, 100, 50));
    const QImage small = resizeBicubic(flat, QSize(20, 15));
    ASSERT_EQ(small.size(), QSize(20, 15));
    for (const QPoint at : { QPoint(0, 0), QPoint(10, 7), QPoint(19, 14) }) {
        const QColor c = small.pixelColor(at);
        EXPECT_NEAR(c.red(), 200, 1);
        EXPECT_NEAR(c.green(), 100, 1);
        EXPECT_NEAR(c.blue(), 50, 1);
        EXPECT_EQ(c.alpha(), 255);
    }
    // Left half black, right half white: the edge stays in the middle when enlarged.
    QImage edge(8, 8, QImage::Format_RGB32);
    edge.fill(Qt::white);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            edge.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    const QImage big = resizeBicubic(edge, QSize(32, 32));
    // Enlarged four times, the edge lies at x = 16. The samples stand at least 11 pixels away from
    // it, where the blur of the resize no longer reaches.
    EXPECT_LT(qGray(big.pixel(4, 16)), 20);
    EXPECT_GT(qGray(big.pixel(27, 16)), 235);
    // A size with a zero side gives a null image.
    EXPECT_TRUE(resizeBicubic(edge, QSize(0, 5)).isNull());
}

TEST(PrintPicturePixels, TurnRightIsClockwise)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage turned = turnRight(image);
    ASSERT_EQ(turned.size(), QSize(2, 3));
    // The pixel at (x, y) goes to (height - 1 - y, x); a left turn would put this one at (0, 2).
    EXPECT_EQ(turned.pixel(1, 0), qRgb(255, 0, 0)); // top left goes to top right
}

TEST(PrintPicturePixels, AlbumFrameShadowAndCorners)
{
    for (const bool background : { false, true }) {
        QImage picture(100, 80, QImage::Format_RGB32);
        picture.fill(QColor(10, 200, 10));
        drawAlbumFrame(picture, background);
        // The shadow is set off to the right and down, which leaves the bottom left and top right
        // corners outside it. They are filled with white, or with the shadow's grey when there is
        // a background.
        const QRgb corner = background ? qRgb(128, 128, 128) : qRgb(255, 255, 255);
        for (const QPoint at : { QPoint(0, 78), QPoint(1, 79), QPoint(98, 0), QPoint(99, 1) }) {
            EXPECT_EQ(picture.pixel(at), corner) << at.x() << "," << at.y();
        }
        EXPECT_EQ(picture.pixel(99, 40), qRgb(128, 128, 128)) << "shadow at the right";
        EXPECT_EQ(picture.pixel(50, 79), qRgb(128, 128, 128)) << "shadow below";
        EXPECT_EQ(picture.pixel(0, 40), qRgb(192, 192, 192)) << "silver border";
        EXPECT_EQ(picture.pixel(50, 40), qRgb(10, 200, 10)) << "the picture itself stays";
        EXPECT_NE(picture.pixel(3, 40), qRgb(10, 200, 10)) << "the bands lie over the edge";
    }
}

} // namespace
