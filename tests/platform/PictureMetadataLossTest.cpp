// Pictures as other tools leave them, put through the write-back's metadata
// step: whatever the new file does not hold must have been named first
// (metadataBlocksNotKept), and a block the user let go takes nothing else
// with it. Judged by libpng's reader and libjpeg's marker walk.

#include "platform/PictureMetadata.h"

#include "common/FileFixtures.h"
#include "platform/JpegIO.h"
#include "support/KeptPictures.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QImage>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>

namespace vx {
namespace {

using namespace test;

// Twelve rows against sixteen columns let a swapped width and height show. The default size is
// also the one writtenAfterYes passes on, so a picture encoded for that helper has to be made with
// it.
QImage plain(int width = 16, int height = 12)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(90, 120, 200));
    return picture;
}

// A small picture of the kind a write-back writes, as it is tried on.
QByteArray sampleLike(const QByteArray& encoded)
{
    // Four signature bytes decide the kind, and whatever does not start with them is taken for a
    // JPEG. The sample has to be of the same kind as the encoded data, since the question of what
    // can be kept is put with it.
    return encoded.startsWith("\x89PNG") ? writePngWithLibpng(plain(8, 8), false)
                                         : encodeJpeg(plain(8, 8), 95);
}

// JPEG marker fields, PNG lengths and Photoshop resources store numbers with the high byte first,
// whatever the machine's own order. The two bytes must exist before qToBigEndian writes into them.
QByteArray be16(quint16 value)
{
    QByteArray out(2, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// The four-byte counterpart of be16, for example 1 gives 00 00 00 01. It serves PNG lengths and
// checksums, resource sizes, and the total and offset in an XMP extension segment.
QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// The length field counts the data alone, while the checksum covers type and data. A one-byte sRGB
// chunk thus says 1, has its CRC taken over 5 bytes and fills 4 + 5 + 4 = 13 bytes.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    return be32(quint32(data.size())) + body
        + be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// The PNG with a chunk put right after its header.
QByteArray afterHeader(const QByteArray& png, const QByteArray& chunk)
{
    // 8 bytes of signature, 12 of length, type and checksum, and 13 of header data make 33. As
    // chunks go in at this fixed place, nested calls store them in reverse: the one put in last
    // stands first.
    constexpr qsizetype end = 8 + 12 + 13;
    return png.left(end) + chunk + png.mid(end);
}

// A complete packet with a single property and no note of an extension. The PNG test looks for the
// word Rating to tell whether the packet came through.
const QByteArray kRatedXmp
    = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
      "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:Rating>4</xmp:Rating>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";

// A Photoshop resource block ("8BIM", its number, an empty name, its data padded to even).
QByteArray photoshopResource(quint16 id, const QByteArray& data)
{
    QByteArray padded = data;
    if (padded.size() % 2) {
        padded.append('\0');
    }
    return "8BIM" + be16(id) + QByteArray(2, '\0') + be32(quint32(data.size())) + padded;
}

// The IPTC caption "Harbour" with its record version, as IPTC data sets.
QByteArray iptcCaption()
{
    // Both literals need their lengths given, as the first holds zero bytes that would end a C
    // string. The sets take 7 and 3 + 2 + 7 bytes, 19 together, so photoshopResource has to add a
    // padding byte to them.
    return QByteArray("\x1C\x02\x00\x00\x02\x00\x04", 7) + QByteArray("\x1C\x02\x78", 3) + be16(7)
        + "Harbour";
}

// An EXIF block of `bytes` bytes (with its signature) whose first directory
// holds the make, the orientation and a long image description.
QByteArray exifWithDescriptionFilling(qsizetype bytes)
{
    // The terminating NUL is part of an ASCII value in TIFF and counts in the size written into
    // the directory entry.
    const QByteArray make = QByteArray(kHandMadeMake) + '\0';
    // Signature, TIFF header, entry count, three entries of 12 bytes and the offset of a next
    // directory come to 56 bytes, plus the make. The requested size must be larger than this sum,
    // since the description fills what remains.
    const qsizetype fixed = 6 + 8 + 2 + 3 * 12 + 4 + make.size();
    const QByteArray description = QByteArray(bytes - fixed - 1, 'D') + '\0';
    // Little-endian byte order, then the offset 8 of the first directory, which follows this
    // header directly. The explicit length keeps the zero bytes.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto le16 = [&](quint16 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&](quint32 v) {
        le16(quint16(v & 0xFFFF));
        le16(quint16(v >> 16));
    };
    // Offsets count from the TIFF header and not from the signature in front of it, so the values
    // start at 8 + 2 + 36 + 4 = 50. The make lies there and the description right behind it, the
    // order in which the return line joins them.
    const quint32 data = 8 + 2 + 3 * 12 + 4;
    // The entry count. The three entries follow in ascending order of their tags, as TIFF demands.
    le16(3);
    le16(0x010E); // ImageDescription, ASCII
    le16(2);
    le32(quint32(description.size()));
    // An entry holds an offset only for values of more than four bytes; shorter ones stand in the
    // entry itself. Both texts therefore have to be longer than that, their NUL included.
    le32(data + quint32(make.size()));
    le16(0x010F); // Make, ASCII
    le16(2);
    le32(quint32(make.size()));
    le32(data);
    le16(0x0112); // Orientation, SHORT
    le16(3);
    le32(1);
    // A SHORT fills the first two bytes of the four-byte value field, and the zero after it fills
    // the rest. Orientation 6 differs from the 1 expected after writing, so an orientation left as
    // it was is noticed.
    le16(6);
    le16(0);
    // An offset of 0 ends the chain of directories.
    le32(0);
    return kExifSignature + tiff + make + description;
}

// The segments go in as given, so that a test can choose their order, leave one out or damage one
// byte by byte.
QByteArray jpegWith(const QByteArray& segments)
{
    return withJpegSegmentsAtStart(encodeJpeg(plain(), 95), segments);
}

// The write-back as step 1 makes it after the user said Yes to every question.
QByteArray writtenAfterYes(const QString& source, const QByteArray& encoded, MetadataBlocks* asked = nullptr)
{
    // The question is put with an 8 by 8 sample, but its answer is then used as the consent for
    // the full picture. The two calls must agree on what cannot be kept, whatever the size of the
    // picture. The encoded data must be 16 by 12, because that size is handed on below.
    const MetadataBlocks notKept = metadataBlocksNotKept(source, sampleLike(encoded), QSize(8, 8));
    if (asked) {
        *asked = notKept;
    }
    return withPictureMetadata(source, encoded, plain().size(), notKept);
}

// Three of the four blocks accept either outcome: the block is named in the question, or its
// content is found in the new file. The colour profile is held to more, as it has to come through
// without a question. All four reuse one source path, so each block writes its source before it
// reads.
TEST(PictureMetadataLoss, AJpegLosesNothingUnasked)
{
    const QString dir = freshDir("metadata-loss-jpeg");
    const QString source = dir + "source.jpg";
    const QByteArray encoded = encodeJpeg(plain(), 95);

    {
        SCOPED_TRACE("an EXIF block near 64 KB, as a camera with a large maker note writes it");
        // A JPEG segment's length field counts its own two bytes, which leaves at most 65533 for
        // the payload. At 65500 the block fits with 33 bytes to spare, so nearly anything added to
        // it makes it too long.
        const QByteArray exif = exifWithDescriptionFilling(65500);
        writeRaw(source, jpegWith(jpegSegmentBytes(0xE1, exif)));
        MetadataBlocks asked;
        const JpegFile written = readJpegWithLibjpeg(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        if (!asked.testFlag(MetadataBlock::Exif)) {
            // The lengths are compared, since a description that was cut short would still be
            // present. The mid(6) takes the signature off, so that the tag lookup starts at the
            // TIFF header.
            EXPECT_EQ(exifTagValue(written.exif(), 0x010E).size(), exifTagValue(exif.mid(6), 0x010E).size())
                << "the description went without a question";
        }
    }
    {
        SCOPED_TRACE("a Photoshop block with the IPTC caption and the copyright flag");
        const QByteArray copyrightFlag = photoshopResource(0x040A, QByteArray(1, '\1'));
        // The length 14 takes in the NUL that ends the block's signature: 13 characters and the
        // zero byte, which a plain C string would lose.
        writeRaw(source,
            jpegWith(jpegSegmentBytes(0xED,
                QByteArray("Photoshop 3.0\0", 14) + photoshopResource(0x0404, iptcCaption())
                    + copyrightFlag)));
        MetadataBlocks asked;
        const JpegFile written = readJpegWithLibjpeg(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        // With no such block in the file, value(0) gives an empty array, and the checks below fail
        // instead of reading past the list.
        const QByteArray block = written.payloads(0xED, "Photoshop 3.0").value(0);
        // This is asked for even when the user was questioned about the IPTC block: letting go of
        // what cannot be kept must not cost the readable caption.
        EXPECT_TRUE(block.contains("Harbour"));
        if (!asked.testFlag(MetadataBlock::Iptc)) {
            EXPECT_TRUE(block.contains(copyrightFlag)) << "the copyright flag went without a question";
        }
    }
    {
        SCOPED_TRACE("a Photoshop block that cannot be read");
        writeRaw(source, jpegWith(jpegSegmentBytes(0xED, QByteArray("Photoshop 3.0\0", 14) + "damaged")));
        MetadataBlocks asked;
        const JpegFile written = readJpegWithLibjpeg(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        // A block that cannot be read counts as IPTC in the question. Without a question there has
        // to be some APP13 segment in the new file; its content is not compared here.
        EXPECT_TRUE(asked.testFlag(MetadataBlock::Iptc) || !written.payloads(0xED, {}).isEmpty())
            << "the block went without a question";
    }
    {
        SCOPED_TRACE("a colour profile in two chunks, the second stored first");
        // An odd length leaves the extra byte in the second half: 501 bytes would split into 250
        // and 251. The numbers in the segments start at 1 and the count is 2, so joining in stored
        // order would give the halves swapped.
        const QByteArray profile = cameraProfile();
        const qsizetype half = profile.size() / 2;
        const auto chunk = [&](int number, const QByteArray& part) {
            return jpegSegmentBytes(0xE2, kIccSignature + char(number) + char(2) + part);
        };
        writeRaw(source, jpegWith(chunk(2, profile.mid(half)) + chunk(1, profile.left(half))));
        MetadataBlocks asked;
        const JpegFile written = readJpegWithLibjpeg(writtenAfterYes(source, encoded, &asked));
        EXPECT_FALSE(asked.testFlag(MetadataBlock::ColourProfile)) << "the profile is whole and readable";
        EXPECT_EQ(written.icc(), profile);
    }
}

// Let go of the extension of an XMP packet that is not all there: what the
// main packet itself holds is readable and stays.
TEST(PictureMetadataLoss, AnIncompleteXmpExtensionTakesOnlyItselfAway)
{
    // With 150000 characters of filler the packet needs three pieces of up to 60000 bytes: two
    // full ones and a rest of a little over 30000.
    const QByteArray extension = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                 "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:source>"
        + QByteArray(150000, 'x') + "</dc:source></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The extension is identified by the MD5 of its complete text in upper-case hex. The same 32
    // characters must stand in the main packet and in the extension segment, or the two do not
    // belong together.
    const QByteArray guid = QCryptographicHash::hash(extension, QCryptographicHash::Md5).toHex().toUpper();
    const QByteArray main = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                            "rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
                            "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmpNote:HasExtendedXMP=\""
        + guid + "\"><xmp:Rating>4</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The extension segment added next states the full size and the offset 0 but carries just
    // 60000 bytes. A reader can thus tell from the size that pieces are missing.
    QByteArray segments = jpegSegmentBytes(0xE1, kXmpSignature + main);
    // The first of three pieces only: a tool dropped the others.
    segments += jpegSegmentBytes(0xE1,
        kXmpExtensionSignature + guid + be32(quint32(extension.size())) + be32(0) + extension.left(60000));
    const QString source = freshDir("metadata-loss-xmp") + "source.jpg";
    writeRaw(source, jpegWith(segments));
    MetadataBlocks asked;
    const JpegFile written = readJpegWithLibjpeg(writtenAfterYes(source, encodeJpeg(plain(), 95), &asked));
    ASSERT_TRUE(written.ok);
    // The set has to match exactly: a question must come, and it must name no block besides XMP.
    EXPECT_EQ(asked, MetadataBlocks(MetadataBlock::Xmp));
    EXPECT_TRUE(written.xmpMain().contains("Rating")) << "the rating of the main packet was lost";
}

TEST(PictureMetadataLoss, APngLosesNothingUnasked)
{
    const QString dir = freshDir("metadata-loss-png");
    const QString source = dir + "source.png";
    // The same picture plays two parts: this one is the new file's data, and the one below is the
    // source that the extra chunks are put into.
    const QByteArray encoded = writePngWithLibpng(plain(), false);
    const QByteArray base = writePngWithLibpng(plain(), false);

    {
        SCOPED_TRACE("a profile and the sRGB chunk, in the order libpng takes both");
        const QByteArray profile = cameraProfile();
        // qCompress puts a four-byte length before the zlib stream, and an iCCP chunk has no place
        // for it. The chunk's data are the name, its NUL, a zero for the compression method and
        // then the stream.
        const QByteArray packed = qCompress(profile).mid(4);
        // Each is put right after the header: the profile ends up first.
        writeRaw(source,
            afterHeader(afterHeader(base, pngChunk("sRGB", QByteArray(1, '\0'))),
                pngChunk("iCCP", "Camera RGB" + QByteArray(2, '\0') + packed)));
        // A check of the source itself: if libpng refused the profile here already, its absence
        // from the new file would prove nothing.
        const PngFile before = readPngWithLibpng(readRaw(source));
        ASSERT_TRUE(before.hasProfile) << "libpng takes the source's profile";
        const PngFile written = readPngWithLibpng(writtenAfterYes(source, encoded));
        ASSERT_TRUE(written.ok);
        // libpng can pass over a chunk with a warning and still read the picture, so a successful
        // read alone does not show that the chunks are acceptable.
        EXPECT_EQ(written.warnings, QStringList());
        EXPECT_TRUE(written.hasProfile) << "libpng no longer sees the profile";
        EXPECT_EQ(written.profile, profile);
    }
    {
        SCOPED_TRACE("Photoshop resources in a text, as ImageMagick keeps them");
        // The text after the keyword gives the kind, the length in a field of eight characters and
        // the bytes in hex: a 4, followed by the eight digits of four bytes.
        const QByteArray text = "Raw profile type 8bim";
        writeRaw(source, afterHeader(base, pngChunk("tEXt", text + '\0' + "\n8bim\n       4\n01020304\n")));
        MetadataBlocks asked;
        const PngFile written = readPngWithLibpng(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        // Any named block will do here; the test leaves open under which one the resources are
        // asked about.
        EXPECT_TRUE(asked != MetadataBlocks() || !written.text(text).isEmpty())
            << "the text went without a question";
    }
    {
        SCOPED_TRACE("a damaged EXIF text beside a readable XMP packet and a title");
        // In the file the XMP packet comes first, then the EXIF text, then the title. The EXIF
        // text announces 20 bytes and has the fitting 40 characters, but z is no hex digit. The 22
        // bytes before the packet are its 17-character keyword and five zeros: the end of the
        // keyword, the compression flag and method, and two empty strings.
        writeRaw(source,
            afterHeader(afterHeader(afterHeader(base, pngChunk("tEXt", QByteArray("Title\0Harbour", 13))),
                            pngChunk("tEXt",
                                QByteArray("Raw profile type exif") + '\0' + "\nexif\n      20\n"
                                    + QByteArray(40, 'z') + '\n')),
                pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + kRatedXmp)));
        MetadataBlocks asked;
        const PngFile written = readPngWithLibpng(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        // The damaged block must be asked about, while the two checks below hold the readable
        // neighbours in place after the user's Yes.
        EXPECT_NE(asked, MetadataBlocks());
        EXPECT_EQ(written.text("Title"), "Harbour");
        EXPECT_TRUE(written.text("XML:com.adobe.xmp").contains("Rating"))
            << "the XMP packet went with the EXIF block that could not be read";
    }
}

// A raw profile as ImageMagick and Exiv2 write it in a text: the kind, the
// length and the bytes in hex.
QByteArray rawProfile(const QByteArray& kind, const QByteArray& bytes)
{
    // The length counts the bytes and not the hex digits, so 300 bytes are announced as 300 and
    // followed by 600 digits on a single line.
    return '\n' + kind + '\n' + QByteArray::number(bytes.size()).rightJustified(8, ' ') + '\n' + bytes.toHex()
        + '\n';
}

// The kind appears twice, in the keyword and in the first line of the text. The NUL between them
// is what ends a keyword in a tEXt chunk.
QByteArray rawProfileText(const QByteArray& kind, const QByteArray& bytes)
{
    return pngChunk("tEXt", "Raw profile type " + kind + '\0' + rawProfile(kind, bytes));
}

// The EXIF tag Exiv2 reads from data, or "" when it is not there.
std::string exifOf(const QByteArray& data, const char* key)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(data.constData()), long(data.size()));
    // The tags are empty until this call has parsed the data. Exiv2 reports data it cannot open or
    // parse by throwing, which fails the calling test.
    image->readMetadata();
    const auto it = image->exifData().findKey(Exiv2::ExifKey(key));
    return it == image->exifData().end() ? std::string() : it->toString();
}

// A photo as a camera leaves it: a maker note, GPS and interoperability
// tags in their own directories, written by Exiv2.
QByteArray cameraJpeg()
{
    QByteArray jpeg = encodeJpeg(plain(), 95);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), long(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData exif;
    // Exiv2 chooses the layout of a maker note by the make, so this value has to fit the maker
    // note tag set below.
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D";
    // The cast picks the type SHORT that the orientation has; a plain int would be stored as a
    // signed 32-bit value.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = "2020:01:02 03:04:05";
    exif["Exif.Canon.OwnerName"] = "Wenzel Brack";
    exif["Exif.GPSInfo.GPSVersionID"] = "2 2 0 0";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.Iop.InteroperabilityIndex"] = "R98";
    image->setExifData(exif);
    image->writeMetadata();
    // The rewritten picture is fetched from the image's own io. Its position has to go back to the
    // start first, or the read would begin wherever the writing left it.
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf bytes = io.read(long(io.size()));
    // QByteArray copies the bytes here, which it must, as the buffer is released when the function
    // returns.
    return QByteArray(reinterpret_cast<const char*>(bytes.pData_), qsizetype(bytes.size_));
}

TEST(PictureMetadataLoss, AnExifBlockExiv2WouldCutIsAskedAboutElseKeptWhole)
{
    const QByteArray pngBase = writePngWithLibpng(plain(), false);
    const QByteArray title = pngChunk("tEXt", QByteArray("Title\0Harbour", 13));
    // The flag asked stands for one exact set: false expects no question at all, true a question
    // about EXIF and nothing else. The function then looks at the finished file in whichever
    // reader suits the case.
    struct Case {
        const char* what;
        const char* name;
        QByteArray source;
        bool asked;
        std::function<void(const QByteArray&)> holds;
    } cases[] = {
        { "a JPEG's block too full for the pixel dimensions: kept without them", "full.jpg",
            jpegWith(jpegSegmentBytes(0xE1, exifWithDescriptionFilling(65500))), false,
            [](const QByteArray& written) {
                const JpegFile jpeg = readJpegWithLibjpeg(written);
                ASSERT_TRUE(jpeg.ok) << jpeg.error.toStdString();
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x010E).size(),
                    exifTagValue(exifWithDescriptionFilling(65500).mid(6), 0x010E).size());
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x0112), "1");
                // A directory for width and height takes 2 + 2 * 12 + 4 = 30 bytes, and the entry
                // pointing to it 12 more. That makes 42, where 65533 - 65500 leaves 33. The
                // dimensions are left out, and the block is kept without a question.
                EXPECT_EQ(exifOf(written, "Exif.Photo.PixelXDimension"), "");
            } },
        { "a JPEG's block with room: the pixel dimensions added", "roomy.jpg",
            jpegWith(jpegSegmentBytes(0xE1, exifWithDescriptionFilling(2100))), false,
            [](const QByteArray& written) {
                // 16 is the width of the new picture, not the 8 of the sample the question was put
                // with.
                EXPECT_EQ(exifOf(written, "Exif.Photo.PixelXDimension"), "16");
                EXPECT_EQ(exifOf(written, "Exif.Image.ImageDescription").size(),
                    size_t(exifTagValue(exifWithDescriptionFilling(2100).mid(6), 0x010E).size()));
            } },
        { "a camera's block with its maker note and further directories", "camera.jpg", cameraJpeg(), false,
            [](const QByteArray& written) {
                // One tag is taken from each of the maker note, GPS, interoperability and photo
                // directories, so the loss of any one of them shows.
                EXPECT_EQ(exifOf(written, "Exif.Canon.OwnerName"), "Wenzel Brack");
                EXPECT_EQ(exifOf(written, "Exif.GPSInfo.GPSLatitudeRef"), "N");
                EXPECT_EQ(exifOf(written, "Exif.Iop.InteroperabilityIndex"), "R98");
                EXPECT_EQ(exifOf(written, "Exif.Photo.DateTimeOriginal"), "2020:01:02 03:04:05");
                EXPECT_EQ(exifOf(written, "Exif.Image.Orientation"), "1");
            } },
        { "a PNG's text of more than 64 KB", "text.png",
            afterHeader(
                afterHeader(pngBase, rawProfileText("exif", exifWithDescriptionFilling(90000))), title),
            true,
            [](const QByteArray& written) {
                const PngFile png = readPngWithLibpng(written);
                ASSERT_TRUE(png.ok) << png.error.toStdString();
                // The EXIF text has to be gone as a whole, not shortened, and the title beside it
                // has to stay.
                EXPECT_EQ(png.text("Raw profile type exif"), QByteArray());
                EXPECT_EQ(png.text("Title"), "Harbour");
            } },
        { "a PNG's eXIf chunk of more than 64 KB", "chunk.png",
            afterHeader(
                afterHeader(pngBase, pngChunk("eXIf", exifWithDescriptionFilling(90000).mid(6))), title),
            true,
            [](const QByteArray& written) {
                const PngFile png = readPngWithLibpng(written);
                ASSERT_TRUE(png.ok) << png.error.toStdString();
                // Without its signature the block still has 89994 bytes. A PNG chunk could hold
                // that, yet the block is expected to be asked about and then left out, just as in
                // the text form.
                EXPECT_TRUE(png.exif.isEmpty());
                EXPECT_EQ(png.text("Title"), "Harbour");
            } },
    };
    const QString dir = freshDir("metadata-loss-exif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(dir + c.name, c.source);
        const QByteArray encoded
            = c.source.startsWith("\x89PNG") ? writePngWithLibpng(plain(), false) : encodeJpeg(plain(), 95);
        MetadataBlocks asked;
        const QByteArray written = writtenAfterYes(dir + c.name, encoded, &asked);
        // Both directions count: a block that is kept must not be asked about, and one that is let
        // go must be.
        EXPECT_EQ(asked, c.asked ? MetadataBlocks(MetadataBlock::Exif) : MetadataBlocks());
        // An ASSERT inside the function leaves only that function, so the loop goes on to the next
        // case after a failure.
        c.holds(written);
    }
}

