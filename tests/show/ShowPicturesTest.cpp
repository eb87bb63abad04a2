/*
 * Checks how the pictures of a show are measured, rated, thumbnailed, previewed, named and tidied
 * up, using real files in scratch folders. Small helpers draw flat pictures, store them as JPEG or
 * PNG, set an EXIF date or forge a header. A picture then goes through MakeThumbnailFile,
 * ReadPictureFacts or JpegToBmp, and the result is read back from disk with the JPEG, EXIF and
 * listing helpers. The folder paths end in a slash, so file names are appended directly. Some
 * folder names are used more than once, so the exact listings rely on test::freshDir handing out
 * an empty folder. The program's error log is shared by the whole process, so it is checked by its
 * growth.
 */
#include "show/ShowPictures.h"

#include "common/Convert.h"
#include "common/ErrorLog.h"
#include "common/FileFixtures.h"
#include "common/Language.h"
#include "platform/ExifData.h"
#include "platform/JpegIO.h"
#include "support/OrientedPictures.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <optional>

namespace vx {
namespace {

QImage flat(int width, int height, QRgb colour = qRgb(0, 0, 0))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Stores the picture at quality 95 without chroma subsampling, so colour edges reach the code
// under test nearly as drawn. It returns the path so that a test can write and name a picture in
// one expression.
QString writePicture(const QString& path, const QImage& image)
{
    writeJpeg(image, path, 95, JpegSubsampling::S444);
    return path;
}

// Encodes in memory, which lets a test put PNG content under any file name, including a misleading
// one such as shot.jpg.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Rewrites the picture in place with a capture time in the EXIF form "yyyy:MM:dd HH:mm:ss". The
// metadata is read first, so that the write adds to what the file already holds and does not
// replace it with this single tag.
void setExifTaken(const QString& path, const char* when)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    image->exifData()["Exif.Photo.DateTimeOriginal"] = std::string(when);
    image->writeMetadata();
}

// A tiny JPEG whose frame header claims 20000 x 20000 pixels.
QByteArray forgedHugeJpeg()
{
    QByteArray jpeg = encodeJpeg(flat(16, 16), 90);
    // The baseline frame header starts with FF C0, then two bytes of length and one of precision,
    // so the height lies at offset 5 and the width at offset 7.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // JPEG stores sizes with the high byte first: 20000 is 0x4E20 and becomes 4E 20. Two bytes
    // replace two bytes, so the segment lengths stay right and only the claimed size changes.
    const char side[] = { char(20000 >> 8), char(20000 & 0xFF) };
    jpeg.replace(sof + 5, 2, side, 2);
    jpeg.replace(sof + 7, 2, side, 2);
    return jpeg;
}

// The same for a GIF (screen and picture), a header Qt reads without checks.
QByteArray forgedHugeGif()
{
    // The length 35 is passed explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00"
                   "\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        35);
    // Offsets 6 and 8 are the width and height of the screen, 24 and 26 those of the picture. GIF
    // stores them with the low byte first, so 20000 is written as 20 4E.
    for (const int offset : { 6, 8, 24, 26 }) {
        qToLittleEndian<quint16>(20000, gif.data() + offset);
    }
    return gif;
}

// Takes the weakest channel, so a high result means close to white: pure red gives 0 here,
// although its red channel is 255.
int brightness(QRgb pixel)
{
    return qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel)));
}

TEST(ShowPicturesTest, QualityRatingBandsOfBothRules)
{
    // Each pair of neighbouring values straddles a limit, and the limit itself belongs to the
    // lower band. By width the bands end at 30, 250, 400, 512 and 800; by sum they end at 100,
    // 400, 700, 896 and 1400. So 400 rates 50 as a width but 25 as a sum, and a moved limit or a
    // swapped < and <= fails at least one row.
    struct Case {
        int value;
        int byWidth;
        int bySum;
    } cases[] = {
        { 0, 5, 5 },
        { 30, 5, 5 },
        { 31, 25, 5 },
        { 100, 25, 5 },
        { 101, 25, 25 },
        { 250, 25, 25 },
        { 251, 50, 25 },
        { 400, 50, 25 },
        { 401, 75, 50 },
        { 512, 75, 50 },
        { 513, 90, 50 },
        { 700, 90, 50 },
        { 701, 90, 75 },
        { 800, 90, 75 },
        { 801, 100, 75 },
        { 896, 100, 75 },
        { 897, 100, 90 },
        { 1400, 100, 90 },
        { 1401, 100, 100 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QualityByWidth(c.value), c.byWidth) << c.value;
        EXPECT_EQ(QualityBySum(c.value), c.bySum) << c.value;
    }
}

