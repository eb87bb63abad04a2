/*
 * Drives the report engine through whole runs and checks the pages it records, the pixels it draws
 * and the PDF it writes. A small fixture builds a report whose callbacks serve a fixed number of
 * rows, each labelled with its index, so a test can tell which row landed where. Prepare pulls the
 * rows through OnNeedData and fills the pages, which are read, drawn or exported only afterwards.
 * Positions are pixels at 96 per inch, so another resolution would shift the expected numbers.
 */
#include "printing/Report.h"

#include "common/FileFixtures.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vx;

namespace {

// A report on A4 with 12.7 mm margins: the printable area is 48..1074 high.
struct Bands {
    // 12.7 mm is half an inch, 48 pixels, and A4 is 1123 pixels high, which leaves 1027 rows
    // between the margins.
    Report report { QPageSize(QPageSize::A4), QMarginsF(12.7, 12.7, 12.7, 12.7) };
    int bands = 0;
    int served = 0;

    Bands(int detailHeight, int count, int header, int title, int footer)
        : bands(count)
    {
        report.PageHeaderBand.height = header;
        report.PageHeaderBand.enabled = header > 0;
        report.TitleBand.height = title;
        report.PageFooterBand.height = footer;
        report.DetailBand.height = detailHeight;
        report.DetailBand.add(ReportControlKind::Label, "Row", QRect(0, 0, 100, 10));
        report.PageFooterBand.add(ReportControlKind::PageNumber, "Number", QRect(0, 0, 50, 10)).caption
            = "Page ";
        // Both callbacks capture this, so a Bands has to stay where it was built. The count
        // restarts at 0 so that a new run serves the same rows again.
        report.BeforePrint = [this] { served = 0; };
        report.OnNeedData = [this](bool& more) {
            // With a count of 2 the calls answer true, true, false. The caption is set before
            // served moves on, so the first row reads "0".
            more = served < bands;
            report.DetailBand.control("Row").caption = QString::number(served);
            ++served;
        };
    }

