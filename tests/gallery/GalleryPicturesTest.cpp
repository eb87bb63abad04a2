/*
 * Checks how a list of show pictures becomes web pictures: the widths chosen, the names derived
 * from list lines, and the JPEG files and pages written to disk. Most tests fill the job of a
 * GalleryFixture, build a GalleryGenerator on it, convert, and then read the results back from the
 * work folder. The job has to be complete before the conversion runs, and the pages are made only
 * after it, because they leave out pictures that failed. Width calculation, name handling and the
 * drawing of the frame are also called directly, without a generator.
 */
#include "gallery/GalleryGenerator.h"

#include "GalleryFixtures.h"
#include "platform/JpegIO.h"
#include "support/OrientedPictures.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::GalleryFixture;

// The configured size is the shorter side of the result. A landscape picture therefore gets a
// larger width: 80 * 1600 / 1200 = 106.67 gives 107, and 250 * 1600 / 1200 = 333.3 gives 333.
// Portrait and square pictures take the configured size as their width unchanged.
TEST(GalleryPictures, WidthsFollowTheLongerSide)
{
    const struct {
        QSize size;
        int small;
        int large;
        int thumbnail;
        int largeWidth;
    } cases[] = {
        { { 1600, 1200 }, 80, 250, 107, 333 }, { { 1200, 1600 }, 80, 250, 80, 250 },
        { { 1000, 1000 }, 80, 250, 80, 250 },
        { { 3, 2 }, 81, 83, 122, 124 }, // 121.5 and 124.5: ties go to the even neighbour
        { { 3, 2 }, 79, 250, 118, 375 }, // 118.5
    };
    for (const auto& c : cases) {
        const WebPictureWidths widths = WebPictureWidth(c.size, c.small, c.large);
        EXPECT_EQ(widths.thumbnail, c.thumbnail) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(widths.large, c.largeWidth) << c.size.width() << "x" << c.size.height();
    }
}

TEST(GalleryPictures, EntryPathAndCaption)
{
    // The path ends at the bar, and blanks around it are dropped while the one inside the name
    // stays.
    EXPECT_EQ(EntryPicturePath(QStringLiteral("  /p/a b.jpg | Beach  ")), u"/p/a b.jpg");
    EXPECT_EQ(EntryPicturePath(QStringLiteral("3 > /p/x.jpg | c")), u"/p/x.jpg");
    EXPECT_EQ(EntryPicturePath(QStringLiteral("/p/plain.jpg")), u"/p/plain.jpg");
    // A ">" counts as the end of a prefix only in front of the bar. Here it belongs to the caption
    // and must not cut the path.
    EXPECT_EQ(EntryPicturePath(QStringLiteral("/p/a.jpg | 3 > 2")), u"/p/a.jpg");
    EXPECT_EQ(EntryCaption(QStringLiteral("/p/a.jpg |  Beach at night ")), u"Beach at night");
    EXPECT_EQ(EntryCaption(QStringLiteral("/p/a.jpg")), u"");
    // Folder and last extension go, letters become lower case, and the blank and the inner dot
    // each turn into an underscore.
    EXPECT_EQ(GallerySafeName(QStringLiteral("/p/Foto 1.v2.JPG")), u"foto_1_v2");
}

TEST(GalleryPictures, ConvertedSizesOfLandscapeAndPortraitPictures)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("wide.png"), QStringLiteral("w"), 1600, 1200);
    f.addPicture(QStringLiteral("tall.png"), QStringLiteral("t"), 1200, 1600);
    GalleryGenerator g(f.job);
    EXPECT_TRUE(g.ConvertPicturesForWeb().isEmpty());
    const struct {
        const char* name;
        QSize size;
    } expected[] = { { "wide_thumb.jpg", { 107, 80 } }, { "wide.jpg", { 333, 250 } },
        { "tall_thumb.jpg", { 80, 107 } }, { "tall.jpg", { 250, 333 } } };
    // Only the width is chosen; the height follows from the proportions. For wide.png that is 107
    // * 1200 / 1600 = 80.25, so 80, and for tall.png 80 * 1600 / 1200 = 106.67, so 107.
    for (const auto& e : expected) {
        const JpegHeader header = readJpegHeader(f.work(QLatin1String(e.name)));
        EXPECT_EQ(header.size(), e.size) << e.name;
        EXPECT_EQ(header.subsampling, JpegSubsampling::S422) << e.name;
    }
    // The two maxima are kept apart and come from different pictures: the width from wide.jpg
    // (333x250), the height from tall.jpg (250x333).
    EXPECT_EQ(g.MaxWidth(), 333);
    EXPECT_EQ(g.MaxHeight(), 333);
}