// Adding rates a picture by its width (from the thumbnail run), loading a show
// by width plus height (from the header alone), so the two can differ.
TEST(ShowPicturesTest, APictureIsRatedDifferentlyWhenAddedAndWhenLoaded)
{
    // For 768 x 1024 the width 768 rates 90, while the sum 1792 is above 1400 and rates 100. For
    // 500 x 400 the width gives 75 and the sum 900 gives 90. The last two rows show that both
    // rules can also agree: 400 x 300 rates 50 by its width and 50 by its sum of 700.
    struct Case {
        int width;
        int height;
        int added;
        int loaded;
    } cases[] = {
        { 768, 1024, 90, 100 },
        { 500, 400, 75, 90 },
        { 1024, 768, 100, 100 },
        { 400, 300, 50, 50 },
    };
    const QString dir = test::freshDir(QStringLiteral("rating"));
    for (const Case& c : cases) {
        const QString picture = writePicture(dir + QStringLiteral("p%1x%2.jpg").arg(c.width).arg(c.height),
            flat(c.width, c.height, qRgb(90, 140, 60)));
        // The last argument is the folder for temporary files; here the show folder itself serves.
        const PictureFacts added = MakeThumbnailFile(picture, ShowThumbnailName(picture), dir);
        ASSERT_TRUE(added.ok) << added.error.toStdString();
        EXPECT_EQ(QualityByWidth(added.width), c.added) << c.width << "x" << c.height;
        const PictureFacts loaded = ReadPictureFacts(picture);
        ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
        EXPECT_EQ(QualityBySum(loaded.width + loaded.height), c.loaded) << c.width << "x" << c.height;
    }
}

TEST(ShowPicturesTest, ThumbnailNames)
{
    // The marker goes in front of the file name, not of the path, and inner dots and the letter
    // case of the extension stay as they are.
    EXPECT_EQ(ShowThumbnailName(QStringLiteral("/shows/Vilmora_0001/my.photo.JPG")),
        QStringLiteral("/shows/Vilmora_0001/_THUMB_my.photo.JPG"));
    // The plain form as long as it fits into the 255 bytes of a file name.
    const QString longest = QString(244, u'q') + ".jpg";
    // 244 letters and ".jpg" make 248 bytes, and the 7 of "_THUMB_" bring the name to exactly 255.
    EXPECT_EQ(ShowThumbnailFileName(longest), "_THUMB_" + longest);
}

// Names that leave no room for "_THUMB_" still give a thumbnail name the disk
// takes: shortened, never inside a character, with the picture's extension,
// the same for the same picture and apart for pictures that begin alike.
TEST(ShowPicturesTest, ThumbnailNamesOfLongPictureNamesFit)
{
    const QString umlauts = QString(125, QChar(0xFC)); // two bytes each
    // Outside the basic plane each of these characters is a surrogate pair in a QString, so 62 of
    // them are 124 QChars but 248 bytes. This row catches code that counts QChars instead of bytes
    // or cuts a pair in two.
    const QString high = QString::fromUtf8("\xf0\x9f\x8c\x85").repeated(62); // four bytes each
    struct Case {
        QString picture;
        QString extension;
    } cases[] = {
        { QString(245, u'r') + ".jpg", ".jpg" }, // one byte too many for the plain form
        { QString(251, u'p') + ".jpg", ".jpg" }, // 255 bytes
        { QString(250, u'p') + ".jpg", ".jpg" }, // 254 bytes
        { umlauts + ".JPG", ".JPG" }, // 254 bytes
        { high + ".png", ".png" }, // 252 bytes
        { "a." + QString(252, u'x'), "" }, // an "extension" too long to keep
        { QString(255, u'n'), "" },
    };
    QSet<QString> given;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.left(12).toStdString());
        // Guards the table: a picture name that the disk itself would refuse proves nothing about
        // its thumbnail.
        ASSERT_LE(QFile::encodeName(c.picture).size(), 255);
        const QString thumbnail = ShowThumbnailFileName(c.picture);
        const QByteArray bytes = QFile::encodeName(thumbnail);
        EXPECT_LE(bytes.size(), 255);
        EXPECT_GE(bytes.size(), 240) << "as much of the picture's name as fits";
        // Half a surrogate pair cannot be encoded, so a name cut inside such a character would
        // come back from the round trip changed.
        EXPECT_EQ(QFile::decodeName(bytes), thumbnail) << "cut between characters";
        // The shortened form is marked by "~" where the plain form has "_", so the two forms
        // cannot collide, whatever follows the marker.
        EXPECT_TRUE(thumbnail.startsWith("_THUMB~" + c.picture.left(20)));
        EXPECT_TRUE(thumbnail.endsWith(c.extension));
        // A picture named like the shortened name's end has a thumbnail of its own.
        const QString tail = thumbnail.mid(7);
        // Dropping the 7 characters of "_THUMB~" leaves at most 248 bytes, so this name still fits
        // the plain form. Both thumbnail names then differ only in "~" against "_". They are
        // compared without regard to case because some file systems ignore it.
        EXPECT_EQ(ShowThumbnailFileName(tail), "_THUMB_" + tail);
        EXPECT_NE(ShowThumbnailFileName(tail).toCaseFolded(), thumbnail.toCaseFolded());
        EXPECT_EQ(
            ShowThumbnailName("/shows/Brindelux_0002/" + c.picture), "/shows/Brindelux_0002/" + thumbnail);
        given.insert(thumbnail);

        // A picture that differs only at its end gets a thumbnail of its own.
        QString other = c.picture;
        // The last character of the base name, just before the kept extension. That part is the
        // first to be lost when a name is shortened, so the shortened name has to depend on the
        // whole picture name and not just on its visible beginning.
        const qsizetype last = other.size() - c.extension.size() - 1;
        // A character made of a surrogate pair is replaced as a whole, two units by one; otherwise
        // the changed name would contain half a character.
        other.replace(
            other[last].isLowSurrogate() ? last - 1 : last, other[last].isLowSurrogate() ? 2 : 1, u'Z');
        EXPECT_NE(ShowThumbnailFileName(other), thumbnail);
    }
    // No two rows share a thumbnail, not even the two names that differ only by one "p" more or
    // less.
    EXPECT_EQ(std::size_t(given.size()), std::size(cases));

    // Written and found again on a real disk.
    const QString dir = test::freshDir(QStringLiteral("long-thumb"));
    // This name takes all 255 bytes, so the plain thumbnail name would be refused by the disk. The
    // 30 x 20 picture is enlarged: 70 * 30 / 20 gives a width of 105.
    const QString picture = writePicture(dir + cases[1].picture, flat(30, 20));
    const PictureFacts facts = MakeThumbnailFile(picture, ShowThumbnailName(picture), dir);
    ASSERT_TRUE(facts.ok) << facts.error.toStdString();
    EXPECT_EQ(readJpegHeader(ShowThumbnailName(picture)).size(), QSize(105, 70));
}

