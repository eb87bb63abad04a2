/*
 * Checks the print layouts by the items they record on each page and by rendered pixels. A fixture
 * writes three plain pictures of different shape, layoutFor fills in what the layouts share, and
 * each test sets the sizes and options before Prepare(), after which the pages can be read.
 * Expected rectangles are written as sums of margin, band and picture size in pixels at 96 dpi.
 * Further tests cover page counts, progress, file lookup, unreadable files and refused sizes. The
 * last one prints every layout to PDF and measures the result with pdfinfo and pdftoppm.
 */
#include "common/ErrorLog.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "printing/PrintLayouts.h"
#include "printing/PrintTexts.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vx;

namespace {

// Pictures of the three shapes, each in a colour of its own so that a page
// shows which one landed where. Their sides have the proportions 4:3, 5:8, 1:1.
const QColor kLandscapeColour(220, 40, 40);
const QColor kPortraitColour(40, 180, 60);
const QColor kSquareColour(40, 60, 200);

// The picture is one plain colour, so a sample taken anywhere inside it tells which picture it is.
void makeJpeg(const QString& path, QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    writeJpeg(image, path, 95);
}

// The shapes decide how each picture is scaled: 800 by 600 is limited by its width, 500 by 800 by
// its height, and 500 by 500 by both.
struct Fixture {
    QString folder;
    explicit Fixture(const QString& name)
        : folder(test::freshDir(name))
    {
        makeJpeg(folder + "wide.jpg", { 800, 600 }, kLandscapeColour);
        makeJpeg(folder + "tall.jpg", { 500, 800 }, kPortraitColour);
        makeJpeg(folder + "even.jpg", { 500, 500 }, kSquareColour);
    }
};

// The picture size is left for the test to set, as its meaning differs between the layouts. The
// print date is fixed so that the footer text can be predicted.
template <class Layout> std::unique_ptr<Layout> layoutFor(const Fixture& f, const QStringList& lines)
{
    auto layout = std::make_unique<Layout>();
    layout->FPictureList = lines;
    layout->FPrintWorkFolder = f.folder;
    layout->FProductName = QStringLiteral("Vilmorix");
    layout->FPrintDate = QDate(2026, 3, 14);
    return layout;
}

// A count of 0 gives an empty list, which stands for a print without pictures.
QStringList repeated(const QString& line, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines << line;
    }
    return lines;
}

// nth counts from 0 over the items of that name, in the order they were recorded. It goes down
// only on a match: with nth 1 the first match lowers it to 0 and the second is returned. The
// pointer leads into the page, so it must not be used after the next Prepare().
const PlacedItem* findItem(const ReportPage& page, const QString& name, int nth = 0)
{
    for (const PlacedItem& item : page.items) {
        if (item.name == name && nth-- == 0) {
            return &item;
        }
    }
    return nullptr;
}

