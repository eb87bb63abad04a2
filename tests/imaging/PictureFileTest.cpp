/*
 * Builds picture files byte by byte or with the encoders, writes them to a fresh directory and
 * checks what the loaders and the header reader make of them. Helpers at the top give either whole
 * pictures or bare headers that claim a size without holding its pixels. Loading tests write the
 * bytes, load the path and compare the size and the middles of the coloured quarters, with a
 * tolerance where JPEG loses detail. Refusals are expected as a FileError that carries the path
 * and a reason. Sniffing, the fitted size and the shrinking are also tested directly, without
 * files.
 */
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"

#include "ImagingFixtures.h"
#include "common/FileError.h"
#include "platform/JpegIO.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace vx {
namespace {

using test::quarterDistance;
using test::quarters;

// A negative compression leaves the writer at its own default; the TIFF cases pass 0 and expect an
// uncompressed file.
QByteArray qtEncoded(const QImage& image, const char* format, int compression = -1)
{
    QByteArray out;
    // The buffer writes straight into `out`, so `out` has to outlive it.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (compression >= 0) {
        writer.setCompression(compression);
    }
    EXPECT_TRUE(writer.write(image)) << format;
    return out;
}

// Lowest byte first: 10001 is 0x2711, so with two bytes it becomes 11 27. Bits above the requested
// bytes are dropped, and `bytes` must not exceed 4, because a 32-bit value cannot be shifted by
// 32.
void putLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

// Highest byte first, the order PNG uses for lengths, sizes and checksums: 13 becomes 00 00 00 0D.
void putBe32(QByteArray& out, quint32 value)
{
    for (int i = 3; i >= 0; --i) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

// The CRC-32 that closes every PNG chunk, worked out bit by bit from the low end. The register
// starts as all ones and is inverted at the end; without both steps a PNG reader would reject the
// chunk.
quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k) {
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

// Headers that promise a picture of width x height; no picture data follows.
QByteArray bmpHeader(quint32 width, quint32 height)
{
    // The 14-byte file header and the 40-byte info header add up to 54, which serves both as the
    // file size and as the offset where pixels would start.
    QByteArray out("BM");
    putLe(out, 54, 4);
    putLe(out, 0, 4);
    putLe(out, 54, 4);
    putLe(out, 40, 4);
    putLe(out, width, 4);
    putLe(out, height, 4);
    putLe(out, 1, 2);
    putLe(out, 24, 2);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    putLe(out, 2835, 4);
    putLe(out, 2835, 4);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    return out;
}

// The size is stored in 16 bits here, so neither side may exceed 65535. It is written twice, once
// for the screen and once for the single frame, and both have to agree for the file to promise one
// consistent picture.
QByteArray gifHeader(quint32 width, quint32 height)
{
    QByteArray out("GIF89a");
    putLe(out, width, 2);
    putLe(out, height, 2);
    out.append(char(0xF0)); // a global table of two colours
    out.append('\0');
    out.append('\0');
    // Two colours of three bytes each, matching the table announced in the flags above.
    out.append(QByteArray(6, '\0'));
    out.append(',');
    putLe(out, 0, 2);
    putLe(out, 0, 2);
    putLe(out, width, 2);
    putLe(out, height, 2);
    out.append('\0');
    out.append(char(2));
    // A block length of zero ends the frame data at once, so the frame has a code size but no
    // pixels.
    out.append('\0');
    out.append(';');
    return out;
}

// Holds a header chunk and an end chunk with nothing between them. Both checksums are real, so a
// reader cannot turn the file down for a broken chunk before it looks at the size.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR");
    putBe32(ihdr, width);
    putBe32(ihdr, height);
    ihdr.append(char(8));
    ihdr.append(char(2));
    ihdr.append(QByteArray(3, '\0'));
    // The length counts only the chunk's data: 4 + 4 bytes of size, two single bytes and three
    // zeros make 13. The four letters of the type are left out of the length but go into the
    // checksum.
    putBe32(out, 13);
    out.append(ihdr);
    putBe32(out, crc32Of(ihdr));
    putBe32(out, 0);
    out.append("IEND");
    putBe32(out, crc32Of("IEND"));
    return out;
}

