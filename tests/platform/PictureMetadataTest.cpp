// What a picture holds beside its pixels, put into newly encoded data of the
// same kind: every block that can be kept is, the others are named, and
// nothing goes unasked. Judged by libjpeg's marker walk and libpng's reader.

#include "platform/PictureMetadata.h"

#include "common/FileError.h"
#include "common/FileFixtures.h"
#include "platform/JpegIO.h"
#include "support/KeptPictures.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QImage>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

namespace vx {
namespace {

using namespace test;

const QByteArray kComment = "Taken at the harbour";
// The length 14 covers 6 letters, the zero byte and 7 more letters. Code that handled comments as
// C strings would keep just the first word.
const QByteArray kSecondComment("second\0comment", 14);

// The sides differ so that a quarter turn, which makes 12 by 16 of it, can be told from the
// original.
QImage plain(int width = 16, int height = 12)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(90, 120, 200));
    return picture;
}

// The pixels are the same in every source built here; the cases differ in the segments alone,
// which go in byte for byte.
QByteArray jpegWith(const QByteArray& segments)
{
    return withJpegSegmentsAtStart(encodeJpeg(plain(), 95), segments);
}

const QByteArray kExifSegment = jpegSegmentBytes(0xE1, handMadeExif(6));
// The signature is right, so the segment is recognised as EXIF, but what follows is no TIFF header
// and cannot be parsed.
const QByteArray kGarbageExifSegment = jpegSegmentBytes(0xE1, kExifSignature + "garbage, not a TIFF header");
// Two segments in a fixed order, which expectTheOthers compares as a list.
const QByteArray kCommentSegments = jpegSegmentBytes(0xFE, kComment) + jpegSegmentBytes(0xFE, kSecondComment);

// The field notKept serves twice: as the answer expected from metadataBlocksNotKept and as the
// consent handed to withPictureMetadata.
struct JpegCase {
    const char* what;
    QByteArray segments;
    MetadataBlocks notKept;
    // What the new file must hold.
    std::function<void(const JpegFile&)> holds;
};

// Keywords may stand in the main packet or in its extension, so both are searched as one text. The
// problem has to stay empty first, as that tells that the extension could be put together.
void expectAllKeywords(const JpegFile& jpeg, int keywords)
{
    QString problem;
    const QByteArray extension = jpeg.xmpExtension(&problem);
    EXPECT_EQ(problem, QString());
    EXPECT_EQ(missingKeywords(jpeg.xmpMain() + extension, keywords), QStringList());
}

// All JPEG cases call this, also those with a block that is let go: profile and comments must not
// suffer for a damaged neighbour.
void expectTheOthers(const JpegFile& jpeg)
{
    EXPECT_EQ(jpeg.icc(), cameraProfile());
    EXPECT_EQ(jpeg.payloads(0xFE, {}), (QList<QByteArray> { kComment, kSecondComment }))
        << "comments byte for byte, in their order";
}

