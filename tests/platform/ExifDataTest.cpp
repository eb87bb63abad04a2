/*
 * Checks reading dates, size and orientation from a picture's EXIF block, and copying that block
 * from one JPEG to another. The helpers first write a plain one-colour JPEG and then let Exiv2 add
 * the tags, so the reader under test meets a block that a different library wrote. The copy tests
 * compare raw bytes and the non-metadata segments before and after, which shows that the pixels
 * were not compressed again and that a failed copy changed nothing.
 */
#include "platform/ExifData.h"

#include "common/FileFixtures.h"
#include "platform/JpegIO.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QtEndian>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;

QImage flat(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Writes EXIF tags (and optionally an embedded preview) into a JPEG the way a
// camera or another program would.
void addExif(const QString& path, const Tags& tags, bool withPreview = false)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    // Reading comes first because writeMetadata stores the set held in memory; without it,
    // metadata already in the file would be lost.
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    for (const auto& [key, value] : tags) {
        // The index operator adds the key when it is absent, and the text is parsed into the type
        // that belongs to that key, so "6" for an orientation is stored as a number.
        exif[key] = value;
    }
    if (withPreview) {
        const QByteArray preview = vx::encodeJpeg(flat(160, 120, qRgb(0, 0, 255)), 80);
        Exiv2::ExifThumb(exif).setJpegThumbnail(
            reinterpret_cast<const Exiv2::byte*>(preview.constData()), long(preview.size()));
    }
    image->writeMetadata();
}

// The name is appended directly, so freshDir must return a path ending in a slash. With no tags
// and no preview, Exiv2 never touches the file, which is how a JPEG without EXIF is made.
QString jpegWithExif(const QString& name, const Tags& tags, bool withPreview = false)
{
    const QString path = vx::test::freshDir(QStringLiteral("exif")) + name;
    vx::writeJpeg(flat(320, 240, qRgb(200, 120, 40)), path, 90);
    if (!tags.empty() || withPreview) {
        addExif(path, tags, withPreview);
    }
    return path;
}

// Exiv2 hands back an empty buffer when there is no preview, so the size alone decides.
bool hasEmbeddedPreview(const QString& path)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    return Exiv2::ExifThumbC(image->exifData()).copy().size_ > 0;
}

// Everything of a JPEG but its APPn and comment segments: the tables, the
// frame header and the entropy-coded image data.
QByteArray imageSegments(const QByteArray& jpeg)
{
    // The two bytes of the start marker carry no length field, so they are kept here and the walk
    // begins behind them.
    QByteArray kept = jpeg.left(2);
    qsizetype pos = 2;
    // Four bytes are needed to read on: two for the marker and two for the length.
    while (pos + 4 <= jpeg.size()) {
        const auto marker = static_cast<uchar>(jpeg[pos + 1]);
        // Start of scan: the compressed data after it has no overall length, so the rest is taken
        // whole and the walk ends.
        if (marker == 0xDA) {
            return kept + jpeg.mid(pos);
        }
        // The length counts its own two bytes but not the marker. A stored length of 16 therefore
        // means a step of 18 bytes to the next segment.
        const int length = qFromBigEndian<quint16>(jpeg.constData() + pos + 2);
        const bool metadata = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        if (!metadata) {
            kept += jpeg.mid(pos, 2 + length);
        }
        pos += 2 + length;
    }
    // No scan was reached. Two such results would compare equal, so a caller must also check that
    // the result is not empty.
    return {};
}

