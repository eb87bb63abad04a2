/*
 * Runs the whole gallery generation against temporary folders and checks what reaches the work
 * folder, the output folder and the settings file, including runs that must fail with an error
 * text. Separate tests cover the assets that a gallery needs: the slide script with its colour
 * marker, the button pictures and the GIF encoder behind exact pixel comparisons. The failure
 * tests each spoil one condition of an otherwise usable job, and the full-disk test puts only the
 * output folder on a small disk.
 */
#include "common/FileError.h"
#include "gallery/GalleryFolders.h"
#include "gallery/GalleryGenerator.h"
#include "imaging/PictureWriter.h"

#include "GalleryFixtures.h"
#include "common/AtomicFile.h"
#include "common/IniFile.h"
#include "support/SmallDisk.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::GalleryFixture;
using test::readText;

// Three kinds of earlier files are planted first: a foreign file in the output folder that must
// survive, an old index page that must be replaced, and a leftover picture in the work folder that
// must vanish and must not be published.
TEST(GalleryGenerate, MakesTheGalleryAndKeepsOtherFilesOfTheOutputFolder)
{
    GalleryFixture f(3);
    const QString output = f.job.settings.OutputPath;
    QDir().mkpath(output);
    writeLineFile(output + QStringLiteral("keep.txt"), { QStringLiteral("mine") });
    writeLineFile(output + QStringLiteral("gallery.html"), { QStringLiteral("old") });
    writeLineFile(f.work(QStringLiteral("stale.jpg")), { QStringLiteral("from an earlier run") });
    writeLineFile(f.job.programFolder + QStringLiteral("placeholder"), {});
    QDir().mkpath(f.job.programFolder + QStringLiteral("slidescript"));
    writeLineFile(f.job.programFolder + QStringLiteral("slidescript/fadebrindelux.js"),
        { QStringLiteral("var bg = \"$BKGCOLOR$\";") });
    f.job.settings.BKGColor = rgbColor(0x10, 0x20, 0x30);
    f.job.settings.Buttons = 1;

    // Starts outside the range of a percentage, so the later check for 0 also proves that the
    // callback ran.
    int percent = -1;
    GalleryCallbacks callbacks;
    callbacks.progress = [&](int p) { percent = p; };
    GalleryGenerator g(f.job);
    const GalleryResult result = g.Generate(callbacks);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.pictureErrors.isEmpty());
    EXPECT_EQ(result.address, output + QStringLiteral("gallery.html"));
    EXPECT_EQ(percent, 0); // the page step shows the bar at 0 last

    EXPECT_EQ(readText(output + QStringLiteral("keep.txt")), u"mine\n");
    EXPECT_NE(readText(output + QStringLiteral("gallery.html")), u"old\n");
    EXPECT_FALSE(QFileInfo::exists(output + QStringLiteral("stale.jpg")));
    EXPECT_FALSE(QFileInfo::exists(f.work(QStringLiteral("stale.jpg"))));
    for (const char* name : { "gallery.html", "brindelux.html", "layout.css", "pic1.html", "pic3.html",
             "pic2.jpg", "pic2_thumb.jpg", "brindelux.gif", "gallery.gif", "previous.gif", "home.gif",
             "next.gif", "fadebrindelux.js" }) {
        EXPECT_TRUE(QFileInfo::exists(output + QLatin1String(name))) << name;
        EXPECT_TRUE(QFileInfo::exists(f.work(QLatin1String(name)))) << name;
    }
    // Templates stay out of the published folder.
    EXPECT_TRUE(QFileInfo::exists(f.job.templateFolder + QStringLiteral("einzel.ht1")));
    // The pattern matches both template halves, .ht1 and .ht2.
    EXPECT_TRUE(QDir(output).entryList({ QStringLiteral("*.ht?") }, QDir::Files).isEmpty());
    EXPECT_EQ(readText(output + QStringLiteral("fadebrindelux.js")), u"var bg = \"#102030\";\n");

    // Reading the settings file back must give the same values as the job, so a setting that is
    // compared but not saved and loaded fails here once it differs from its default.
    const GallerySettings saved = LoadGallerySettings(f.job.settingsFile, f.job.programFolder);
    EXPECT_EQ(saved, f.job.settings);
    // The height is the limit: 30 grows to 250, and 40 * 250 / 30 = 333.3 becomes 333.
    EXPECT_EQ(result.maxWidth, 333); // 40 x 30 pictures, scaled up to 333 x 250
    EXPECT_EQ(result.maxHeight, 250);
}

