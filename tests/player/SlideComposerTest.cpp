/*
 * Composes slides without a window and judges the frames by counting light pixels, so no reference
 * pictures are needed. One test looks for light text in the strip at the bottom and in the top
 * left corner, over a dark picture. The other covers a file that cannot be decoded and a slide
 * built with no values.
 */
#include "SlideComposer.h"

#include "PlayerFixtures.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Both ends of the area count, since QRect's bottom() and right() are the last pixels inside it.
// The area has to lie within the image.
int lightPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
        }
    }
    return count;
}

TEST(SlideComposerTest, MakesTheScreenPictureWithCaptionAndFileNameAsTheShowAsks)
{
    const QString folder = test::freshDir("show");
    // Dark blue has a grey value of about 20, far below the 200 that lightPixels asks for, so the
    // picture itself adds nothing.
    test::writePicture(folder + "blue.jpg", Qt::darkBlue, QSize(400, 300));
    const PlayerSlide slide { folder + "blue.jpg", "blue.jpg", "A caption", "Fade", 4 };
    const QSize screen(640, 480);
    const QRect corner(0, 0, 120, 40);
    const QRect band(0, 440, 640, 40);
    struct Case {
        bool captions;
        bool fileNames;
    };
    for (const Case c : { Case { false, false }, Case { true, false }, Case { false, true } }) {
        PlayerShow show;
        show.captionsVisible = c.captions;
        show.fileNamesVisible = c.fileNames;
        QString error;
        const QImage frame = SlideComposer(show, screen, false, false).compose(slide, &error);
        ASSERT_EQ(frame.size(), screen) << error.toStdString();
        EXPECT_EQ(lightPixels(frame, band) > 10, c.captions) << c.captions << c.fileNames;
        EXPECT_EQ(lightPixels(frame, corner) > 10, c.fileNames) << c.captions << c.fileNames;
    }
}

TEST(SlideComposerTest, SaysWhyAPictureCannotBeMadeAndMakesTheMakersPicture)
{
    const QString folder = test::freshDir("show");
    test::writeFile(folder + "broken.jpg", "no picture");
    const SlideComposer composer(PlayerShow(), QSize(640, 480), false, true);
    QString error;
    EXPECT_TRUE(composer.compose({ folder + "broken.jpg", "broken.jpg", "", "Fade", 4 }, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    const QImage end = composer.compose(PlayerSlide(), &error);
    EXPECT_EQ(end.size(), QSize(640, 480));
    EXPECT_GT(lightPixels(end, end.rect()), 100); // the maker's words
}

} // namespace
} // namespace vx
