/*
 * Checks the reading of EXIF texts from JPEG files, and the names given to orientations and format
 * numbers. The EXIF tests let Exiv2 encode a block, or spell out a damaged one, put it into a
 * small JPEG as an APP1 segment, write that to disk and read it with TExif. Several of them depend
 * on state: a TExif object can be used for one file after another, and each ReadFile has to
 * replace everything the previous one left.
 */
#include "imaging/PictureInfo.h"

#include "ImagingFixtures.h"
#include "platform/JpegIO.h"
#include "support/TestEnv.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

namespace vx {
namespace {

// An EXIF block as cameras write it, in the given byte order.
QByteArray exifBlock(const Exiv2::ExifData& exif, Exiv2::ByteOrder order)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, exif);
    // Copies the bytes, since the blob ends with this function. They start with the byte order
    // mark, "II" or "MM".
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

// A JPEG with the TIFF structure `tiff` in an APP1 segment, placed right
// after the start of the image or after the JFIF segment.
QByteArray jpegWithExif(const QByteArray& tiff, bool afterJfif)
{
    QByteArray jpeg = encodeJpeg(test::quarters(16, 16), 90);
    QByteArray app1("\xFF\xE1", 2);
    // The length counts its own two bytes, the six of the "Exif" mark and the block, but not the
    // marker before it. A block of 22 bytes gives 30, stored as 00 1E. As the field has 16 bits, a
    // block may have at most 65527 bytes.
    const int length = 2 + 6 + int(tiff.size());
    app1.append(char(length >> 8));
    app1.append(char(length & 0xFF));
    app1.append(QByteArray("Exif\0\0", 6));
    app1.append(tiff);
    // Directly behind the two bytes that start every JPEG.
    qsizetype at = 2;
    if (afterJfif) {
        EXPECT_EQ(uchar(jpeg[2]), 0xFF);
        EXPECT_EQ(uchar(jpeg[3]), 0xE0);
        // The JFIF segment's length starts at offset 4 and includes itself, so adding it to 4
        // gives the first byte after the segment: a length of 16 leads to offset 20.
        at = 4 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5]));
    }
    return jpeg.insert(at, app1);
}

Exiv2::ExifData cameraExif()
{
    Exiv2::ExifData exif;
    exif["Exif.Image.ImageDescription"] = std::string("A walk\nby the river");
    exif["Exif.Image.Make"] = std::string("Canon");
    exif["Exif.Image.Model"] = std::string("EOS"); // short enough to lie inside its entry
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.DateTime"] = std::string("2024:05:06 07:08:09");
    exif["Exif.Image.Copyright"] = std::string("\xC2\xA9 Anna M\xC3\xBCller");
    exif["Exif.Photo.DateTimeOriginal"] = std::string("2024:05:01 10:11:12");
    exif["Exif.Photo.DateTimeDigitized"] = std::string("2024:05:02 13:14:15");
    exif["Exif.Photo.UserComment"] = std::string("charset=Ascii Hello there");
    return exif;
}

TEST(PictureInfo, ReadsTheFieldsInBothByteOrders)
{
    const QString dir = test::freshDir(QStringLiteral("exif"));
    const struct {
        const char* name;
        Exiv2::ByteOrder order;
        const char* mark;
        bool afterJfif;
    } cases[] = {
        { "intel.jpg", Exiv2::littleEndian, "II", false },
        { "motorola.jpg", Exiv2::bigEndian, "MM", false },
        { "intel-jfif.jpg", Exiv2::littleEndian, "II", true },
        { "motorola-jfif.jpg", Exiv2::bigEndian, "MM", true },
    };
    for (const auto& c : cases) {
        const QByteArray tiff = exifBlock(cameraExif(), c.order);
        // Makes sure that the block really has the intended byte order; otherwise two of the cases
        // could silently test the same one.
        ASSERT_TRUE(tiff.startsWith(c.mark)) << c.name;
        const QString path = dir + QLatin1String(c.name);
        test::writeBytes(path, jpegWithExif(tiff, c.afterJfif));
        TExif exif;
        exif.ReadFile(path);
        EXPECT_TRUE(exif.HasExif) << c.name;
        EXPECT_EQ(exif.ImageDescription, QStringLiteral("A walk by the river")) << c.name;
        EXPECT_EQ(exif.Make, QStringLiteral("Canon")) << c.name;
        EXPECT_EQ(exif.Model, QStringLiteral("EOS")) << c.name;
        EXPECT_EQ(exif.Orientation, 6) << c.name;
        EXPECT_EQ(exif.OrientationText, QStringLiteral("Rotated 90 right")) << c.name;
        EXPECT_EQ(exif.DateTime, QStringLiteral("2024:05:06 07:08:09")) << c.name;
        EXPECT_EQ(exif.ExifCopyright, QStringLiteral("© Anna Müller")) << c.name;
        EXPECT_EQ(exif.DateTimeOriginal, QStringLiteral("2024:05:01 10:11:12")) << c.name;
        EXPECT_EQ(exif.DateTimeDigitized, QStringLiteral("2024:05:02 13:14:15")) << c.name;
        EXPECT_EQ(exif.UserComment, QStringLiteral("Hello there")) << c.name;
        EXPECT_EQ(exif.MemoLines(),
            (QStringList { "A walk by the river", "Canon", "EOS", "Rotated 90 right", "© Anna Müller",
                "2024:05:06 07:08:09", "2024:05:01 10:11:12", "2024:05:02 13:14:15", "Hello there" }))
            << c.name;
    }
}

