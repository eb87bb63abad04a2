/*
 * Checks folder scanning, thumbnail caching, refusal of folders, sorting of dropped files and
 * background loading against real files in freshly made folders. The scanner tests call the scan
 * directly and collect rows and progress steps through callbacks, often scanning a folder twice so
 * that thumbnails are first made and then read from the cache. The loader tests feed a table
 * instead, and need a running Qt event loop for rows and signals to arrive. Pictures are told
 * apart by flat colours and by widths, so a thumbnail attached to the wrong row shows up. The
 * current language is global state that the base fixture saves and restores around each test.
 */
#include "show/SourceScanner.h"

#include "common/Convert.h"
#include "common/Language.h"
#include "common/PathUtils.h"
#include "platform/JpegIO.h"
#include "show/ShowModel.h"
#include "show/ShowTables.h"
#include "show/SourceFolderLoader.h"
#include "support/OrientedPictures.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace vx {
namespace {

const QRgb kRed = qRgb(220, 20, 20);
const QRgb kBlue = qRgb(20, 20, 220);
const QRgb kGreen = qRgb(20, 200, 20);

// Returns the path it was given, so that a test can create a picture and keep its name in one
// expression. Chroma is not subsampled, which keeps the flat colour close to what looksLike()
// expects.
QString writePicture(const QString& path, int width, int height, QRgb colour = kRed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    writeJpeg(image, path, 90, JpegSubsampling::S444);
    return path;
}

// The assertion needs a void function, and a failure leaves only this helper, not the calling
// test. The bytes are sure to be on disk once the QFile is closed by its destructor.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Opening read-only leaves the contents alone while still giving setFileTime() the open file it
// needs. Call it after the last write to the file, since a later write would move the time again.
void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime modifiedOf(const QString& path)
{
    return QFileInfo(path).lastModified();
}

// Sorted by name, so that two listings can be compared directly to show that nothing was added or
// removed. Hidden files are included so that a thumbnail whose name starts with a dot is counted
// too.
QStringList cacheFiles(const SourceScanner& scanner)
{
    return QDir(scanner.cacheFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Thumbnails are JPEGs, so a colour is only recognised by its strongest channel.
bool looksLike(const QImage& pic, QRgb colour)
{
    // Only the centre pixel is sampled, and all three channels must be less than 40 away. The test
    // colours differ by at least 180 in two channels, for instance red 220 against 20 between kRed
    // and kBlue, so JPEG loss cannot turn one into another. The image must not be null.
    const QRgb centre = pic.pixel(pic.width() / 2, pic.height() / 2);
    return qAbs(qRed(centre) - qRed(colour)) < 40 && qAbs(qGreen(centre) - qGreen(colour)) < 40
        && qAbs(qBlue(centre) - qBlue(colour)) < 40;
}

// What one scan delivered: the rows in order of arrival, and the summary returned at its end.
struct Scan {
    std::vector<SourceRow> rows;
    SourceScanResult result;
};

// Runs a whole scan on the calling thread and collects its rows. The default of -1 never equals a
// row count, so such a scan runs to its end. Otherwise the cancel flag is raised from inside the
// row callback, which makes the moment of cancelling exact. It counts rows, not files, so a
// skipped picture does not bring the cancel nearer.
Scan scanFolder(const SourceScanner& scanner, const QString& folder, int cancelAfterRows = -1)
{
    Scan scan;
    std::atomic<bool> cancel { false };
    scan.result = scanner.scan(folder, cancel, [&](SourceRow row) {
        scan.rows.push_back(std::move(row));
        if (int(scan.rows.size()) == cancelAfterRows) {
            cancel = true;
        }
    });
    return scan;
}

// Gives each test its own work and photo folders and a scanner, with English as the current
// language so that expected texts are fixed. A test may switch the language freely, because
// TearDown() puts back the one found in SetUp(). The folder strings end in a slash, and the tests
// append file names to them directly.
class SourceScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedLanguage = CurrentLanguage();
        SetCurrentLanguage(kEnglish);
    }
    void TearDown() override { SetCurrentLanguage(m_savedLanguage); }

    const QString m_work = test::freshDir(QStringLiteral("scan-work"));
    const QString m_photos = test::freshDir(QStringLiteral("scan-photos"));
    // Must stay below m_work, since members are initialised in order of declaration and the
    // scanner is built from that path.
    const SourceScanner m_scanner { m_work, test::freshDir(QStringLiteral("scan-temp")) };

private:
    QString m_savedLanguage;
};

// Four files qualify whatever the case of their ending, the hidden one included. The PNG, the text
// file, the folder named like a picture, its contents and the pipe must leave no trace in rows or
// totals. The second scan shows that progress is still reported when the thumbnails come from the
// cache.
TEST_F(SourceScannerTest, ListsOnlyTheFoldersJpegFilesWithSeventyPixelThumbnails)
{
    writePicture(m_photos + QStringLiteral("my holiday.jpg"), 300, 200);
    writePicture(m_photos + QStringLiteral("B.JPEG"), 100, 400);
    writePicture(m_photos + QStringLiteral("c.Jpe"), 64, 48); // smaller than the thumbnail
    writePicture(m_photos + QStringLiteral(".hidden.jpg"), 70, 70);
    QImage(20, 20, QImage::Format_RGB32).save(m_photos + QStringLiteral("d.png"));
    writeBytes(m_photos + QStringLiteral("notes.txt"), "not a picture");
    QDir().mkpath(m_photos + QStringLiteral("sub.jpg"));
    writePicture(m_photos + QStringLiteral("sub.jpg/inner.jpg"), 50, 50);
    // A pipe would block the scan for good if it were opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_photos + QStringLiteral("pipe.jpg")).constData(), 0600), 0);

    std::vector<std::tuple<int, int, bool>> steps;
    std::atomic<bool> cancel { false };
    std::vector<SourceRow> rows;
    const SourceScanResult result = m_scanner.scan(
        m_photos, cancel, [&](SourceRow row) { rows.push_back(std::move(row)); },
        [&](int done, int total, bool making) { steps.emplace_back(done, total, making); });

    struct Expected {
        const char* name;
        const char* file;
        int width;
    };
    // Widths follow from scaling to a height of 70: 300x200 gives 105, 100x400 gives 17.5 and so
    // 18, and 64x48 is enlarged to 93.3 and so 93. The order is part of the expectation, as rows
    // are compared by index.
    const Expected expected[] = {
        { ".hidden.jpg", ".Hidden", 70 },
        { "B.JPEG", "B", 18 }, // 17.5 rounds half to even
        { "c.Jpe", "C", 93 }, // a one-letter name is title-cased like longer ones
        { "my holiday.jpg", "My Holiday", 105 },
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].path, m_photos + QLatin1StringView(expected[i].name));
        EXPECT_EQ(rows[i].file, QLatin1StringView(expected[i].file));
        EXPECT_EQ(rows[i].pic.height(), kSourceThumbHeight);
        EXPECT_EQ(rows[i].pic.width(), expected[i].width);
    }
    EXPECT_EQ(result.total, 4);
    EXPECT_EQ(result.done, 4);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(cacheFiles(m_scanner).size(), 4);
    // The step with 0 done comes before the first file, so four files give five steps. The last
    // field tells whether a thumbnail was made for the file just counted.
    const std::vector<std::tuple<int, int, bool>> firstSteps
        = { { 0, 4, false }, { 1, 4, true }, { 2, 4, true }, { 3, 4, true }, { 4, 4, true } };
    EXPECT_EQ(steps, firstSteps);

    steps.clear();
    // No row callback is given here, only the progress one, and the steps must still come. All
    // flags are now false because the first scan left every thumbnail in the cache.
    m_scanner.scan(m_photos, cancel, {},
        [&](int done, int total, bool making) { steps.emplace_back(done, total, making); });
    const std::vector<std::tuple<int, int, bool>> cachedSteps
        = { { 0, 4, false }, { 1, 4, false }, { 2, 4, false }, { 3, 4, false }, { 4, 4, false } };
    EXPECT_EQ(steps, cachedSteps);
}

