/*
 * Checks that a JPEG or TIFF picture comes out upright whichever of the eight EXIF orientations it
 * is stored with. The picture tests write small files to disk, decode them by several routes and
 * let uprightProblem compare each result with the matching entry of kOrientationCases, an empty
 * string meaning no difference. The header test needs no files: jpegStart and exifBody assemble
 * bytes in memory, so that damaged and misleading headers can be tried too. The last tests cover
 * the loader's errors and EXIF data copied onto pixels that are already upright.
 */
#include "platform/PictureOrientation.h"

#include "common/FileError.h"
#include "common/FileFixtures.h"
#include "platform/ExifData.h"
#include "platform/JpegIO.h"
#include "support/OrientedPictures.h"
#include "support/PictureCompare.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using vx::JpegScale;
using vx::test::kOrientationCases;
using vx::test::maxChannelDifference;
using vx::test::uprightProblem;

TEST(PictureOrientation, EveryJpegDecodeTurnsThePictureUpright)
{
    // The stored picture is 48 x 32, so both sides divide by 8 without a remainder and the reduced
    // sizes below are exact: 24 x 16 at one half and 6 x 4 at one eighth, with the sides exchanged
    // for orientations 5 to 8.
    const QString dir = vx::test::freshDir(QStringLiteral("orientation"));
    for (const auto& c : kOrientationCases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const QString path
            = vx::test::writeOrientedJpeg(dir + QStringLiteral("o%1.jpg").arg(c.orientation), c.orientation);
        // Orientations 5 to 8 involve a quarter turn, which exchanges width and height; 1 to 4
        // only mirror or turn by 180 degrees and keep 48 x 32.
        const bool swapped = c.orientation >= 5;
        const QSize upright = swapped ? QSize(32, 48) : QSize(48, 32);

        // The header keeps both views apart: size() is the picture as stored, whatever the tag
        // says, and uprightSize() is what a decode delivers. With orientation 6 these are 48 x 32
        // and 32 x 48.
        const vx::JpegHeader header = vx::readJpegHeader(path);
        EXPECT_EQ(header.orientation, c.orientation);
        EXPECT_EQ(header.size(), QSize(48, 32));
        EXPECT_EQ(header.uprightSize(), upright);
        EXPECT_EQ(vx::ExifData::read(path).orientation, c.orientation); // Exiv2 reads the same tag

        const QImage full = vx::decodeJpeg(path);
        EXPECT_EQ(full.size(), upright);
        EXPECT_EQ(uprightProblem(full, c), "") << "full decode";

        // Reduced decodes are turned after the reduction.
        const QImage half = vx::decodeJpeg(vx::test::readRaw(path), JpegScale::Half);
        EXPECT_EQ(half.size(), upright / 2);
        EXPECT_EQ(uprightProblem(half, c), "") << "half decode";
        const QImage eighth = vx::decodeJpeg(path, JpegScale::Eighth);
        EXPECT_EQ(eighth.size(), upright / 8);
        EXPECT_EQ(uprightProblem(eighth, c), "") << "eighth decode";

        // The thumbnail decode: block averages at 1/8, the decoder above it.
        // The size to cover is meant upright: half the upright size is
        // covered at 1/2, which the stored size would not be for 5 to 8.
        const QImage blocks = vx::decodeJpegToCover(path, upright.width() / 8, upright.height() / 8);
        EXPECT_EQ(blocks.size(), upright / 8);
        EXPECT_EQ(uprightProblem(blocks, c), "") << "thumbnail decode at 1/8";
        const QImage cover = vx::decodeJpegToCover(path, upright.width() / 2, upright.height() / 2);
        EXPECT_EQ(cover.size(), upright / 2);
        EXPECT_EQ(uprightProblem(cover, c), "") << "thumbnail decode at 1/2";

        const QImage loaded = vx::loadPictureUpright(path);
        EXPECT_EQ(loaded.size(), upright);
        EXPECT_EQ(uprightProblem(loaded, c), "") << "picture loader";

        // Qt's own JPEG reader, told to apply the tag, agrees pixel for pixel
        // within the decoders' rounding.
        QImageReader qt(path);
        qt.setAutoTransform(true);
        // Both pictures must have the same pixel format and, by the assertion below, the same size
        // before their channels can be compared one by one.
        const QImage byQt = qt.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(byQt.size(), full.size());
        EXPECT_LE(maxChannelDifference(byQt, full), 6);
    }
}

