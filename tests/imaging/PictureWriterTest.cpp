/*
 * Checks the encoders and save functions for JPEG, TIFF, GIF, BMP and PNG, on flat quarters of
 * colour, smooth gradients and pictures with transparency. Results are judged in two ways: by
 * loading them again with the program's own reader, and by looking at the stored bytes through
 * small parsers here or giflib. Lossless formats must return exact pixels, while JPEG and GIFs
 * with too many colours get a tolerance. The last tests cover the choice of format by file
 * extension and what remains on disk after a failed save.
 */
#include "imaging/PictureWriter.h"

#include "ImagingFixtures.h"
#include "common/FileError.h"
#include "common/FileFixtures.h"
#include "imaging/PictureFile.h"
#include "support/KeptPictures.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::quarterDistance;
using test::quarters;

// A photo-like picture: smooth gradients in every channel, far more than 256 colours.
QImage gradients(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Multiplying before dividing keeps the integer steps fine. As x stays below width, no
            // channel passes 255: at width 64 the last column gives 63 * 255 / 64 = 251.
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) * 255 / (width + height)));
        }
    }
    return image;
}

// The TIFF fields of the first directory that tell how the data is stored,
// read by the test itself.
struct TiffFields {
    // A field the directory lacks stays at -1, which no expectation accepts.
    int compression = -1;
    int samples = -1;
    int bitsPerSample = -1;
};

// Walks the first directory of a classic TIFF. The first two bytes give the byte order, the four
// bytes at offset 4 the position of the directory. That starts with a 2-byte entry count, followed
// by entries of 12 bytes: tag, type, count of values, and the value or its offset. Offsets are
// followed as read, so the input has to be a complete TIFF.
TiffFields tiffFields(const QByteArray& d)
{
    TiffFields fields;
    const bool big = d.startsWith("MM");
    const auto u16 = [&](qsizetype at) {
        // The casts to uchar matter because plain char may be signed, and a byte above 127 would
        // then turn negative and spoil the sum.
        return big ? int(uchar(d[at]) << 8 | uchar(d[at + 1])) : int(uchar(d[at]) | uchar(d[at + 1]) << 8);
    };
    const auto u32 = [&](qsizetype at) {
        return big ? quint32(u16(at)) << 16 | quint32(u16(at + 2))
                   : quint32(u16(at)) | quint32(u16(at + 2)) << 16;
    };
    const qsizetype ifd = qsizetype(u32(4));
    for (int i = 0; i < u16(ifd); ++i) {
        // Skips the 2-byte count; the third entry, for example, begins at ifd + 2 + 24.
        const qsizetype at = ifd + 2 + i * 12;
        const int tag = u16(at);
        const int count = int(u32(at + 4));
        if (tag == 259) {
            // A single 16-bit value sits at the start of the 4-byte value field in either byte
            // order, so reading two bytes is right for both.
            fields.compression = u16(at + 8);
        } else if (tag == 277) {
            fields.samples = u16(at + 8);
        } else if (tag == 258) {
            // There is one depth for each sample, and the value field has room for two of 16 bits.
            // With three samples or more it holds the offset of a list instead, whose first entry
            // is read.
            fields.bitsPerSample = count <= 2 ? u16(at + 8) : u16(qsizetype(u32(at + 8)));
        }
    }
    return fields;
}

// The first value of the first quantisation table of a JPEG.
int firstQuantiser(const QByteArray& jpeg)
{
    const qsizetype dqt = jpeg.indexOf(QByteArray("\xFF\xDB", 2));
    // The marker takes 2 bytes, the segment length 2 and the table's precision and number 1, which
    // puts the first value 5 bytes on. Gives -1 if there is no table.
    return dqt < 0 ? -1 : uchar(jpeg[dqt + 5]);
}

using test::readGifWithGiflib;