// With both paths equal, publishing would copy the work files onto themselves, so the run has to
// end with an error text.
TEST(GalleryGenerate, RefusesToPublishTheWorkFolderIntoItself)
{
    GalleryFixture f(1);
    f.job.settings.OutputPath = f.job.workFolder;
    const GalleryResult result = GalleryGenerator(f.job).Generate();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

// The parent folders of this path do not exist and must not be created on the way. The error has
// to name the file, so that a user can tell which one failed.
TEST(GalleryGenerate, UnwritableSettingsFileStopsWithTheError)
{
    GalleryFixture f(1);
    f.job.settingsFile = f.root + QStringLiteral("no/such/Gallery.ini");
    const GalleryResult result = GalleryGenerator(f.job).Generate();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("Gallery.ini")));
}

// The base path is accepted with or without a final slash, and the result ends with exactly one.
// As siblings, the templates are not among the files of the work folder.
TEST(GalleryGenerate, TemplateFolderIsASiblingOfTheWorkFolder)
{
    EXPECT_EQ(GalleryWorkFolder(QStringLiteral("/tmp/x")), u"/tmp/x/gallery/");
    EXPECT_EQ(GalleryTemplateFolder(QStringLiteral("/tmp/x/")), u"/tmp/x/gallery-templates/");
}

// The marker is replaced wherever it occurs and in either letter case. Each colour part becomes
// two upper-case hex digits, so 255, 0, 0x80 gives #FF0080.
TEST(GalleryAssets, SlideScriptFilesAreCopiedAndColoured)
{
    const QString root = test::freshDir(QStringLiteral("assets"));
    QDir().mkpath(root + QStringLiteral("program/slidescript"));
    QDir().mkpath(root + QStringLiteral("work"));
    writeLineFile(root + QStringLiteral("program/slidescript/fadebrindelux.js"),
        { QStringLiteral("a = '$BKGCOLOR$'; b = '$bkgColor$';"), QStringLiteral("c = 1;") });
    writeLineFile(root + QStringLiteral("program/slidescript/x.png"), { QStringLiteral("x") });
    // An asset of the same name from an earlier run must be overwritten.
    writeLineFile(root + QStringLiteral("work/x.png"), { QStringLiteral("old") });
    CopySlideScriptAssets(
        root + QStringLiteral("program/"), root + QStringLiteral("work/"), rgbColor(255, 0, 0x80));
    EXPECT_EQ(
        readText(root + QStringLiteral("work/fadebrindelux.js")), u"a = '#FF0080'; b = '#FF0080';\nc = 1;\n");
    EXPECT_EQ(readText(root + QStringLiteral("work/x.png")), u"x\n");
    // Files that the program folder lacks are skipped; they neither appear in the work folder nor
    // stop the copying.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("work/jquery.min.js")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("work/restore.png")));
}

// Checks the real resource files and not made-up ones. The option names are those that
// FadeShowConfiguration writes into the page, so renaming one in the script alone would leave the
// generated page without effect.
TEST(GalleryAssets, ShippedSlideScriptHasTheMarkerAndIcons)
{
    // The folder macro must end with a slash, since the subfolder is appended directly.
    const QString folder = QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + QStringLiteral("slidescript/");
    const QString script = readText(folder + QStringLiteral("fadebrindelux.js"));
    EXPECT_TRUE(script.contains(QStringLiteral("fadeBrindelux")));
    EXPECT_TRUE(script.contains(QStringLiteral("$BKGCOLOR$")));
    for (const char* key : { "wrapperid", "dimensions", "imagearray", "displaymode", "persist",
             "fadeduration", "descreveal", "togglerid" }) {
        EXPECT_TRUE(script.contains(QLatin1String(key))) << key;
    }
    for (const char* icon : { "restore.png", "x.png" }) {
        EXPECT_FALSE(QImage(folder + QLatin1String(icon)).isNull()) << icon;
    }
}

