/*
 * Checks that a changed picture can be written over the file it came from without losing what that
 * file held. Each test builds its files in a fresh folder, runs the real load and write functions
 * on them, and reads the result back, partly through Exiv2 and libpng so that the code under test
 * does not vouch for itself. The metadata helpers work as a pair: one plants known tags and a
 * profile before the write, the other fetches the profile afterwards for comparison. The remaining
 * tests cover a write that fails, the damage and page count reported on loading, and the sample
 * depth.
 */
#include "imaging/PictureWriteBack.h"

#include "common/FileError.h"
#include "imaging/PictureWriter.h"
#include "platform/ScriptedPrompter.h"
#include "support/KeptPictures.h"
#include "support/PictureKinds.h"
#include "support/QuadrantPicture.h"
#include "support/TestEnv.h"

#include <QColorSpace>
#include <QDir>
#include <QTransform>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

namespace vx {
namespace {

// A colour profile as cameras and scanners embed it.
QByteArray fakeProfile()
{
    // Called both when the profile is planted and when it is compared, so the two calls have to
    // give the same bytes.
    return QColorSpace(QColorSpace::SRgb).iccProfile();
}

// Gives a picture file the metadata of a camera: EXIF (date, model,
// orientation 6), an XMP title, an IPTC keyword and a colour profile.
void addCameraMetadata(const QString& path)
{
    // Sets up Exiv2's XMP toolkit before any XMP is handled. The helper runs once for each case,
    // and repeating the call is harmless.
    Exiv2::XmpParser::initialize();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    // Starts from the tags the file already has, because a TIFF describes its pixels in the same
    // tags. XMP and IPTC start empty instead.
    Exiv2::ExifData exif = image->exifData();
    exif["Exif.Image.Model"] = test::kCameraModel;
    // The cast makes Exiv2 store an unsigned short, the type EXIF defines for this tag. A plain
    // int would be stored as a signed long.
    exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Photo.DateTimeOriginal"] = test::kCameraDate;
    image->setExifData(exif);
    Exiv2::XmpData xmp;
    xmp["Xmp.dc.title"] = test::kCameraTitle;
    image->setXmpData(xmp);
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.Keywords"] = test::kCameraKeyword;
    image->setIptcData(iptc);
    const QByteArray profile = fakeProfile();
    Exiv2::DataBuf buffer(reinterpret_cast<const Exiv2::byte*>(profile.constData()), long(profile.size()));
    // The false skips Exiv2's own check of the profile data.
    image->setIccProfile(buffer, false);
    // Up to here the changes exist only in memory; this call puts them into the file.
    image->writeMetadata();
}

// Returns an empty array when the file has no profile, so a lost profile shows up as a failed
// comparison. The bytes are copied into the result because the buffer belongs to the image object,
// which is gone after the return.
QByteArray iccOf(const QString& path)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    if (!image->iccProfileDefined()) {
        return {};
    }
    const Exiv2::DataBuf* icc = image->iccProfile();
    return QByteArray(reinterpret_cast<const char*>(icc->pData_), qsizetype(icc->size_));
}

// Written back in the format it holds, with the metadata where the format
// carries it: the camera's tags, the new size and orientation 1.
TEST(PictureWriteBack, KeepsTheFormatAndTheMetadataOfEveryKind)
{
    const QString dir = test::freshDir("writeback-kinds");
    // The sides differ so that a quarter turn can be seen from the size alone: 60 by 40 becomes 40
    // by 60.
    const QImage picture = test::quadrantPicture(60, 40);
    struct Case {
        const char* name;
        QByteArray data;
        PictureFormat format;
        bool metadata; // the format carries EXIF, XMP, IPTC and a colour profile
    } cases[] = {
        { "photo.jpg", encodeJpeg(picture, 95), PictureFormat::Jpeg, true },
        { "screen.png", encodePng(picture), PictureFormat::Png, true },
        { "scan.tif", encodeTiffLzw(picture), PictureFormat::Tiff, true },
        { "paint.bmp", encodeBmp(picture, 24), PictureFormat::Bmp, false },
        { "icon.gif", encodeGif8(picture), PictureFormat::Gif, false },
        // Its content decides, not its name.
        { "named-wrongly.jpg", encodePng(picture), PictureFormat::Png, true },
    };
    const QImage turned = picture.transformed(QTransform().rotate(90));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + c.name;
        test::writeRaw(path, c.data);
        // The tags are added to the finished file, since the helper opens it by path. BMP and GIF
        // are left as encoded.
        if (c.metadata) {
            addCameraMetadata(path);
        }
        writePictureBack(turned, path, JpegQualityFactor::Factor2);
        EXPECT_EQ(sniffPictureFormat(path), c.format);
        // QImage equality compares the pixel format too, so the picture read is brought to a fixed
        // one before it is compared.
        const QImage back = loadPicture(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(back.size(), QSize(40, 60)) << "shown as written: orientation 1";
        // JPEG is lossy, so its pixels cannot be expected to match exactly; its size, format and
        // metadata are still checked.
        if (c.format != PictureFormat::Jpeg) {
            QImage pixels = back; // the colour profile kept is checked below
            // Equality also compares colour spaces, and a file with an embedded profile may come
            // back with another one than the picture in memory has.
            pixels.setColorSpace(turned.colorSpace());
            EXPECT_EQ(pixels, turned);
        }
        // Files of earlier cases are still in the folder, so the list is narrowed to names
        // containing this one instead of counting everything.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files).filter(c.name).size(), 1) << "no temporary file left";
        if (!c.metadata) {
            continue;
        }
        const test::ReadMetadata meta = test::readMetadata(path);
        EXPECT_EQ(meta.exif("Exif.Photo.DateTimeOriginal"), test::kCameraDate);
        EXPECT_EQ(meta.exif("Exif.Image.Model"), test::kCameraModel);
        // The file said 6 before. The pixels are now stored already turned, so keeping 6 would
        // make a viewer turn them a second time.
        EXPECT_EQ(meta.exif("Exif.Image.Orientation"), "1");
        // The helper plants no pixel dimensions; 40 and 60 are the size of the turned picture.
        EXPECT_EQ(meta.exif("Exif.Photo.PixelXDimension"), "40");
        EXPECT_EQ(meta.exif("Exif.Photo.PixelYDimension"), "60");
        // Exiv2 gives a title together with its language qualifier, so the text is searched for
        // instead of compared whole.
        EXPECT_NE(meta.xmp("Xmp.dc.title").find(test::kCameraTitle), std::string::npos);
        EXPECT_EQ(meta.iptc("Iptc.Application2.Keywords"), test::kCameraKeyword);
        EXPECT_EQ(iccOf(path), fakeProfile());
    }
}

// The file has a picture's name but holds plain text. The write has to throw, and the unchanged
// bytes and the single folder entry show that nothing was replaced or left beside it.
TEST(PictureWriteBack, AFailureLeavesTheFileAsItWas)
{
    const QString dir = test::freshDir("writeback-fails");
    const QString path = dir + "notes.jpg";
    test::writeRaw(path, "not a picture at all");
    EXPECT_THROW(writePictureBack(test::quadrantPicture(8, 8), path, JpegQualityFactor::Factor4), FileError);
    EXPECT_EQ(test::readRaw(path), "not a picture at all");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList { "notes.jpg" });
}