    QList<int> detailTops(int page) const
    {
        QList<int> tops;
        for (const PlacedBand& b : report.page(page).bands) {
            if (b.kind == BandKind::Detail) {
                tops << b.rect.top();
            }
        }
        return tops;
    }
};

TEST(ReportEngine, PageBreaking)
{
    // A footer of 24 leaves 1003 rows, 48 to 1050: two details of 501 take 1002 and the third
    // opens page 2. A footer of 25 leaves exactly 1002, one of 26 only 1001. With header 40 and
    // title 240 the details start at 48 + 280 = 328, and a third one at 928 would end at 1227.
    const struct {
        const char* what;
        int detail, count, header, title, footer;
        int pages;
        QList<int> firstPageTops;
    } cases[] = {
        { "no data still makes a page", 100, 0, 0, 0, 24, 1, {} },
        { "fills up to the footer", 501, 3, 0, 0, 24, 2, { 48, 549 } },
        { "exactly fits above the footer", 501, 2, 0, 0, 25, 1, { 48, 549 } },
        { "one pixel too many", 501, 2, 0, 0, 26, 2, { 48 } },
        { "page header and title go first", 300, 4, 40, 240, 24, 2, { 328, 628 } },
        { "a band taller than a page gets one of its own", 1500, 2, 0, 0, 0, 2, { 48 } },
    };
    for (const auto& c : cases) {
        Bands b(c.detail, c.count, c.header, c.title, c.footer);
        b.report.Prepare();
        EXPECT_TRUE(b.report.finished()) << c.what;
        ASSERT_EQ(b.report.pageCount(), c.pages) << c.what;
        EXPECT_EQ(b.detailTops(0), c.firstPageTops) << c.what;
        for (int p = 0; p < c.pages; ++p) {
            const ReportPage& page = b.report.page(p);
            int titles = 0;
            int headers = 0;
            for (const PlacedBand& band : page.bands) {
                titles += band.kind == BandKind::Title ? 1 : 0;
                headers += band.kind == BandKind::PageHeader ? 1 : 0;
                if (band.kind == BandKind::PageFooter) {
                    // QRect::bottom() is top + height - 1, so this is the last printable row
                    // itself: 48 + 1027 - 1.
                    EXPECT_EQ(band.rect.bottom(), 1074) << c.what << " footer at the bottom of page " << p;
                }
            }
            EXPECT_EQ(titles, p == 0 && c.title > 0 ? 1 : 0) << c.what << " page " << p;
            EXPECT_EQ(headers, c.header > 0 ? 1 : 0) << c.what << " page " << p;
        }
    }
}

TEST(ReportEngine, ControlsSnapshotWhenTheirBandIsPlaced)
{
    // Rows go at 48 and 448; a third at 848 would run past the footer's top at 1051, so it moves
    // to page 2. The rows share one label, so their texts differ only if each placement copies the
    // caption.
    Bands b(400, 3, 0, 0, 24);
    b.report.Prepare();
    ASSERT_EQ(b.report.pageCount(), 2);
    QStringList rows;
    for (int p = 0; p < 2; ++p) {
        for (const PlacedItem& item : b.report.page(p).items) {
            if (item.name == "Row") {
                rows << item.text;
            } else if (item.name == "Number") {
                rows << item.text;
            }
        }
    }
    EXPECT_EQ(rows, QStringList({ "0", "1", "Page 1", "2", "Page 2" }));
    EXPECT_EQ(b.report.page(0).items.first().rect, QRect(48, 48, 100, 10));
    EXPECT_EQ(b.report.page(0).items.at(1).rect, QRect(48, 448, 100, 10));
}

TEST(ReportEngine, AFailingCallbackLeavesNoPages)
{
    Bands b(400, 3, 0, 0, 24);
    b.report.OnNeedData = [&](bool& more) {
        more = true;
        // Only two rows of 400 fit on a page, so the fourth call throws with more than one page of
        // rows already served.
        if (++b.served == 4) {
            throw std::runtime_error("the data source broke");
        }
    };
    EXPECT_THROW(b.report.Prepare(), std::runtime_error);
    EXPECT_EQ(b.report.pageCount(), 0);
    EXPECT_FALSE(b.report.finished());
}

TEST(ReportEngine, PagesAreRecordedWithTheirPictures)
{
    Report report(QPageSize(QPageSize::A5), QMarginsF(0, 0, 0, 0));
    ReportControl& image = report.DetailBand.add(ReportControlKind::Image, "Picture", QRect(10, 20, 40, 30));
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    image.picture = red;
    report.DetailBand.height = 100;
    bool once = true;
    report.OnNeedData = [&](bool& more) {
        more = once;
        once = false;
    };
    report.Prepare();
    ASSERT_EQ(report.pageCount(), 1);
    // A5 is 148 x 210 mm, which rounds to these pixels.
    EXPECT_EQ(report.pageSize(), QSize(559, 794));
    // The size of the source picture, not of its 40 x 30 field.
    EXPECT_EQ(report.page(0).items.first().imageSize, QSize(4, 3));
    QImage page(report.pageSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    report.drawPage(painter, 0);
    painter.end();
    // The field spans x 10 to 49. Drawn unscaled, the picture would end at x 13 and leave x 30
    // white; x 55 lies outside the field.
    EXPECT_EQ(page.pixelColor(30, 35), QColor(Qt::red)) << "stretched over its field";
    EXPECT_EQ(page.pixelColor(55, 35), QColor(Qt::white));
}

} // namespace

namespace {

// A PDF that cannot be written names the file and the cause, in the report's
// language, and leaves nothing of itself behind.
TEST(ReportEngine, APdfThatCannotBeWrittenNamesTheFileAndTheCause)
{
    const QString dir = test::freshDir("report-pdf");
    // A folder that already holds the target name makes the second case fail; the first fails
    // because its parent folder is absent.
    QDir().mkpath(dir + "folder.pdf");
    Bands b(100, 3, 0, 0, 20);
    b.report.Prepare();
    const struct {
        QString path;
        int language;
        QString expected;
    } cases[] = {
        { dir + "missing/out.pdf", 2,
            "The file " + dir
                + "missing/out.pdf could not be written: No such file or directory. "
                  "An earlier file of that name is left as it was." },
        { dir + "folder.pdf", 1,
            "Die Datei " + dir
                + "folder.pdf konnte nicht geschrieben werden: Filename refers to a directory. "
                  "Eine frühere Datei dieses Namens bleibt unverändert." },
    };
    for (const auto& c : cases) {
        // The pages are prepared once, and the language is switched between prints. The cause
        // stays in English even inside the German sentence.
        b.report.Language = c.language;
        EXPECT_EQ(b.report.printToPdf(c.path), c.expected);
    }
    // Neither a partial file nor the "missing" folder may have appeared.
    EXPECT_EQ(test::everyEntry(dir), QStringList { "folder.pdf" });
    EXPECT_TRUE(test::everyEntry(dir + "folder.pdf").isEmpty());

    b.report.Language = 2;
    // An empty result means success, here with the same prepared pages after two failed attempts.
    EXPECT_EQ(b.report.printToPdf(dir + "out.pdf"), QString());
    EXPECT_EQ(test::everyEntry(dir), QStringList({ "folder.pdf", "out.pdf" }));
}

} // namespace