TEST(PictureInfo, NothingOfAnEarlierPictureRemains)
{
    const QString dir = test::freshDir(QStringLiteral("stale"));
    const QString full = dir + QStringLiteral("full.jpg");
    test::writeBytes(full, jpegWithExif(exifBlock(cameraExif(), Exiv2::littleEndian), false));
    Exiv2::ExifData some;
    some["Exif.Image.Model"] = std::string("Only a model");
    const QString partial = dir + QStringLiteral("partial.jpg");
    // Differs from the first file in byte order and in the place of the segment too, so nothing
    // found while reading that one can be reused.
    test::writeBytes(partial, jpegWithExif(exifBlock(some, Exiv2::bigEndian), true));
    const QString bare = dir + QStringLiteral("bare.jpg");
    test::writeBytes(bare, encodeJpeg(test::quarters(16, 16), 90));
    const QString text = dir + QStringLiteral("text.jpg");
    test::writeBytes(text, "no picture at all");

    const struct {
        QString path;
        bool hasExif;
        const char* model;
    } following[] = {
        { partial, true, "Only a model" },
        { bare, false, "" },
        { dir + QStringLiteral("missing.jpg"), false, "" },
        { text, false, "" },
        { QString(), false, "" },
    };
    for (const auto& next : following) {
        TExif exif;
        exif.ReadFile(full);
        // Without this check, a first read that found nothing would let the test pass with no old
        // values to clear.
        ASSERT_EQ(exif.Make, QStringLiteral("Canon"));
        exif.ReadFile(next.path);
        EXPECT_EQ(exif.HasExif, next.hasExif) << next.path.toStdString();
        EXPECT_EQ(exif.Model, QLatin1String(next.model)) << next.path.toStdString();
        EXPECT_TRUE(exif.Make.isEmpty()) << next.path.toStdString();
        EXPECT_TRUE(exif.DateTimeOriginal.isEmpty()) << next.path.toStdString();
        EXPECT_TRUE(exif.UserComment.isEmpty()) << next.path.toStdString();
        // A picture that gives no orientation counts as upright, so the value goes back to 1 from
        // the 6 of the first file.
        EXPECT_EQ(exif.Orientation, 1) << next.path.toStdString();
        EXPECT_EQ(exif.OrientationText, QStringLiteral("Normal")) << next.path.toStdString();
        // The partial file still has its model to show; the files without EXIF must give no lines
        // at all.
        EXPECT_EQ(exif.MemoLines().isEmpty(), !next.hasExif);
    }
}