// The field date holds the day from the picture's metadata and falls back to the last write day
// when there is none. The field exif holds the last write day in both rows, despite its name.
TEST_F(SourceScannerTest, DatesAreTheExifDateAndTheLastWriteDay)
{
    const QString plain = writePicture(m_photos + QStringLiteral("a.jpg"), 80, 60);
    const QString withExif = writePicture(m_photos + QStringLiteral("b.jpg"), 80, 60);
    {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(withExif.toStdString());
        image->readMetadata();
        image->exifData()["Exif.Photo.DateTimeOriginal"] = std::string("2011:05:04 10:11:12");
        image->writeMetadata();
    }
    const QDateTime written(QDate(2019, 7, 14), QTime(12, 0));
    // The times are set only after the metadata has been written, because that rewrites the file
    // and would replace them. Noon keeps the expected day well away from midnight.
    setModified(plain, written);
    setModified(withExif, written);

    const Scan scan = scanFolder(m_scanner, m_photos);
    ASSERT_EQ(scan.rows.size(), 2u);
    EXPECT_EQ(scan.rows[0].date, QStringLiteral("14.07.2019"));
    EXPECT_EQ(scan.rows[0].exif, QStringLiteral("14.07.2019"));
    EXPECT_EQ(scan.rows[1].date, QStringLiteral("04.05.2011"));
    EXPECT_EQ(scan.rows[1].exif, QStringLiteral("14.07.2019"));
}

