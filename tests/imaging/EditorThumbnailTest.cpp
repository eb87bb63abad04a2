/*
 * Checks the framed thumbnails of the editor in three steps: the width worked out from the
 * picture's proportions, the frame painted around the scaled picture, and the JPEG file written
 * from it. The height is 70 throughout, so the expected widths follow from 70 * width / height.
 * The file test runs its writes in order on one directory and finally counts the files left there.
 */
#include "imaging/EditorThumbnail.h"

#include "ImagingFixtures.h"
#include "imaging/PictureFile.h"
#include "platform/JpegIO.h"
#include "support/TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vx {
namespace {

// The result stays within 1 and 4096. A 100000 x 10 picture would need 700000 columns, and a 1 x
// 10000 picture would round to none.
TEST(EditorThumbnail, WidthFollowsTheProportionsRoundedHalfToEven)
{
    const struct {
        QSize size;
        int width;
    } cases[] = {
        { { 400, 300 }, 93 }, // 93.33
        { { 300, 400 }, 52 }, // 52.5
        { { 140, 70 }, 140 },
        { { 1, 1 }, 70 },
        { { 3, 28 }, 8 }, // 7.5 -> 8
        { { 1, 10000 }, 1 },
        { { 100000, 10 }, 4096 }, // bounded
        { { 0, 10 }, 1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editorThumbnailWidth(c.size), c.width) << c.size.width() << "x" << c.size.height();
    }
}

// The shadow takes the last two columns and rows, so the frame itself ends at column w - 3 and row
// h - 3. Probes on opposite sides lie equally deep: row 3 matches row h - 6, and row 8 matches row
// h - 11.
TEST(EditorThumbnail, FramedWithShadowAndCornerSquares)
{
    // A mid-grey picture shows how each band tints it.
    QImage picture(400, 300, QImage::Format_RGB32);
    // A level of 100 leaves room both to lighten and to darken.
    picture.fill(qRgb(100, 100, 100));
    const QImage thumb = makeEditorThumbnail(picture);
    ASSERT_EQ(thumb.size(), QSize(93, 70));
    const int w = thumb.width();
    const int h = thumb.height();
    // The white squares at the bottom-left and top-right corners.
    for (const QPoint p : { QPoint(0, h - 1), QPoint(1, h - 2), QPoint(w - 1, 0), QPoint(w - 2, 1) }) {
        EXPECT_EQ(thumb.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    }
    // The shadow below and to the right, outside the squares.
    EXPECT_EQ(thumb.pixel(w - 1, h / 2), qRgb(0xEA, 0xEA, 0xEA));
    EXPECT_EQ(thumb.pixel(w / 2, h - 2), qRgb(0xEA, 0xEA, 0xEA));
    // The silver border.
    EXPECT_EQ(thumb.pixel(w / 2, 0), qRgb(192, 192, 192));
    EXPECT_EQ(thumb.pixel(0, h / 2), qRgb(192, 192, 192));
    EXPECT_EQ(thumb.pixel(w - 3, h / 2), qRgb(192, 192, 192));
    // Raised bands: lighter above and left, darker below and right.
    const auto lightness = [&](int x, int y) { return qGray(thumb.pixel(x, y)); };
    EXPECT_GT(lightness(w / 2, 3), 100);
    EXPECT_GT(lightness(3, h / 2), 100);
    EXPECT_LT(lightness(w / 2, h - 6), 100);
    EXPECT_GT(qBlue(thumb.pixel(w / 2, h - 6)), qRed(thumb.pixel(w / 2, h - 6))); // the outer band's blue
    EXPECT_GT(lightness(w / 2, 8), 100);
    EXPECT_LT(lightness(w / 2, h - 11), 100);
    // The middle is the picture itself.
    EXPECT_EQ(thumb.pixel(w / 2, h / 2), qRgb(100, 100, 100));
    // A null picture gives a null thumbnail instead of an empty frame.
    EXPECT_TRUE(makeEditorThumbnail(QImage()).isNull());
}

// Covers forced and unforced writes, a source that cannot be read and a target folder that does
// not exist.
TEST(EditorThumbnail, FilesAreJpegsAndFailuresLeaveNothing)
{
    const QString dir = test::freshDir(QStringLiteral("thumbs"));
    const QString source = dir + QStringLiteral("photo_bmp_ff.jpg");
    ASSERT_TRUE(test::quarters(1600, 1200).save(source, "BMP")); // BMP data under a .jpg name
    const QString target = dir + QStringLiteral("_THUMB_photo_bmp_ff.jpg");
    QString error;
    ASSERT_TRUE(writeEditorThumbnail(source, target, true, kEditorThumbnailHeight, &error))
        << error.toStdString();
    const JpegHeader header = readJpegHeader(target);
    EXPECT_EQ(header.size(), QSize(93, 70));
    EXPECT_EQ(header.subsampling, JpegSubsampling::S422);
    const QImage written = loadPicture(target);
    // Points in the upper left and lower right show that the picture is neither flipped nor
    // cropped. The tolerance allows for JPEG losses.
    EXPECT_LE(test::colourDistance(written.pixel(30, 25), qRgb(220, 0, 0)), 20);
    EXPECT_LE(test::colourDistance(written.pixel(60, 45), qRgb(230, 230, 0)), 20);

    // Not forced: an existing thumbnail stays.
    test::writeBytes(target, "older");
    // Keeping the existing file counts as success, so the return value does not tell whether
    // anything was written.
    EXPECT_TRUE(writeEditorThumbnail(source, target, false));
    EXPECT_EQ(test::readBytes(target), QByteArray("older"));
    EXPECT_TRUE(writeEditorThumbnail(source, target, true));
    EXPECT_EQ(readJpegHeader(target).size(), QSize(93, 70));

    const QString broken = dir + QStringLiteral("broken.jpg");
    test::writeBytes(broken, "not a picture");
    const QString lost = dir + QStringLiteral("_THUMB_broken.jpg");
    EXPECT_FALSE(writeEditorThumbnail(broken, lost, true, kEditorThumbnailHeight, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("broken.jpg")));
    EXPECT_FALSE(writeEditorThumbnail(source, dir + QStringLiteral("missing/_THUMB_x.jpg")));
    // The three are the source, its thumbnail and the broken picture. Hidden files are counted
    // too, so a leftover temporary file would show.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

} // namespace
} // namespace vx