// Follows one dated picture through the whole run: the returned facts, the files left on disk, the
// format of the thumbnail and its pixels. The picture is black, so the white marks stand out
// against it.
TEST(ShowPicturesTest, ThumbnailIs70HighWithWhiteMarksAnd422AndTheExifBlock)
{
    const QString dir = test::freshDir(QStringLiteral("thumb"));
    // Temporary files get a folder of their own here, so that anything left behind shows in its
    // listing.
    const QString temp = test::freshDir(QStringLiteral("temp"));
    const QString picture = writePicture(dir + QStringLiteral("sunset.jpg"), flat(300, 200));
    setExifTaken(picture, "2021:07:04 13:45:10");
    const QString thumbnail = ShowThumbnailName(picture);

    const PictureFacts facts = MakeThumbnailFile(picture, thumbnail, temp);

    ASSERT_TRUE(facts.ok) << facts.error.toStdString();
    EXPECT_TRUE(facts.error.isEmpty());
    EXPECT_EQ(facts.width, 300);
    EXPECT_EQ(facts.height, 200);
    EXPECT_EQ(facts.dateText, QStringLiteral("04.07.2021"));
    // The facts name the picture itself as the file that was used, not a temporary copy.
    EXPECT_EQ(facts.usedPath, picture);
    EXPECT_EQ(test::everyEntry(dir),
        QStringList({ QStringLiteral("_THUMB_sunset.jpg"), QStringLiteral("sunset.jpg") }));
    EXPECT_TRUE(test::everyEntry(temp).isEmpty());

    const JpegHeader header = readJpegHeader(thumbnail);
    EXPECT_EQ(header.size(), QSize(105, 70));
    EXPECT_EQ(header.subsampling, JpegSubsampling::S422);
    // The date is read from the thumbnail's own EXIF data, which proves that the block was carried
    // over from the picture.
    EXPECT_EQ(ExifData::read(thumbnail).dateText(), QStringLiteral("04.07.2021"));

    const QImage image = decodeJpeg(thumbnail);
    // The marks sit in the bottom left and top right corners. The limits of 200 and 40 leave room
    // for JPEG losses around such small details.
    for (const QPoint mark : { QPoint(0, 69), QPoint(1, 68), QPoint(103, 0), QPoint(104, 1) }) {
        EXPECT_GT(brightness(image.pixel(mark)), 200) << mark.x() << "," << mark.y();
    }
    // The two other corners and points four pixels inside the marked ones must stay dark, so marks
    // that are too large or in the wrong corner are noticed.
    for (const QPoint plain :
        { QPoint(0, 0), QPoint(104, 69), QPoint(4, 65), QPoint(99, 4), QPoint(52, 35) }) {
        EXPECT_LT(qGray(image.pixel(plain)), 40) << plain.x() << "," << plain.y();
    }
}