TEST_F(SourceScannerTest, PhonePortraitsGetUprightThumbnailsFreshAndFromTheCache)
{
    // The table is indexed from zero, so index 5 holds orientation 6 and index 6 holds orientation
    // 7.
    const auto& portrait = test::kOrientationCases[5]; // 6: stored turned a quarter
    const auto& mirrored = test::kOrientationCases[6]; // 7: turned and mirrored
    test::writeOrientedJpeg(m_photos + QStringLiteral("a.jpg"), portrait.orientation);
    test::writeOrientedJpeg(m_photos + QStringLiteral("b.jpg"), mirrored.orientation);
    // The first pass makes the thumbnails and the second reads them back. Checking both catches a
    // turn that is lost when the thumbnail is stored, or applied a second time when it is loaded.
    for (const char* pass : { "made", "cached" }) {
        SCOPED_TRACE(pass);
        const Scan scan = scanFolder(m_scanner, m_photos);
        ASSERT_EQ(scan.rows.size(), 2u);
        EXPECT_EQ(scan.rows[0].pic.size(), QSize(47, kSourceThumbHeight));
        EXPECT_EQ(test::uprightProblem(scan.rows[0].pic, portrait), "");
        EXPECT_EQ(test::uprightProblem(scan.rows[1].pic, mirrored), "");
    }
}

// A picture that cannot be decoded yields neither a row nor a cache file but still counts as done,
// hence 3 done with 1 row. The damaged files sort before the good one, so the good row proves that
// the scan went on past them.
TEST_F(SourceScannerTest, DamagedPicturesAreSkippedAndTheScanGoesOn)
{
    writeBytes(m_photos + QStringLiteral("a-garbage.jpg"), "this is no picture at all");
    QByteArray truncated = encodeJpeg(QImage(400, 300, QImage::Format_RGB32), 90);
    // Half of the data remains, so the file still begins like a proper JPEG and fails only later
    // than the plain garbage does.
    truncated.chop(truncated.size() / 2);
    writeBytes(m_photos + QStringLiteral("b-truncated.jpg"), truncated);
    writePicture(m_photos + QStringLiteral("c-good.jpg"), 90, 70);

    const Scan scan = scanFolder(m_scanner, m_photos);
    ASSERT_EQ(scan.rows.size(), 1u);
    EXPECT_EQ(scan.rows[0].file, QStringLiteral("C-Good"));
    EXPECT_EQ(scan.result.done, 3);
    EXPECT_EQ(cacheFiles(m_scanner).size(), 1);
}

