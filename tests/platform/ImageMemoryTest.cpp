/*
 * Checks that images from a special allocator act like ordinary QImages in size, format, row
 * length and copy-on-write, from thumbnail size up to twelve megapixels.
 */
#include "platform/ImageMemory.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageMemory, LargeAndSmallPicturesBehaveAsOrdinaryOnes)
{
    const struct {
        QSize size;
        QImage::Format format;
    } cases[] = {
        { { 93, 70 }, QImage::Format_RGB32 },
        { { 1000, 750 }, QImage::Format_RGB32 },
        { { 4001, 3001 }, QImage::Format_RGB32 },
        { { 1501, 999 }, QImage::Format_RGB888 }, // rows padded to four bytes
        { { 3000, 2000 }, QImage::Format_Grayscale8 },
    };
    for (const auto& c : cases) {
        QImage image = vx::allocateLargeImage(c.size, c.format);
        ASSERT_FALSE(image.isNull()) << c.size.width();
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), c.format);
        // For 1501 pixels of three bytes a row holds 4503 bytes and is padded to 4504; code that
        // steps by bytesPerLine relies on this.
        EXPECT_EQ(image.bytesPerLine(), QImage(c.size, c.format).bytesPerLine()) << c.size.width();
        image.fill(Qt::white);
        // The last pixel lies at the end of the buffer, so a block allocated too small would be
        // touched here.
        image.setPixel(c.size.width() - 1, c.size.height() - 1, qRgb(0, 0, 0));
        // A copy shares until written; writing the copy leaves the original alone.
        QImage copy = image;
        copy.setPixel(0, 0, qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << c.size.width();
        EXPECT_EQ(image.pixel(c.size.width() - 1, c.size.height() - 1), qRgb(0, 0, 0));
    }
    // An empty size gives a null image.
    EXPECT_TRUE(vx::allocateLargeImage(QSize(0, 10), QImage::Format_RGB32).isNull());
}

} // namespace