TEST(ShowPicturesTest, ThumbnailWidthKeepsTheAspectWithHalvesToEven)
{
    struct Case {
        int width;
        int height;
        // The width is 70 * width / height, rounded to the nearest whole number, with an exact
        // half going to the even neighbour. So 1 x 4 gives 17.5 and becomes 18, while 3 x 4 gives
        // 52.5 and becomes 52, where rounding halves up would give 53.
        int thumbnailWidth;
    } cases[] = {
        { 300, 200, 105 },
        { 2000, 1500, 93 }, // decoded at a reduced scale
        { 768, 1024, 52 }, // 52.5
        { 1, 4, 18 }, // 17.5
        { 3, 4, 52 }, // 52.5
        { 1, 28, 2 }, // 2.5
        { 1, 1000, 1 }, // 0.07, but never narrower than one pixel
        { 400, 10, 2800 },
    };
    const QString dir = test::freshDir(QStringLiteral("aspect"));
    for (const Case& c : cases) {
        // Red on the left, blue on the right: a mirrored or garbled reduction shows.
        QImage image = flat(c.width, c.height, qRgb(220, 0, 0));
        for (int y = 0; y < c.height; ++y) {
            // With a width of 1 the blue part starts at column 0 and covers the whole picture, so
            // the colour check below leaves such pictures out.
            for (int x = c.width / 2; x < c.width; ++x) {
                image.setPixel(x, y, qRgb(0, 0, 220));
            }
        }
        const QString picture = writePicture(dir + QStringLiteral("p.jpg"), image);
        const QString thumbnail = dir + QStringLiteral("t.jpg");
        const PictureFacts facts = MakeThumbnailFile(picture, thumbnail, dir);
        ASSERT_TRUE(facts.ok) << facts.error.toStdString();
        const QImage made = decodeJpeg(thumbnail);
        ASSERT_EQ(made.size(), QSize(c.thumbnailWidth, 70)) << c.width << "x" << c.height;
        if (c.width >= 2 && c.thumbnailWidth >= 8) {
            // Samples at a quarter and three quarters of the width in the middle row, clear of the
            // corner marks and of the seam between the colours.
            const QRgb left = made.pixel(c.thumbnailWidth / 4, 35);
            const QRgb right = made.pixel(c.thumbnailWidth * 3 / 4, 35);
            EXPECT_GT(qRed(left), 150) << c.width << "x" << c.height;
            EXPECT_LT(qBlue(left), 70) << c.width << "x" << c.height;
            EXPECT_GT(qBlue(right), 150) << c.width << "x" << c.height;
            EXPECT_LT(qRed(right), 70) << c.width << "x" << c.height;
        }
    }
}

// The file extensions are swapped on purpose: a reader chosen by extension would fail on both
// files. The widths follow from the 70 pixel height: 140 x 70 stays 140 wide, and 70 x 140 is
// halved to 35.
TEST(ShowPicturesTest, PicturesAreRecognisedByTheirContentNotTheirName)
{
    const QString dir = test::freshDir(QStringLiteral("content"));
    const QString pngAsJpg = dir + QStringLiteral("shot.jpg");
    test::writeRaw(pngAsJpg, pngBytes(flat(140, 70, qRgb(10, 200, 10))));
    const QString jpgAsPng
        = writePicture(dir + QStringLiteral("photo.png"), flat(70, 140, qRgb(10, 200, 10)));

    for (const auto& [picture, width] : { std::pair(pngAsJpg, 140), std::pair(jpgAsPng, 35) }) {
        const PictureFacts facts = MakeThumbnailFile(picture, ShowThumbnailName(picture), dir);
        ASSERT_TRUE(facts.ok) << facts.error.toStdString();
        EXPECT_EQ(facts.usedPath, picture);
        EXPECT_EQ(readJpegHeader(ShowThumbnailName(picture)).size(), QSize(width, 70));
        EXPECT_EQ(facts.dateText, FileDateText(picture)) << "no EXIF: the file date";
    }
}

TEST(ShowPicturesTest, UnreadablePicturesGiveAnErrorAndNoThumbnail)
{
    const QByteArray good = encodeJpeg(flat(320, 240, qRgb(100, 100, 100)), 90);
    // The rows fail at different stages. The truncated file keeps its header and runs out of data
    // among the pixels, while the header-cut one ends just before FF DA, the start of the scan.
    // The huge ones claim 20000 x 20000, or 400 megapixels, in a file of very few bytes, so they
    // have to be refused by their size.
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // none: the file does not exist
        const char* reason;
    } cases[] = {
        { "missing.jpg", std::nullopt, "does not exist" },
        { "empty.jpg", QByteArray(), "empty" },
        { "garbage.jpg", QByteArray(500, '\x5A'), "" },
        { "fake.gif", QByteArray("GIF89a") + QByteArray(300, '\x17'), "" },
        { "truncated.jpg", good.left(good.size() / 2), "damaged or incomplete" },
        { "header-cut.jpg", good.left(good.indexOf(QByteArray("\xFF\xDA", 2))), "" },
        { "huge.jpg", forgedHugeJpeg(), "megapixels" },
        { "huge.gif", forgedHugeGif(), "megapixels" },
    };
    for (const Case& c : cases) {
        const QString dir = test::freshDir(QStringLiteral("unreadable"));
        const QString temp = test::freshDir(QStringLiteral("temp"));
        const QString picture = dir + c.name;
        // An empty byte array still counts as content: empty.jpg is created with no bytes, whereas
        // missing.jpg is not created at all.
        if (c.content) {
            test::writeRaw(picture, *c.content);
        }
        const PictureFacts facts = MakeThumbnailFile(picture, ShowThumbnailName(picture), temp);
        EXPECT_FALSE(facts.ok) << c.name;
        EXPECT_FALSE(facts.error.isEmpty()) << c.name;
        EXPECT_TRUE(facts.error.contains(QLatin1String(c.reason))) << facts.error.toStdString();
        // The picture must be the only entry left, so a half-written thumbnail would also fail
        // here.
        EXPECT_EQ(test::everyEntry(dir), c.content ? QStringList(c.name) : QStringList()) << c.name;
        EXPECT_TRUE(test::everyEntry(temp).isEmpty()) << c.name;
    }
}

