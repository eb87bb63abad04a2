/*
 * Checks JPEG reading and writing: header parsing, reduced-size decoding, the size limit, error
 * reports, and replacing files without leaving partial ones. Pictures are generated, encoded,
 * sometimes altered byte by byte, and decoded again; smooth ramps allow tight colour tolerances,
 * while seeded noise gives large files and long codes. The last part builds small JPEGs by hand
 * with known block values and compares the thumbnail path, reached through decodeJpegToCover with
 * a 1 x 1 minimum, with the full decoder at 1/8. Unusable files are expected to throw FileError,
 * whereas damaged image data yields a picture and a warning.
 */
#include "platform/JpegIO.h"

#include "common/FileError.h"
#include "common/FileFixtures.h"
#include "support/PictureCompare.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using vx::JpegScale;
using vx::JpegSubsampling;
using vx::test::maxChannelDifference;

// Smooth colour ramps: JPEG reproduces them closely, so a large difference
// after a round trip means a channel or row mix-up, not compression loss.
QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red rises from 0 to 255 across, green from 0 to 255 down, and blue falls from 200 to
            // 50 across. Both sides must be at least 2, because the divisors are width - 1 and
            // height - 1.
            image.setPixel(
                x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 200 - x * 150 / (width - 1)));
        }
    }
    return image;
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed makes the same picture in every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The alpha byte is forced to 255, as RGB32 expects.
            image.setPixel(x, y, random.generate() | 0xFF000000u);
        }
    }
    return image;
}

QString writeFixture(
    const QString& name, const QImage& image, JpegSubsampling subsampling = JpegSubsampling::S444)
{
    const QString path = vx::test::freshDir(QStringLiteral("jpeg")) + name;
    vx::writeJpeg(image, path, 95, subsampling);
    return path;
}

TEST(JpegIO, RoundTripKeepsColoursWithinTolerance)
{
    const QImage original = ramp(160, 120);
    struct Case {
        // The tolerance is wider for the subsampled cases, where neighbouring pixels share their
        // colour values.
        JpegSubsampling subsampling;
        int tolerance;
    } cases[] = {
        { JpegSubsampling::S444, 4 },
        { JpegSubsampling::S422, 6 },
        { JpegSubsampling::S420, 6 },
    };
    for (const auto& c : cases) {
        const QImage decoded = vx::decodeJpeg(vx::encodeJpeg(original, 95, c.subsampling));
        ASSERT_EQ(decoded.size(), original.size());
        EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
        EXPECT_LE(maxChannelDifference(original, decoded), c.tolerance) << int(c.subsampling);
        EXPECT_EQ(qAlpha(decoded.pixel(5, 5)), 255);
    }
}

TEST(JpegIO, HeaderReportsWhatWasWritten)
{
    struct Case {
        JpegSubsampling subsampling;
        vx::JpegColourSpace colourSpace;
    } cases[] = {
        { JpegSubsampling::S444, vx::JpegColourSpace::YCbCr },
        { JpegSubsampling::S422, vx::JpegColourSpace::YCbCr },
        { JpegSubsampling::S420, vx::JpegColourSpace::YCbCr },
        { JpegSubsampling::Grey, vx::JpegColourSpace::Grey },
    };
    // Neither side is a multiple of 8, so a reader that reported the size padded to whole blocks
    // would fail.
    const QImage image = ramp(1001, 667);
    for (const auto& c : cases) {
        const QString path = writeFixture(QStringLiteral("header.jpg"), image, c.subsampling);
        // The file and the in-memory readers must agree on the same bytes.
        for (const vx::JpegHeader& header :
            { vx::readJpegHeader(path), vx::readJpegHeader(vx::test::readRaw(path)) }) {
            EXPECT_EQ(header.size(), QSize(1001, 667));
            EXPECT_EQ(header.subsampling, c.subsampling);
            EXPECT_EQ(header.colourSpace, c.colourSpace);
        }
    }
}

