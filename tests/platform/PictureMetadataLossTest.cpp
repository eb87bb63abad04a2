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

#include <gtest/gtest.h>
#include <zlib.h>

namespace vx {
namespace {

using namespace test;

QImage plain(int width = 16, int height = 12)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(90, 120, 200));
    return picture;
}

// A small picture of the kind a write-back writes, as it is tried on.
QByteArray sampleLike(const QByteArray& encoded)
{
    return encoded.startsWith("\x89PNG") ? writePngWithLibpng(plain(8, 8), false)
                                         : encodeJpeg(plain(8, 8), 95);
}

QByteArray be16(quint16 value)
{
    QByteArray out(2, '\0');
    qToBigEndian(value, out.data());
    return out;
}

QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    const QByteArray body = type + data;
    return be32(quint32(data.size())) + body
        + be32(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// The PNG with a chunk put right after its header.
QByteArray afterHeader(const QByteArray& png, const QByteArray& chunk)
{
    constexpr qsizetype end = 8 + 12 + 13;
    return png.left(end) + chunk + png.mid(end);
}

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
    return QByteArray("\x1C\x02\x00\x00\x02\x00\x04", 7) + QByteArray("\x1C\x02\x78", 3) + be16(7)
        + "Harbour";
}

// An EXIF block of `bytes` bytes (with its signature) whose first directory
// holds the make, the orientation and a long image description.
QByteArray exifWithDescriptionFilling(qsizetype bytes)
{
    const QByteArray make = QByteArray(kHandMadeMake) + '\0';
    const qsizetype fixed = 6 + 8 + 2 + 3 * 12 + 4 + make.size();
    const QByteArray description = QByteArray(bytes - fixed - 1, 'D') + '\0';
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto le16 = [&](quint16 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&](quint32 v) {
        le16(quint16(v & 0xFFFF));
        le16(quint16(v >> 16));
    };
    const quint32 data = 8 + 2 + 3 * 12 + 4;
    le16(3);
    le16(0x010E); // ImageDescription, ASCII
    le16(2);
    le32(quint32(description.size()));
    le32(data + quint32(make.size()));
    le16(0x010F); // Make, ASCII
    le16(2);
    le32(quint32(make.size()));
    le32(data);
    le16(0x0112); // Orientation, SHORT
    le16(3);
    le32(1);
    le16(6);
    le16(0);
    le32(0);
    return kExifSignature + tiff + make + description;
}

QByteArray jpegWith(const QByteArray& segments)
{
    return withJpegSegmentsAtStart(encodeJpeg(plain(), 95), segments);
}

// The write-back as step 1 makes it after the user said Yes to every question.
QByteArray writtenAfterYes(const QString& source, const QByteArray& encoded, MetadataBlocks* asked = nullptr)
{
    const MetadataBlocks notKept = metadataBlocksNotKept(source, sampleLike(encoded), QSize(8, 8));
    if (asked) {
        *asked = notKept;
    }
    return withPictureMetadata(source, encoded, plain().size(), notKept);
}