QByteArray tiffHeader(quint32 width, quint32 height)
{
    // The explicit length keeps the zero byte, at which a plain literal would end.
    QByteArray out("II*\0", 4);
    putLe(out, 8, 4);
    // Tag, type and value of each entry, in rising order of tag as TIFF demands. Type 3 is a
    // 16-bit value and 4 a 32-bit one. Writing both as four bytes works because in little-endian
    // order a short value lands at the front of its field.
    const quint32 entries[][3] = { { 256, 4, width }, { 257, 4, height }, { 258, 3, 8 }, { 259, 3, 1 },
        { 262, 3, 1 }, { 273, 4, 200 }, { 277, 3, 1 }, { 278, 4, height }, { 279, 4, width } };
    putLe(out, std::size(entries), 2);
    for (const auto& e : entries) {
        putLe(out, e[0], 2);
        putLe(out, e[1], 2);
        putLe(out, 1, 4);
        putLe(out, e[2], 4);
    }
    putLe(out, 0, 4);
    // The directory ends at 8 + 2 + 9 * 12 + 4 = 122 and the padding brings the file to 186 bytes,
    // so the strip offset of 200 points past the end.
    out.append(QByteArray(64, '\0'));
    return out;
}

// Takes a real small JPEG and overwrites the size in its frame header; the tables and the picture
// data still belong to 16 x 16 pixels.
QByteArray jpegHeader(quint32 width, quint32 height)
{
    QByteArray jpeg = encodeJpeg(quarters(16, 16), 90);
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(sof, 0);
    // After the marker come two bytes of length and one of sample precision, so the height starts
    // at offset 5 and the width at 7, both high byte first. A width of 10001 is stored as 27 11.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// A BMP in the old OS/2 layout (12-byte header), bottom-up, 24 bits.
QByteArray os2Bmp(const QImage& image)
{
    // Rows are padded to a multiple of four bytes: 40 pixels take 120 bytes and need nothing, 37
    // pixels take 111 and are padded to 112.
    const int stride = (image.width() * 3 + 3) / 4 * 4;
    QByteArray out("BM");
    // The pixels start after 14 bytes of file header and 12 of picture header, hence 26. In this
    // layout width and height take two bytes each, not four as in bmpHeader.
    putLe(out, quint32(26 + stride * image.height()), 4);
    putLe(out, 0, 4);
    putLe(out, 26, 4);
    putLe(out, 12, 4);
    putLe(out, quint32(image.width()), 2);
    putLe(out, quint32(image.height()), 2);
    putLe(out, 1, 2);
    putLe(out, 24, 2);
    // The last row is written first, and each pixel as blue, green, red. Changing either would
    // show up as swapped quarters or swapped colours.
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            row.append(char(qBlue(c)));
            row.append(char(qGreen(c)));
            row.append(char(qRed(c)));
        }
        row.append(QByteArray(stride - row.size(), '\0'));
        out.append(row);
    }
    return out;
}