TEST(JpegIO, HeaderIsFoundBehindLargeMetadataSegments)
{
    const QByteArray plain = vx::encodeJpeg(ramp(64, 48), 90);
    // A 60 KB APP1 block like a camera's EXIF, a comment, and fill bytes before a marker.
    QByteArray app1("\xFF\xE1\xEA\x62", 4);
    // The length 0xEA62 is 60002 and includes its own two bytes, which leaves 60000 bytes of
    // filling.
    app1 += QByteArray(0xEA62 - 2, 'x');
    // The first 0xFF is the fill byte, then FF FE marks a comment of length 5: two length bytes
    // and three letters. The literal is split so that "abc" is not read as more hex digits.
    const QByteArray comment("\xFF\xFF\xFE\x00\x05"
                             "abc",
        8);
    const QString path = vx::test::freshDir(QStringLiteral("jpeg")) + "meta.jpg";
    // The extra segments go right behind the two-byte start marker, so the frame header moves more
    // than 60000 bytes into the file.
    vx::test::writeRaw(path, plain.left(2) + app1 + comment + plain.mid(2));
    EXPECT_EQ(vx::readJpegHeader(path).size(), QSize(64, 48));
    EXPECT_EQ(vx::decodeJpeg(path).size(), QSize(64, 48));
}

TEST(JpegIO, EachDctScaleRoundsTheSizeUp)
{
    const QString path = writeFixture(QStringLiteral("odd.jpg"), ramp(1001, 667));
    struct Case {
        // Sizes are rounded up: 1001 / 8 is 125.1 and gives 126, and 667 / 8 is 83.4 and gives 84.
        // Rounding down would lose the partial block at the edge.
        JpegScale scale;
        QSize size;
    } cases[] = {
        { JpegScale::Full, { 1001, 667 } },
        { JpegScale::Half, { 501, 334 } },
        { JpegScale::Quarter, { 251, 167 } },
        { JpegScale::Eighth, { 126, 84 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::scaledJpegSize({ 1001, 667 }, c.scale), c.size);
        const QImage decoded = vx::decodeJpeg(path, c.scale);
        EXPECT_EQ(decoded.size(), c.size) << int(c.scale);
        // The colours survive the reduction: left edge red-free, right edge red.
        EXPECT_LT(qRed(decoded.pixel(0, 0)), 20);
        EXPECT_GT(qRed(decoded.pixel(decoded.width() - 1, 0)), 235);
    }
}

TEST(JpegIO, ChooseScaleToCoverTakesTheStrongestSufficientReduction)
{
    struct Case {
        // Both minimums must be met after the reduction. For 300 x 200 to cover 105 x 70, a
        // quarter gives 75 x 50 and is too small, while a half gives 150 x 100. A minimum of 0
        // makes no demand on that side.
        int width, height, minWidth, minHeight;
        JpegScale expected;
    } cases[] = {
        { 4000, 3000, 93, 70, JpegScale::Eighth }, { 4000, 3000, 0, 70, JpegScale::Eighth },
        { 3000, 4000, 53, 70, JpegScale::Eighth },
        { 640, 480, 93, 70, JpegScale::Quarter }, // 1/8 gives 80 x 60
        { 300, 200, 105, 70, JpegScale::Half }, { 120, 80, 105, 70, JpegScale::Full },
        { 50, 30, 117, 70, JpegScale::Full }, // smaller than wanted: full size, never more
        { 560, 560, 70, 70, JpegScale::Eighth }, // exactly 70
        { 553, 553, 70, 70, JpegScale::Eighth }, // 69.1 rounds up to 70
        { 552, 552, 70, 70, JpegScale::Quarter }, // 69 is too small
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::chooseScaleToCover(c.width, c.height, c.minWidth, c.minHeight), c.expected)
            << c.width << "x" << c.height << " to cover " << c.minWidth << "x" << c.minHeight;
    }
}

TEST(JpegIO, DecodeToCoverDeliversTheChosenScale)
{
    const QString path = writeFixture(QStringLiteral("cover.jpg"), ramp(1001, 667));
    EXPECT_EQ(vx::decodeJpegToCover(path, 105, 70).size(), QSize(126, 84));
    // A quarter would be 251 x 167, too small for 300 x 200, so the half is taken.
    EXPECT_EQ(vx::decodeJpegToCover(path, 300, 200).size(), QSize(501, 334));
    // No scale reaches a width of 2000; the full size is returned and nothing is enlarged.
    EXPECT_EQ(vx::decodeJpegToCover(path, 2000, 10).size(), QSize(1001, 667));
}