TEST(PictureWriter, EveryFormatReadsBackAsWritten)
{
    const QString dir = test::freshDir(QStringLiteral("roundtrip"));
    const QImage picture = quarters(61, 35); // odd sizes cross row padding and colour sampling
    // A tolerance of 0 demands identical pixels. The two bitmap depths have different file names
    // because the end of the test counts one file for each case.
    const struct {
        SaveFormat format;
        const char* name;
        PictureFormat sniffed;
        int tolerance;
    } cases[] = {
        { SaveFormat::Jpeg422, "a.jpg", PictureFormat::Jpeg, 12 },
        { SaveFormat::TiffLzw, "a.tif", PictureFormat::Tiff, 0 },
        { SaveFormat::Gif8, "a.gif", PictureFormat::Gif, 0 },
        { SaveFormat::Bmp24, "a.bmp", PictureFormat::Bmp, 0 },
        { SaveFormat::Bmp32, "b.bmp", PictureFormat::Bmp, 0 },
    };
    for (const auto& c : cases) {
        const QString path = dir + QLatin1String(c.name);
        savePicture(picture, path, c.format);
        EXPECT_EQ(sniffPictureFormat(path), c.sniffed) << c.name;
        const QImage read = loadPicture(path);
        ASSERT_EQ(read.size(), picture.size()) << c.name;
        if (c.tolerance == 0) {
            EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), picture) << c.name;
        } else {
            EXPECT_LE(quarterDistance(read, picture), c.tolerance) << c.name;
        }
    }
    // Nothing but the files themselves: no temporary files left behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), int(std::size(cases)));
}

// Looks inside the encoded JPEG, since chroma sampling and quality cannot be told reliably from
// the decoded picture.
TEST(PictureWriter, JpegIsSampledFourTwoTwoAtTheFactorsQuality)
{
    const QImage picture = gradients(64, 48);
    for (const auto factor : { JpegQualityFactor::Factor2, JpegQualityFactor::Factor4 }) {
        const QByteArray jpeg = encodePicture(picture, SaveFormat::Jpeg422, factor);
        const JpegHeader header = readJpegHeader(jpeg);
        EXPECT_EQ(header.subsampling, JpegSubsampling::S422);
        // The standard luminance table starts at 16: quality 98 scales it to
        // 1, quality 95 to 2.
        EXPECT_EQ(firstQuantiser(jpeg), factor == JpegQualityFactor::Factor2 ? 1 : 2);
    }
}

TEST(PictureWriter, TiffIsLzwCompressedColour)
{
    // One picture with a few flat colours and one with very many: both must be stored as three
    // samples of 8 bits, not with a palette for the simple one.
    for (const QImage& picture : { quarters(40, 30), gradients(100, 70) }) {
        const QByteArray tiff = encodeTiffLzw(picture);
        const TiffFields fields = tiffFields(tiff);
        EXPECT_EQ(fields.compression, 5); // LZW
        EXPECT_EQ(fields.samples, 3);
        EXPECT_EQ(fields.bitsPerSample, 8);
    }
}

TEST(PictureWriter, GifHasOnePictureOfAtMost256Colours)
{
    // The fixed seed gives the same pictures on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    const struct {
        int width;
        int height;
        int colours;
    } cases[] = { { 1, 1, 1 }, { 7, 3, 2 }, { 33, 17, 5 }, { 200, 150, 256 }, { 320, 240, 64 } };
    // Up to 256 colours: kept exactly.
    for (const auto& c : cases) {
        QList<QRgb> palette;
        for (int i = 0; i < c.colours; ++i) {
            // Random colours may coincide, so the number in the table is an upper limit for the
            // picture, not an exact count.
            palette << qRgb(random.bounded(256), random.bounded(256), random.bounded(256));
        }
        QImage image(c.width, c.height, QImage::Format_RGB32);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Runs of one colour and noise, so both long and short codes occur.
                image.setPixel(x, y, palette[(x / 3 + y) % 4 == 0 ? 0 : random.bounded(c.colours)]);
            }
        }
        // Decoded by giflib, so that an error shared by the program's own GIF writer and reader
        // cannot cancel out.
        const test::GifFile gif = readGifWithGiflib(encodeGif8(image));
        ASSERT_TRUE(gif.ok) << c.width;
        EXPECT_EQ(gif.images, 1);
        EXPECT_LE(gif.colourCount, 256);
        EXPECT_EQ(gif.picture, image) << c.width << "x" << c.height;
    }
    // More colours: 256 chosen for the picture, every pixel close to its colour.
    const QImage photo = gradients(256, 192);
    const test::GifFile gif = readGifWithGiflib(encodeGif8(photo));
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.colourCount, 256);
    ASSERT_EQ(gif.picture.size(), photo.size());
    int worst = 0;
    double total = 0;
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            // Both the worst pixel and the average are limited: an average alone could hide a few
            // badly wrong pixels, a maximum alone a picture that is slightly off everywhere.
            const int d = test::colourDistance(gif.picture.pixel(x, y), photo.pixel(x, y));
            worst = std::max(worst, d);
            total += d;
        }
    }
    EXPECT_LE(worst, 24);
    EXPECT_LE(total / (photo.width() * photo.height()), 8.0);
    // A picture at least half opaque everywhere is written opaque in its own colours.
    QImage seeThrough(4, 4, QImage::Format_ARGB32);
    seeThrough.fill(qRgba(10, 20, 30, 128));
    EXPECT_EQ(readGifWithGiflib(encodeGif8(seeThrough)).picture.pixel(1, 1), qRgb(10, 20, 30));
}