// The tolerance is 12 per channel for JPEG, which changes colours slightly, and 0 for the lossless
// formats. The GIF can be exact as well, since four colours fit easily into its palette.
TEST(PictureFile, OpensEveryFormatByItsContent)
{
    const QString dir = test::freshDir(QStringLiteral("open"));
    const QImage picture = quarters(40, 30);
    const struct {
        const char* name;
        QByteArray bytes;
        PictureFormat format;
        int tolerance;
    } cases[] = {
        { "photo.jpg", encodeJpeg(picture, 95), PictureFormat::Jpeg, 12 },
        { "photo.jpeg", encodeJpeg(picture, 95, JpegSubsampling::S420), PictureFormat::Jpeg, 12 },
        { "scan.tif", qtEncoded(picture, "tiff", 0), PictureFormat::Tiff, 0 },
        { "scan.tiff", encodeTiffLzw(picture), PictureFormat::Tiff, 0 },
        { "paint.bmp", qtEncoded(picture, "bmp"), PictureFormat::Bmp, 0 },
        { "old.bmp", os2Bmp(picture), PictureFormat::Bmp, 0 },
        { "anim.gif", encodeGif8(picture), PictureFormat::Gif, 0 },
        { "shot.png", qtEncoded(picture, "png"), PictureFormat::Png, 0 },
        // Named for another format than the one they hold.
        { "bitmap-under-jpg.jpg", qtEncoded(picture, "bmp"), PictureFormat::Bmp, 0 },
        { "png-under-gif.gif", qtEncoded(picture, "png"), PictureFormat::Png, 0 },
        { "jpeg-under-bmp.BMP", encodeJpeg(picture, 95), PictureFormat::Jpeg, 12 },
        { "no-extension", encodeGif8(picture), PictureFormat::Gif, 0 },
    };
    for (const auto& c : cases) {
        const QString path = dir + QLatin1String(c.name);
        test::writeBytes(path, c.bytes);
        EXPECT_EQ(sniffPictureFormat(path), c.format) << c.name;
        QImage loaded;
        // The fatal checks come before the pixel comparison, because quarterDistance would
        // otherwise read pixels from a picture that was never loaded.
        ASSERT_NO_THROW(loaded = loadPicture(path)) << c.name;
        ASSERT_EQ(loaded.size(), picture.size()) << c.name;
        EXPECT_LE(quarterDistance(loaded, picture), c.tolerance) << c.name;
    }
}

// The smaller size has 100,010,000 pixels, just over the 100 million allowed, and the larger one
// 600 million. Reading only the header information must still succeed for the same files.
TEST(PictureFile, RefusesHeadersPromisingMoreThanTheLimitWithAMessage)
{
    const QString dir = test::freshDir(QStringLiteral("huge"));
    const struct {
        const char* name;
        std::function<QByteArray(quint32, quint32)> header;
    } kinds[] = {
        { "huge.bmp", bmpHeader },
        { "huge.gif", gifHeader },
        { "huge.png", pngHeader },
        { "huge.tif", tiffHeader },
        { "huge.jpg", jpegHeader },
        { "huge-bmp-named.jpg", bmpHeader },
    };
    // Just above the limit, and far above it.
    const QSize sizes[] = { { 10001, 10000 }, { 30000, 20000 } };
    for (const auto& kind : kinds) {
        for (const QSize& size : sizes) {
            const QString path = dir + QLatin1String(kind.name);
            test::writeBytes(path, kind.header(quint32(size.width()), quint32(size.height())));
            // An empty box asks for the full size. The second box shows that a small result does
            // not get a picture past the limit, which applies to the stored size.
            for (const QSize& box : { QSize(), QSize(800, 600) }) {
                try {
                    loadPictureFitted(path, box);
                    // Reached only when the load returned without throwing.
                    ADD_FAILURE() << kind.name << " " << size.width() << " was not refused";
                } catch (const FileError& error) {
                    EXPECT_EQ(error.path(), path);
                    EXPECT_TRUE(
                        error.reason().contains(QStringLiteral("more than the 100 megapixels allowed")))
                        << kind.name << ": " << error.reason().toStdString();
                    // The message has to name the width, so that the user can see how large the
                    // picture claims to be.
                    EXPECT_TRUE(error.reason().contains(QString::number(size.width()))) << kind.name;
                }
            }
            // The header alone still tells the size.
            EXPECT_EQ(readPictureFileInfo(path).size, size) << kind.name;
        }
    }
}