TEST(GalleryPictures, PhotosAreConvertedUpright)
{
    GalleryFixture f;
    // Every file is stored as 480x320, and only its orientation value tells how it is to be
    // turned. The values from 5 on exchange width and height, so those pictures are upright at
    // 320x480.
    for (const auto& c : test::kOrientationCases) {
        const QString path = test::writeOrientedJpeg(
            f.pictures + QStringLiteral("o%1.jpg").arg(c.orientation), c.orientation, 480, 320);
        f.job.pictureList << path + QStringLiteral(" | turned");
    }
    GalleryGenerator g(f.job);
    EXPECT_TRUE(g.ConvertPicturesForWeb().isEmpty());
    for (const auto& c : test::kOrientationCases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        // A portrait takes the configured sizes as its width.
        const bool portrait = c.orientation >= 5;
        const QImage thumbnail = decodeJpeg(f.work(QStringLiteral("o%1_thumb.jpg").arg(c.orientation)));
        // Both sides follow from the upright 3:2 shape: 80 * 480 / 320 = 120 and 250 * 480 / 320 =
        // 375. A width chosen from the stored size would give 120 for the portraits as well.
        EXPECT_EQ(thumbnail.size(), portrait ? QSize(80, 120) : QSize(120, 80));
        EXPECT_EQ(test::uprightProblem(thumbnail, c), "") << "thumbnail";
        const QImage large = decodeJpeg(f.work(QStringLiteral("o%1.jpg").arg(c.orientation)));
        EXPECT_EQ(large.size(), portrait ? QSize(250, 375) : QSize(375, 250));
        EXPECT_EQ(test::uprightProblem(large, c), "") << "large picture";
    }
}

// Both names reduce to foto_1, since the folder is dropped and blank and hyphen both become an
// underscore. The pictures therefore share one pair of files, and the colour tells which one was
// written last.
TEST(GalleryPictures, SameSafeNameGivesOnePairAndTheLaterPictureWins)
{
    GalleryFixture f;
    QDir().mkpath(f.pictures + QStringLiteral("b/"));
    f.addPicture(QStringLiteral("foto 1.png"), QStringLiteral("first"), 40, 30, QColor(255, 0, 0));
    f.addPicture(QStringLiteral("b/Foto-1.png"), QStringLiteral("second"), 40, 30, QColor(0, 0, 255));
    GalleryGenerator g(f.job);
    EXPECT_TRUE(g.ConvertPicturesForWeb().isEmpty());
    const QStringList files = QDir(f.job.workFolder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({ QStringLiteral("foto_1.jpg"), QStringLiteral("foto_1_thumb.jpg") }));
    const QImage large = decodeJpeg(f.work(QStringLiteral("foto_1.jpg")));
    const QColor centre = large.pixelColor(large.width() / 2, large.height() / 2);
    // The limits are loose because JPEG does not keep pure blue exactly; they only have to tell
    // blue from red.
    EXPECT_GT(centre.blue(), 200);
    EXPECT_LT(centre.red(), 50);
}