TEST(PictureWriter, BitmapsHaveTheirDepth)
{
    const QImage picture = quarters(5, 3);
    for (const int bits : { 24, 32 }) {
        const QByteArray bmp = encodeBmp(picture, bits);
        // 54 bytes are the file header of 14 and the plain information header of 40. The assertion
        // comes before the fixed offsets below are read.
        ASSERT_GE(bmp.size(), 54);
        EXPECT_TRUE(bmp.startsWith("BM"));
        // The bit count lies 14 bytes into the information header, hence at offset 28.
        EXPECT_EQ(uchar(bmp[28]), bits);
        // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits take 15 bytes and
        // become 16, of 32 bits exactly 20, so the files have 54 + 48 = 102 and 54 + 60 = 114
        // bytes.
        const int stride = (5 * bits / 8 + 3) / 4 * 4;
        EXPECT_EQ(bmp.size(), 54 + stride * 3);
        // Stored bottom-up: the first row of data is the picture's last (blue, yellow).
        EXPECT_EQ(uchar(bmp[54]), 210);
        EXPECT_EQ(uchar(bmp[55]), 0);
        EXPECT_EQ(uchar(bmp[56]), 0);
    }
    // A depth other than the two above is refused with an exception.
    EXPECT_THROW(encodeBmp(picture, 16), FileError);
}