TEST(PictureFile, TurnsPhotosUprightByTheirOrientation)
{
    const QString path = test::freshDir(QStringLiteral("turn")) + QStringLiteral("portrait.jpg");
    test::writeBytes(path, encodeJpeg(quarters(40, 30), 95));
    {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        // The tag holds a 16-bit value, and Exiv2 takes the stored type from the type assigned
        // here, hence the cast.
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->writeMetadata();
    }
    // Orientation 6: the stored picture is shown turned a quarter to the right,
    // so the red top-left quarter comes to the top right.
    const QImage upright = loadPicture(path);
    // The stored 40 x 30 becomes 30 x 40. Its red top-left quarter is now centred near (22, 10),
    // and the blue bottom-left one near (7, 10).
    ASSERT_EQ(upright.size(), QSize(30, 40));
    EXPECT_LE(test::colourDistance(upright.pixel(22, 10), qRgb(220, 0, 0)), 12);
    EXPECT_LE(test::colourDistance(upright.pixel(7, 10), qRgb(0, 0, 210)), 12);
    // The height decides: 30 * 15 / 40 = 11.25, which gives a width of 11. The header reader
    // reports the upright size too, so it agrees with loadPicture.
    EXPECT_EQ(loadPictureFitted(path, QSize(15, 15)).size(), QSize(11, 15));
    EXPECT_EQ(readPictureFileInfo(path).size, QSize(30, 40));
}

// The same boxes are tried on a JPEG and a BMP, so the result must not depend on whether a decoder
// can reduce while reading. For the box of 801 x 1000 the height is 801 * 1200 / 1600 = 600.75,
// rounded to 601.
TEST(PictureFile, FittedLoadsKeepProportionsAndNeverEnlarge)
{
    const QString dir = test::freshDir(QStringLiteral("fit"));
    const QImage picture = quarters(1600, 1200);
    test::writeBytes(dir + QStringLiteral("big.jpg"), encodeJpeg(picture, 95));
    test::writeBytes(dir + QStringLiteral("big.bmp"), encodeBmp(picture, 24));
    const struct {
        QSize box;
        QSize want;
    } cases[] = {
        { { 400, 400 }, { 400, 300 } }, // reduced by the decoder to exactly the box's width
        { { 801, 1000 }, { 801, 601 } }, // between two decoder reductions
        { { 1000, 150 }, { 200, 150 } },
        { { 5000, 5000 }, { 1600, 1200 } },
        { {}, { 1600, 1200 } },
        { { 1, 1 }, { 1, 1 } },
    };
    for (const char* name : { "big.jpg", "big.bmp" }) {
        for (const auto& c : cases) {
            const QImage fitted = loadPictureFitted(dir + QLatin1String(name), c.box);
            EXPECT_EQ(fitted.size(), c.want) << name << " " << c.box.width() << "x" << c.box.height();
            // Leaves out the 1 x 1 result, where one pixel stands for all four quarters and there
            // are no separate middles to compare.
            if (c.want.width() > 20) {
                EXPECT_LE(quarterDistance(fitted, picture), 14) << name << " " << c.box.width();
            }
        }
    }
}