// What a write-back must know: damage and further pages.
TEST(PictureWriteBack, KnowsDamageAndPagesBeforeAnythingIsWritten)
{
    const QString dir = test::freshDir("writeback-original");
    const QImage picture = test::quadrantPicture(60, 40);
    // Each damaged or multi-page file has an intact, single-page partner of the same format, so a
    // report that is always given would fail as surely as one that is missing.
    test::writeRaw(dir + "cut.jpg", test::cutOffJpeg(picture, 0.5));
    test::writeRaw(dir + "whole.jpg", encodeJpeg(picture, 95));
    test::writeRaw(dir + "two.tif", test::twoPageTiff(picture, picture));
    test::writeRaw(dir + "one.tif", encodeTiffLzw(picture));
    test::writeRaw(dir + "two.gif", test::twoPictureGif(picture));
    test::writeRaw(dir + "one.gif", encodeGif8(picture));
    const struct {
        const char* name;
        bool damaged;
        int pages;
    } cases[] = { { "cut.jpg", true, 1 }, { "whole.jpg", false, 1 }, { "two.tif", false, 2 },
        { "one.tif", false, 1 }, { "two.gif", false, 2 }, { "one.gif", false, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureOriginal original;
        // The full 60 by 40 is expected even of the cut file: missing rows do not shrink the
        // picture.
        EXPECT_EQ(loadPictureForChange(dir + c.name, &original).size(), picture.size());
        EXPECT_EQ(!original.damage.isEmpty(), c.damaged) << original.damage.toStdString();
        EXPECT_EQ(original.pages, c.pages);
        // The text for the user follows damage alone. A second page, as in two.tif, must not
        // produce it.
        EXPECT_EQ(damagedPictureText("ENGLISH", dir + c.name, original).isEmpty(), !c.damaged);
    }
    // An animation is asked about in its own words.
    {
        PictureOriginal animation;
        loadPictureForChange(dir + "two.gif", &animation);
        ScriptedPrompter prompter;
        // The answer is queued before the call that asks. With No, the confirmation has to return
        // false.
        prompter.answerButton(PromptButton::No);
        EXPECT_FALSE(confirmWriteBack("ENGLISH", "Vilmorix", dir + "two.gif", animation));
        // Both numbers come from the page count: 2 pictures in all, less the one that is shown,
        // leaves 1 to be lost.
        EXPECT_EQ(prompter.messages(),
            QStringList { dir + "two.gif\n\nThis GIF file is an animation of 2 pictures. Only the first picture "
                                "is shown and changed; saving writes it alone over the file, and the other 1 "
                                "pictures are lost.\n\nSave it anyway?" });
    }
    PictureOriginal cut;
    loadPictureForChange(dir + "cut.jpg", &cut);
    EXPECT_EQ(damagedPictureText("GERMAN", dir + "cut.jpg", cut),
        dir + "cut.jpg\n\nDer untere Teil dieses Bildes fehlt: die Datei endet zu früh. Was fehlt, wird grau "
              "gezeigt.");
}

// The bits per sample the file states, read by libpng from a PNG and by
// Exiv2 from a TIFF's first directory.
int storedBitsPerSample(const QString& path)
{
    const QByteArray data = test::readRaw(path);
    // Anything without the PNG signature is taken for a TIFF, so the helper suits these two
    // formats only.
    if (data.startsWith("\x89PNG")) {
        return test::readPngWithLibpng(data).bitDepth;
    }
    const test::ReadMetadata meta = test::readMetadata(path);
    // With several samples the tag reads like "16 16 16"; stoi stops at the first space and gives
    // 16.
    return std::stoi(meta.exif("Exif.Image.BitsPerSample"));
}

// Step 1's turn writes the picture it read: of 16 bits per colour channel
// where the file had them.
TEST(PictureWriteBack, SixteenBitsPerColourChannelStayWhenTurned)
{
    const QString dir = test::freshDir("writeback-deep");
    struct Case {
        const char* name;
        QImage picture;
        const char* format;
    } cases[] = {
        { "deep.png", test::deepPicture(QImage::Format_RGBX64, 6, 4), "png" },
        { "deep-alpha.png", test::deepPicture(QImage::Format_RGBA64, 6, 4), "png" },
        { "deep-grey.png", test::deepPicture(QImage::Format_Grayscale16, 6, 4), "png" },
        { "deep.tif", test::deepPicture(QImage::Format_RGBX64, 6, 4), "tiff" },
        { "deep-alpha.tif", test::deepPicture(QImage::Format_RGBA64, 6, 4), "tiff" },
        { "deep-grey.tif", test::deepPicture(QImage::Format_Grayscale16, 6, 4), "tiff" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + c.name;
        test::writeRaw(path, test::encodedByQt(c.picture, c.format));
        // Makes sure the input really is deep. Without this, the same check after the write would
        // not show that the depth was kept.
        ASSERT_EQ(storedBitsPerSample(path), 16);
        PictureOriginal original;
        const QImage picture = loadPictureForChange(path, &original);
        EXPECT_EQ(original.bitsPerChannel, 16);
        writePictureBack(picture.transformed(QTransform().rotate(90)), path, JpegQualityFactor::Factor2);
        EXPECT_EQ(storedBitsPerSample(path), 16);
        const QImage back = loadPicture(path);
        const QImage expected = c.picture.transformed(QTransform().rotate(90));
        ASSERT_EQ(back.size(), expected.size());
        // The 6 by 4 picture is 4 by 6 after the turn, so column 1, row 4 exists; it comes from
        // column 4, row 2 of the original. The comparison uses 16-bit channels, as 8-bit colours
        // would hide a loss of the lower bits.
        EXPECT_EQ(back.pixelColor(1, 4).rgba64(), expected.pixelColor(1, 4).rgba64());
    }
    // The counterpart: an ordinary PNG must be reported with 8 bits, so that 16 is not simply what
    // every file gets.
    PictureOriginal shallow;
    test::writeRaw(dir + "shallow.png", encodePng(test::quadrantPicture(6, 4)));
    loadPictureForChange(dir + "shallow.png", &shallow);
    EXPECT_EQ(shallow.bitsPerChannel, 8);
}

} // namespace
} // namespace vx