TEST(PictureInfo, DamagedAndOversizedBlocksAreBounded)
{
    const QString dir = test::freshDir(QStringLiteral("damaged"));
    Exiv2::ExifData exif;
    // Long enough to exceed the text limit, yet small enough for the 16-bit segment length.
    exif["Exif.Image.Make"] = std::string(30000, 'x');
    const QString longText = dir + QStringLiteral("long.jpg");
    test::writeBytes(longText, jpegWithExif(exifBlock(exif, Exiv2::bigEndian), false));
    TExif read;
    read.ReadFile(longText);
    EXPECT_TRUE(read.HasExif);
    EXPECT_EQ(read.Make.size(), kMaxExifTextLength);
    // With the size equal to the limit too, this shows that the shortened text holds nothing but
    // the original letters.
    EXPECT_EQ(read.Make.count(QLatin1Char('x')), kMaxExifTextLength);

    // Directories and texts that point far beyond the block.
    const QByteArray cases[] = {
        // IFD0 at an offset past the end.
        QByteArray("II*\0\xFF\xFF\xFF\x7F", 8),
        // 65535 entries promised, one present: Make with a count of 2^32-1 at offset 2^31.
        QByteArray("MM\0*\0\0\0\x08\xFF\xFF\x01\x0F\0\x02\xFF\xFF\xFF\xFF\x80\0\0\0", 22),
        // A cut-off header.
        QByteArray("II*", 3),
    };
    for (const QByteArray& tiff : cases) {
        const QString path = dir + QStringLiteral("bad.jpg");
        test::writeBytes(path, jpegWithExif(tiff, false));
        TExif bad;
        bad.ReadFile(path);
        // It is left open whether a damaged block counts as EXIF. Required is only that the text
        // stays within the limit, and that a make is never reported while HasExif is false.
        EXPECT_TRUE(bad.Make.size() <= kMaxExifTextLength);
        EXPECT_TRUE(bad.Make.isEmpty() || bad.HasExif);
    }
}

TEST(PictureInfo, OrientationNames)
{
    // The index is the orientation value. EXIF defines 1 to 8, so the entries for 0 and 9 check
    // both edges.
    const char* const names[] = { "Unknown", "Normal", "Mirrored", "Rotated 180", "Rotated 180, mirrored",
        "Rotated 90 left, mirrored", "Rotated 90 right", "Rotated 90 right, mirrored", "Rotated 90 left",
        "Unknown" };
    for (int value = 0; value <= 9; ++value) {
        EXPECT_EQ(orientationText(value), QLatin1String(names[value])) << value;
    }
    EXPECT_EQ(orientationText(-1), QStringLiteral("Unknown"));
    // 262 is 256 + 6, so a value cut down to one byte would wrongly be named "Rotated 90 right".
    EXPECT_EQ(orientationText(262), QStringLiteral("Unknown"));
}

TEST(PictureInfo, FormatNames)
{
    // The names are compared exactly, including double spaces and the space at the end of "OS/2
    // BMP ". Numbers in gaps, such as 7, 32 and 102, and those below 1 share one fallback text.
    const struct {
        int number;
        const char* name;
    } cases[] = {
        { 1, "ZSoft PCX" },
        { 2, "CompuServe GIF" },
        { 3, "Tagged Image File Format" },
        { 6, "Windows BMP" },
        { 7, "NOT SUPPORTED" },
        { 10, "Jpeg File Interchange Format" },
        { 14, "OS/2 BMP " },
        { 17, "TIF Format with LZW compression" },
        { 20, "LEAD  Proprietary" },
        { 21, "JPEG  4:1:1" },
        { 22, "JPEG  4:1:1" },
        { 23, "JPEG  4:2:2" },
        { 24, "JPEG  4:2:2" },
        { 25, "TIFF  CCITT" },
        { 30, "LEAD  Proprietary Lossless" },
        { 32, "NOT SUPPORTED" },
        { 49, "NOT SUPPORTED" },
        { 50, "FILE_CALS" },
        { 75, "FILE_PNG" },
        { 83, "FlashPix, compression JPEG, specify qFactor" },
        { 84, "compressed Windows BMP" },
        { 100, "for ISIS only! use the data as is, from the ISIS Scanner" },
        { 101, "JPEG 4:1:1 compressed Exif file" },
        { 102, "NOT SUPPORTED" },
        { 119, "FILE_ANI" },
        { 134, "FILE_FLC" },
        { 0, "NOT SUPPORTED" },
        { -6, "NOT SUPPORTED" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetLeadFileFormatName(c.number), QLatin1String(c.name)) << c.number;
    }
    // Counts the numbers from -10 to 999 that have a name, so that an entry added or lost outside
    // the list above is noticed as well.
    int known = 0;
    for (int number = -10; number < 1000; ++number) {
        known += GetLeadFileFormatName(number) != QLatin1String("NOT SUPPORTED");
    }
    EXPECT_EQ(known, 78);
}

} // namespace
} // namespace vx