// The side that needs the stronger reduction sets the scale, and the other is rounded but never
// falls below 1: 1001 x 1 in a box of 100 would have a height of about 0.1 and gets 1. An empty
// box, or one larger than the picture, leaves the size alone.
TEST(PictureFile, FittedSizes)
{
    const struct {
        QSize size;
        QSize box;
        QSize want;
    } cases[] = {
        { { 4000, 3000 }, { 800, 800 }, { 800, 600 } },
        { { 3000, 4000 }, { 800, 800 }, { 600, 800 } },
        { { 100, 50 }, { 800, 800 }, { 100, 50 } },
        { { 1001, 1 }, { 100, 100 }, { 100, 1 } },
        { { 1, 5000 }, { 100, 100 }, { 1, 100 } },
        { { 640, 480 }, {}, { 640, 480 } },
        { { 300, 200 }, { 150, 100 }, { 150, 100 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fittedSize(c.size, c.box), c.want) << c.size.width() << "x" << c.size.height();
    }
}

// The expected values follow the content, not the name: e.jpg holds a 32-bit BMP and is reported
// as one. The lead number also separates variants of one format, such as 6 and 14 for the two BMP
// layouts, or 3 and 17 for uncompressed and LZW TIFF.
TEST(PictureFile, HeaderInformationForTheStatusBar)
{
    const QString dir = test::freshDir(QStringLiteral("info"));
    const QImage picture = quarters(40, 30);
    const struct {
        const char* name;
        QByteArray bytes;
        PictureFormat format;
        int bits;
        int lead;
        const char* compression;
    } cases[] = {
        { "a.jpg", encodeJpeg(picture, 95, JpegSubsampling::S422), PictureFormat::Jpeg, 24, 23,
            "JPEG 4:2:2" },
        { "b.jpg", encodeJpeg(picture, 95, JpegSubsampling::S420), PictureFormat::Jpeg, 24, 21,
            "JPEG 4:2:0" },
        { "c.jpg", encodeJpeg(picture, 95, JpegSubsampling::S444), PictureFormat::Jpeg, 24, 10,
            "JPEG 4:4:4" },
        { "d.jpg", encodeJpeg(picture, 95, JpegSubsampling::Grey), PictureFormat::Jpeg, 8, 10, "JPEG grey" },
        { "e.jpg", encodeBmp(picture, 32), PictureFormat::Bmp, 32, 6, "uncompressed" },
        { "f.bmp", encodeBmp(picture, 24), PictureFormat::Bmp, 24, 6, "uncompressed" },
        { "g.bmp", os2Bmp(picture), PictureFormat::Bmp, 24, 14, "uncompressed" },
        { "h.gif", encodeGif8(picture), PictureFormat::Gif, 8, 2, "LZW" },
        { "i.tif", encodeTiffLzw(picture), PictureFormat::Tiff, 24, 17, "LZW" },
        { "j.tif", qtEncoded(picture, "tiff", 0), PictureFormat::Tiff, 24, 3, "uncompressed" },
        { "k.png", qtEncoded(picture, "png"), PictureFormat::Png, 24, 75, "Deflate" },
    };
    for (const auto& c : cases) {
        const QString path = dir + QLatin1String(c.name);
        test::writeBytes(path, c.bytes);
        const PictureFileInfo info = readPictureFileInfo(path);
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.size, picture.size()) << c.name;
        EXPECT_EQ(info.bitsPerPixel, c.bits) << c.name;
        EXPECT_EQ(info.leadFormat, c.lead) << c.name;
        EXPECT_EQ(info.compression, QLatin1String(c.compression)) << c.name;
    }
}