TEST(PictureMetadataLoss, APngKeepsItsExifInTheFormItHadIt)
{
    const QByteArray base = writePngWithLibpng(plain(), false);
    // An eXIf chunk starts directly with the TIFF header. The text form below does carry the
    // signature, so it is put back there.
    const QByteArray exif = handMadeExif(6).mid(kExifSignature.size());
    const QString dir = freshDir("metadata-loss-exif-form");
    {
        SCOPED_TRACE("an eXIf chunk, as cameras and browsers take it");
        writeRaw(dir + "chunk.png", afterHeader(base, pngChunk("eXIf", exif)));
        MetadataBlocks asked;
        const QByteArray written = writtenAfterYes(dir + "chunk.png", base, &asked);
        EXPECT_EQ(asked, MetadataBlocks());
        const PngFile png = readPngWithLibpng(written);
        ASSERT_TRUE(png.ok) << png.error.toStdString();
        EXPECT_EQ(png.warnings, QStringList());
        EXPECT_EQ(exifTagValue(png.exif, 0x010F), kHandMadeMake);
        EXPECT_EQ(exifTagValue(png.exif, 0x0112), "1");
        EXPECT_EQ(png.text("Raw profile type exif"), QByteArray()) << "the block only once";
        // For a missing chunk indexOf gives -1, which is also smaller. The order is proven only
        // together with the check above that the make was read from the chunk.
        EXPECT_LT(written.indexOf("eXIf"), written.indexOf("IDAT")) << "before the picture data";
        EXPECT_EQ(exifOf(written, "Exif.Photo.PixelXDimension"), "16");
    }
    {
        SCOPED_TRACE("a raw profile text, as ImageMagick writes it");
        writeRaw(dir + "text.png", afterHeader(base, rawProfileText("exif", kExifSignature + exif)));
        MetadataBlocks asked;
        const QByteArray written = writtenAfterYes(dir + "text.png", base, &asked);
        EXPECT_EQ(asked, MetadataBlocks());
        const PngFile png = readPngWithLibpng(written);
        ASSERT_TRUE(png.ok) << png.error.toStdString();
        EXPECT_TRUE(png.exif.isEmpty());
        EXPECT_FALSE(png.text("Raw profile type exif").isEmpty());
        // Exiv2 reads the tag here, because the text has to be turned back from hex before there
        // is any EXIF data to look into.
        EXPECT_EQ(exifOf(written, "Exif.Image.Make"), kHandMadeMake);
        EXPECT_EQ(exifOf(written, "Exif.Image.Orientation"), "1");
    }
}