// A tiny file whose frame header claims a huge picture.
QByteArray forgedHuge(int width, int height)
{
    QByteArray jpeg = vx::encodeJpeg(ramp(16, 16), 90);
    // FF C0 opens the baseline frame header. Behind the marker come two length bytes and one
    // precision byte, so the height starts at offset 5 and the width at offset 7, each with the
    // high byte first.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // A fatal ASSERT cannot be used here, because it returns without a value and this function
    // must return one.
    EXPECT_GT(sof, 0);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

TEST(JpegIO, DecodeCoveringTakesTheStrongestEighthThatStillCovers)
{
    const QByteArray jpeg = vx::encodeJpeg(ramp(1001, 667), 95);
    const struct {
        // The scales are n/8, each side rounded up. For 300 x 200, 2/8 gives only 251 x 167, so
        // 3/8 is taken with 376 x 251. For a width of 877, 7/8 gives 876, one pixel short, so the
        // full size is needed.
        QSize cover;
        QSize want;
    } cases[] = {
        { { 105, 70 }, { 126, 84 } }, // 1/8
        { { 127, 10 }, { 251, 167 } }, // 2/8
        { { 300, 200 }, { 376, 251 } }, // 3/8, where a power of two would give 501 x 334
        { { 800, 500 }, { 876, 584 } }, // 7/8
        { { 877, 10 }, { 1001, 667 } },
        { { 2000, 10 }, { 1001, 667 } },
    };
    for (const auto& c : cases) {
        const QImage image = vx::decodeJpegCovering(jpeg, c.cover.width(), c.cover.height());
        EXPECT_EQ(image.size(), c.want) << c.cover.width() << "x" << c.cover.height();
        // The reference is reduced by Qt, a different method from scaling inside the decoder,
        // hence the wide tolerance of 16 below.
        const QImage want
            = ramp(1001, 667).scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(vx::test::maxChannelDifference(image, want), 16) << c.cover.width();
    }
    // Refused although a 10 x 10 minimum would need only a small result.
    EXPECT_THROW(vx::decodeJpegCovering(forgedHuge(20000, 20000), 10, 10), vx::FileError);
}

TEST(JpegIO, PicturesOverOneHundredMegapixelsAreRefused)
{
    // The second size is 100,010,000 pixels, just above the limit, which pins the boundary from
    // one side.
    const QSize sizes[] = { { 20000, 20000 }, { 10001, 10000 } };
    for (const QSize& size : sizes) {
        const QString path = vx::test::freshDir(QStringLiteral("jpeg")) + "huge.jpg";
        vx::test::writeRaw(path, forgedHuge(size.width(), size.height()));
        // The file itself is tiny, so the refusal has to come from the size claimed in the header.
        ASSERT_LT(QFileInfo(path).size(), 2000);
        // Reading the header allocates no picture and still has to report the size.
        EXPECT_EQ(vx::readJpegHeader(path).size(), size);
        // The limit applies to the stored size, not the decoded one: 10001 x 10000 at 1/8 would be
        // only 1251 x 1250 and is refused all the same.
        for (const JpegScale scale : { JpegScale::Full, JpegScale::Eighth }) {
            try {
                vx::decodeJpeg(path, scale);
                ADD_FAILURE() << "decoded " << size.width() << "x" << size.height();
            } catch (const vx::FileError& error) {
                EXPECT_EQ(error.path(), path);
                EXPECT_TRUE(error.reason().contains(QStringLiteral("megapixels"))) << error.what();
            }
        }
        EXPECT_THROW(vx::decodeJpegToCover(path, 93, 70), vx::FileError);
    }
}

TEST(JpegIO, UnreadableFilesThrowANamedError)
{
    const QString dir = vx::test::freshDir(QStringLiteral("jpeg"));
    const QByteArray good = vx::encodeJpeg(ramp(64, 48), 90);
    const QByteArray garbage = QByteArray("GIF89a") + QByteArray(300, '\x17');
    struct Case {
        const char* name;
        // An empty QByteArray is a separate case from none: it creates a file of zero bytes.
        std::optional<QByteArray> content; // none: the file does not exist
    } cases[] = {
        { "missing.jpg", std::nullopt },
        { "empty.jpg", QByteArray() },
        { "garbage.jpg", garbage },
        { "header-cut.jpg", good.left(good.indexOf(QByteArray("\xFF\xDA", 2))) },
        { "only-soi.jpg", good.left(2) },
    };
    for (const auto& c : cases) {
        const QString path = dir + c.name;
        if (c.content) {
            vx::test::writeRaw(path, *c.content);
        }
        // Each file goes through three entry points. The cut made before the scan marker still
        // leaves the frame header with its size in place, yet even readJpegHeader must refuse that
        // file.
        for (int call = 0; call < 3; ++call) {
            try {
                if (call == 0) {
                    vx::readJpegHeader(path);
                } else if (call == 1) {
                    vx::decodeJpeg(path);
                } else {
                    vx::decodeJpegToCover(path, 10, 10);
                }
                ADD_FAILURE() << c.name << " was accepted by call " << call;
            } catch (const vx::FileError& error) {
                EXPECT_EQ(error.path(), path);
                EXPECT_FALSE(error.reason().isEmpty());
            }
        }
        if (c.content) {
            // Bytes in memory have no path to report, so only the type of the error is checked.
            EXPECT_THROW(vx::decodeJpeg(*c.content), vx::FileError) << c.name;
        }
    }
}

TEST(JpegIO, TruncatedImageDataDecodesWithAWarning)
{
    const QImage original = ramp(320, 240);
    const QByteArray jpeg = vx::encodeJpeg(original, 95, JpegSubsampling::S444);
    // The old text must be cleared by a decode without problems, so that callers can reuse one
    // string.
    QString warning = QStringLiteral("stale");
    vx::decodeJpeg(jpeg, JpegScale::Full, &warning);
    EXPECT_TRUE(warning.isEmpty());

    // Half of the bytes are gone, yet the call returns a picture of full size and tells of the
    // loss only through the warning. A caller that ignores the warning would take it for a whole
    // picture.
    const QImage partial = vx::decodeJpeg(jpeg.left(jpeg.size() / 2), JpegScale::Full, &warning);
    EXPECT_FALSE(warning.isEmpty());
    ASSERT_EQ(partial.size(), original.size());
    // Only the top 16 rows, two rows of blocks, are compared, since they lie well before the cut.
    EXPECT_LE(maxChannelDifference(original.copy(0, 0, 320, 16), partial.copy(0, 0, 320, 16)), 4);
}

TEST(JpegIO, GreyAndCmykPicturesComeOutAsRgb)
{
    const QImage grey = vx::decodeJpeg(vx::encodeJpeg(ramp(64, 48), 95, JpegSubsampling::Grey));
    EXPECT_EQ(grey.format(), QImage::Format_RGB32);
    for (const QPoint p : { QPoint(0, 0), QPoint(30, 20), QPoint(63, 47) }) {
        const QRgb c = grey.pixel(p);
        // A grey source must give three equal channels.
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << p.x() << "," << p.y();
    }

    // Left half red, right half blue, stored the way Adobe software stores
    // CMYK: inverted, 255 meaning no ink.
    const int width = 32, height = 16;
    // Four bytes per pixel, in the order cyan, magenta, yellow, black.
    std::vector<unsigned char> cmyk(width * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &cmyk[(y * width + x) * 4];
            const bool red = x < width / 2;
            // red: no cyan, full magenta and yellow; blue: full cyan and magenta, no yellow
            p[0] = red ? 255 : 0;
            p[1] = 0;
            p[2] = red ? 0 : 255;
            // Inverted like the others, so 255 means no black.
            p[3] = 255;
        }
    }
    tjhandle tj = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The pitch of 0 means rows without padding. As the buffer starts out null, the library
    // allocates it, and it has to be released with tjFree.
    ASSERT_EQ(
        tjCompress2(tj, cmyk.data(), width, 0, height, TJPF_CMYK, &buffer, &size, TJSAMP_444, 95, 0), 0);
    // This constructor copies the bytes, which is why the buffer can be freed on the next line.
    const QByteArray jpeg(reinterpret_cast<const char*>(buffer), qsizetype(size));
    tjFree(buffer);
    tjDestroy(tj);

    EXPECT_EQ(vx::readJpegHeader(jpeg).colourSpace, vx::JpegColourSpace::Ycck);
    const QImage rgb = vx::decodeJpeg(jpeg);
    ASSERT_EQ(rgb.size(), QSize(width, height));
    // Both samples lie well away from the colour border at x = 16, where compression may blur the
    // two halves.
    const QRgb left = rgb.pixel(4, 8);
    const QRgb right = rgb.pixel(28, 8);
    EXPECT_GT(qRed(left), 240);
    EXPECT_LT(qGreen(left) + qBlue(left), 30);
    EXPECT_GT(qBlue(right), 240);
    EXPECT_LT(qRed(right) + qGreen(right), 30);
}