TEST(PictureFile, SniffingAndTheBitmapMark)
{
    // Heads that contain zero bytes are given with an explicit length, since a plain literal would
    // be cut at the first zero. The short ones show that two matching letters are not enough for
    // JPEG or BMP, and "MM*\0" has its 42 in the wrong byte order for a big-endian TIFF.
    const struct {
        QByteArray head;
        PictureFormat format;
    } cases[] = {
        { QByteArray("\xFF\xD8\xFF\xE0", 4), PictureFormat::Jpeg },
        { QByteArray("\xFF\xD8", 2), PictureFormat::Unknown },
        { QByteArray("BM") + QByteArray(20, '\0'), PictureFormat::Bmp },
        { QByteArray("BM"), PictureFormat::Unknown },
        { "GIF87a....", PictureFormat::Gif },
        { "GIF89a....", PictureFormat::Gif },
        { "GIF90a....", PictureFormat::Unknown },
        { QByteArray("II*\0\x08\0\0\0", 8), PictureFormat::Tiff },
        { QByteArray("MM\0*\0\0\0\x08", 8), PictureFormat::Tiff },
        { QByteArray("MM*\0", 4), PictureFormat::Unknown },
        { "\x89PNG\r\n\x1a\n", PictureFormat::Png },
        { "<html>", PictureFormat::Unknown },
        { QByteArray(), PictureFormat::Unknown },
    };
    for (const auto& c : cases) {
        // Passing bytes picks the overload that looks at a head in memory; the one taking a path
        // is used at the end of this test.
        EXPECT_EQ(sniffPictureFormat(c.head), c.format) << c.head.toHex().toStdString();
    }

    const QString dir = test::freshDir(QStringLiteral("mark"));
    test::writeBytes(dir + QStringLiteral("a.jpg"), encodeBmp(quarters(4, 4), 24));
    test::writeBytes(dir + QStringLiteral("b.bmp"), encodeJpeg(quarters(4, 4), 90));
    // A single byte is too short to hold the two-letter mark, so the answer must be no.
    test::writeBytes(dir + QStringLiteral("c.bmp"), "B");
    EXPECT_TRUE(isBitmapFile(dir + QStringLiteral("a.jpg")));
    EXPECT_FALSE(isBitmapFile(dir + QStringLiteral("b.bmp")));
    EXPECT_FALSE(isBitmapFile(dir + QStringLiteral("c.bmp")));
    // A missing file counts as not a bitmap and as an unknown format; neither call may throw.
    EXPECT_FALSE(isBitmapFile(dir + QStringLiteral("missing.bmp")));
    EXPECT_EQ(sniffPictureFormat(dir + QStringLiteral("missing.bmp")), PictureFormat::Unknown);
}

TEST(PictureFile, ACutOffPhotoLoadsWithAWarning)
{
    const QString dir = test::freshDir(QStringLiteral("cut"));
    // Noise in the red channel compresses badly, so most of the file is picture data and a cut at
    // two thirds falls inside it, not in the headers. The fixed seed gives the same picture on
    // every run.
    QImage grain(320, 240, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < grain.height(); ++y) {
        for (int x = 0; x < grain.width(); ++x) {
            // x runs up to 319 and has to be wrapped to fit a channel, while y stays below 240.
            grain.setPixel(x, y, qRgb(random.bounded(256), x % 256, y));
        }
    }
    const QByteArray whole = encodeJpeg(grain, 95);
    test::writeBytes(dir + QStringLiteral("whole.jpg"), whole);
    test::writeBytes(dir + QStringLiteral("cut.jpg"), whole.left(whole.size() * 2 / 3));
    for (const QSize& box : { QSize(), QSize(32, 32) }) {
        // Starts with old text to show that loading a whole file clears the warning and does not
        // merely leave it untouched.
        QString warning = QStringLiteral("left from before");
        EXPECT_FALSE(loadPictureFitted(dir + QStringLiteral("whole.jpg"), box, &warning).isNull());
        EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
        // The warning was just checked to be empty, so any text in it afterwards comes from this
        // load.
        const QImage cut = loadPictureFitted(dir + QStringLiteral("cut.jpg"), box, &warning);
        EXPECT_FALSE(cut.isNull());
        EXPECT_FALSE(warning.isEmpty());
    }
}