TEST_F(SourceScannerTest, ManyPicturesArriveInListOrderOnTheCallingThread)
{
    // More pictures than thumbnailers, damaged ones among them, each picture
    // with its own width so that a row with another's thumbnail shows.
    constexpr int kPictures = 40;
    std::vector<int> expectedWidths; // thumbnail width per good picture, in list order
    for (int i = 0; i < kPictures; ++i) {
        // Two digits with a leading zero make name order equal number order; without it p10 would
        // sort before p2.
        const QString path = m_photos + QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0'));
        // Damages pictures 3, 10, 17, 24, 31 and 38, which leaves 34 good ones out of 40.
        if (i % 7 == 3) {
            writeBytes(path, "no picture");
            continue;
        }
        // The height already equals the thumbnail height, so the width survives scaling unchanged:
        // picture 0 gives 70 and picture 39 gives 460. Neighbours also differ in colour.
        writePicture(path, 70 + 10 * i, 70, i % 2 ? kBlue : kRed);
        expectedWidths.push_back(70 + 10 * i);
    }
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool cached : { false, true }) {
        SCOPED_TRACE(cached ? "from the cache" : "made");
        QStringList events;
        std::vector<SourceRow> rows;
        bool offThread = false;
        const std::atomic<bool> cancel { false };
        const SourceScanResult result = m_scanner.scan(
            m_photos, cancel,
            [&](SourceRow row) {
                // Once set, the flag stays set, so a single callback on another thread is enough
                // to fail the check after the scan.
                offThread = offThread || std::this_thread::get_id() != caller;
                events << QStringLiteral("row %1").arg(QFileInfo(row.path).fileName());
                rows.push_back(std::move(row));
            },
            [&](int done, int total, bool making) {
                offThread = offThread || std::this_thread::get_id() != caller;
                // Step done reports picture done - 1, so step 4 belongs to the damaged p03. On the
                // cached pass only steps such as 4 and 11 may report making, and step 0 never
                // does.
                EXPECT_EQ(total, kPictures);
                // A damaged picture has no thumbnail to find in the cache.
                EXPECT_EQ(making, done > 0 && (!cached || (done - 1) % 7 == 3)) << done;
                events << QStringLiteral("file %1").arg(done);
            });
        EXPECT_FALSE(offThread);
        EXPECT_EQ(result.done, kPictures);
        EXPECT_FALSE(result.cancelled);
        // Each file's progress step comes before its row, and a damaged file has the step alone:
        // file 0, file 1, row p00.jpg and so on, with file 4 followed at once by file 5.
        QStringList expectedEvents { QStringLiteral("file 0") };
        for (int i = 0; i < kPictures; ++i) {
            expectedEvents << QStringLiteral("file %1").arg(i + 1);
            if (i % 7 != 3) {
                expectedEvents << QStringLiteral("row p%1.jpg").arg(i, 2, 10, QChar(u'0'));
            }
        }
        EXPECT_EQ(events, expectedEvents);
        ASSERT_EQ(rows.size(), expectedWidths.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].pic.width(), expectedWidths[i]) << rows[i].path.toStdString();
        }
    }

    // Every picture changed: each gets its new thumbnail and loses the old one.
    for (int i = 0; i < kPictures; ++i) {
        if (i % 7 != 3) {
            const QString path = m_photos + QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0'));
            writePicture(path, 70 + 10 * i, 70, kGreen);
            // The dimensions are the same as before, so the set time makes sure that the picture
            // counts as changed, however soon after the first writing this runs.
            setModified(path, QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9)));
        }
    }
    const Scan changed = scanFolder(m_scanner, m_photos);
    ASSERT_EQ(changed.rows.size(), expectedWidths.size());
    for (const SourceRow& row : changed.rows) {
        EXPECT_TRUE(looksLike(row.pic, kGreen)) << row.path.toStdString();
    }
    // The count stays at 34 only if each new thumbnail displaced the old one of the same picture;
    // leftovers would make it 68.
    EXPECT_EQ(cacheFiles(m_scanner).size(), qsizetype(expectedWidths.size()));
}

// The cache file's name depends on the state of the picture, its size in bytes and its
// modification time, so a change of either must lead to another name. Each case scans three times:
// to make the thumbnail, to reuse it and to replace it.
TEST_F(SourceScannerTest, CachedThumbnailIsReusedUntilThePictureChanges)
{
    const QDateTime taken(QDate(2020, 1, 2), QTime(3, 4, 5));
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0));
    // One way of altering the picture, with the thumbnail width and colour expected afterwards. A
    // 200x100 picture gives a width of 140, while the untouched 300x200 one keeps 105.
    struct Change {
        const char* what;
        std::function<void(const QString& path)> apply;
        int newWidth;
        QRgb newColour;
    };
    const Change changes[] = {
        // Written over by a picture of another size, its time put back.
        { "size",
            [&](const QString& path) {
                // Putting the time back leaves the file's size as the only sign of a change that
                // can be seen without reading the contents.
                writePicture(path, 200, 100, kBlue);
                setModified(path, taken);
            },
            140, kBlue },
        // The same bytes written again later.
        { "time", [&](const QString& path) { setModified(path, taken.addSecs(60)); }, 105, kRed },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const QString photos = test::freshDir(QStringLiteral("scan-changes"));
        const QString path = writePicture(photos + QStringLiteral("photo.jpg"), 300, 200, kRed);
        setModified(path, taken);
        // Taken before the scan, so that the existence check below proves that the scan stored its
        // thumbnail under this very name.
        const QString first = m_scanner.cacheFileName(QFileInfo(path));
        ASSERT_EQ(scanFolder(m_scanner, photos).rows.size(), 1u);
        ASSERT_TRUE(QFileInfo::exists(first));
        // Dated back, so that a rewrite shows whatever the clock's resolution.
        setModified(first, longAgo);

        const Scan again = scanFolder(m_scanner, photos);
        ASSERT_EQ(again.rows.size(), 1u);
        // The old time survives only if the second scan read the cache file without writing it
        // again.
        EXPECT_EQ(modifiedOf(first), longAgo);
        EXPECT_TRUE(looksLike(again.rows[0].pic, kRed));

        change.apply(path);
        // A new QFileInfo is needed here, since the name has to reflect the file's size and time
        // after the change.
        const QString second = m_scanner.cacheFileName(QFileInfo(path));
        EXPECT_NE(second, first);
        const Scan changed = scanFolder(m_scanner, photos);
        ASSERT_EQ(changed.rows.size(), 1u);
        EXPECT_EQ(changed.rows[0].pic.width(), change.newWidth);
        EXPECT_TRUE(looksLike(changed.rows[0].pic, change.newColour));
        EXPECT_TRUE(QFileInfo::exists(second));
        EXPECT_FALSE(QFileInfo::exists(first)) << "the superseded thumbnail stays in the cache";
    }
}