TEST(ExifData, DateFallsBackFromTakenToChangedToDigitised)
{
    // Three different days, so the resulting text tells which tag was used: 2021:07:04 can only
    // come out as 04.07.2021.
    const std::string taken = "2021:07:04 13:45:10";
    const std::string changed = "2022:01:02 08:00:00";
    const std::string digitised = "2020:05:06 09:10:11";
    struct Case {
        const char* name;
        Tags tags;
        std::string text;
    } cases[] = {
        { "all three",
            { { "Exif.Photo.DateTimeOriginal", taken }, { "Exif.Image.DateTime", changed },
                { "Exif.Photo.DateTimeDigitized", digitised } },
            "04.07.2021" },
        { "changed and digitised",
            { { "Exif.Image.DateTime", changed }, { "Exif.Photo.DateTimeDigitized", digitised } },
            "02.01.2022" },
        { "digitised only", { { "Exif.Photo.DateTimeDigitized", digitised } }, "06.05.2020" },
        { "zero placeholder skipped",
            { { "Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00" },
                { "Exif.Photo.DateTimeDigitized", digitised } },
            "06.05.2020" },
        { "blank placeholder skipped",
            { { "Exif.Photo.DateTimeOriginal", "    :  :     :  :  " }, { "Exif.Image.DateTime", changed } },
            "02.01.2022" },
        { "dashes in the date", { { "Exif.Photo.DateTimeOriginal", "2019-03-08 10:00:00" } }, "08.03.2019" },
        { "date without time", { { "Exif.Photo.DateTimeOriginal", "2018:12:31" } }, "31.12.2018" },
        { "no date at all", { { "Exif.Image.Make", "Camera" } }, "" },
    };
    for (const auto& c : cases) {
        const vx::ExifData exif = vx::ExifData::read(jpegWithExif(QStringLiteral("dated.jpg"), c.tags));
        // The block counts as present even when it holds no date, as in the last case with only a
        // camera make.
        EXPECT_TRUE(exif.present) << c.name;
        EXPECT_EQ(exif.dateText().toStdString(), c.text) << c.name;
        EXPECT_EQ(exif.date().isValid(), !c.text.empty()) << c.name;
    }

    // The fallback affects only the combined date; the three fields must each keep their own tag's
    // value, time included.
    const vx::ExifData all = vx::ExifData::read(jpegWithExif(QStringLiteral("all.jpg"), cases[0].tags));
    EXPECT_EQ(all.dateTimeOriginal, QDateTime(QDate(2021, 7, 4), QTime(13, 45, 10)));
    EXPECT_EQ(all.dateTime, QDateTime(QDate(2022, 1, 2), QTime(8, 0)));
    EXPECT_EQ(all.dateTimeDigitized, QDateTime(QDate(2020, 5, 6), QTime(9, 10, 11)));
}

TEST(ExifData, SizeAndOrientation)
{
    struct Case {
        const char* name;
        Tags tags;
        QSize size;
        int orientation;
    } cases[] = {
        { "photo dimensions",
            { { "Exif.Photo.PixelXDimension", "4000" }, { "Exif.Photo.PixelYDimension", "3000" },
                { "Exif.Image.Orientation", "6" } },
            { 4000, 3000 }, 6 },
        { "primary image dimensions",
            { { "Exif.Image.ImageWidth", "640" }, { "Exif.Image.ImageLength", "480" } }, { 640, 480 }, 1 },
        { "none", { { "Exif.Image.Make", "Camera" } }, {}, 1 },
        { "orientation out of range", { { "Exif.Image.Orientation", "9" } }, {}, 1 },
    };
    for (const auto& c : cases) {
        const vx::ExifData exif = vx::ExifData::read(jpegWithExif(QStringLiteral("sized.jpg"), c.tags));
        // The empty size in the table is a default QSize, which is -1 x -1 and invalid, so a
        // missing dimension must not turn into 0 x 0.
        EXPECT_EQ(exif.pixelSize, c.size) << c.name;
        // Orientations run from 1 to 8; a missing one and the 9 in the table both fall back to 1.
        EXPECT_EQ(exif.orientation, c.orientation) << c.name;
    }
}