TEST(PictureOrientation, PicturesWithoutATagStayAsStored)
{
    // Orientation 0 is outside the EXIF range of 1 to 8 and stands for a file without the tag
    // here. The reader must report 1 for it, so callers need no separate case for a missing tag.
    const QString path = vx::test::writeOrientedJpeg(
        vx::test::freshDir(QStringLiteral("orientation")) + QStringLiteral("plain.jpg"), 0);
    EXPECT_EQ(vx::readJpegHeader(path).orientation, 1);
    EXPECT_EQ(uprightProblem(vx::decodeJpeg(path), kOrientationCases[0]), "");
    EXPECT_EQ(uprightProblem(vx::decodeJpegToCover(path, 6, 4), kOrientationCases[0]), "");
}

// A JPEG start with the given segments (marker byte and body) ahead of the
// frame, then a scan marker and whatever follows it.
QByteArray jpegStart(const QList<QPair<int, QByteArray>>& segments, const QByteArray& afterScan = {})
{
    // No frame segment is written, so the result suits a reader that walks the header segments but
    // cannot be decoded as a picture.
    QByteArray data("\xFF\xD8", 2);
    for (const auto& [marker, body] : segments) {
        data += char(0xFF);
        data += char(marker);
        char length[2];
        // A JPEG segment length is big-endian and counts its own two bytes but not the marker, so
        // a body of 14 bytes is announced as 16.
        qToBigEndian<quint16>(quint16(body.size() + 2), length);
        data += QByteArray(length, 2) + body;
    }
    return data + QByteArray("\xFF\xDA\x00\x02", 4) + afterScan;
}

// An EXIF segment body whose first directory holds the given entries
// (tag, type, count, value), in either byte order.
QByteArray exifBody(bool bigEndian, const QList<std::array<quint32, 4>>& entries, int declaredCount = -1)
{
    // The lengths are given explicitly because the literals contain NUL bytes, at which a plain C
    // string would end.
    QByteArray tiff = bigEndian ? QByteArray("MM\0\x2A", 4) : QByteArray("II\x2A\0", 4);
    const auto put16 = [&](quint16 v) {
        char b[2];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        tiff += QByteArray(b, 2);
    };
    const auto put32 = [&](quint32 v) {
        char b[4];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        tiff += QByteArray(b, 4);
    };
    // The directory offset counts from the start of the TIFF header. Four bytes of signature and
    // these four make 8, so the directory follows at once.
    put32(8);
    // A declared count of 0 or more replaces the true number, which lets a test announce 400
    // entries while only one is present.
    put16(quint16(declaredCount >= 0 ? declaredCount : entries.size()));
    for (const auto& [tag, type, count, value] : entries) {
        put16(quint16(tag));
        put16(quint16(type));
        put32(count);
        // A short occupies the first two bytes of the four-byte value field in either byte order.
        // Big-endian 6 must be 00 06 00 00; written as a 32-bit number it would be 00 00 00 06 and
        // a reader of shorts would find 0.
        if (type == 3) {
            put16(quint16(value));
            put16(0);
        } else {
            put32(value);
        }
    }
    // A next-directory offset of zero ends the chain of directories.
    put32(0);
    return QByteArray("Exif\0\0", 6) + tiff;
}