// The two bad entries stand between two good ones, so a conversion that stopped at the first error
// would leave good2 without files.
TEST(GalleryPictures, UnreadablePictureIsReportedAndTheOthersAreMade)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("good1.png"), QStringLiteral("a"));
    f.job.pictureList << f.pictures + QStringLiteral("missing.jpg | gone");
    QFile broken(f.pictures + QStringLiteral("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // Closing writes the buffered text to disk before the conversion reads the file.
    broken.close();
    f.job.pictureList << broken.fileName() + QStringLiteral(" | broken");
    f.addPicture(QStringLiteral("good2.png"), QStringLiteral("b"));
    GalleryGenerator g(f.job);
    const QStringList errors = g.ConvertPicturesForWeb();
    // The next lines index into the list, so a wrong count has to end the test here. The errors
    // come in the order of the picture list.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("missing.jpg")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("broken.jpg")));
    for (const char* name : { "good1.jpg", "good1_thumb.jpg", "good2.jpg", "good2_thumb.jpg" }) {
        EXPECT_TRUE(QFileInfo::exists(f.work(QLatin1String(name)))) << name;
    }
    // The pages leave the failed pictures out.
    QString error;
    // The footer is tried only when the header was written, so the error text belongs to the step
    // that failed.
    ASSERT_TRUE(g.WriteGalleryHeader(&error) && g.WriteGalleryFooter(&error)) << error.toStdString();
    ASSERT_TRUE(g.MakeGalleryPages(&error)) << error.toStdString();
    const QString index = test::readText(f.work(QStringLiteral("gallery.html")));
    EXPECT_TRUE(index.contains(QStringLiteral("good2.html")));
    EXPECT_FALSE(index.contains(QStringLiteral("missing")));
}

// A show picture whose name takes every byte a file name may have still gets
// its web picture, thumbnail and page, under names the disk takes; two such
// names that begin alike stay apart.
TEST(GalleryPictures, PicturesWithTheLongestNamesGetTheirFilesAndPages)
{
    GalleryFixture f;
    // 250 letters and "a.png" make 255 bytes. Keeping the whole stem of 251 and adding
    // "_thumb.jpg" would come to 261, more than a file name may have.
    const QString first = QString(250, u'x') + QStringLiteral("a.png");
    const QString second = QString(250, u'x') + QStringLiteral("b.png");
    f.addPicture(first, QStringLiteral("first"));
    f.addPicture(second, QStringLiteral("second"));
    GalleryGenerator g(f.job);
    EXPECT_EQ(g.ConvertPicturesForWeb(), QStringList());
    QString error;
    ASSERT_TRUE(g.WriteGalleryHeader(&error) && g.WriteGalleryFooter(&error)) << error.toStdString();
    ASSERT_TRUE(g.MakeGalleryPages(&error)) << error.toStdString();
    const QString index = test::readText(f.work(QStringLiteral("gallery.html")));
    QSet<QString> bases;
    for (const QString& picture : { first, second }) {
        // The generator has to arrive at the same base name as this direct call, otherwise the
        // files looked for below would not be found.
        const QString base = GallerySafeName(f.pictures + picture);
        EXPECT_TRUE(base.startsWith(QString(200, u'x')));
        bases.insert(base);
        for (const QString& end :
            { QStringLiteral(".jpg"), QStringLiteral("_thumb.jpg"), QStringLiteral(".html") }) {
            // The longest ending, "_thumb.jpg", takes 10 bytes, which leaves at most 245 for the
            // base name. The encoded name is measured because the limit counts bytes, not
            // characters.
            EXPECT_LE(QFile::encodeName(base + end).size(), 255);
            EXPECT_TRUE(QFileInfo::exists(f.work(base + end))) << end.toStdString();
        }
        EXPECT_TRUE(index.contains(base + QStringLiteral("_thumb.jpg")));
    }
    // The two names differ only in their 251st character, so simply cutting them short would make
    // them equal and the second picture would overwrite the first.
    EXPECT_EQ(bases.size(), 2);
}

TEST(GalleryPictures, ResizeOnePictureTracksTheLargestSize)
{
    GalleryFixture f;
    const QString wide = test::makePicture(f.pictures, QStringLiteral("wide.png"), 300, 100);
    const QString tall = test::makePicture(f.pictures, QStringLiteral("tall.png"), 100, 300);
    GalleryGenerator g(f.job);
    QString error;
    // Here the number is the final width itself, whatever the shape: 300x100 at 150 gives 150x50,
    // and 100x300 at 60 gives 60x180.
    ASSERT_TRUE(g.ResizePictureForWeb(f.work(QStringLiteral("a.jpg")), 150, wide, &error))
        << error.toStdString();
    ASSERT_TRUE(g.ResizePictureForWeb(f.work(QStringLiteral("b.jpg")), 60, tall, &error))
        << error.toStdString();
    EXPECT_EQ(readJpegHeader(f.work(QStringLiteral("a.jpg"))).size(), QSize(150, 50));
    EXPECT_EQ(readJpegHeader(f.work(QStringLiteral("b.jpg"))).size(), QSize(60, 180));
    // Each maximum grows on its own over the calls, so together they describe no single picture:
    // 150 comes from a.jpg and 180 from b.jpg.
    EXPECT_EQ(g.MaxWidth(), 150);
    EXPECT_EQ(g.MaxHeight(), 180);

    // A source that cannot be read is named in the error; the call further down fails on the
    // target's missing folder and names the target instead.
    EXPECT_FALSE(g.ResizePictureForWeb(
        f.work(QStringLiteral("c.jpg")), 60, f.pictures + QStringLiteral("none.png"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.png")));
    EXPECT_FALSE(g.ResizePictureForWeb(f.root + QStringLiteral("no/such/c.jpg"), 60, wide, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("c.jpg")));
}

TEST(GalleryPictures, ProgressRunsToAHundred)
{
    GalleryFixture f(3);
    QList<int> steps;
    QList<bool> shown;
    GalleryCallbacks callbacks;
    callbacks.progress = [&](int percent) { steps << percent; };
    callbacks.showProgress = [&](bool on) { shown << on; };
    GalleryGenerator(f.job).ConvertPicturesForWeb(callbacks);
    // Progress starts at 0 and then reports a rounded share after each of the three pictures: 33.3
    // gives 33 and 66.7 gives 67.
    EXPECT_EQ(steps, QList<int>({ 0, 33, 67, 100 }));
    // The display is switched on once and off once, so a caller can rely on the pair to open and
    // close its progress window.
    EXPECT_EQ(shown, QList<bool>({ true, false }));
}

TEST(GalleryPictures, FrameOffLeavesThePictureAlone)
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    // The page colour is white here, so any corner drawn in it would stand out against the green.
    const QImage web = MakeWebPicture(picture, 100, false, 0x00FFFFFF);
    ASSERT_EQ(web.size(), QSize(100, 75));
    for (const QPoint corner : { QPoint(0, 0), QPoint(99, 0), QPoint(0, 74), QPoint(99, 74) }) {
        EXPECT_EQ(web.pixelColor(corner), QColor(10, 200, 30)) << corner.x() << "," << corner.y();
    }
}

TEST(GalleryPictures, FrameOnDrawsBandsShadowAndPageCorners)
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const ColorRef background = rgbColor(0x45, 0x80, 0xC3); // 69 * 0.9 = 62.1, 128 -> 115.2, 195 -> 175.5
    const QImage web = MakeWebPicture(picture, 100, true, background);
    ASSERT_EQ(web.size(), QSize(100, 75));
    // Nine tenths of each channel of the page colour, rounded: 175.5 becomes 176.
    const QColor shadow(62, 115, 176);
    const QColor page(0x45, 0x80, 0xC3);
    EXPECT_EQ(web.pixelColor(99, 74), shadow);
    EXPECT_EQ(web.pixelColor(50, 73), shadow);
    EXPECT_EQ(web.pixelColor(97, 40), shadow);
    // This point and (3, 71) are opposite corners of a square four pixels wide. The shadow starts
    // only beyond it, which makes it look shifted to the lower right.
    EXPECT_EQ(web.pixelColor(0, 74), page); // the square at the left end of the bottom edge
    EXPECT_EQ(web.pixelColor(3, 71), page);
    EXPECT_EQ(web.pixelColor(99, 0), page); // the square at the top end of the right edge
    EXPECT_EQ(web.pixelColor(96, 3), page);
    EXPECT_EQ(web.pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0)); // the silver border
    EXPECT_EQ(web.pixelColor(2, 20), QColor(0xFF, 0xFF, 0xFF)); // the outer band's light side
    EXPECT_EQ(web.pixelColor(94, 20), QColor(0x00, 0x00, 0xFF)); // its shaded side
    EXPECT_EQ(web.pixelColor(48, 36), QColor(10, 200, 30)); // the picture inside

    // The same survives the JPEG file.
    GalleryFixture f;
    f.addPicture(QStringLiteral("framed.png"), QStringLiteral("c"), 400, 300, QColor(10, 200, 30));
    // ShapeVisible is what turns the frame on in a conversion, and BKGColor is the page colour
    // from which the shadow is derived.
    f.job.settings.ShapeVisible = true;
    f.job.settings.BKGColor = background;
    GalleryGenerator g(f.job);
    ASSERT_TRUE(g.ConvertPicturesForWeb().isEmpty());
    const QImage saved = decodeJpeg(f.work(QStringLiteral("framed.jpg")));
    const QColor corner = saved.pixelColor(saved.width() - 1, saved.height() - 1);
    // JPEG shifts the colours slightly, so each channel may be off by up to 8, whereas the picture
    // in memory had to match exactly.
    EXPECT_NEAR(corner.red(), shadow.red(), 8);
    EXPECT_NEAR(corner.green(), shadow.green(), 8);
    EXPECT_NEAR(corner.blue(), shadow.blue(), 8);
}

} // namespace
} // namespace vx