// The picture itself is untouched, so the next scan arrives at the same cache name and finds
// unreadable bytes there. It must fall back to the picture and still deliver a proper row.
TEST_F(SourceScannerTest, DamagedCacheFileIsMadeAgain)
{
    const QString path = writePicture(m_photos + QStringLiteral("photo.jpg"), 300, 200, kGreen);
    ASSERT_EQ(scanFolder(m_scanner, m_photos).rows.size(), 1u);
    writeBytes(m_scanner.cacheFileName(QFileInfo(path)), "broken");

    const Scan again = scanFolder(m_scanner, m_photos);
    ASSERT_EQ(again.rows.size(), 1u);
    EXPECT_TRUE(looksLike(again.rows[0].pic, kGreen));
}

TEST_F(SourceScannerTest, PicturesWhoseSafeNamesAgreeGetTheirOwnThumbnails)
{
    const QRgb colours[] = { kRed, kGreen, kBlue };
    const QString names[]
        = { QStringLiteral("a b.jpg"), QStringLiteral("a-b.jpg"), QStringLiteral("a_b.jpg") };
    // These two checks guard the premise of the test: the three names differ only in characters
    // that the safe form makes equal. Should that conversion change, the test would otherwise pass
    // without testing anything.
    ASSERT_EQ(MakeFileNameSafe(m_photos + names[0]), MakeFileNameSafe(m_photos + names[1]));
    ASSERT_EQ(MakeFileNameSafe(m_photos + names[0]), MakeFileNameSafe(m_photos + names[2]));
    for (int i = 0; i < 3; ++i) {
        writePicture(m_photos + names[i], 120, 80, colours[i]);
    }

    const Scan scan = scanFolder(m_scanner, m_photos);
    ASSERT_EQ(scan.rows.size(), 3u);
    EXPECT_EQ(cacheFiles(m_scanner).size(), 3);
    for (const SourceRow& row : scan.rows) {
        // The row is matched by file name, so the test does not depend on how these three names
        // sort. A name not found gives 3, which the assertion below stops before it is used as an
        // index.
        const int i = int(std::find(std::begin(names), std::end(names), QFileInfo(row.path).fileName())
            - std::begin(names));
        ASSERT_LT(i, 3);
        EXPECT_TRUE(looksLike(row.pic, colours[i])) << row.path.toStdString();
    }
}

TEST_F(SourceScannerTest, DeepFoldersStillGetACacheFileName)
{
    // Each folder name fits a file name; the safe form of the whole path does
    // not, and it is cut among characters of four UTF-8 bytes (two QChars).
    const QString folder = m_photos + QString(60, QChar(u'\u5199')) + u'/' + QString(60, QChar(u'x')) + u'/'
        + QString::fromUcs4(U"\U0001F4F7").repeated(60) + u'/';
    // The three folder names take 180, 60 and 240 bytes in UTF-8, each within the 255 allowed for
    // one name, but together far beyond it.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = writePicture(folder + QStringLiteral("photo.jpg"), 90, 60);

    const QString name = QFileInfo(m_scanner.cacheFileName(QFileInfo(path))).fileName();
    EXPECT_LE(name.toUtf8().size(), 255);
    // The end of the path has to survive the cut, so the picture's own name stays readable in the
    // cache file name.
    EXPECT_TRUE(name.toUtf8().contains("photo_jpg_"));
    // A cut between the two QChars of a pair would leave a lone surrogate, which UTF-8 cannot
    // carry, so the round trip would no longer give the same string.
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << "cut inside a character";
    EXPECT_EQ(scanFolder(m_scanner, folder).rows.size(), 1u);
}