TEST(JpegIO, WriteReplacesAnExistingFileCompletely)
{
    const QString dir = vx::test::freshDir(QStringLiteral("jpeg"));
    const QString path = dir + "picture.jpg";
    // The old file is far larger than the new one, so any old bytes left at the end would break
    // the size limit checked below.
    vx::test::writeRaw(path, QByteArray(500000, 'o'));
    vx::writeJpeg(ramp(64, 48), path, vx::jpegQuality(vx::JpegQualityFactor::Factor4));
    EXPECT_EQ(vx::readJpegHeader(path).size(), QSize(64, 48));
    EXPECT_LT(QFileInfo(path).size(), 20000);
    EXPECT_EQ(vx::test::everyEntry(dir), QStringList { "picture.jpg" });
}

TEST(JpegIO, FailedWriteLeavesNoFileUnderTheName)
{
    const QString dir = vx::test::freshDir(QStringLiteral("jpeg"));
    // A plain file used as a folder name makes the second case fail even for root.
    vx::test::writeRaw(dir + "plain-file", "x");
    struct Case {
        const char* name;
        QString path;
        QImage image;
    } cases[] = {
        { "folder missing", dir + "missing/picture.jpg", ramp(64, 48) },
        { "folder is a file", dir + "plain-file/picture.jpg", ramp(64, 48) },
        { "no picture", dir + "null.jpg", QImage() },
    };
    for (const auto& c : cases) {
        try {
            vx::writeJpeg(c.image, c.path, 95);
            ADD_FAILURE() << c.name << ": written";
        } catch (const vx::FileError& error) {
            EXPECT_EQ(error.path(), c.path) << c.name;
            EXPECT_FALSE(error.reason().isEmpty()) << c.name;
        }
        // Neither the target nor a temporary file may remain; only the file placed there above is
        // expected.
        EXPECT_EQ(vx::test::everyEntry(dir), QStringList { "plain-file" }) << c.name;
    }
}