TEST(PictureMetadataLoss, AJpegLosesNothingUnasked)
{
    const QString dir = freshDir("metadata-loss-jpeg");
    const QString source = dir + "source.jpg";
    const QByteArray encoded = encodeJpeg(plain(), 95);

    {
        SCOPED_TRACE("an EXIF block near 64 KB, as a camera with a large maker note writes it");
        const QByteArray exif = exifWithDescriptionFilling(65500);
        writeRaw(source, jpegWith(jpegSegmentBytes(0xE1, exif)));
        MetadataBlocks asked;
        const JpegFile written = readJpegWithLibjpeg(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        if (!asked.testFlag(MetadataBlock::Exif)) {
            EXPECT_EQ(exifTagValue(written.exif(), 0x010E).size(), exifTagValue(exif.mid(6), 0x010E).size())
                << "the description went without a question";
        }
    }
    {
        SCOPED_TRACE("a Photoshop block with the IPTC caption and the copyright flag");
        const QByteArray copyrightFlag = photoshopResource(0x040A, QByteArray(1, '\1'));
        writeRaw(source,
            jpegWith(jpegSegmentBytes(0xED,
                QByteArray("Photoshop 3.0\0", 14) + photoshopResource(0x0404, iptcCaption())
                    + copyrightFlag)));
        MetadataBlocks asked;
        const JpegFile written = readJpegWithLibjpeg(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        const QByteArray block = written.payloads(0xED, "Photoshop 3.0").value(0);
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
        EXPECT_TRUE(asked.testFlag(MetadataBlock::Iptc) || !written.payloads(0xED, {}).isEmpty())
            << "the block went without a question";
    }
    {
        SCOPED_TRACE("a colour profile in two chunks, the second stored first");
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
    const QByteArray extension = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                 "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:source>"
        + QByteArray(150000, 'x') + "</dc:source></rdf:Description></rdf:RDF></x:xmpmeta>";
    const QByteArray guid = QCryptographicHash::hash(extension, QCryptographicHash::Md5).toHex().toUpper();
    const QByteArray main = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                            "rdf:about=\"\" xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
                            "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmpNote:HasExtendedXMP=\""
        + guid + "\"><xmp:Rating>4</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>";
    QByteArray segments = jpegSegmentBytes(0xE1, kXmpSignature + main);
    // The first of three pieces only: a tool dropped the others.
    segments += jpegSegmentBytes(0xE1,
        kXmpExtensionSignature + guid + be32(quint32(extension.size())) + be32(0) + extension.left(60000));
    const QString source = freshDir("metadata-loss-xmp") + "source.jpg";
    writeRaw(source, jpegWith(segments));
    MetadataBlocks asked;
    const JpegFile written = readJpegWithLibjpeg(writtenAfterYes(source, encodeJpeg(plain(), 95), &asked));
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(asked, MetadataBlocks(MetadataBlock::Xmp));
    EXPECT_TRUE(written.xmpMain().contains("Rating")) << "the rating of the main packet was lost";
}

TEST(PictureMetadataLoss, APngLosesNothingUnasked)
{
    const QString dir = freshDir("metadata-loss-png");
    const QString source = dir + "source.png";
    const QByteArray encoded = writePngWithLibpng(plain(), false);
    const QByteArray base = writePngWithLibpng(plain(), false);

    {
        SCOPED_TRACE("a profile and the sRGB chunk, in the order libpng takes both");
        const QByteArray profile = cameraProfile();
        const QByteArray packed = qCompress(profile).mid(4);
        // Each is put right after the header: the profile ends up first.
        writeRaw(source,
            afterHeader(afterHeader(base, pngChunk("sRGB", QByteArray(1, '\0'))),
                pngChunk("iCCP", "Camera RGB" + QByteArray(2, '\0') + packed)));
        const PngFile before = readPngWithLibpng(readRaw(source));
        ASSERT_TRUE(before.hasProfile) << "libpng takes the source's profile";
        const PngFile written = readPngWithLibpng(writtenAfterYes(source, encoded));
        ASSERT_TRUE(written.ok);
        EXPECT_EQ(written.warnings, QStringList());
        EXPECT_TRUE(written.hasProfile) << "libpng no longer sees the profile";
        EXPECT_EQ(written.profile, profile);
    }
    {
        SCOPED_TRACE("Photoshop resources in a text, as ImageMagick keeps them");
        const QByteArray text = "Raw profile type 8bim";
        writeRaw(source, afterHeader(base, pngChunk("tEXt", text + '\0' + "\n8bim\n       4\n01020304\n")));
        MetadataBlocks asked;
        const PngFile written = readPngWithLibpng(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        EXPECT_TRUE(asked != MetadataBlocks() || !written.text(text).isEmpty())
            << "the text went without a question";
    }
    {
        SCOPED_TRACE("a damaged EXIF text beside a readable XMP packet and a title");
        writeRaw(source,
            afterHeader(afterHeader(afterHeader(base, pngChunk("tEXt", QByteArray("Title\0Harbour", 13))),
                            pngChunk("tEXt",
                                QByteArray("Raw profile type exif") + '\0' + "\nexif\n      20\n"
                                    + QByteArray(40, 'z') + '\n')),
                pngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + kRatedXmp)));
        MetadataBlocks asked;
        const PngFile written = readPngWithLibpng(writtenAfterYes(source, encoded, &asked));
        ASSERT_TRUE(written.ok);
        EXPECT_NE(asked, MetadataBlocks());
        EXPECT_EQ(written.text("Title"), "Harbour");
        EXPECT_TRUE(written.text("XML:com.adobe.xmp").contains("Rating"))
            << "the XMP packet went with the EXIF block that could not be read";
    }
}

} // namespace
} // namespace vx