TEST(ExifData, FilesWithoutReadableExifGiveAnEmptyResult)
{
    const QString dir = vx::test::freshDir(QStringLiteral("exif"));
    // An EXIF segment whose TIFF directory is cut off.
    static const char brokenExif[] = "\xFF\xD8\xFF\xE1\x00\x10"
                                     "Exif\0\0"
                                     "II*\0"
                                     "\xFF\xFF";
    // The explicit length keeps the zeros inside the literal and drops only its final terminator.
    // The segment declares 16 bytes but just 14 are there. The literal is split after x10 because
    // the E of Exif would otherwise be read as another hex digit.
    vx::test::writeRaw(dir + "garbage.jpg", QByteArray(brokenExif, sizeof brokenExif - 1));
    // Long enough for every format probe, and matching none of them.
    vx::test::writeRaw(dir + "text.jpg", QByteArray("plain words, not a picture of any kind. ").repeated(8));
    // The last entry is the folder itself, which exists but cannot be read as a file.
    const QString paths[] = { jpegWithExif(QStringLiteral("plain.jpg"), {}), dir + "missing.jpg",
        dir + "garbage.jpg", dir + "text.jpg", dir };
    for (const QString& path : paths) {
        vx::ExifData exif;
        // The result is assigned inside the check, so the defaults below are tested on what read
        // returned and not on a fresh object.
        ASSERT_NO_THROW(exif = vx::ExifData::read(path)) << path.toStdString();
        EXPECT_FALSE(exif.present) << path.toStdString();
        EXPECT_FALSE(exif.date().isValid());
        EXPECT_TRUE(exif.dateText().isEmpty());
        EXPECT_FALSE(exif.pixelSize.isValid());
        EXPECT_EQ(exif.orientation, 1);
    }
}

TEST(ExifData, CopyCarriesTheBlockButNotThePreviewAndKeepsTheImageData)
{
    const QString source = jpegWithExif(QStringLiteral("source.jpg"),
        { { "Exif.Photo.DateTimeOriginal", "2021:07:04 13:45:10" }, { "Exif.Image.Make", "Camera" } }, true);
    ASSERT_TRUE(hasEmbeddedPreview(source));
    // This must be a different folder from the source's, since the listing at the end expects the
    // target alone.
    const QString target = vx::test::freshDir(QStringLiteral("exif")) + "_THUMB_source.jpg";
    vx::writeJpeg(flat(93, 70, qRgb(10, 200, 30)), target, vx::jpegQuality(vx::JpegQualityFactor::Factor4));
    const QByteArray before = vx::test::readRaw(target);

    ASSERT_TRUE(vx::copyExifBlock(source, target));

    const QByteArray after = vx::test::readRaw(target);
    // Guards the next comparison: a copy that did nothing would also leave the image segments
    // equal.
    EXPECT_NE(after, before);
    EXPECT_EQ(imageSegments(after), imageSegments(before));
    EXPECT_FALSE(imageSegments(before).isEmpty());
    const vx::ExifData exif = vx::ExifData::read(target);
    EXPECT_EQ(exif.dateTimeOriginal, QDateTime(QDate(2021, 7, 4), QTime(13, 45, 10)));
    EXPECT_FALSE(hasEmbeddedPreview(target));
    EXPECT_TRUE(hasEmbeddedPreview(source));
    EXPECT_EQ(vx::decodeJpeg(target).size(), QSize(93, 70));
    // A leftover temporary file beside the target would show up here.
    EXPECT_EQ(vx::test::everyEntry(QFileInfo(target).path()), QStringList { "_THUMB_source.jpg" });
}

TEST(ExifData, FailedCopyLeavesTheTargetUntouched)
{
    const QString dir = vx::test::freshDir(QStringLiteral("exif"));
    const QString withExif = jpegWithExif(QStringLiteral("with.jpg"), { { "Exif.Image.Make", "Camera" } });
    const QString withoutExif = jpegWithExif(QStringLiteral("without.jpg"), {});
    const QString jpegTarget = dir + "target.jpg";
    const QString textTarget = dir + "target.txt";
    const QString missingTarget = dir + "missing.jpg";
    struct Case {
        const char* name;
        QString source;
        QString target;
    } cases[] = {
        { "source without EXIF", withoutExif, jpegTarget },
        { "source missing", dir + "nothing.jpg", jpegTarget },
        { "target not a JPEG", withExif, textTarget },
        { "target missing", withExif, missingTarget },
    };
    for (const auto& c : cases) {
        // Both targets are written anew for each case, so damage done in one case cannot hide in
        // the next.
        vx::writeJpeg(flat(93, 70, qRgb(10, 200, 30)), jpegTarget, 95);
        vx::test::writeRaw(textTarget, "some text");
        const QByteArray before = vx::test::readRaw(c.target);
        EXPECT_FALSE(vx::copyExifBlock(c.source, c.target)) << c.name;
        EXPECT_EQ(vx::test::readRaw(c.target), before) << c.name;
    }
    // A failed copy must not create the missing target either.
    EXPECT_FALSE(QFileInfo::exists(missingTarget));
}

} // namespace