TEST(ShowPicturesTest, AThumbnailThatCannotBeWrittenIsAnError)
{
    const QString dir = test::freshDir(QStringLiteral("nowrite"));
    const QString picture = writePicture(dir + QStringLiteral("a.jpg"), flat(60, 40));
    // The folder "thumbs" is never created, so the picture can be read but its thumbnail cannot be
    // stored.
    const QString thumbnail = dir + QStringLiteral("thumbs/missing-folder.jpg");
    const PictureFacts facts = MakeThumbnailFile(picture, thumbnail, dir);
    EXPECT_FALSE(facts.ok);
    // The message starts with the path of the thumbnail, not of the picture, because that is the
    // file that failed.
    EXPECT_TRUE(facts.error.startsWith(thumbnail)) << facts.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(thumbnail));
}

TEST(ShowPicturesTest, PictureFactsComeFromTheHeaderAlone)
{
    const QString dir = test::freshDir(QStringLiteral("facts"));
    const QString dated = writePicture(dir + QStringLiteral("dated.jpg"), flat(320, 240));
    setExifTaken(dated, "2019:03:08 10:00:00");
    const QString png = dir + QStringLiteral("plain.png");
    test::writeRaw(png, pngBytes(flat(50, 40)));
    const QString huge = dir + QStringLiteral("huge.jpg");
    test::writeRaw(huge, forgedHugeJpeg());
    const QString garbage = dir + QStringLiteral("garbage.jpg");
    test::writeRaw(garbage, QByteArray(300, '\x5A'));

    // The expected file dates are read while this table is built, so the pictures have to be on
    // disk before it.
    struct Case {
        QString path;
        bool ok;
        QSize size;
        QString date;
    } cases[] = {
        { dated, true, { 320, 240 }, QStringLiteral("08.03.2019") },
        { png, true, { 50, 40 }, FileDateText(png) },
        { huge, true, { 20000, 20000 }, FileDateText(huge) }, // measured, never decoded
        { garbage, false, {}, {} },
        { dir + QStringLiteral("missing.jpg"), false, {}, {} },
    };
    for (const Case& c : cases) {
        const PictureFacts facts = ReadPictureFacts(c.path);
        EXPECT_EQ(facts.ok, c.ok) << c.path.toStdString();
        // The error text and the ok flag must agree: a text exactly when the facts could not be
        // read.
        EXPECT_EQ(facts.error.isEmpty(), c.ok) << c.path.toStdString();
        if (c.ok) {
            EXPECT_EQ(QSize(facts.width, facts.height), c.size) << c.path.toStdString();
            EXPECT_EQ(facts.dateText, c.date) << c.path.toStdString();
        }
    }
    // ExifDateText reports the EXIF date alone. For the PNG it stays empty, while the facts above
    // fall back to the file date for the same picture.
    EXPECT_EQ(ExifDateText(dated), QStringLiteral("08.03.2019"));
    EXPECT_EQ(ExifDateText(png), QString());
}