TEST(JpegIO, WriteIntoReadOnlyFolderFails)
{
    // Root is not held back by permission bits, so the write would succeed and the test would
    // prove nothing.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const QString dir = vx::test::freshDir(QStringLiteral("jpeg"));
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    try {
        vx::writeJpeg(ramp(64, 48), dir + "picture.jpg", 95);
        // ADD_FAILURE does not leave the function, so the permissions are restored below even
        // after an unexpected success.
        ADD_FAILURE() << "wrote into a read-only folder";
    } catch (const vx::FileError& error) {
        EXPECT_EQ(error.path(), dir + "picture.jpg");
    }
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(vx::test::everyEntry(dir).isEmpty());
}

// A write that runs out of room half-way (a full disk, here a file size
// limit) must keep the previous file and leave no partial one behind.
TEST(JpegIO, WriteFailingHalfWayKeepsThePreviousFile)
{
    const QString dir = vx::test::freshDir(QStringLiteral("jpeg"));
    const QString path = dir + "picture.jpg";
    const QByteArray previous = vx::encodeJpeg(ramp(32, 32), 90);
    vx::test::writeRaw(path, previous);
    // Noise hardly compresses, so the encoded picture is sure to exceed the 16384 bytes allowed
    // below.
    const QImage big = noise(512, 512);

    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error that the code can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit saved = limit;
    // Only the soft limit is lowered; the hard one stays, so an ordinary user may raise it again
    // afterwards.
    limit.rlim_cur = 16384;
    setrlimit(RLIMIT_FSIZE, &limit);
    QString reason;
    try {
        vx::writeJpeg(big, path, 95);
    } catch (const vx::FileError& error) {
        reason = error.reason();
    }
    // The limit covers the whole process, so it is lifted before the checks below, which may
    // themselves produce output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    // A filled reason shows that the write did throw; without this, a write that quietly did
    // nothing would pass.
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(vx::test::readRaw(path), previous);
    EXPECT_EQ(vx::test::everyEntry(dir), QStringList { "picture.jpg" });
}

} // namespace