TEST(PictureMetadataLoss, IptcAndItsNeighboursStayAsTheyWere)
{
    const QByteArray url = photoshopResource(0x040B, "https://example.org/harbour");
    // The preview shows the picture as it was before, so it is expected to go, and without a
    // question.
    const QByteArray preview = photoshopResource(0x040C, QByteArray(300, 'p'));
    const QByteArray caption = photoshopResource(0x0404, iptcCaption());
    const QString dir = freshDir("metadata-loss-iptc");
    // Apart from the preview, the bytes have to come back exactly as they were. The flag without
    // its padding takes 13 bytes instead of 14 and gets none added, and a block whose resources
    // cannot be told apart is copied whole. An empty kept means that no APP13 segment may be left
    // at all.
    struct Case {
        const char* what;
        QByteArray block; // the APP13 payload
        QByteArray kept; // what the written APP13 holds
    } cases[] = {
        { "the caption, a link and a preview of the old pixels",
            QByteArray("Photoshop 3.0\0", 14) + caption + preview + url,
            QByteArray("Photoshop 3.0\0", 14) + caption + url },
        { "a resource without its last padding byte",
            QByteArray("Photoshop 3.0\0", 14) + caption + photoshopResource(0x040A, "\1").chopped(1),
            QByteArray("Photoshop 3.0\0", 14) + caption + photoshopResource(0x040A, "\1").chopped(1) },
        { "a block that cannot be told apart", QByteArray("Photoshop 3.0\0", 14) + "8BIM\x04\x04garbage",
            QByteArray("Photoshop 3.0\0", 14) + "8BIM\x04\x04garbage" },
        { "nothing but a preview", QByteArray("Photoshop 3.0\0", 14) + preview, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The EXIF segment is there as a neighbour: its make is looked up after the write to show
        // that handling APP13 left it alone.
        writeRaw(dir + "source.jpg",
            jpegWith(jpegSegmentBytes(0xE1, handMadeExif(6)) + jpegSegmentBytes(0xED, c.block)));
        MetadataBlocks asked;
        const JpegFile written
            = readJpegWithLibjpeg(writtenAfterYes(dir + "source.jpg", encodeJpeg(plain(), 95), &asked));
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        EXPECT_EQ(asked, MetadataBlocks());
        // Comparing whole lists also catches a second APP13 segment beside the right one.
        EXPECT_EQ(written.payloads(0xED, {}), c.kept.isEmpty() ? QList<QByteArray>() : QList { c.kept });
        EXPECT_EQ(exifTagValue(written.exif(), 0x010F), kHandMadeMake);
    }
    {
        SCOPED_TRACE("a PNG's IPTC text wrapped in Photoshop resources, as ImageMagick writes it");
        // In this form the resources stand without the signature that opens a JPEG's APP13 block.
        // As neither of them is a preview, the text has to return unchanged, down to its length
        // field.
        const QByteArray resources = caption + url;
        writeRaw(dir + "source.png",
            afterHeader(writePngWithLibpng(plain(), false), rawProfileText("iptc", resources)));
        MetadataBlocks asked;
        const PngFile written = readPngWithLibpng(
            writtenAfterYes(dir + "source.png", writePngWithLibpng(plain(), false), &asked));
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        EXPECT_EQ(asked, MetadataBlocks());
        EXPECT_EQ(written.text("Raw profile type iptc"), rawProfile("iptc", resources));
    }
}

TEST(PictureMetadataLoss, AJpegProfileIsJoinedByTheNumbersOfItsPieces)
{
    const QByteArray profile = cameraProfile();
    // The last part takes the remainder: 500 bytes would give 166, 166 and 168.
    const qsizetype third = profile.size() / 3;
    const QList<QByteArray> parts { profile.left(third), profile.mid(third, third), profile.mid(2 * third) };
    // The stored number counts from 1 and the index of the part from 0. They are separate
    // arguments so that a case can give a piece a wrong number or count while its bytes stay
    // right.
    const auto piece = [&](int number, int of, int part) {
        return jpegSegmentBytes(0xE2, kIccSignature + char(number) + char(of) + parts[part]);
    };
    // Order does not matter, but numbers and counts do. A piece stored twice spoils the profile
    // even though both copies are the same, and so does a single piece that says 4 where the
    // others say 3.
    struct Case {
        const char* what;
        QByteArray segments;
        bool whole;
    } cases[] = {
        { "in order", piece(1, 3, 0) + piece(2, 3, 1) + piece(3, 3, 2), true },
        { "the last first", piece(3, 3, 2) + piece(1, 3, 0) + piece(2, 3, 1), true },
        { "a piece missing", piece(1, 3, 0) + piece(3, 3, 2), false },
        { "a piece twice", piece(1, 3, 0) + piece(2, 3, 1) + piece(2, 3, 1) + piece(3, 3, 2), false },
        { "counts that differ", piece(1, 3, 0) + piece(2, 4, 1) + piece(3, 3, 2), false },
        { "a number of 0", piece(0, 3, 0) + piece(2, 3, 1) + piece(3, 3, 2), false },
    };
    const QString dir = freshDir("metadata-loss-icc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(dir + "source.jpg", jpegWith(c.segments));
        MetadataBlocks asked;
        const JpegFile written
            = readJpegWithLibjpeg(writtenAfterYes(dir + "source.jpg", encodeJpeg(plain(), 95), &asked));
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        EXPECT_EQ(asked, c.whole ? MetadataBlocks() : MetadataBlocks(MetadataBlock::ColourProfile));
        // There is no middle way: either the complete profile is written, or none, with the
        // question asked before.
        EXPECT_EQ(written.icc(), c.whole ? profile : QByteArray());
    }
}

} // namespace
} // namespace vx