TEST_F(SourceScannerTest, TheCacheFolderIsNeverScanned)
{
    writePicture(m_photos + QStringLiteral("photo.jpg"), 90, 60);
    // This first scan fills the cache with one thumbnail, so the listings compared below are not
    // empty.
    ASSERT_EQ(scanFolder(m_scanner, m_photos).rows.size(), 1u);
    const QString link = m_photos + QStringLiteral("to-cache");
    ASSERT_TRUE(QFile::link(withoutTrailingSlash(m_scanner.cacheFolder()), link));
    QDir().mkpath(m_scanner.cacheFolder() + QStringLiteral("inner"));

    // The same place is reached directly, from a folder inside it, through a symbolic link and by
    // way of a parent step. Comparing the path strings alone would miss the last two.
    for (const QString& folder :
        { m_scanner.cacheFolder(), m_scanner.cacheFolder() + QStringLiteral("inner/"), link,
            m_work + QStringLiteral("thumbs/../thumbs") }) {
        SCOPED_TRACE(folder.toStdString());
        const QStringList before = cacheFiles(m_scanner);
        const Scan scan = scanFolder(m_scanner, folder);
        EXPECT_TRUE(scan.result.refused);
        EXPECT_TRUE(scan.rows.empty());
        // A refused scan must neither add thumbnails of thumbnails nor clear away existing ones.
        EXPECT_EQ(cacheFiles(m_scanner), before);
    }
}

// A folder is refused when it is, lies inside or contains one of the three program folders, and
// also when it is empty. The check is made on the path alone, without a scanner.
TEST_F(SourceScannerTest, FoldersOfTheProgramAndAroundTheShowsAreRefused)
{
    const QString root = test::freshDir(QStringLiteral("scan-refused"));
    ShowFolders folders;
    folders.showsRoot = root + QStringLiteral("documents/Vilmora/");
    folders.programFolder = root + QStringLiteral("program/");
    folders.workFolder = root + QStringLiteral("work/");
    for (const QString& folder : { folders.showsRoot, folders.programFolder, folders.workFolder,
             root + QStringLiteral("photos"), root + QStringLiteral("work2") }) {
        QDir().mkpath(folder);
    }
    // Makes the work folder reachable from inside the otherwise allowed photos folder, so that the
    // link has to be followed to see the conflict.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("work"), root + QStringLiteral("photos/work-link")));

    // Several of these folders are never created, such as the thumbs folder behind the link, so
    // the answer must not depend on the path existing. The pairs work and work2, or a root and a
    // beginning of its name, require comparison by whole path components.
    const struct {
        QString folder;
        bool refused;
    } cases[] = {
        { root + QStringLiteral("work/thumbs/"), true }, // the cache itself
        { root + QStringLiteral("work"), true },
        { root + QStringLiteral("photos/work-link/thumbs"), true },
        { root + QStringLiteral("program/"), true },
        { root + QStringLiteral("documents/Vilmora/Vilmora_0001/"), true },
        { root + QStringLiteral("documents/"), true }, // holds the shows root
        { root, true },
        { QStringLiteral("/"), true },
        { QString(), true },
        { root + QStringLiteral("photos/"), false },
        { root + QStringLiteral("work2"), false }, // shares only the beginning of the name
        { root + QStringLiteral("documents/Vil"), false }, // a part of the root's path, not above it
        { root + QStringLiteral("documents/Holiday/"), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsRefusedSourceFolder(c.folder, folders), c.refused) << c.folder.toStdString();
    }
}

// The file whose row raised the flag still counts as done, and no further row follows it.
TEST_F(SourceScannerTest, CancelStopsAfterTheFileUnderWay)
{
    for (const char* name : { "1.jpg", "2.jpg", "3.jpg" }) {
        writePicture(m_photos + QLatin1StringView(name), 90, 60);
    }
    // In the last case the flag is raised during the third of three files. Nothing is left to
    // stop, so the scan counts as complete and not as cancelled.
    const struct {
        int cancelAfter;
        int rows;
        bool cancelled;
    } cases[] = { { 1, 1, true }, { 2, 2, true }, { 3, 3, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancelAfter);
        const Scan scan = scanFolder(m_scanner, m_photos, c.cancelAfter);
        EXPECT_EQ(int(scan.rows.size()), c.rows);
        EXPECT_EQ(scan.result.done, c.rows);
        EXPECT_EQ(scan.result.cancelled, c.cancelled);
    }
}