TEST(PictureFile, BadFilesAreRefusedWithTheirReason)
{
    const QString dir = test::freshDir(QStringLiteral("bad"));
    test::writeBytes(dir + QStringLiteral("text.jpg"), "just some words, not a picture");
    test::writeBytes(dir + QStringLiteral("empty.jpg"), QByteArray());
    test::writeBytes(dir + QStringLiteral("header-only.jpg"), encodeJpeg(quarters(40, 30), 90).left(200));
    QByteArray cut = encodeBmp(quarters(40, 30), 24);
    // Twenty bytes cover the 14-byte file header but stop inside the picture header that follows
    // it.
    cut.truncate(20);
    test::writeBytes(dir + QStringLiteral("cut.bmp"), cut);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        { "missing.jpg", "does not exist" },
        { "text.jpg", "not a picture" },
        { "header-only.jpg", "" },
        { "empty.jpg", "empty" },
        { "cut.bmp", "" },
    };
    for (const auto& c : cases) {
        const QString path = dir + QLatin1String(c.name);
        // Each file goes through both the loader and the header reader, as each must refuse it by
        // itself and name the same path.
        for (int which = 0; which < 2; ++which) {
            try {
                if (which == 0) {
                    loadPicture(path);
                } else {
                    readPictureFileInfo(path);
                }
                ADD_FAILURE() << c.name << " was accepted";
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), path) << c.name;
                EXPECT_FALSE(error.reason().isEmpty()) << c.name;
                EXPECT_TRUE(error.reason().contains(QLatin1String(c.reason)))
                    << c.name << ": " << error.reason().toStdString();
            }
        }
    }
}

} // namespace
} // namespace vx

namespace vx {
namespace {

TEST(PictureFile, ShrinkingAveragesTheAreaEachPixelCovers)
{
    // Flat pictures stay exactly flat at every ratio: the weights never lose or add light.
    QImage flat(997, 613, QImage::Format_RGB32);
    flat.fill(qRgb(201, 17, 99));
    // Covers an uneven ratio, a single pixel for the whole picture, a reduction by one pixel on
    // each side, and reductions of one side only.
    for (const QSize size :
        { QSize(800, 600), QSize(1, 1), QSize(996, 612), QSize(997, 1), QSize(333, 613) }) {
        const QImage small = shrinkPicture(flat, size);
        ASSERT_EQ(small.size(), size);
        // Samples about eight rows and columns. The minimum step of 1 matters for sizes below 7,
        // where the division gives 0 and the loop would never advance.
        for (int y = 0; y < size.height(); y += std::max(1, size.height() / 7)) {
            for (int x = 0; x < size.width(); x += std::max(1, size.width() / 7)) {
                ASSERT_EQ(small.pixel(x, y), qRgb(201, 17, 99)) << size.width() << "x" << size.height();
            }
        }
    }
    // Halving: each pixel is the mean of its 2x2 block, rounded.
    QImage stripes(4, 2, QImage::Format_RGB32);
    const QRgb columns[] = { qRgb(0, 0, 0), qRgb(255, 100, 10), qRgb(10, 20, 30), qRgb(30, 40, 50) };
    for (int x = 0; x < 4; ++x) {
        stripes.setPixel(x, 0, columns[x]);
        stripes.setPixel(x, 1, columns[x]);
    }
    const QImage half = shrinkPicture(stripes, QSize(2, 1));
    // Red is (0 + 255) / 2 = 127.5, rounded up to 128; green is 50 and blue 5. Both rows are
    // alike, so only the columns matter.
    EXPECT_EQ(half.pixel(0, 0), qRgb(128, 50, 5));
    EXPECT_EQ(half.pixel(1, 0), qRgb(20, 30, 40));
    // Three to two: the middle source pixel is split between both.
    QImage three(3, 1, QImage::Format_RGB32);
    three.setPixel(0, 0, qRgb(0, 0, 0));
    three.setPixel(1, 0, qRgb(240, 240, 240));
    three.setPixel(2, 0, qRgb(0, 0, 0));
    const QImage two = shrinkPicture(three, QSize(2, 1));
    // Each result pixel covers one and a half source pixels: (0 + 240 / 2) / 1.5 = 80.
    EXPECT_EQ(two.pixel(0, 0), qRgb(80, 80, 80));
    EXPECT_EQ(two.pixel(1, 0), qRgb(80, 80, 80));
    // Same size and enlarging keep the picture; nothing to shrink gives nothing.
    EXPECT_EQ(shrinkPicture(stripes, stripes.size()), stripes);
    EXPECT_EQ(shrinkPicture(stripes, QSize(8, 4)).size(), QSize(8, 4));
    EXPECT_TRUE(shrinkPicture(QImage(), QSize(2, 2)).isNull());
    EXPECT_TRUE(shrinkPicture(stripes, QSize(0, 2)).isNull());
}

} // namespace
} // namespace vx