TEST(PictureMetadata, AJpegKeepsEveryBlockItCanAndNamesTheOthers)
{
    const QByteArray others = iccSegment(cameraProfile()) + kCommentSegments;
    const JpegCase cases[] = {
        { "camera EXIF", kExifSegment + others, {},
            [](const JpegFile& jpeg) {
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x010F), kHandMadeMake);
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x0112), "1") << "written from upright pixels";
                expectTheOthers(jpeg);
            } },
        { "extended XMP of 5000 keywords", kExifSegment + extendedXmpSegments(5000) + others, {},
            [](const JpegFile& jpeg) {
                // More than one extension segment is required, which shows that the case really
                // exercises the joining of pieces.
                EXPECT_GT(jpeg.payloads(0xE1, kXmpExtensionSignature).size(), 1);
                expectAllKeywords(jpeg, 5000);
                expectTheOthers(jpeg);
            } },
        { "extended XMP with a piece missing", kExifSegment + extendedXmpSegments(5000, true) + others,
            MetadataBlock::Xmp,
            [](const JpegFile& jpeg) {
                // Only the extension goes: the main packet stays, without its
                // note of an extension that is no longer there.
                EXPECT_TRUE(jpeg.xmpMain().contains("image/jpeg"));
                EXPECT_FALSE(jpeg.xmpMain().contains("HasExtendedXMP"));
                EXPECT_TRUE(jpeg.payloads(0xE1, kXmpExtensionSignature).isEmpty());
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x010F), kHandMadeMake);
                expectTheOthers(jpeg);
            } },
        { "XMP that is not XML",
            kExifSegment + jpegSegmentBytes(0xE1, kXmpSignature + "<x:xmpmeta><rdf:RDF") + others,
            MetadataBlock::Xmp,
            [](const JpegFile& jpeg) {
                // Unlike with a missing piece, nothing of this packet can be read, so the main
                // packet goes as well.
                EXPECT_TRUE(jpeg.xmpMain().isEmpty());
                EXPECT_EQ(exifTagValue(jpeg.exif(), 0x010F), kHandMadeMake);
                expectTheOthers(jpeg);
            } },
        { "garbage after the EXIF marker",
            kGarbageExifSegment + jpegSegmentBytes(0xE1, kXmpSignature + xmpWithKeywords(3)) + others,
            MetadataBlock::Exif,
            [](const JpegFile& jpeg) {
                EXPECT_TRUE(jpeg.exif().isEmpty());
                expectAllKeywords(jpeg, 3);
                expectTheOthers(jpeg);
            } },
    };
    const QString dir = freshDir("metadata-jpeg");
    // The new picture is 12 by 16 while the source is 16 by 12, so dimensions taken from the
    // source by mistake would show.
    const QImage turned = plain().transformed(QTransform().rotate(90));
    const QByteArray encoded = encodeJpeg(turned, 95);
    for (const JpegCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = dir + "source.jpg";
        writeRaw(source, jpegWith(c.segments));
        EXPECT_EQ(metadataBlocksNotKept(source, encodeJpeg(plain(8, 8), 95), QSize(8, 8)), c.notKept);
        // An empty set of flags is false. Where something cannot be kept, a call without the
        // consent has to throw, and the call below repeats it with exactly the named blocks.
        if (c.notKept) {
            // Never dropped unasked.
            EXPECT_THROW(withPictureMetadata(source, encoded, turned.size()), FileError);
        }
        const JpegFile written
            = readJpegWithLibjpeg(withPictureMetadata(source, encoded, turned.size(), c.notKept));
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        // The size must be that of the newly encoded data: the source gives its metadata, not its
        // pixels.
        EXPECT_EQ(QSize(written.width, written.height), turned.size());
        c.holds(written);
    }
}

TEST(PictureMetadata, AnXmpPacketTooLargeForOneSegmentIsSplitByTheStandard)
{
    // A packet of about 200 KB in one property, and one of 20 KB in another.
    const QString dir = freshDir("metadata-xmp-split");
    const QString source = dir + "source.jpg";
    writeRaw(source, jpegWith(extendedXmpSegments(7000)));
    const QByteArray encoded = encodeJpeg(plain(), 95);
    // No consent is passed, so this call would throw if any block could not be kept. The packet
    // therefore has to be split and not given up.
    const JpegFile once = readJpegWithLibjpeg(withPictureMetadata(source, encoded, plain().size()));
    ASSERT_TRUE(once.ok) << once.error.toStdString();
    expectAllKeywords(once, 7000);
    // Which of the two parts holds this property is left open, as long as one of them does.
    EXPECT_TRUE(
        once.xmpMain().contains("Harbour at dusk") || once.xmpExtension().contains("Harbour at dusk"));
    // What was written is read again the next time: nothing is lost on the way.
    writeRaw(source, withPictureMetadata(source, encoded, plain().size()));
    // The source is by now the output of a first pass, so this reads back segments that the code
    // split itself.
    const JpegFile twice = readJpegWithLibjpeg(withPictureMetadata(source, encoded, plain().size()));
    expectAllKeywords(twice, 7000);
}

TEST(PictureMetadata, APictureWithoutMetadataStaysAsEncoded)
{
    const QString dir = freshDir("metadata-none");
    writeRaw(dir + "plain.jpg", encodeJpeg(plain(), 95));
    const QByteArray encoded = encodeJpeg(plain(20, 10), 90);
    // Equality byte for byte means that no empty block and no dimensions are added. Source and new
    // data differ in size and quality, so returning the source would fail too.
    EXPECT_EQ(withPictureMetadata(dir + "plain.jpg", encoded, QSize(20, 10)), encoded);
    EXPECT_EQ(metadataBlocksNotKept(dir + "plain.jpg", encoded, QSize(20, 10)), MetadataBlocks());
}

// ---- PNG ----

QByteArray pngChunkBytes(const QByteArray& type, const QByteArray& data)
{
    // The checksum covers type and data together, but the length written in front counts the data
    // alone.
    const QByteArray body = type + data;
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    QByteArray crc(4, '\0');
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return out + body + crc;
}