// The image has the size of the page, so an item's rectangle can be used directly as pixel
// coordinates.
QImage renderPage(Report& report, int index)
{
    QImage image(report.pageSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels; the white stands for the paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    report.drawPage(painter, index);
    painter.end();
    return image;
}

void expectColourNear(const QColor& actual, const QColor& expected, const char* what)
{
    // The tolerance of 12 in each channel takes up what JPEG coding and scaling change in a plain
    // colour.
    EXPECT_NEAR(actual.red(), expected.red(), 12) << what;
    EXPECT_NEAR(actual.green(), expected.green(), 12) << what;
    EXPECT_NEAR(actual.blue(), expected.blue(), 12) << what;
}

QString shortDate()
{
    // Uses the locale of the machine, so the expectation holds wherever the test runs. The date is
    // the one layoutFor sets.
    return QLocale::system().toString(QDate(2026, 3, 14), QLocale::ShortFormat);
}

TEST(PrintLayouts, A4ListPlacesEachShapeBelowTheOther)
{
    const Fixture f(QStringLiteral("a4-list"));
    auto a4 = layoutFor<TQRListA4Form>(f, { "wide.jpg|Sea", "tall.jpg|Tower", "even.jpg|Box" });
    // The longer side becomes 495: 800 by 600 turns into 495 by 371, and 500 by 800 into 309 by
    // 495.
    a4->FPictureSize = 495;
    a4->FPrintFileNames = true;
    a4->Prepare();
    Report& r = a4->QuickRep();
    EXPECT_EQ(r.pageSize(), QSize(794, 1123));
    EXPECT_EQ(r.printableRect(), QRect(48, 48, 698, 1027));
    // A band is 20 higher than its picture. The first two take 391 and 515, together 906 of the
    // 1027 available, so the 515 of the square no longer fit.
    ASSERT_EQ(r.pageCount(), 2) << "the square no longer fits below the other two";
    EXPECT_EQ(r.ReportTitle, QStringLiteral(" "));

    const ReportPage& first = r.page(0);
    const PlacedItem* wide = findItem(first, "QRImage1", 0);
    const PlacedItem* tall = findItem(first, "QRImage1", 1);
    ASSERT_TRUE(wide && tall);
    // The picture starts 18 below the top of its band, leaving room for the file name above it.
    EXPECT_EQ(wide->rect, QRect(48, 48 + 18, 495, 371));
    EXPECT_EQ(tall->rect, QRect(48, 48 + 391 + 18, 309, 495));
    EXPECT_EQ(findItem(first, "QRLabel3", 0)->text, QStringLiteral("wide.jpg"));
    EXPECT_EQ(findItem(first, "QRLabel3", 0)->rect.top(), 48);
    // The item is recorded even when texts are off, only without text. Its top is the end of the
    // band, where the next one begins.
    EXPECT_EQ(findItem(first, "QRLabel2", 0)->text, QString()) << "texts are off";
    EXPECT_EQ(findItem(first, "QRLabel2", 0)->rect.top(), 48 + 391);
    EXPECT_EQ(findItem(first, "QRSysData2")->text, QStringLiteral("1"));
    // 1075 is the lower edge of the printable area, 48 + 1027. The footer takes the last 24, and
    // the number sits 4 below its top.
    EXPECT_EQ(findItem(first, "QRSysData2")->rect.top(), 1075 - 24 + 4);
    EXPECT_EQ(findItem(first, "QRLabel1")->text, QStringLiteral("Vilmorix: ") + shortDate());
    EXPECT_EQ(findItem(r.page(1), "QRImage1")->rect, QRect(48, 48 + 18, 495, 495));
    EXPECT_EQ(findItem(r.page(1), "QRSysData2")->text, QStringLiteral("2"));

    // The recorded pages show the pictures where the geometry says.
    const QImage page = renderPage(r, 0);
    expectColourNear(page.pixelColor(wide->rect.center()), kLandscapeColour, "wide");
    expectColourNear(page.pixelColor(tall->rect.center()), kPortraitColour, "tall");
    // The upright picture ends at 48 + 309 = 357, so x = 600 lies clearly to its right.
    expectColourNear(page.pixelColor(600, tall->rect.center().y()), Qt::white, "beside the picture");
}

TEST(PrintLayouts, ListOptionsTextsCentringDinAndFooter)
{
    const Fixture f(QStringLiteral("a4-options"));
    auto a4 = layoutFor<TQRListA4Form>(f, { "wide.jpg|  Sea at dawn  ", "tall.jpg|Tower" });
    // 900 with the DIN option nearly fills the height: a band of 920 leaves no room for a second
    // picture on the page.
    a4->FPictureSize = 900;
    a4->FDinFormat = true;
    a4->FPrintTexts = true;
    a4->FCenterImages = true;
    a4->FPrintFooter = false;
    a4->Prepare();
    Report& r = a4->QuickRep();
    ASSERT_EQ(r.pageCount(), 2);
    // DIN A4: the landscape picture is turned and stands 900 high, centred.
    const PlacedItem* wide = findItem(r.page(0), "QRImage1");
    // Turned, the 800 by 600 picture is 600 by 800; at a height of 900 its width is 900 * 600 /
    // 800 = 675. Centring leaves (698 - 675) / 2 = 11 on the left.
    EXPECT_EQ(wide->rect, QRect(48 + (698 - 675) / 2, 66, 675, 900));
    const PlacedItem* text = findItem(r.page(0), "QRLabel2");
    // The blanks around the text in the list line are gone.
    EXPECT_EQ(text->text, QStringLiteral("Sea at dawn"));
    EXPECT_EQ(text->rect.top(), 48 + 920);
    EXPECT_EQ(text->rect.left(), wide->rect.left());
    EXPECT_EQ(text->rect.width(), 675);
    EXPECT_TRUE(text->textFlags & Qt::AlignHCenter);
    // An upright picture is only scaled: 500 * 900 / 800 is 562.5, cut to 562.
    EXPECT_EQ(findItem(r.page(1), "QRImage1")->rect.size(), QSize(562, 900));
    // Without the footer the A4 number is white and one pixel small, the text gone.
    const PlacedItem* number = findItem(r.page(0), "QRSysData2");
    EXPECT_EQ(number->color, QColor(Qt::white));
    EXPECT_EQ(number->font.pixelSize(), 1);
    EXPECT_EQ(findItem(r.page(0), "QRLabel1")->text, QString());

    // The A5 layout turns the landscape picture although the DIN option is not set here. Its
    // printable width is 559 - 96 = 463.
    auto a5 = layoutFor<TQRListA5Form>(f, { "wide.jpg|Sea", "even.jpg|Box" });
    a5->FPictureSize = 600;
    a5->FPrintFooter = false;
    a5->FCenterImages = true;
    a5->Prepare();
    Report& r5 = a5->QuickRep();
    EXPECT_EQ(r5.pageSize(), QSize(559, 794));
    ASSERT_EQ(r5.pageCount(), 2);
    EXPECT_EQ(findItem(r5.page(0), "QRImage1")->rect, QRect(48 + (463 - 450) / 2, 66, 450, 600));
    EXPECT_EQ(findItem(r5.page(1), "QRImage1")->rect.size(), QSize(600, 600)) << "a square is turned too";
    const PlacedItem* number5 = findItem(r5.page(0), "QRSysData2");
    EXPECT_EQ(number5->color, QColor(Qt::white));
    // 10 point are 13.3 pixels at 96 dpi.
    EXPECT_EQ(number5->font.pixelSize(), 13) << "A5 keeps its 10 point";
}

TEST(PrintLayouts, AlbumTwoPicturesAPageWithTitleBackgroundAndFrame)
{
    const Fixture f(QStringLiteral("album"));
    makeJpeg(f.folder + "paper.jpg", { 300, 400 }, QColor(250, 240, 200));
    // Five pictures at two a page fill two pages and leave one for the third.
    auto album = layoutFor<TQRListA4Form>(f, repeated("wide.jpg|Sea", 5));
    album->FAlbum = true;
    album->FPictureSize = 495;
    album->FPrintTexts = true;
    album->FShadow = true;
    album->FBackgroundImage = f.folder + "paper.jpg";
    album->Prepare();
    Report& r = album->QuickRep();
    ASSERT_EQ(r.pageCount(), 3);
    const ReportPage& page = r.page(0);
    const PlacedItem* background = findItem(page, "QRImageBackground");
    ASSERT_TRUE(background);
    // The background reaches 30 beyond the printable area on the left, at the top and on the
    // right: 698 + 60 is 758 wide.
    EXPECT_EQ(background->rect, QRect(48 - 30, 48 - 30, 698 + 60, 1085));
    EXPECT_FALSE(background->imageSize.isEmpty());
    // Each picture in the middle of a band of 481, its text right under it.
    for (int k = 0; k < 2; ++k) {
        // Bands start 40 below the margin. Two of them end at 40 + 962 = 1002, inside the
        // printable 1027.
        const int bandTop = 48 + 40 + k * 481;
        const PlacedItem* image = findItem(page, "QRImage1", k);
        // Album pictures come out 550 wide, although the picture size above is 495. That leaves
        // (698 - 550) / 2 = 74 at each side, and a height of 412 leaves 34 above the picture in
        // its band.
        EXPECT_EQ(image->rect, QRect(48 + 74, bandTop + (481 - 412) / 2, 550, 412)) << k;
        // bottom() is the last row inside the rectangle, so one more is the first row below it.
        EXPECT_EQ(findItem(page, "QRLabel2", k)->rect.top(), image->rect.bottom() + 1) << k;
        EXPECT_EQ(findItem(page, "QRLabel3", k)->rect.top(), image->rect.top() - 20) << k;
    }
    // The frame's open corners are grey on a background page.
    const QImage shown = renderPage(r, 0);
    const PlacedItem* image = findItem(page, "QRImage1");
    expectColourNear(
        shown.pixelColor(image->rect.right(), image->rect.top()), QColor(128, 128, 128), "corner");
    expectColourNear(shown.pixelColor(image->rect.center()), kLandscapeColour, "picture");

    // A title takes 240 on the first page, which then holds one picture.
    album->FAlbumTitle = QStringLiteral("Summer 2026");
    // No such file was written, which makes this the case of a background that has gone missing.
    // The second Prepare() replaces the pages, so the items are looked up again below.
    album->FBackgroundImage = f.folder + "gone.jpg";
    album->Prepare();
    // Still three pages, now filled with one, two and two pictures. With the title the first page
    // needs 40 + 240 + 481 = 761, and a second band would reach 1242.
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(findItem(r.page(0), "HeaderQRLabel")->text, QStringLiteral("Summer 2026"));
    EXPECT_EQ(findItem(r.page(0), "HeaderQRLabel")->rect, QRect(48, 88, 698, 240));
    EXPECT_EQ(findItem(r.page(0), "QRImage1", 1), nullptr);
    EXPECT_TRUE(album->FBackgroundImage.isEmpty()) << "a missing background is dropped";
    // The background item stays on the page but holds no picture.
    EXPECT_TRUE(findItem(r.page(0), "QRImageBackground")->imageSize.isEmpty());
}

TEST(PrintLayouts, OverviewRowsOfFourAndItsProgress)
{
    const Fixture f(QStringLiteral("overview"));
    auto thumbs = layoutFor<TQRThumbnailForm>(
        f, { "wide.jpg|a", "tall.jpg|b", "even.jpg|c", "wide.jpg|d", "scan_tif_ff.jpg|e" });
    // The list already names this file; it only has to exist by the time Prepare() runs. It is a
    // copy of the upright picture, so its size of 75 by 120 shows below that the right file was
    // found.
    QFile::copy(f.folder + "tall.jpg", f.folder + "scan_tif_ff.jpg");
    thumbs->FPrintFileNames = true;
    QSignalSpy progress(thumbs.get(), &PrintLayout::printProgress);
    thumbs->Prepare();
    Report& r = thumbs->QuickRep();
    ASSERT_EQ(r.pageCount(), 1);
    const ReportPage& page = r.page(0);
    // The columns are 176 apart. Each picture is scaled so that its longer side is 120.
    const int lefts[] = { 8, 184, 360, 536 };
    const QSize sizes[] = { { 120, 90 }, { 75, 120 }, { 120, 120 }, { 120, 90 } };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(findItem(page, QStringLiteral("QRImage%1").arg(k + 1))->rect,
            QRect(QPoint(48 + lefts[k], 48 + 28), sizes[k]))
            << k;
        const PlacedItem* label = findItem(page, QStringLiteral("QRLabel%1").arg(k + 3));
        // The fourth label is narrower because it starts at 536: with 161 it ends at 697, while
        // 169 would run past the printable 698.
        EXPECT_EQ(label->rect, QRect(48 + lefts[k], 48 + 8, k == 3 ? 161 : 169, 17)) << k;
        EXPECT_EQ(label->font.pixelSize(), 11) << "8 point";
    }
    // The second row: one picture, three empty slots.
    EXPECT_EQ(findItem(page, "QRImage1", 1)->rect.size(), QSize(75, 120));
    // The label shows the name of the original picture, not that of the working copy it is read
    // from.
    EXPECT_EQ(findItem(page, "QRLabel3", 1)->text, QStringLiteral("scan.tif"));
    EXPECT_TRUE(findItem(page, "QRImage2", 1)->imageSize.isEmpty());
    EXPECT_EQ(findItem(page, "QRLabel4", 1)->text, QString());
    // A row is 153 high, and the pictures start 28 below its top.
    EXPECT_EQ(findItem(page, "QRImage1", 1)->rect.top(), 48 + 153 + 28);
    EXPECT_EQ(findItem(page, "QRSysData2")->text, QStringLiteral("Seite 1"));
    // A row reports after its second picture; the last row of one stays silent.
    ASSERT_EQ(progress.size(), 1);
    // Five pictures make one full row, which reports 0 as the print begins, and a last row of one.
    EXPECT_EQ(progress.at(0).at(0).toInt(), 0);
}