TEST_F(SourceScannerTest, DroppedFilesAreSortedOut)
{
    const QString dropped = test::freshDir(QStringLiteral("scan-dropped"));
    const QString upper = writePicture(dropped + QStringLiteral("a.JPG"), 20, 20);
    const QString jpeg = writePicture(dropped + QStringLiteral("b.jpeg"), 20, 20);
    const QString png = dropped + QStringLiteral("c.png");
    QImage(20, 20, QImage::Format_RGB32).save(png);
    const QString folder = dropped + QStringLiteral("holiday.jpg");
    QDir().mkpath(folder);
    const QString missing = dropped + QStringLiteral("gone.jpg");
    const QString pipe = dropped + QStringLiteral("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // The empty path in the middle appears in neither list: it is passed over without a message.
    const DroppedFiles result = FilterDroppedFiles({ upper, png, folder, QString(), missing, jpeg, pipe });
    EXPECT_EQ(result.pictures, QStringList({ upper, jpeg }));
    EXPECT_EQ(result.messages,
        QStringList({
            u'"' + png + QStringLiteral("\" is not a JPEG picture and is not added."),
            u'"' + folder + QStringLiteral("\" is a folder; only picture files can be added."),
            u'"' + missing + QStringLiteral("\" cannot be read."),
            u'"' + pipe + QStringLiteral("\" is not a picture file; only picture files can be added."),
        }));

    // The texts follow the language current at the time of the call; TearDown() restores the
    // former one.
    SetCurrentLanguage(kGerman);
    EXPECT_EQ(FilterDroppedFiles({ folder, pipe }).messages,
        QStringList({ u'"' + folder
                + QStringLiteral(
                    "\" ist ein Ordner; es k\u00F6nnen nur Bilddateien hinzugef\u00FCgt werden."),
            u'"' + pipe
                + QStringLiteral(
                    "\" ist keine Bilddatei; es k\u00F6nnen nur Bilddateien hinzugef\u00FCgt werden.") }));
}

// Runs action and ends the whole run when it has not returned within the
// limit: a test that hangs would report nothing at all.
void returnsWithin(int seconds, const char* what, const std::function<void()>& action)
{
    std::promise<void> returned;
    // The action runs on the calling thread, where the Qt objects live, and only the waiting is
    // done elsewhere. The watchdog ends the process because a blocked thread cannot be made to
    // return and report a failure.
    std::thread watchdog([done = returned.get_future(), seconds, what] {
        if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::timeout) {
            std::fprintf(stderr, "%s did not return within %d s\n", what, seconds);
            std::abort();
        }
    });
    action();
    // Wakes the watchdog at once, so a quick action does not have to sit out the limit. The action
    // must not throw, because the thread has to be joined before it is destroyed.
    returned.set_value();
    watchdog.join();
}

// Adds a table for the loaders to fill and a temporary folder for them. The table belongs to the
// fixture and so outlives the loaders that the tests create, which hold on to it while a scan
// runs.
class SourceFolderLoaderTest : public SourceScannerTest {
protected:
    // Pictures large enough that a scan of them takes a while.
    QString folderOfPictures(const QString& name, int count, QRgb colour)
    {
        const QString folder = test::freshDir(name);
        QImage image(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Since 7 and 31 share no factor, one pixel in any 31 along a row is white. The
                // scattered dots give the JPEG coder detail to work on that a flat colour would
                // lack.
                image.setPixel(x, y, (x * 7 + y * 13) % 31 == 0 ? qRgb(255, 255, 255) : colour);
            }
        }
        for (int i = 0; i < count; ++i) {
            writeJpeg(image, folder + QStringLiteral("p%1.jpg").arg(i, 2, 10, QChar(u'0')), 90);
        }
        return folder;
    }

    SourceTable m_table;
    const QString m_temp = test::freshDir(QStringLiteral("loader-temp"));
};