// The PNG with a chunk put right after its header.
QByteArray withPngChunk(const QByteArray& png, const QByteArray& chunk)
{
    // 33 bytes in all: the signature, the frame of the first chunk and its 13 bytes of data. A
    // second chunk put in the same way lands before the first.
    constexpr qsizetype afterHeader = 8 + 12 + 13;
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

// The two zero bytes are the end of the name and the compression method. With an empty name the
// data begin with them, which PNG does not allow, as a name needs at least one character.
QByteArray iccpData(const QByteArray& name, const QByteArray& profile)
{
    QByteArray packed = qCompress(profile).mid(4); // a zlib stream after Qt's length
    return name + QByteArray(2, '\0') + packed;
}

// Looking a text up by its keyword would not show that it is there twice, hence the count; each
// comparison adds 0 or 1.
int textsNamed(const PngFile& png, const QByteArray& keyword)
{
    int count = 0;
    for (const PngText& text : png.texts) {
        count += text.keyword == keyword;
    }
    return count;
}

TEST(PictureMetadata, APngKeepsItsColoursAndTextsInChunksEveryReaderTakes)
{
    const QByteArray profile = cameraProfile();
    // A profile different from the camera's takes the part of the one an encoder adds by itself,
    // so a mix-up of the two is visible.
    const QByteArray otherProfile = QColorSpace(QColorSpace::SRgb).iccProfile();
    struct Case {
        const char* what;
        QByteArray source;
        QByteArray encoded; // as the encoder made it, maybe with colours and texts of its own
        std::function<void(const PngFile&)> holds;
    } cases[] = {
        { "a profile written with an empty name, as earlier versions did",
            withPngChunk(writePngWithLibpng(plain(), false), pngChunkBytes("iCCP", iccpData("", profile))),
            writePngWithLibpng(plain(), false),
            [&](const PngFile& png) {
                EXPECT_TRUE(png.hasProfile);
                // An empty name cannot be carried over as it is, so the profile gets this one in
                // its place while its bytes stay the same.
                EXPECT_EQ(png.profileName, "ICC profile");
                EXPECT_EQ(png.profile, profile);
            } },
        { "a named profile, where the encoder wrote another",
            writePngWithLibpng(plain(), false, "Scanner RGB", profile),
            writePngWithLibpng(plain(), false, "Qt sRGB", otherProfile),
            [&](const PngFile& png) {
                // The source's profile replaces the encoder's, name included. A PNG may hold only
                // one.
                EXPECT_EQ(png.profileName, "Scanner RGB");
                EXPECT_EQ(png.profile, profile);
            } },
        { "sRGB and gamma chunks instead of a profile",
            withPngChunk(withPngChunk(writePngWithLibpng(plain(), false),
                             pngChunkBytes("gAMA", QByteArray::fromHex("0000b18f"))),
                pngChunkBytes("sRGB", QByteArray(1, '\0'))),
            writePngWithLibpng(plain(), false),
            [&](const PngFile& png) {
                // Both chunks have to stay chunks, and no profile may be made up from them. The
                // gamma bytes 0000b18f are 45455, which PNG reads as 0.45455.
                EXPECT_TRUE(png.hasSrgb);
                EXPECT_TRUE(png.hasGamma);
                EXPECT_FALSE(png.hasProfile);
            } },
        { "texts, where the encoder wrote its own",
            writePngWithLibpng(
                plain(), false, {}, {}, { { "Author", "Wenzel Brack" }, { "Title", "Harbour" } }),
            writePngWithLibpng(plain(), false, {}, {}, { { "Author", "someone else" } }),
            [&](const PngFile& png) {
                // The source's author takes the place of the encoder's. A count of 2 would mean
                // that both were written under the same keyword.
                EXPECT_EQ(textsNamed(png, "Author"), 1);
                EXPECT_EQ(png.text("Author"), "Wenzel Brack");
                EXPECT_EQ(png.text("Title"), "Harbour");
            } },
    };
    const QString dir = freshDir("metadata-png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw(dir + "source.png", c.source);
        // Here the question is put with the very data to be written, not with a small sample. No
        // case may lose anything, so the call below passes no consent and would throw otherwise.
        EXPECT_EQ(metadataBlocksNotKept(dir + "source.png", c.encoded, plain().size()), MetadataBlocks());
        const PngFile written
            = readPngWithLibpng(withPictureMetadata(dir + "source.png", c.encoded, plain().size()));
        ASSERT_TRUE(written.ok) << written.error.toStdString();
        // libpng may skip a chunk it objects to and still report success, so the list of warnings
        // has to be empty as well.
        EXPECT_EQ(written.warnings, QStringList()) << "libpng takes every chunk";
        c.holds(written);
    }
}

} // namespace
} // namespace vx