TEST(PictureOrientation, TheTagIsReadFromTheFileHeader)
{
    // This text entry has a lower tag number and stands before the orientation entry, so the
    // reader has to step over it. Its four bytes fit into the value field and need no offset.
    const std::array<quint32, 4> make { 0x010F, 2, 4, 0 };
    // The packet shares marker 0xE1 with EXIF and names orientation 8. A reader that went by the
    // marker alone, or searched for the text, would give itself away with 8 where 5 or 1 is
    // expected.
    const QByteArray xmp
        = QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta tiff:Orientation=\"8\"/>";
    const QByteArray jfif("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14);
    // Whatever cannot be used must give 1, the orientation that changes nothing. The cut at 20
    // bytes keeps the start marker (2), segment marker and length (4), EXIF prefix (6) and TIFF
    // header (8), so the data end just where the entry count should be read.
    struct Case {
        const char* name;
        QByteArray data;
        int orientation;
    } cases[] = {
        { "big-endian short", jpegStart({ { 0xE1, exifBody(true, { make, { 0x0112, 3, 1, 6 } }) } }), 6 },
        { "little-endian short", jpegStart({ { 0xE1, exifBody(false, { { 0x0112, 3, 1, 3 } }) } }), 3 },
        { "a long value", jpegStart({ { 0xE1, exifBody(false, { { 0x0112, 4, 1, 8 } }) } }), 8 },
        { "behind a JFIF segment and an XMP packet",
            jpegStart({ { 0xE0, jfif }, { 0xE1, xmp }, { 0xE1, exifBody(true, { { 0x0112, 3, 1, 5 } }) } }),
            5 },
        { "out of range", jpegStart({ { 0xE1, exifBody(false, { { 0x0112, 3, 1, 9 } }) } }), 1 },
        { "zero values", jpegStart({ { 0xE1, exifBody(false, { { 0x0112, 3, 0, 6 } }) } }), 1 },
        { "a text type", jpegStart({ { 0xE1, exifBody(false, { { 0x0112, 2, 1, 6 } }) } }), 1 },
        { "no tag", jpegStart({ { 0xE1, exifBody(true, { make }) } }), 1 },
        { "directory claims more entries than the segment holds",
            jpegStart({ { 0xE1, exifBody(true, { make }, 400) } }), 1 },
        { "only an XMP packet", jpegStart({ { 0xE1, xmp } }), 1 },
        { "EXIF after the scan is image data",
            jpegStart({}, "\xFF\xE1" + exifBody(true, { { 0x0112, 3, 1, 6 } })), 1 },
        { "cut off inside the segment",
            jpegStart({ { 0xE1, exifBody(true, { { 0x0112, 3, 1, 6 } }) } }).left(20), 1 },
        { "not a JPEG", QByteArray("II\x2A\0\x08\0\0\0", 8), 1 },
        { "empty", QByteArray(), 1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::jpegExifOrientation(c.data), c.orientation) << c.name;
    }
}

TEST(PictureOrientation, PicturesReadByQtAreTurnedToo)
{
    // TIFF keeps its orientation in its own tag; Qt applies it when asked.
    const QString dir = vx::test::freshDir(QStringLiteral("orientation"));
    for (const auto& c : kOrientationCases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const QString path
            = vx::test::writeOrientedTiff(dir + QStringLiteral("o%1.tif").arg(c.orientation), c.orientation);
        ASSERT_FALSE(path.isEmpty());

        // The reader has to be prepared before read() is called, since a transformation chosen
        // later no longer affects a picture already read. The upright size is asked for beforehand
        // as well, without decoding.
        QImageReader reader(path);
        vx::readUpright(reader);
        EXPECT_EQ(vx::uprightSize(reader), c.orientation >= 5 ? QSize(32, 48) : QSize(48, 32));
        EXPECT_EQ(uprightProblem(reader.read(), c), "") << "reader";
        EXPECT_EQ(uprightProblem(vx::loadPictureUpright(path), c), "") << "picture loader";
    }
}

TEST(PictureOrientation, TheLoaderNamesWhatIsWrong)
{
    const QString dir = vx::test::freshDir(QStringLiteral("orientation"));
    // The second file exists and has content but is no picture despite its name, so a failed open
    // and a failed decode are both covered.
    vx::test::writeRaw(dir + "words.jpg", QByteArray("plain words, not a picture of any kind. ").repeated(8));
    for (const QString& path : { dir + "missing.jpg", dir + "words.jpg" }) {
        try {
            vx::loadPictureUpright(path);
            // Without this line a loader that returned quietly, perhaps with a null picture, would
            // pass the test.
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const vx::FileError& error) {
            EXPECT_EQ(error.path(), path);
            EXPECT_FALSE(error.reason().isEmpty());
        }
    }
}

TEST(PictureOrientation, ExifCopiedOntoUprightPixelsSaysUpright)
{
    const QString dir = vx::test::freshDir(QStringLiteral("orientation"));
    const QString source = vx::test::writeOrientedJpeg(dir + "phone.jpg", 6);
    // What the thumbnail maker and the turn commands write: the decoded,
    // upright picture, then the photo's EXIF block.
    const QString target = dir + "_THUMB_phone.jpg";
    // The order matters: the target must exist with its turned pixels before the EXIF block can be
    // put into it.
    vx::writeJpeg(vx::decodeJpeg(source), target, 95);
    ASSERT_TRUE(vx::copyExifBlock(source, target));

    const vx::ExifData exif = vx::ExifData::read(target);
    EXPECT_TRUE(exif.present);
    // The source says 6, but its pixels have been turned by now. If the 6 were copied along, the
    // next decode would turn them again, so the copy has to say 1.
    EXPECT_EQ(exif.orientation, 1);
    EXPECT_EQ(vx::readJpegHeader(target).orientation, 1);
    // Decoded again, it is not turned a second time.
    EXPECT_EQ(uprightProblem(vx::decodeJpeg(target), kOrientationCases[5]), "");
    // The source keeps its tag.
    EXPECT_EQ(vx::readJpegHeader(source).orientation, 6);
}

} // namespace