TEST_F(SourceFolderLoaderTest, FillsTheTableOnTheMainThread)
{
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
        writePicture(m_photos + QLatin1StringView(name), 90, 60);
    }
    writeBytes(m_photos + QStringLiteral("notes.txt"), "x");
    bool offMainThread = false;
    // Connected without a receiver object, the lambda runs directly in whichever thread emits the
    // signal, so it sees the thread that really inserted the rows.
    QObject::connect(&m_table, &QAbstractItemModel::rowsInserted,
        [&] { offMainThread = offMainThread || QThread::currentThread() != qApp->thread(); });
    SourceFolderLoader loader(m_table, m_work, m_temp);
    QSignalSpy finished(&loader, &SourceFolderLoader::finished);
    QSignalSpy progress(&loader, &SourceFolderLoader::progress);
    QSignalSpy status(&loader, &SourceFolderLoader::statusText);

    loader.start(m_photos);
    // The wait runs the event loop and counts only signals emitted during it, so the end of the
    // scan has to arrive through the loop and not from within start().
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_FALSE(offMainThread);
    ASSERT_EQ(m_table.count(), 3);
    EXPECT_EQ(m_table.row(2).path, m_photos + QStringLiteral("c.jpg"));
    EXPECT_EQ(m_table.row(0).pic.height(), kSourceThumbHeight);
    // The signal's argument tells whether the scan was cancelled.
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    // Three pictures give four reports, from 0 of 3 to 3 of 3; the text file is not part of the
    // total.
    ASSERT_EQ(progress.size(), 4);
    EXPECT_EQ(progress.last(), QVariantList({ 3, 3 }));
    EXPECT_EQ(status.size(), 4); // one per thumbnail made, and cleared at the end
    EXPECT_TRUE(status.last().at(0).toString().isEmpty());
    EXPECT_FALSE(loader.running());
}

TEST_F(SourceFolderLoaderTest, EscKeepsTheRowsMadeSoFar)
{
    const QString folder = folderOfPictures(QStringLiteral("loader-esc"), 30, kRed);
    SourceFolderLoader loader(m_table, m_work, m_temp);
    QSignalSpy finished(&loader, &SourceFolderLoader::finished);
    loader.start(folder);
    // Runs the event loop until rows have arrived, so the cancel falls into a scan that is really
    // under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_table.count() >= 2; }, 120000));
    loader.cancel();
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_GE(m_table.count(), 2);
    // A full table would mean that the cancel came to nothing. The exact count depends on timing,
    // so only its limits are checked.
    EXPECT_LT(m_table.count(), 30);
}

TEST_F(SourceFolderLoaderTest, StoppingDuringAScanReturnsPromptly)
{
    const QString folder = folderOfPictures(QStringLiteral("loader-stop"), 30, kRed);
    for (const bool destroy : { false, true }) {
        SCOPED_TRACE(destroy ? "window closed" : "stopped");
        // The first round leaves thumbnails behind; with those in the cache the second scan could
        // be over before it is interrupted.
        QDir(m_work + QStringLiteral("thumbs")).removeRecursively();
        auto loader = std::make_unique<SourceFolderLoader>(m_table, m_work, m_temp);
        QSignalSpy finished(loader.get(), &SourceFolderLoader::finished);
        loader->start(folder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_table.count() >= 2; }, 120000));
        if (destroy) {
            returnsWithin(10, "destroying the loader", [&] { loader.reset(); });
        } else {
            returnsWithin(10, "SourceFolderLoader::stop", [&] { loader->stop(); });
        }
        const int rows = m_table.count();
        EXPECT_LT(rows, 30);
        // Lets the event loop run after the stop, so that any row still queued for the table would
        // be delivered now and change the count.
        QTest::qWait(100);
        EXPECT_EQ(m_table.count(), rows) << "rows arrived after the stop";
        if (!destroy) {
            EXPECT_FALSE(loader->running());
            // A stop reports its end exactly once, and as a cancelled scan. After destruction
            // there is no loader left to ask, so this is checked for stop() alone.
            ASSERT_EQ(finished.size(), 1);
            EXPECT_TRUE(finished.at(0).at(0).toBool());
        }
    }
}

TEST_F(SourceFolderLoaderTest, AnotherFolderReplacesTheScanUnderWay)
{
    const QString first = folderOfPictures(QStringLiteral("loader-first"), 30, kRed);
    const QString second = folderOfPictures(QStringLiteral("loader-second"), 3, kBlue);
    SourceFolderLoader loader(m_table, m_work, m_temp);
    QSignalSpy finished(&loader, &SourceFolderLoader::finished);
    loader.start(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_table.count() >= 1; }, 120000));

    loader.start(second);
    // No event loop runs between start() and this check, so the second start() must itself have
    // brought the first scan to its end before returning.
    ASSERT_EQ(finished.size(), 1); // the first scan ended before the table was emptied
    // This waits for the second scan's signal, the first having been counted already. Three rows,
    // all from the second folder, then show that nothing of the first scan remained or came in
    // late.
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_EQ(m_table.count(), 3);
    for (const SourceRow& row : m_table.rows()) {
        EXPECT_TRUE(row.path.startsWith(second)) << row.path.toStdString();
    }
}

} // namespace
} // namespace vx