TEST(ShowPicturesTest, FileDateIsTheCreationDateElseTheLastChange)
{
    const QString dir = test::freshDir(QStringLiteral("filedate"));
    // A missing file gives an invalid date and an empty text, not today's date.
    EXPECT_FALSE(FileDateOf(dir + QStringLiteral("missing.jpg")).isValid());
    EXPECT_EQ(FileDateText(dir + QStringLiteral("missing.jpg")), QString());

    const QString path = dir + QStringLiteral("old.jpg");
    test::writeRaw(path, "x");
    {
        QFile file(path);
        // QFile can set a file time only while the file is open. The enclosing block closes the
        // file again before its dates are read.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    // Not every file system records a creation time. Where it is missing, birthTime() is invalid
    // and the modification date set above is expected instead.
    const QDateTime born = QFileInfo(path).birthTime();
    const QDate expected = born.isValid() ? born.date() : QDate(2001, 2, 3);
    EXPECT_EQ(FileDateOf(path), expected);
    EXPECT_EQ(FileDateText(path), expected.toString(QStringLiteral("dd.MM.yyyy")));
}

TEST(ShowPicturesTest, JpegToBmpDecodesSmallerFromOneThousandKilobytesOn)
{
    const QByteArray jpeg = encodeJpeg(flat(64, 48, qRgb(30, 60, 90)), 90);
    struct Case {
        // The limits count whole kilobytes. One byte short of 1000 KB still decodes at full size,
        // 1000 KB up to the last byte of the 3000th gives half, and 3001 KB gives a quarter: 64 x
        // 48 becomes 32 x 24 and then 16 x 12.
        qint64 fileSize;
        QSize size;
    } cases[] = {
        { 999 * 1024 + 1023, { 64, 48 } },
        { 1000 * 1024, { 32, 24 } },
        { 3000 * 1024 + 1023, { 32, 24 } },
        { 3001 * 1024, { 16, 12 } },
    };
    const QString dir = test::freshDir(QStringLiteral("tobmp"));
    for (const Case& c : cases) {
        const QString path = dir + QStringLiteral("big.jpg");
        // Bytes after the end of the picture only make the file larger.
        test::writeRaw(path, jpeg + QByteArray(c.fileSize - jpeg.size(), '\0'));
        // Makes sure the padding hit the exact size, since a single byte decides between two rows.
        ASSERT_EQ(QFileInfo(path).size(), c.fileSize);
        EXPECT_EQ(JpegToBmp(path).size(), c.size) << c.fileSize;
    }

    const QString png = dir + QStringLiteral("_THUMB_a.png");
    test::writeRaw(png, pngBytes(flat(35, 70)));
    EXPECT_EQ(JpegToBmp(png).size(), QSize(35, 70));
}

TEST(ShowPicturesTest, PhotosAreThumbnailedAndShownUpright)
{
    const QString dir = test::freshDir(QStringLiteral("upright"));
    for (const auto& c : test::kOrientationCases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        // The EXIF orientations 5 to 8 include a quarter turn, so the stored 48 x 32 picture is 32
        // x 48 when upright.
        const bool swapped = c.orientation >= 5;
        const QString path
            = test::writeOrientedJpeg(dir + QStringLiteral("phone%1.jpg").arg(c.orientation), c.orientation);
        const QString thumbnail = ShowThumbnailName(path);

        const PictureFacts facts = MakeThumbnailFile(path, thumbnail, dir);
        ASSERT_TRUE(facts.ok) << facts.error.toStdString();
        // The size the show information and the rating see is the upright one.
        EXPECT_EQ(QSize(facts.width, facts.height), swapped ? QSize(32, 48) : QSize(48, 32));
        // Adding and loading take the size from different functions; both must report the upright
        // one, or the ratings would rest on different sides.
        const PictureFacts read = ReadPictureFacts(path);
        EXPECT_EQ(QSize(read.width, read.height), QSize(facts.width, facts.height));

        // The thumbnail holds upright pixels and says so, so that reading it
        // back (the show's grid, the source grid) does not turn it again.
        EXPECT_EQ(readJpegHeader(thumbnail).size(), swapped ? QSize(47, 70) : QSize(105, 70));
        // Orientation 1 means "as stored". If the picture's own value were copied along with its
        // EXIF block, a reader would turn the upright pixels a second time.
        EXPECT_EQ(ExifData::read(thumbnail).orientation, 1);
        EXPECT_EQ(test::uprightProblem(JpegToBmp(thumbnail), c), "") << "thumbnail";
        EXPECT_EQ(test::uprightProblem(JpegToBmp(path), c), "") << "preview";
    }
}

TEST(ShowPicturesTest, PicturesReadByQtAreThumbnailedAndShownUpright)
{
    const QString dir = test::freshDir(QStringLiteral("upright-qt"));
    const auto& c = test::kOrientationCases[5]; // 6: turned a quarter clockwise
    // TIFF content under a .jpg name takes the path through Qt's reader, where the turn has to be
    // applied just as for JPEG.
    const QString path = test::writeOrientedTiff(dir + QStringLiteral("scan.jpg"), c.orientation);
    ASSERT_FALSE(path.isEmpty());

    const PictureFacts facts = MakeThumbnailFile(path, ShowThumbnailName(path), dir);
    ASSERT_TRUE(facts.ok) << facts.error.toStdString();
    EXPECT_EQ(QSize(facts.width, facts.height), QSize(32, 48));
    const PictureFacts read = ReadPictureFacts(path);
    EXPECT_EQ(QSize(read.width, read.height), QSize(32, 48));
    EXPECT_EQ(test::uprightProblem(JpegToBmp(ShowThumbnailName(path)), c), "") << "thumbnail";
    EXPECT_EQ(test::uprightProblem(JpegToBmp(path), c), "") << "preview";

    // From 1000 KB on the preview is decoded at half size: halved as stored,
    // then turned.
    QByteArray large = test::readRaw(path);
    // The added zeros alone make up 1000 KB, so the file passes the limit whatever the size of the
    // picture itself.
    large += QByteArray(1000 * 1024, '\0');
    test::writeRaw(path, large);
    const QImage half = JpegToBmp(path);
    // The stored 48 x 32 is halved to 24 x 16, and the quarter turn makes it 16 x 24.
    EXPECT_EQ(half.size(), QSize(16, 24));
    EXPECT_EQ(test::uprightProblem(half, c), "") << "half-size preview";
}

TEST(ShowPicturesTest, JpegToBmpLogsWhatItCannotDecode)
{
    const QString dir = test::freshDir(QStringLiteral("tobmp-bad"));
    struct Case {
        const char* name;
        std::optional<QByteArray> content;
    } cases[] = {
        { "missing.jpg", std::nullopt },
        { "empty.jpg", QByteArray() },
        { "garbage.jpg", QByteArray(300, '\x5A') },
        { "huge.jpg", forgedHugeJpeg() },
        { "huge.gif", forgedHugeGif() },
    };
    for (const Case& c : cases) {
        const QString path = dir + c.name;
        if (c.content) {
            test::writeRaw(path, *c.content);
        }
        // Entries from earlier rows and tests may already be in the log, so only the increase is
        // counted.
        const qsizetype before = ProgramErrorLog().entries().size();
        EXPECT_TRUE(JpegToBmp(path).isNull()) << c.name;
        const QStringList entries = ProgramErrorLog().entries();
        // Exactly one entry per failure. The test stops here otherwise, since the last entry would
        // then not be the one for this file.
        ASSERT_EQ(entries.size(), before + 1) << c.name;
        // Only the end of the entry is compared: the place of the failure and the full path.
        EXPECT_TRUE(
            entries.last().endsWith(QStringLiteral(">LoadFileException(MainForm.JpegToBmp): ") + path))
            << entries.last().toStdString();
    }
}

// The number goes between the base name and the last extension, and the first free one is taken:
// with sunset.jpg, _1 and _2 present the result is sunset_3.jpg.
TEST(ShowPicturesTest, UniqueTargetNameCountsUpFromOne)
{
    struct Case {
        const char* name;
        QStringList existing;
        const char* expected;
    } cases[] = {
        { "sunset.jpg", { "sunset.jpg" }, "sunset_1.jpg" },
        { "sunset.jpg", { "sunset.jpg", "sunset_1.jpg", "sunset_2.jpg" }, "sunset_3.jpg" },
        { "my.photo.jpg", { "my.photo.jpg" }, "my.photo_1.jpg" },
        { "a..b.JPG", { "a..b.JPG" }, "a.b_1.JPG" }, // runs of dots are one separator
        { "README", { "README" }, "README_1" }, // no extension: the name stays in front
    };
    for (const Case& c : cases) {
        const QString dir = test::freshDir(QStringLiteral("unique"));
        for (const QString& name : c.existing) {
            test::writeRaw(dir + name, "x");
        }
        EXPECT_EQ(UniqueTargetName(dir + c.name), dir + c.expected) << c.name;
    }

    // A name that takes every byte a file name may have makes room for the
    // number at the end of its base, between characters.
    const QString dir = test::freshDir(QStringLiteral("unique-long"));
    // All names here are 255 bytes long and the number needs two more. Dropping two letters gives
    // 249 + 2 + 4 = 255. In the second row, dropping one two-byte character is enough: 248 + 2 + 5
    // = 255.
    const struct {
        QString name;
        QString expected;
    } longCases[] = {
        { QString(251, u'a') + ".jpg", QString(249, u'a') + "_1.jpg" },
        { QString(125, QChar(0xE9)) + ".jpeg", QString(124, QChar(0xE9)) + "_1.jpeg" }, // 255 bytes
        { QString(255, u'n'), QString(253, u'n') + "_1" },
    };
    for (const auto& c : longCases) {
        test::writeRaw(dir + c.name, "x");
        EXPECT_EQ(UniqueTargetName(dir + c.name), dir + c.expected);
    }
    // With "_1" taken as well the count goes on, and the base is shortened from the original name,
    // so it keeps its 249 letters.
    test::writeRaw(dir + longCases[0].expected, "x");
    EXPECT_EQ(UniqueTargetName(dir + longCases[0].name), dir + QString(249, u'a') + "_2.jpg");
}

TEST(ShowPicturesTest, NextShowFolderIsOneAfterTheHighestNumber)
{
    // The number is one more than the highest found in any folder name, whatever its prefix; the
    // language only chooses the prefix of the new name. Numbers are padded to four digits but may
    // grow longer, so 12344 leads to 12345. A part counts only if it is all digits:
    // "Vilmora_0009a" is ignored, and "Vilmora_0004" leads to 5.
    struct Case {
        const char* what;
        QStringList folders;
        QStringList files;
        QString language;
        const char* expected;
        int number;
    } cases[] = {
        { "both prefixes count", { "Vilmora_0003", "Brindelux_0012", "CDROM-Vilmora", "del" }, {}, kGerman,
            "Vilmora_0013", 13 },
        { "other language", { "Vilmora_0003", "Brindelux_0012" }, {}, kEnglish, "Brindelux_0013", 13 },
        { "nothing numbered", { "del", "DVD-Vilmora" }, {}, kGerman, "Vilmora_0001", 1 },
        { "empty root", {}, {}, kFrance, "Brindelux_0001", 1 },
        { "five digits", { "Vilmora_12344" }, {}, kGerman, "Vilmora_12345", 12345 },
        { "any prefix, runs of _", { "Old__0041", "x_7_backup" }, {}, kGerman, "Vilmora_0042", 42 },
        { "files do not count", { "Vilmora_0002" }, { "Vilmora_0099", "Brindelux_0050.txt" }, kGerman,
            "Vilmora_0003", 3 },
        { "not a number", { "Vilmora_0009a", "Vilmora_", "Vilmora_Screensaver", "Vilmora_0004" }, {}, kGerman,
            "Vilmora_0005", 5 },
    };
    for (const Case& c : cases) {
        const QString root = test::freshDir(QStringLiteral("root"));
        for (const QString& folder : c.folders) {
            QDir().mkpath(root + folder);
        }
        for (const QString& file : c.files) {
            test::writeRaw(root + file, "x");
        }
        // Starts at a value that no row expects, so a number that was not filled in is noticed.
        int number = -1;
        EXPECT_EQ(NextShowFolderName(root, c.language, &number), root + c.expected) << c.what;
        EXPECT_EQ(number, c.number) << c.what;
        // The root also works without its closing slash, and the number may be left out. Getting
        // the same name again shows that the first call did not create the folder.
        EXPECT_EQ(NextShowFolderName(root.chopped(1), c.language), root + c.expected) << c.what;
    }
    // A root that does not exist counts as one without numbered folders, so numbering starts at 1.
    const QString missing = test::freshDir(QStringLiteral("root")) + QStringLiteral("not-there");
    EXPECT_EQ(NextShowFolderName(missing, kGerman), missing + QStringLiteral("/Vilmora_0001"));
}

TEST(ShowPicturesTest, OrphanThumbnailsOfMissingPicturesAreDeleted)
{
    const QString dir = test::freshDir(QStringLiteral("orphans"));
    // Some names differ only in letter case, such as "_THUMB_a.jpg" and "_thumb_a.jpg". The
    // expected listing therefore needs a file system that keeps them apart.
    for (const char* name : {
             "a.jpg", "a__b.jpg", "_x.jpg", "Beach.JPG",
             "_THUMB_a.jpg", // picture there
             "_THUMB_a__b.jpg", // picture there: the whole rest of the name counts
             "_THUMB__x.jpg",
             "_THUMB_beach.jpg", // picture there in another letter case
             "_thumb_a.jpg", // mask and marker without regard to case
             "_THUMB_gone.jpg", "_thumb_gone.jpg",
             "_THUMB_a.bmp", // the old bitmap copy: a.bmp is no picture of the show
             "_THUMB_",
             "_THUMBS.txt", // no "_THUMB_" in it
             "x_THUMB_gone.jpg", // not matched by the mask
             "_THUMB~note.jpg", // not of the shape of a shortened thumbnail name
         }) {
        // One byte of content is enough, since the names decide what is deleted and no picture is
        // decoded.
        test::writeRaw(dir + name, "x");
    }
    // A picture too long for the plain form keeps its shortened thumbnail;
    // the shortened thumbnail of one that is gone goes.
    const QString kept = QString(250, u'k') + ".jpg";
    const QString gone = QString(250, u'g') + ".jpg";
    // Both names take 254 bytes, above the 248 that fit the plain form. The second picture itself
    // is not written, which makes its thumbnail an orphan.
    for (const QString& name : { kept, ShowThumbnailFileName(kept), ShowThumbnailFileName(gone) }) {
        test::writeRaw(dir + name, "x");
    }
    // A folder stays even though its name matches the mask and no picture "folder" exists.
    QDir().mkpath(dir + QStringLiteral("_THUMB_folder"));
    QDir().mkpath(dir + QStringLiteral("sub"));
    test::writeRaw(dir + QStringLiteral("_THUMB_sub"), "x"); // "sub" is a folder, not a picture

    DeleteOrphanThumbnails(dir.chopped(1));

    QStringList left = test::everyEntry(dir);
    left.sort();
    // Besides the thumbnails of missing pictures, "_THUMB_" goes because no picture name follows
    // the marker, and "_THUMB_a.bmp" because a.jpg does not stand in for a.bmp.
    QStringList expected { "Beach.JPG", "_THUMBS.txt", "_THUMB__x.jpg", "_THUMB_a.jpg", "_THUMB_a__b.jpg",
        "_THUMB_beach.jpg", "_THUMB_folder", "_thumb_a.jpg", "_x.jpg", "a.jpg", "a__b.jpg", "sub",
        "x_THUMB_gone.jpg", "_THUMB~note.jpg", kept, ShowThumbnailFileName(kept) };
    // Both lists are sorted the same way, so the comparison does not depend on the order of the
    // listing or of the names above.
    expected.sort();
    EXPECT_EQ(left, expected);
}

} // namespace
} // namespace vx