TEST(PrintLayouts, PhotoCardsStandUprightInTheMiddle)
{
    const Fixture f(QStringLiteral("cards"));
    auto cards = layoutFor<TQRBildMFormCard9x13>(f, { "even.jpg", "wide.jpg", "tall.jpg" });
    // The card's page is 340 wide and 490 high, one more than the picture size.
    cards->FPictureSize = 489;
    cards->FCardWidth = 340;
    cards->Prepare();
    Report& r = cards->QuickRep();
    EXPECT_EQ(r.pageSize(), QSize(340, 490));
    ASSERT_EQ(r.pageCount(), 3);
    // The square is limited by the width of 340, and (489 - 340) / 2 = 74 is left above it.
    EXPECT_EQ(findItem(r.page(0), "QRImage1")->rect, QRect(0, 74, 340, 340));
    // The landscape picture is turned and fills the width: 340 * 800 / 600 gives 453, with 18
    // above.
    EXPECT_EQ(findItem(r.page(1), "QRImage1")->rect, QRect(0, 18, 340, 453));
    // At the full width this one would be 544 high and not fit, so the height of 489 limits it. It
    // becomes 306 wide with 17 at each side.
    EXPECT_EQ(findItem(r.page(2), "QRImage1")->rect, QRect(17, 0, 306, 489));
    EXPECT_EQ(r.page(0).items.size(), 1) << "a card has no title, footer or page number";
}