namespace vx {
namespace {

TEST(PictureFile, DamagedFilesNeverCrashTheReaders)
{
    // Every format cut short at many places and with bytes of its header
    // changed: each read gives a picture or a FileError, never a crash or
    // an endless loop.
    const QString dir = test::freshDir(QStringLiteral("damaged"));
    // The odd width forces padding at the end of the BMP rows.
    const QImage picture = quarters(37, 23);
    const QByteArray files[] = { encodeJpeg(picture, 90), encodeTiffLzw(picture), encodeGif8(picture),
        encodeBmp(picture, 24), qtEncoded(picture, "png"), os2Bmp(picture) };
    QRandomGenerator random(5);
    int variant = 0;
    for (const QByteArray& whole : files) {
        QList<QByteArray> damaged;
        for (const double keep : { 0.05, 0.2, 0.5, 0.9 }) {
            // Keeps at least three bytes, however small the file is.
            damaged << whole.left(std::max<qsizetype>(3, qsizetype(whole.size() * keep)));
        }
        for (int i = 0; i < 12; ++i) {
            QByteArray changed = whole;
            // Picks a position from 2 to 61, or less in a shorter file. The first two bytes stay
            // as they are, so a JPEG or BMP keeps its mark and the damage reaches its reader.
            const qsizetype at = 2 + random.bounded(int(std::min<qsizetype>(60, changed.size() - 2)));
            changed[at] = char(random.bounded(256));
            damaged << changed;
        }
        for (const QByteArray& bytes : damaged) {
            // The counter runs on across all formats, so each of the 6 * 16 variants gets a file
            // of its own.
            const QString path = dir + QStringLiteral("d%1.jpg").arg(variant++);
            test::writeBytes(path, bytes);
            try {
                const QImage image = loadPictureFitted(path, QSize(20, 20));
                EXPECT_LE(image.width(), 20);
            } catch (const FileError&) {
            }
            try {
                readPictureFileInfo(path);
            } catch (const FileError&) {
            }
        }
    }
}

// Pure colours come back exactly from every lossless format.
TEST(PictureFile, LosslessFormatsKeepPureColours)
{
    QImage pure(4, 2, QImage::Format_RGB32);
    // Besides the pure colours there are two with three different channels, which reveal swapped
    // channels or values that are off by one.
    const QRgb colours[] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255),
        qRgb(0, 0, 0), qRgb(255, 255, 0), qRgb(254, 1, 128), qRgb(1, 2, 3) };
    for (int i = 0; i < 8; ++i) {
        // Fills the upper row with the first four colours and the lower with the rest: index 5
        // goes to (1, 1).
        pure.setPixel(i % 4, i / 4, colours[i]);
    }
    const QString folder = test::freshDir(QStringLiteral("pure"));
    const struct {
        const char* name;
        const char* format;
        QImage::Format depth;
    } cases[] = { { "p.bmp", "BMP", QImage::Format_RGB888 }, { "p.tif", "TIFF", QImage::Format_RGB32 },
        { "p.gif", "GIF", QImage::Format_Indexed8 }, { "p.png", "PNG", QImage::Format_RGB888 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + QLatin1String(c.name);
        if (QByteArray(c.format) == "GIF") {
            // Qt reads GIF but cannot write it.
            test::writeBytes(path, encodeGif8(pure));
        } else {
            ASSERT_TRUE(pure.convertToFormat(c.depth).save(path, c.format));
        }
        // Converted first because loaders may return another pixel format, and QImage compares
        // formats as well as pixels.
        EXPECT_EQ(loadPicture(path).convertToFormat(QImage::Format_RGB32), pure);
    }
}

} // namespace
} // namespace vx