// The editor's working copies (32-bit bitmaps), PNG and TIFF keep a picture's
// transparency; the bitmap says so in its header, with the mask of each
// channel. GIF keeps it as one transparent colour: a pixel less than half
// opaque becomes see-through, any other opaque in its own colour.
TEST(PictureWriter, TransparencyIsKeptWhereTheFormatHoldsIt)
{
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixel(1, 1, qRgba(255, 0, 0, 128));
    picture.setPixel(4, 2, qRgb(0, 200, 40));
    // With alpha 127 here and 128 at (1, 1), the picture has a pixel on each side of the limit
    // that GIF applies.
    picture.setPixel(2, 3, qRgba(0, 0, 255, 127));
    picture.setPixel(3, 3, qRgba(0, 0, 255, 200));
    const struct {
        SaveFormat format;
        bool keeps;
    } cases[] = { { SaveFormat::Bmp32, true }, { SaveFormat::Png, true }, { SaveFormat::TiffLzw, true },
        { SaveFormat::Bmp24, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        // The name has no extension because savePicture is told the format directly.
        const QString path = test::freshDir(QStringLiteral("alpha")) + QStringLiteral("a");
        savePicture(picture, path, c.format);
        const QImage back = loadPicture(path).convertToFormat(QImage::Format_ARGB32);
        if (c.keeps) {
            EXPECT_EQ(back, picture);
        } else {
            // This corner is see-through in the source; a 24-bit bitmap has no place for that, so
            // it has to come back opaque.
            EXPECT_EQ(qAlpha(back.pixel(0, 0)), 255);
        }
    }
    const QByteArray bmp = encodeBmp(picture, 32);
    // The size of the information header is at offset 14: 108 for the fourth version with masks,
    // 40 for the plain one.
    EXPECT_EQ(uchar(bmp[14]), 108) << "the header with channel masks";
    EXPECT_EQ(uchar(bmp[30]), 3) << "bit fields";
    // The masks follow the first 40 bytes of that header, at 14 + 40 = 54, as little-endian
    // numbers in the order red, green, blue, alpha. Red, 0x00ff0000, is therefore stored as 00 00
    // ff 00.
    EXPECT_EQ(bmp.mid(54, 16), QByteArray::fromHex("0000ff0000ff0000ff000000000000ff"));
    // The fourth sample is the alpha channel; the opaque pictures tested above have three.
    EXPECT_EQ(tiffFields(encodeTiffLzw(picture)).samples, 4);
    // An opaque picture keeps the plain header.
    EXPECT_EQ(uchar(encodeBmp(picture.convertToFormat(QImage::Format_RGB32), 32)[14]), 40);

    const QString gifPath = test::freshDir(QStringLiteral("alpha-gif")) + QStringLiteral("a.gif");
    savePicture(picture, gifPath, SaveFormat::Gif8);
    // What should remain after alpha is cut to on or off: the pixels of alpha 128, 255 and 200
    // become fully opaque, while the one of 127 at (2, 3) is missing because it vanishes.
    QImage onOff(picture.size(), QImage::Format_ARGB32);
    onOff.fill(0u);
    onOff.setPixel(1, 1, qRgb(255, 0, 0));
    onOff.setPixel(4, 2, qRgb(0, 200, 40));
    onOff.setPixel(3, 3, qRgb(0, 0, 255));
    const test::GifFile gif = readGifWithGiflib(test::readRaw(gifPath));
    ASSERT_TRUE(gif.ok) << gif.error.toStdString();
    // The graphic control block is the part of a GIF that names the transparent colour.
    EXPECT_EQ(gif.controlBlocks, 1);
    EXPECT_GE(gif.transparentIndex, 0);
    EXPECT_EQ(gif.picture, onOff);
    // The program's own readers (the show player's, the gallery's) see the same.
    EXPECT_EQ(test::onOffTransparency(loadPicture(gifPath)), onOff);
}

// The transparent colour has its own palette entry: no opaque pixel is ever
// written with it, however many colours the picture has, and only pixels
// less than half opaque are.
TEST(PictureWriter, GifReservesItsTransparentColour)
{
    const auto hole = [](QImage picture, const QRect& where) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = where.top(); y <= where.bottom(); ++y) {
            for (int x = where.left(); x <= where.right(); ++x) {
                // Alternates between alpha 0 and 90, both below the limit of 128, and keeps the
                // varying red, so the hidden pixels carry many colours that must not show.
                picture.setPixel(x, y, qRgba(qRed(picture.pixel(x, y)), 0, 0, (x + y) % 2 ? 0 : 90));
            }
        }
        return picture;
    };
    // Distinct colours, one per pixel, the first `count` pixels; the rest see-through.
    const auto distinct = [](int count) {
        // 17 by 16 gives 272 pixels, so even 256 coloured ones leave 16 see-through.
        QImage picture(17, 16, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int i = 0; i < count; ++i) {
            // Below 256 the red value is i itself, which makes every colour different. Pixel 40
            // lands in column 6, row 2 with the colour 40, 24, 20.
            picture.setPixel(i % 17, i / 17, qRgb(i % 256, (i * 7) % 256, i / 256 * 100 + 20));
        }
        return picture;
    };
    QImage allSeeThrough(3, 2, QImage::Format_ARGB32);
    allSeeThrough.fill(qRgba(40, 50, 60, 0));
    QImage halfOpaque(5, 5, QImage::Format_ARGB32);
    halfOpaque.fill(qRgba(200, 10, 10, 128));
    // The limit is a palette of 256 entries. 255 colours and the transparent one just fit, so they
    // must be exact; 256 and the transparent one would need 257, so the colours may be
    // approximated.
    const struct {
        const char* name;
        QImage picture;
        bool transparent; // a transparent colour is named
        int tolerance; // of an opaque pixel's colour
    } cases[] = {
        { "255 colours and see-through pixels", distinct(255), true, 0 },
        { "256 colours and see-through pixels", distinct(256), true, 24 },
        { "a photo with a see-through hole", hole(gradients(120, 90), QRect(30, 20, 40, 30)), true, 24 },
        { "only see-through pixels", allSeeThrough, true, 0 },
        { "half opaque everywhere", halfOpaque, false, 0 },
        { "opaque with an alpha channel", quarters(9, 7).convertToFormat(QImage::Format_ARGB32), false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::GifFile gif = readGifWithGiflib(encodeGif8(c.picture));
        ASSERT_TRUE(gif.ok) << gif.error.toStdString();
        ASSERT_EQ(gif.picture.size(), c.picture.size());
        EXPECT_LE(gif.colourCount, 256);
        // A picture without see-through pixels must not get a control block, even if its format
        // has an alpha channel.
        EXPECT_EQ(gif.controlBlocks, c.transparent ? 1 : 0);
        EXPECT_EQ(gif.transparentIndex >= 0, c.transparent);
        int worst = 0;
        for (int y = 0; y < c.picture.height(); ++y) {
            for (int x = 0; x < c.picture.width(); ++x) {
                const QRgb want = c.picture.pixel(x, y);
                const int index = gif.indices[size_t(y * c.picture.width() + x)];
                // Compares two conditions for equality and so checks both directions: no opaque
                // pixel uses the transparent entry, and no see-through pixel uses another.
                ASSERT_EQ(index == gif.transparentIndex, qAlpha(want) < 128) << "pixel " << x << "," << y;
                if (index != gif.transparentIndex) {
                    // Measured on the palette entry itself, and only for opaque pixels; a picture
                    // that is wholly see-through keeps a worst distance of 0.
                    worst = std::max(worst, test::colourDistance(gif.colours[size_t(index)], want));
                }
            }
        }
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(PictureWriter, SavingByExtensionWritesTheFormatOfTheName)
{
    const QString dir = test::freshDir(QStringLiteral("byname"));
    const QImage picture = quarters(20, 10);
    const struct {
        const char* name;
        PictureFormat format;
    } cases[] = {
        { "a.jpg", PictureFormat::Jpeg },
        { "b.JPEG", PictureFormat::Jpeg },
        { "c.tif", PictureFormat::Tiff },
        { "d.TIFF", PictureFormat::Tiff },
        { "e.gif", PictureFormat::Gif },
        { "f.Bmp", PictureFormat::Bmp },
        // A marker inside the name changes nothing: the extension decides.
        { "a_jpeg_ff.bmp", PictureFormat::Bmp },
        { "holiday_tif_ff.jpg", PictureFormat::Jpeg },
        { "x.gif.jpg", PictureFormat::Jpeg },
    };
    for (const auto& c : cases) {
        const QString path = dir + QLatin1String(c.name);
        savePictureByExtension(picture, path);
        EXPECT_EQ(sniffPictureFormat(path), c.format) << c.name;
    }
    const QString tiffName = dir + QStringLiteral("c.tif");
    // The extension settles more than the format: .tif means LZW compression and .bmp, in whatever
    // case, 24 bits.
    EXPECT_EQ(tiffFields(test::readBytes(tiffName)).compression, 5);
    EXPECT_EQ(readPictureFileInfo(dir + QStringLiteral("f.Bmp")).bitsPerPixel, 24);
}

TEST(PictureWriter, FailuresAreReportedAndLeaveNoFile)
{
    const QString dir = test::freshDir(QStringLiteral("fail"));
    const QImage picture = quarters(20, 10);
    const QString existing = dir + QStringLiteral("kept.jpg");
    // This name has a valid extension, so the null picture is what makes the save fail, and the
    // content written here shows whether the file was touched.
    test::writeBytes(existing, "the old content");
    const struct {
        const char* what;
        QString path;
        QImage image;
        const char* reason;
    } cases[] = {
        { "unknown extension", dir + QStringLiteral("a.png"), picture, "extension" },
        { "no extension", dir + QStringLiteral("a"), picture, "extension" },
        { "missing folder", dir + QStringLiteral("nowhere/a.jpg"), picture, "" },
        { "no picture", existing, QImage(), "no picture" },
    };
    for (const auto& c : cases) {
        try {
            savePictureByExtension(c.image, c.path);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << " was written";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), c.path) << c.what;
            EXPECT_TRUE(error.reason().contains(QLatin1String(c.reason)))
                << c.what << ": " << error.reason().toStdString();
        }
    }
    EXPECT_EQ(test::readBytes(existing), QByteArray("the old content"));
    // Folders and hidden entries are listed too: the missing folder must not have been created,
    // nor a temporary file left.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "kept.jpg" });

    SaveFormat format;
    EXPECT_FALSE(saveFormatForName(QStringLiteral("a.png"), &format));
    // The dot in the folder name must not be mistaken for the extension. This is an assertion
    // because format has no value to compare if the call fails.
    ASSERT_TRUE(saveFormatForName(QStringLiteral("/x.y/a.TIFF"), &format));
    EXPECT_EQ(format, SaveFormat::TiffLzw);
}

} // namespace
} // namespace vx