TEST(GalleryAssets, ButtonPicturesAreReadableGifs)
{
    const QString dir = test::freshDir(QStringLiteral("buttons"));
    for (int set = 0; set < kGalleryButtonSetCount; ++set) {
        ASSERT_TRUE(SaveButtonImages(dir, set));
        const QList<QImage> images = GalleryButtonImages(set);
        // Names and images are parallel lists. Stopping here on a wrong size keeps the indexing
        // below within range.
        ASSERT_EQ(images.size(), kGalleryButtonCount);
        const QStringList names = GalleryButtonNames();
        for (int i = 0; i < kGalleryButtonCount; ++i) {
            QImageReader reader(dir + names[i]);
            EXPECT_EQ(reader.format(), "gif") << names[i].toStdString();
            const QImage read = reader.read();
            ASSERT_FALSE(read.isNull()) << names[i].toStdString();
            EXPECT_EQ(read.size(), images[i].size());
            // Both sides are brought to one pixel format, because a decoded GIF may come back in
            // another format than the drawn image and would then compare as different.
            EXPECT_EQ(
                read.convertToFormat(QImage::Format_RGB32), images[i].convertToFormat(QImage::Format_RGB32))
                << set << " " << names[i].toStdString();
        }
    }
    EXPECT_NE(GalleryButtonImages(0)[0], GalleryButtonImages(2)[0]);
    QString error;
    // The folder is not created on demand: saving into a missing one returns false and fills the
    // error text.
    EXPECT_FALSE(SaveButtonImages(dir + QStringLiteral("missing/"), 0, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Encodes generated images, decodes them with Qt's GIF reader and compares them. Up to 256 colours
// fit into a GIF palette, so those images must come back exactly; beyond that only closeness is
// required.
TEST(GalleryAssets, GifEncoderKeepsEveryPixel)
{
    // Sizes and colour counts that cross every code width, fill the code
    // table several times and reach the fixed palette.
    const struct {
        int width;
        int height;
        int colours;
    } cases[] = { { 1, 1, 1 }, { 7, 3, 2 }, { 33, 17, 5 }, { 200, 150, 256 }, { 320, 240, 64 } };
    for (const auto& c : cases) {
        // The seed depends only on the case, for example 33005 for 33 x 17 with 5 colours, so a
        // failure can be repeated.
        QRandomGenerator random(quint32(c.width * 1000 + c.colours));
        QList<QRgb> palette;
        for (int i = 0; i < c.colours; ++i) {
            palette << (qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
        }
        QImage image(c.width, c.height, QImage::Format_RGB32);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Runs of repeated colours and noise, so both long and short strings occur.
                const int index = (x / 3 + y) % 4 == 0 ? 0 : random.bounded(c.colours);
                image.setPixel(x, y, palette[index]);
            }
        }
        QImage read;
        ASSERT_TRUE(read.loadFromData(encodeGif8(image), "GIF")) << c.width;
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), image) << c.width << "x" << c.height;
    }

    // Each pixel has its own pair of red and green, which makes 4096 colours, far more than a
    // palette holds. The largest value of a channel is 252, so none overflows.
    QImage many(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            many.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
        }
    }
    QImage read;
    ASSERT_TRUE(read.loadFromData(encodeGif8(many), "GIF"));
    ASSERT_EQ(read.size(), many.size());
    const QColor got = read.pixelColor(40, 20);
    const QColor want = many.pixelColor(40, 20);
    // The pixel at 40, 20 is 160, 80, 120. The three channel differences together may reach 80,
    // which leaves room for the nearest palette colour.
    EXPECT_LE(
        qAbs(got.red() - want.red()) + qAbs(got.green() - want.green()) + qAbs(got.blue() - want.blue()), 80);
    // A null image has no pixels to encode and is reported by exception, not by an empty result.
    EXPECT_THROW(encodeGif8(QImage()), FileError);
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// The old page is written before the disk is filled, so it is complete when the run starts.
// Publishing then runs out of space and has to leave the folder exactly as it found it.
TEST(GalleryGenerate, AFullDiskLeavesNoHalfWrittenGallery)
{
    test::SmallDisk disk;
    VX_SKIP_WITHOUT_SMALL_DISK(disk);
    test::GalleryFixture f(0);
    // The fixture starts without pictures and gets six large ones, so that the published files
    // need more than the space left.
    for (int i = 0; i < 6; ++i) {
        f.addPicture(QStringLiteral("big%1.jpg").arg(i), QStringLiteral("c"), 1600, 1200);
    }
    const QString output = disk.path() + QStringLiteral("site/");
    f.job.settings.OutputPath = output;
    QDir().mkpath(output);
    writeLineFile(output + QStringLiteral("gallery.html"), { QStringLiteral("old") });
    // Leaves 8 KiB, so the failure comes from writing and not from a missing folder.
    disk.fillLeaving(8 * 1024);

    const GalleryResult result = GalleryGenerator(f.job).Generate();

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // The published folder is as it was: the old page, nothing new, no leftovers.
    EXPECT_EQ(test::readText(output + QStringLiteral("gallery.html")), u"old\n");
    // Hidden entries are listed too, so a temporary file whose name begins with a dot would also
    // fail the test.
    EXPECT_EQ(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ QStringLiteral("gallery.html") }));
}

} // namespace
} // namespace vx