namespace {

// A grey baseline JPEG made by hand whose 8x8 blocks are flat: every block
// is only its DC value, so the picture at 1/8 is known exactly. DC codes are
// the twelve four-bit codes 0000..1011, the only AC code is "0" (end of block),
// and a quantiser of 8 makes a stored DC of v - 128 decode to v.
class FlatBlockJpeg {
public:
    // Sizes are given in blocks of 8 x 8 pixels. An interval of 0 writes no restart markers at
    // all.
    FlatBlockJpeg(int blocksWide, int blocksHigh, int restartInterval)
        : m_wide(blocksWide)
        , m_high(blocksHigh)
        , m_interval(restartInterval)
    {
    }

    // values: one per block, row by row. restartNumbers: the number written
    // into each restart marker in turn (default 0, 1, ... 7, 0, ...).
    QByteArray make(const std::vector<int>& values, std::vector<int> restartNumbers = {}) const
    {
        QByteArray jpeg("\xFF\xD8", 2);
        // Quantisation table 0: one byte for precision and number, then 64 entries of 8.
        segment(&jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\x08'));
        QByteArray frame("\x08", 1);
        // Multiplication binds tighter than the shift, so this is the high byte of the height in
        // pixels: 3 blocks are 24 pixels, stored as 00 18.
        frame += char(m_high * 8 >> 8);
        frame += char(m_high * 8 & 0xFF);
        frame += char(m_wide * 8 >> 8);
        frame += char(m_wide * 8 & 0xFF);
        // One component with number 1, sampling 1 x 1 and quantisation table 0.
        frame += QByteArray("\x01\x01\x11\x00", 4);
        segment(&jpeg, 0xC0, frame);
        QByteArray dc(1, '\x00');
        // Sixteen counts, one per code length: none of 1 to 3 bits, twelve of 4 bits, none longer.
        // Codes are handed out in symbol order, so symbol n has the code n, and the block loop can
        // write a size directly as four bits.
        dc += QByteArray("\x00\x00\x00\x0C", 4) + QByteArray(12, '\0');
        for (int symbol = 0; symbol < 12; ++symbol) {
            dc += char(symbol);
        }
        segment(&jpeg, 0xC4, dc);
        // AC table 0 has a single code of one bit, for symbol 0. That is the 0 bit written after
        // each block.
        segment(&jpeg, 0xC4, QByteArray("\x10\x01", 2) + QByteArray(15, '\0') + QByteArray(1, '\0'));
        if (m_interval) {
            segment(&jpeg, 0xDD, QByteArray(1, char(m_interval >> 8)) + char(m_interval & 0xFF));
        }
        // The scan uses component 1 with DC and AC table 0 and covers coefficients 0 to 63 in one
        // pass.
        segment(&jpeg, 0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
        int previous = 0;
        int restart = 0;
        for (size_t block = 0; block < values.size(); ++block) {
            // A marker stands between intervals, never before the first block or after the last.
            // Twelve blocks with an interval of 2 get five markers.
            if (m_interval && block > 0 && block % size_t(m_interval) == 0) {
                // A marker has to start on a byte boundary, so the open bits are padded and
                // written first.
                flush(&jpeg);
                const int number
                    = restart < int(restartNumbers.size()) ? restartNumbers[size_t(restart)] : restart % 8;
                jpeg += char(0xFF);
                jpeg += char(0xD0 + number);
                ++restart;
                // The decoder resets its DC prediction at a restart marker, so the next block is
                // stored as a difference from 0 again.
                previous = 0;
            }
            const int diff = values[block] - 128 - previous;
            previous = values[block] - 128;
            const int magnitude = std::abs(diff);
            int size = 0;
            // Counts the bits of the magnitude: 5 gives 3 and 0 gives 0. Block values from 0 to
            // 255 differ by at most 255, so the size is at most 8 and stays inside the twelve
            // codes.
            while ((1 << size) <= magnitude) {
                ++size;
            }
            put(size, 4);
            // JPEG stores a negative difference as the value plus 2^size - 1. With size 3, 5 is
            // written as 101 and -5 as -5 + 8 - 1 = 2, or 010; the leading 0 tells the decoder
            // that it is negative.
            put(diff >= 0 ? diff : diff + (1 << size) - 1, size);
            put(0, 1); // end of block
        }
        flush(&jpeg);
        jpeg += QByteArray("\xFF\xD9", 2);
        return jpeg;
    }

private:
    // The length field includes its own two bytes, so a body of 65 bytes is announced as 67.
    static void segment(QByteArray* jpeg, int marker, const QByteArray& body)
    {
        *jpeg += char(0xFF);
        *jpeg += char(marker);
        *jpeg += char((body.size() + 2) >> 8);
        *jpeg += char((body.size() + 2) & 0xFF);
        *jpeg += body;
    }

    // Writes the highest bit first. A count of 0 writes nothing, which is right for a difference
    // of 0.
    void put(int value, int count) const
    {
        for (int i = count - 1; i >= 0; --i) {
            m_pending.push_back((value >> i) & 1);
        }
    }

    // Pads with one bits and stuffs a zero after every 0xFF.
    void flush(QByteArray* jpeg) const
    {
        // Nothing is added when the bits already fill whole bytes.
        while (m_pending.size() % 8) {
            m_pending.push_back(1);
        }
        for (size_t i = 0; i < m_pending.size(); i += 8) {
            int byte = 0;
            for (size_t b = 0; b < 8; ++b) {
                byte = byte << 1 | m_pending[i + b];
            }
            *jpeg += char(byte);
            if (byte == 0xFF) {
                *jpeg += '\0';
            }
        }
        // The next interval must start with no bits left over from this one.
        m_pending.clear();
    }

    int m_wide;
    int m_high;
    int m_interval;
    // Bits waiting to be written, one per element. It is mutable because make is const; make
    // always ends with a flush, so the list is empty between calls and one object can build
    // several files.
    mutable std::vector<int> m_pending;
};

QString writeBytes(const QByteArray& bytes)
{
    const QString path = vx::test::freshDir(QStringLiteral("jpeg")) + "blocks.jpg";
    vx::test::writeRaw(path, bytes);
    return path;
}

} // namespace

// Thumbnails read each block's average straight from the compressed data;
// what they read must be what the full decoder makes at 1/8, restart markers
// and all.
TEST(JpegIO, ThumbnailDecodeReadsEachBlocksAverage)
{
    const int wide = 5;
    const int high = 3;
    std::vector<int> values;
    for (int i = 0; i < wide * high; ++i) {
        values.push_back((i * 97 + 13) % 256); // wide jumps, both ends of the range
    }
    // These two neighbours give the largest possible jump, 255, whenever no restart marker falls
    // between them.
    values[3] = 0;
    values[4] = 255;
    // An interval of 1 puts 14 markers into the data, so their numbers wrap from 7 back to 0. An
    // interval of 15 is declared in the header, but the 15 blocks end before a marker is due.
    for (const int interval : { 0, 1, 2, 4, 15 }) {
        SCOPED_TRACE(interval);
        const QByteArray jpeg = FlatBlockJpeg(wide, high, interval).make(values);
        QString warning = QStringLiteral("not cleared");
        // A minimum of 1 x 1 leads to the 1/8 scale: 40 x 24 pixels become 5 x 3, one pixel per
        // block.
        const QImage thumbnail = vx::decodeJpegToCover(writeBytes(jpeg), 1, 1, &warning);
        EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
        ASSERT_EQ(thumbnail.size(), QSize(wide, high));
        for (int y = 0; y < high; ++y) {
            for (int x = 0; x < wide; ++x) {
                const int v = values[size_t(y * wide + x)];
                // No tolerance is needed, since a flat block's average is exactly its value.
                EXPECT_EQ(thumbnail.pixel(x, y), qRgb(v, v, v)) << x << "," << y;
            }
        }
        EXPECT_EQ(thumbnail, vx::decodeJpeg(jpeg, JpegScale::Eighth));
    }
}

// Damage in the compressed data is reported as the full decoder reports it,
// so that a damaged picture still gets no thumbnail.
TEST(JpegIO, ThumbnailDecodeReportsDamage)
{
    // Twelve equal blocks, so differences between the cases come from the damage and not from the
    // picture.
    const std::vector<int> values(12, 100);
    const FlatBlockJpeg blocks(4, 3, 2);
    const QByteArray good = blocks.make(values);
    // Offset of the two-byte end marker, where the cases below cut or insert bytes.
    const qsizetype end = good.size() - 2;
    struct Case {
        const char* name;
        QByteArray jpeg;
        bool damaged;
    } cases[] = {
        { "restart markers out of order", blocks.make(values, { 0, 2, 1, 3, 4 }), true },
        { "cut before the end", good.left(end - 1), true },
        { "no end marker", good.left(end), true },
        // The full decoder stops after the last block and takes this.
        { "bytes before the end marker", good.left(end) + QByteArray("\x12\x34", 2) + good.mid(end), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString warning;
        const QImage thumbnail = vx::decodeJpegToCover(writeBytes(c.jpeg), 1, 1, &warning);
        QString fullWarning;
        vx::decodeJpeg(c.jpeg, JpegScale::Eighth, &fullWarning);
        // The texts must be equal, not merely both present, so either path reports the same damage
        // in the same words.
        EXPECT_EQ(warning, fullWarning);
        EXPECT_EQ(!warning.isEmpty(), c.damaged);
        // Even a damaged file yields a picture of full size; the warning alone marks it.
        EXPECT_EQ(thumbnail.size(), QSize(4, 3));
    }
}

TEST(JpegIO, ThumbnailDecodeMatchesTheFullDecoderAtAnEighth)
{
    // Noise at the highest quality gives long codes and large values, the
    // ramp smooth blocks; odd sizes leave partial blocks at the edges.
    const QImage noisy = noise(203, 101);
    // 1001 x 667 is 125.1 x 83.4 blocks, so the last column and row are partly filled and the
    // result is 126 x 84.
    const QImage smooth = ramp(1001, 667);
    struct Case {
        const QImage* picture;
        JpegSubsampling subsampling;
        int tolerance;
    } cases[] = {
        { &noisy, JpegSubsampling::S444, 0 },
        { &noisy, JpegSubsampling::S422, 0 },
        { &noisy, JpegSubsampling::S440, 0 },
        { &noisy, JpegSubsampling::S411, 0 },
        { &noisy, JpegSubsampling::Grey, 0 },
        { &smooth, JpegSubsampling::S444, 0 },
        { &smooth, JpegSubsampling::Grey, 0 },
        // Colour stored per 16x16 pixels: the full decoder interpolates a
        // little inside each such block, the thumbnail takes its average.
        { &smooth, JpegSubsampling::S420, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.subsampling));
        const QByteArray jpeg = vx::encodeJpeg(*c.picture, 100, c.subsampling);
        QString warning;
        const QImage thumbnail = vx::decodeJpegToCover(writeBytes(jpeg), 1, 1, &warning);
        EXPECT_TRUE(warning.isEmpty());
        const QImage reference = vx::decodeJpeg(jpeg, JpegScale::Eighth);
        ASSERT_EQ(thumbnail.size(), reference.size());
        // A tolerance of 0 demands identical pixels, so changes to the rounding or colour
        // conversion of either path will show here.
        EXPECT_LE(maxChannelDifference(thumbnail, reference), c.tolerance);
    }
}