TEST(PrintLayouts, PageCounts)
{
    const Fixture f(QStringLiteral("counts"));
    using Make = std::function<std::unique_ptr<PrintLayout>(const QStringList&)>;
    const struct {
        const char* what;
        // Builds a fresh layout for a list of lines. It returns the base type so that all layouts
        // fit into one table, and it refers to the fixture, which has to outlive the call.
        Make make;
        int pages[5]; // for 0, 1, 4, 5 and 37 pictures
    } cases[] = {
        { "A4 9x13",
            [&](const QStringList& l) {
                auto p = layoutFor<TQRListA4Form>(f, l);
                p->FPictureSize = 495;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            { 1, 1, 2, 3, 19 } },
        { "A4 DIN",
            [&](const QStringList& l) {
                auto p = layoutFor<TQRListA4Form>(f, l);
                p->FPictureSize = 900;
                p->FDinFormat = true;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            { 1, 1, 4, 5, 37 } },
        { "album",
            [&](const QStringList& l) {
                auto p = layoutFor<TQRListA4Form>(f, l);
                p->FPictureSize = 495;
                p->FAlbum = true;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            { 1, 1, 2, 3, 19 } },
        { "A5",
            [&](const QStringList& l) {
                auto p = layoutFor<TQRListA5Form>(f, l);
                p->FPictureSize = 600;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            { 1, 1, 4, 5, 37 } },
        { "overview",
            [&](const QStringList& l) {
                return std::unique_ptr<PrintLayout>(layoutFor<TQRThumbnailForm>(f, l));
            },
            { 1, 1, 1, 1, 2 } },
        { "cards",
            [&](const QStringList& l) {
                auto p = layoutFor<TQRBildMFormCard9x13>(f, l);
                p->FPictureSize = 567;
                p->FCardWidth = 378;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            { 1, 1, 4, 5, 37 } },
    };
    // The figures follow from what a page holds. An A4 list takes two bands of 391, so 37 pictures
    // need 19 pages; a DIN, A5 or card page takes one picture. The overview fits six rows of 153
    // with four pictures each, 24 a page, so 37 need two pages. With no pictures there is still
    // one page.
    const int counts[] = { 0, 1, 4, 5, 37 };
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i) {
            // Each count gets a new layout, so no pages or failures are carried over from the one
            // before.
            auto layout = c.make(repeated("wide.jpg|x", counts[i]));
            layout->Prepare();
            EXPECT_EQ(layout->QuickRep().pageCount(), c.pages[i]) << c.what << " with " << counts[i];
            EXPECT_TRUE(layout->failures().isEmpty()) << c.what;
        }
    }
}

TEST(PrintLayouts, ProgressBySignalAndNoWorkFilesInThePictureFolder)
{
    const Fixture f(QStringLiteral("private-copies"));
    // A user's file may carry the same prefix as the print copies. It must still be there after
    // the cleanup.
    test::writeFile(f.folder + "_PRINT_mine.jpg", "a picture of the user's");
    auto a4 = layoutFor<TQRListA4Form>(f, { "wide.jpg|", "tall.jpg|", "even.jpg|" });
    a4->FPictureSize = 495;
    QSignalSpy progress(a4.get(), &PrintLayout::printProgress);
    a4->Prepare();
    QList<int> values;
    for (const QList<QVariant>& signal : progress) {
        values << signal.at(0).toInt();
    }
    // One value before each of the three pictures, 100 * k / 3 cut to whole numbers, and 100 at
    // the end.
    EXPECT_EQ(values, QList<int>({ 0, 33, 66, 100 }));

    // The copies live in a folder of the run, named as before and scaled.
    const QString copies = a4->printCopyFolder();
    // The check that the folder is gone would mean nothing with an empty path, so the test stops
    // here if there is none.
    ASSERT_FALSE(copies.isEmpty());
    EXPECT_FALSE(copies.startsWith(f.folder));
    // The copies are already scaled to the printed size, not full-size duplicates.
    EXPECT_EQ(readJpegHeader(copies + "_PRINT_wide.jpg").size(), QSize(495, 371));
    EXPECT_EQ(readJpegHeader(copies + "_PRINT_tall.jpg").size(), QSize(309, 495));
    EXPECT_EQ(readJpegHeader(copies + "_PRINT_wide.jpg").subsampling, JpegSubsampling::S422);

    a4->CleanupPrintFiles();
    EXPECT_FALSE(QFileInfo::exists(copies));
    const QStringList left = QDir(f.folder).entryList(QDir::Files, QDir::Name);
    // Sorting by name gives the list a fixed order for the comparison.
    EXPECT_EQ(left, QStringList({ "_PRINT_mine.jpg", "even.jpg", "tall.jpg", "wide.jpg" }));
}

TEST(PrintLayouts, PictureLookupInShowAndEditorFolders)
{
    const Fixture f(QStringLiteral("lookup"));
    // Only paths and texts are compared in this test, so tiny pictures will do.
    makeJpeg(f.folder + "holiday.jpeg", { 40, 30 }, Qt::gray);
    makeJpeg(f.folder + "scan_tif_ff.jpg", { 40, 30 }, Qt::gray);
    TQRListA4Form a4;
    a4.FPrintWorkFolder = f.folder;
    // The parts between the bars lose their outer blanks, and a third part is ignored. The bar may
    // be absent, and an empty line is accepted too.
    a4.FPictureList = { " wide.jpg | Sea | extra", "holiday.jpeg|", "scan.tif|Scan", "nothing.bmp", "" };
    const struct {
        int line;
        QString path, text;
    } cases[] = {
        { 0, f.folder + "wide.jpg", "Sea" },
        { 1, f.folder + "holiday.jpeg", "" }, // a show folder keeps its own names
        { 2, f.folder + "scan_tif_ff.jpg", "Scan" }, // the editor's working copy
        { 3, f.folder + "nothing_bmp_ff.jpg", "" },
        { 4, f.folder, "" },
    };
    for (const auto& c : cases) {
        QString path;
        QString text;
        // Works from the list and the folder alone, without a Prepare() before it. A name found in
        // the folder is used as it is; otherwise "scan.tif" becomes "scan_tif_ff.jpg". The path is
        // filled in even when that file is absent, as for "nothing.bmp", and an empty name gives
        // the folder itself.
        a4.ResolvePrintPicture(c.line, path, text);
        EXPECT_EQ(path, c.path) << c.line;
        EXPECT_EQ(text, c.text) << c.line;
    }
}

TEST(PrintLayouts, UnreadablePictureLeavesItsFieldEmptyAndTheRunGoesOn)
{
    const Fixture f(QStringLiteral("unreadable"));
    // The first two bytes are those that open every JPEG file, so the content turns out to be
    // wrong only after them.
    test::writeFile(f.folder + "broken.jpg", QByteArray("\xFF\xD8 not really a picture", 24));
    auto a4 = layoutFor<TQRListA4Form>(f, { "wide.jpg|", "broken.jpg|", "missing.jpg|", "tall.jpg|" });
    a4->FPictureSize = 495;
    a4->FPrintFileNames = true;
    QSignalSpy failed(a4.get(), &PrintLayout::pictureFailed);
    // The log is shared by the whole program and may hold entries of earlier tests, so only the
    // growth is compared.
    const int logged = int(ProgramErrorLog().entries().size());
    a4->Prepare();
    Report& r = a4->QuickRep();
    ASSERT_GE(r.pageCount(), 2);
    QStringList names;
    QList<QSize> sizes;
    // Collects over all pages, because the test is about the order of the pictures and not about
    // where the pages break.
    for (int p = 0; p < r.pageCount(); ++p) {
        for (const PlacedItem& item : r.page(p).items) {
            if (item.name == "QRImage1") {
                sizes << item.imageSize;
            } else if (item.name == "QRLabel3") {
                names << item.text;
            }
        }
    }
    // The names of the failed pictures are still printed, and the picture after them shows that
    // the run went on.
    EXPECT_EQ(names, QStringList({ "wide.jpg", "broken.jpg", "missing.jpg", "tall.jpg" }));
    // A failed picture is recorded with a size of 0 by 0.
    EXPECT_EQ(sizes, QList<QSize>({ QSize(495, 371), QSize(0, 0), QSize(0, 0), QSize(309, 495) }));
    EXPECT_EQ(failed.size(), 2);
    ASSERT_EQ(a4->failures().size(), 2);
    EXPECT_TRUE(a4->failures().at(0).startsWith("broken.jpg: "));
    EXPECT_TRUE(a4->failures().at(1).startsWith("missing.jpg: "));
    // One entry for each failed picture, in the order of the list.
    EXPECT_EQ(int(ProgramErrorLog().entries().size()), logged + 2);
    EXPECT_TRUE(ProgramErrorLog().entries().last().contains("missing.jpg"));
}

TEST(PrintLayouts, SizesOfZeroOrLessAreRefusedWithAMessage)
{
    const Fixture f(QStringLiteral("sizes"));
    ScriptedPrompter prompter;
    Prompter* previous = Prompter::install(&prompter);
    const struct {
        const char* what;
        std::function<std::unique_ptr<PrintLayout>()> make;
    } cases[] = {
        { "A4 zero",
            [&] {
                auto p = layoutFor<TQRListA4Form>(f, { "wide.jpg|" });
                p->FPictureSize = 0;
                return std::unique_ptr<PrintLayout>(std::move(p));
            } },
        { "A5 negative",
            [&] {
                auto p = layoutFor<TQRListA5Form>(f, { "wide.jpg|" });
                p->FPictureSize = -5;
                return std::unique_ptr<PrintLayout>(std::move(p));
            } },
        { "card without width",
            [&] {
                auto p = layoutFor<TQRBildMFormCard9x13>(f, { "wide.jpg|" });
                p->FPictureSize = 489;
                p->FCardWidth = 0;
                return std::unique_ptr<PrintLayout>(std::move(p));
            } },
    };
    for (const auto& c : cases) {
        // Empties the messages of the previous case, so that the comparison sees those of this
        // layout only.
        prompter.clear();
        auto layout = c.make();
        // The expected message is German, which is language 1.
        layout->QuickRep().Language = 1;
        // Returns without opening the modal window, so no timer is needed here to close it, and no
        // page is made.
        EXPECT_FALSE(layout->Preview()) << c.what;
        EXPECT_EQ(prompter.messages(), QStringList({ "Die Bildgröße muss größer als null sein." })) << c.what;
        EXPECT_EQ(layout->QuickRep().pageCount(), 0) << c.what;
    }
    // The scripted prompter ends with this test, so the earlier one is put back.
    Prompter::install(previous);
}

// pdfinfo's page count and the size of the first page in points.
struct PdfFacts {
    int pages = 0;
    QSizeF size;
};

// When pdfinfo gives no usable output, the captures are empty and convert to 0. The result is then
// 0 pages of size 0 by 0, which fails every comparison below.
PdfFacts pdfFacts(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), { path });
    pdfinfo.waitForFinished(30000);
    const QString out = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    PdfFacts facts;
    const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(out);
    facts.pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size
        = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(out);
    facts.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return facts;
}

TEST(PrintLayouts, EachLayoutPrintsToPdf)
{
    const Fixture f(QStringLiteral("pdf"));
    // Points in one millimetre, about 2.83, as pdfinfo reports sizes in points. A4 with its 210 mm
    // is about 595 wide.
    const double mm = 72.0 / 25.4;
    // The A4 list puts 391 and 515 on its first two pages, 906 each, and the last picture on a
    // third.
    const QStringList five = { "wide.jpg|a", "tall.jpg|b", "even.jpg|c", "wide.jpg|d", "tall.jpg|e" };
    const struct {
        const char* what;
        std::function<std::unique_ptr<PrintLayout>()> make;
        int pages;
        QSizeF millimetres;
    } cases[] = {
        { "A4 list",
            [&] {
                auto p = layoutFor<TQRListA4Form>(f, five);
                p->FPictureSize = 495;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            3, { 210, 297 } },
        { "album",
            [&] {
                auto p = layoutFor<TQRListA4Form>(f, five);
                p->FPictureSize = 495;
                p->FAlbum = true;
                p->FShadow = true;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            3, { 210, 297 } },
        { "A5 list",
            [&] {
                auto p = layoutFor<TQRListA5Form>(f, five);
                p->FPictureSize = 600;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            5, { 148, 210 } },
        { "overview", [&] { return std::unique_ptr<PrintLayout>(layoutFor<TQRThumbnailForm>(f, five)); }, 1,
            { 210, 297 } },
        { "cards",
            [&] {
                auto p = layoutFor<TQRBildMFormCard9x13>(f, five);
                p->FPictureSize = 681;
                p->FCardWidth = 492;
                return std::unique_ptr<PrintLayout>(std::move(p));
            },
            5, { 130.05, 180.09 } },
    };
    const QString dir = test::freshDir(QStringLiteral("pdf-out"));
    int n = 0;
    for (const auto& c : cases) {
        auto layout = c.make();
        layout->Prepare();
        // Each layout gets a file of its own, so no case can read the pages of another.
        const QString path = dir + QStringLiteral("layout%1.pdf").arg(n++);
        // An empty string means that printing worked.
        EXPECT_EQ(layout->QuickRep().printToPdf(path), QString()) << c.what;
        const PdfFacts facts = pdfFacts(path);
        EXPECT_EQ(facts.pages, c.pages) << c.what;
        EXPECT_NEAR(facts.size.width(), c.millimetres.width() * mm, 0.5) << c.what;
        EXPECT_NEAR(facts.size.height(), c.millimetres.height() * mm, 0.5) << c.what;
    }

    // The sheet comes out at its size: the first A4 picture where the page puts it.
    auto a4 = layoutFor<TQRListA4Form>(f, { "wide.jpg|" });
    a4->FPictureSize = 495;
    a4->Prepare();
    const QString path = dir + "one.pdf";
    ASSERT_EQ(a4->QuickRep().printToPdf(path), QString());
    // At 96 dpi one pixel of the PNG is one unit of the layout, so the coordinates used for the
    // recorded items fit here too. With -singlefile the name gets no page number added.
    QProcess::execute(QStringLiteral("pdftoppm"), { "-r", "96", "-png", "-singlefile", path, dir + "one" });
    const QImage page(dir + "one.png");
    ASSERT_EQ(page.size(), QSize(794, 1123));
    // The samples keep a few pixels away from the edges, where colours may mix. The picture covers
    // x from 48 to 542: 548 lies beside it, 50 just inside and 44 in the margin.
    expectColourNear(page.pixelColor(48 + 495 / 2, 66 + 371 / 2), kLandscapeColour, "picture");
    expectColourNear(page.pixelColor(48 + 500, 66 + 371 / 2), Qt::white, "beside it");
    expectColourNear(page.pixelColor(48 + 2, 66 + 2), kLandscapeColour, "top left of the picture");
    expectColourNear(page.pixelColor(48 - 4, 66 + 2), Qt::white, "in the margin");
}

} // namespace
