/*
 * Drives the print preview window through its keys, buttons, wheel and page column, and compares
 * page number, selected row, status texts and zoom. Several tests prepare a small numbered report
 * and then open a preview on it; one opens the preview first and watches the pages arrive from
 * inside Prepare(). Printing goes into a PDF file through dialogs that answer by themselves, and
 * pdfinfo counts the pages. The modal run is ended by a timer that has to be started before the
 * blocking call. The last test writes pictures of the window when an environment variable names a
 * folder.
 */
#include "common/Folders.h"
#include "platform/JpegIO.h"
#include "platform/ScriptedPrompter.h"
#include "printing/PrintLayouts.h"
#include "printing/PrinterDialogs.h"
#include "printing/TQRStandardPreview.h"
#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace vx;

namespace {

// A report of `count` pages, one tall band each, with the page's number written on it.
struct PagedReport {
    // The margins of 12.7 mm are 48 pixels at 96 dpi.
    Report report { QPageSize(QPageSize::A4), QMarginsF(12.7, 12.7, 12.7, 12.7) };
    int count;
    // Bands handed out in the current run, and so also the zero-based number of the band being
    // asked for.
    int served = 0;
    // Runs inside Prepare(), before the band it is told about is counted. Tests use it to look at
    // the preview in the middle of a run.
    std::function<void(int band)> duringGeneration;

    explicit PagedReport(int pages, int language = 1)
        : count(pages)
    {
        report.Language = language;
        report.ReportTitle = QStringLiteral(" ");
        report.StartColor = QColor(222, 230, 247);
        // Two bands of 900 do not fit on an A4 page of 1123, so each band takes a page of its own.
        report.DetailBand.height = 900;
        ReportControl& label = report.DetailBand.add(ReportControlKind::Label, "Big", QRect(0, 0, 698, 400));
        label.font = reportFont("Arial", 72);
        label.alignment = Qt::AlignCenter;
        // Starts the count again for every run; otherwise a second Prepare() would find all bands
        // served and get no data. This handler and the next hold the address of this object, so a
        // PagedReport must not be copied or moved.
        report.BeforePrint = [this] { served = 0; };
        report.OnNeedData = [this](bool& more) {
            // With a count of 3 the calls see served as 0, 1 and 2 and deliver a band; the fourth
            // call sees 3 and ends the report.
            more = served < count;
            report.DetailBand.control("Big").caption = QString::number(served + 1);
            if (more && duringGeneration) {
                duringGeneration(served);
            }
            ++served;
        };
    }
};

// Answers the printer dialogs at once: prints into a PDF file.
class PdfDialogs final : public PrinterDialogs {
public:
    QString file;
    bool accept = true;
    int setups = 0;
    bool setupPrinter(QPrinter&, QWidget*) override
    {
        ++setups;
        return accept;
    }
    bool confirmPrint(QPrinter& printer, QWidget*) override
    {
        // The printer is set up even when the answer is no. Only the return value tells the
        // preview whether to print.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return accept;
    }
};

// Needs the pdfinfo program on the path. Gives -1 when its output has no "Pages:" line, which is
// also the result when the program could not be started, so a comparison with a real page count
// fails.
int pdfPages(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), { path });
    pdfinfo.waitForFinished(30000);
    const QString out = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    for (const QString& line : out.split('\n')) {
        if (line.startsWith("Pages:")) {
            // "Pages:" has six characters; what follows is the number with blanks before it.
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

TEST(PrintPreview, TextsInEachLanguage)
{
    const struct {
        int language;
        const char* exit;
        const char* exitHint;
        const char* first;
        const char* width;
        const char* status;
    } cases[] = {
        { 1, "&Schließen", "Schließen", "Erste Seite", "Auf Breite anpassen", "Seite 1 von 3" },
        { 2, "&Close", "Close", "First Page", "Fit page width", "Page 1 of 3" },
        { 3, "&Cerrar", "Cerrar", "Primera Página", "Ajustar ancho de página", "Plana 1 de 3" },
        { 4, "&Chiudere", "Chiudere", "Prima Pagina", "Adatta larghezza pagina", "Pagina 1 di 3" },
        { 5, "&Fermer", "Fermer", "Première page", "Digne page largeur", "Page 1 par 3" },
        { 0, "", "", "", "", " 1  3" },
        { 6, "", "", "", "", " 1  3" },
    };
    // One prepared report serves all the previews below, as a preview also shows pages made before
    // it was built.
    PagedReport paged(3);
    paged.report.Prepare();
    for (const auto& c : cases) {
        // The language has to be set before the preview is built, because the texts are checked
        // straight after construction. Values outside 1 to 5 leave the words empty, while the
        // status keeps its blanks and numbers: " 1  3".
        paged.report.Language = c.language;
        TQRStandardPreview preview(paged.report);
        EXPECT_EQ(preview.ExitButton->text(), QString::fromUtf8(c.exit)) << c.language;
        EXPECT_EQ(preview.ExitButton->toolTip(), QString::fromUtf8(c.exitHint)) << c.language;
        EXPECT_EQ(preview.FirstPage->toolTip(), QString::fromUtf8(c.first)) << c.language;
        EXPECT_EQ(preview.ZoomToWidth->toolTip(), QString::fromUtf8(c.width)) << c.language;
        EXPECT_EQ(preview.StatusPanels[1]->text(), QString::fromUtf8(c.status)) << c.language;
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Report Preview :  ")) << c.language;
    }
    paged.report.Language = 1;
    TQRStandardPreview german(paged.report);
    const struct {
        QToolButton* button;
        const char* hint;
    } hints[] = {
        { german.ZoomFit, "Optimale Größe" },
        { german.Zoom100, "Größe 100%" },
        { german.PreviousPage, "Vorherige Seite" },
        { german.nextPage, "Nächste Seite" },
        { german.LastPage, "Letzte Seite" },
        { german.PrintSetup, "Druckereinrichtung" },
        { german.Print, "Drucken" },
        { german.CancelButton, "Druck abbrechen" },
    };
    for (const auto& h : hints) {
        EXPECT_EQ(h.button->toolTip(), QString::fromUtf8(h.hint));
    }
    EXPECT_EQ(german.ExitButton->size(), QSize(163, 22));
    EXPECT_EQ(german.ThumbGrid->width(), 185);
    // This is the StartColor that PagedReport gives its report.
    EXPECT_EQ(german.ThumbGrid->palette().color(QPalette::Base), QColor(222, 230, 247));
    EXPECT_EQ(german.StatusPanels[2]->text(), QStringLiteral(" "));
    EXPECT_FALSE(german.CancelButton->isEnabled());
    EXPECT_TRUE(german.Print->isEnabled());
}

TEST(PrintPreview, KeysButtonsAndThePageColumn)
{
    PagedReport paged(5);
    paged.report.Prepare();
    TQRStandardPreview preview(paged.report);
    preview.show();
    // The rows must be there before the steps below select them, so a wrong count ends the test
    // here.
    ASSERT_EQ(preview.ThumbGrid->rowCount(), 5);
    EXPECT_EQ(preview.pageNumber(), 1);
    EXPECT_EQ(preview.ThumbGrid->currentRow(), 0);
    // The window sees the keys first, whichever control has the focus.
    const struct {
        QWidget* target;
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {
        { preview.ThumbGrid, Qt::Key_PageDown, Qt::NoModifier, 2 },
        { preview.QRPreview, Qt::Key_PageDown, Qt::ControlModifier, 5 },
        { preview.ThumbGrid, Qt::Key_PageDown, Qt::NoModifier, 5 },
        { preview.ExitButton, Qt::Key_PageUp, Qt::NoModifier, 4 },
        { preview.QRPreview, Qt::Key_PageUp, Qt::ControlModifier, 1 },
        { preview.QRPreview, Qt::Key_PageUp, Qt::NoModifier, 1 },
        { preview.ThumbGrid, Qt::Key_End, Qt::NoModifier, 5 },
        { preview.ThumbGrid, Qt::Key_Home, Qt::NoModifier, 1 },
    };
    // The rows build on each other: each starts on the page where the one before it ended. Page
    // Down moves from 1 to 2, Ctrl+Page Down jumps to 5, and a further Page Down stays there. Page
    // Up then gives 4, Ctrl+Page Up gives 1, and another Page Up stays at 1.
    for (const auto& s : steps) {
        QTest::keyClick(s.target, Qt::Key(s.key), s.modifiers);
        EXPECT_EQ(preview.pageNumber(), s.page) << s.key;
        // Rows of the column count from 0, pages from 1.
        EXPECT_EQ(preview.ThumbGrid->currentRow(), s.page - 1) << s.key;
        EXPECT_EQ(preview.StatusPanels[1]->text(), QStringLiteral("Seite %1 von 5").arg(s.page)) << s.key;
    }
    // The last key was Home, so the clicks start from page 1 and two of them reach page 3.
    preview.nextPage->click();
    preview.nextPage->click();
    EXPECT_EQ(preview.pageNumber(), 3);
    preview.PreviousPage->click();
    EXPECT_EQ(preview.pageNumber(), 2);
    preview.LastPage->click();
    EXPECT_EQ(preview.pageNumber(), 5);
    preview.FirstPage->click();
    EXPECT_EQ(preview.pageNumber(), 1);
    // Choosing a row shows its page.
    preview.ThumbGrid->setCurrentCell(3, 0);
    // Row 3 is the fourth row, hence page 4.
    EXPECT_EQ(preview.pageNumber(), 4);
    preview.goToPage(9);
    EXPECT_EQ(preview.pageNumber(), 4) << "pages that do not exist are ignored";

    // With no run in progress Escape closes the window; during a run it does not, as
    // PagesArrivingProgressAndCancel shows.
    QTest::keyClick(preview.ThumbGrid, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
}

TEST(PrintPreview, ZoomModesAndScrollingAcrossPages)
{
    PagedReport paged(3);
    paged.report.Prepare();
    TQRStandardPreview preview(paged.report);
    preview.resize(1000, 700);
    preview.show();
    // Lets the pending layout and resize events run, so that the sizes read next are the final
    // ones.
    QApplication::processEvents();
    QWidget* page = preview.QRPreview->widget();
    // This is the room there would be without scroll bars, so the value does not depend on which
    // bars happen to be showing.
    const QSize viewport = preview.QRPreview->maximumViewportSize();

    EXPECT_EQ(preview.zoomMode(), TQRStandardPreview::ZoomMode::Fit);
    EXPECT_LE(page->height(), viewport.height());
    EXPECT_GE(page->height(), viewport.height() - 4);
    // An A4 page at 96 dpi is 794 by 1123, a ratio of about 0.707. The tolerance takes up the
    // rounding to whole pixels.
    EXPECT_NEAR(double(page->width()) / page->height(), 794.0 / 1123.0, 0.01);

    preview.ZoomToWidth->click();
    EXPECT_EQ(preview.zoomMode(), TQRStandardPreview::ZoomMode::Width);
    EXPECT_LE(page->width(), viewport.width());
    // The page is now higher than the window and needs a vertical scroll bar. The 40 pixels leave
    // room for it, since the viewport size above does not subtract it.
    EXPECT_GE(page->width(), viewport.width() - 40);
    EXPECT_GT(page->height(), viewport.height());

    preview.Zoom100->click();
    EXPECT_EQ(page->size(), QSize(794, 1123));
    // The scroll bar's range has to follow the new page size before it is read.
    QApplication::processEvents();
    QScrollBar* bar = preview.QRPreview->verticalScrollBar();
    // One step is 43 pixels. With a shorter range the first Down would already end at the bottom
    // and the check for 43 below could not hold.
    ASSERT_GT(bar->maximum(), 43);
    EXPECT_EQ(bar->value(), 0);

    // Up at the top of page 1 stays; Down scrolls by one step.
    QTest::keyClick(preview.QRPreview, Qt::Key_Up);
    EXPECT_EQ(preview.pageNumber(), 1);
    QTest::keyClick(preview.QRPreview, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 43);
    // At the bottom Down goes on to the next page, at its top.
    bar->setValue(bar->maximum());
    QTest::keyClick(preview.QRPreview, Qt::Key_Down);
    EXPECT_EQ(preview.pageNumber(), 2);
    EXPECT_EQ(bar->value(), 0);
    // Up at the top goes back and shows the previous page's bottom.
    QTest::keyClick(preview.QRPreview, Qt::Key_Up);
    EXPECT_EQ(preview.pageNumber(), 1);
    EXPECT_EQ(bar->value(), bar->maximum());

    // The wheel turned away from the user is Up, toward the user Down.
    auto wheel = [&](int delta) {
        // The event goes to the viewport, the widget that lies under the pointer. A delta of 120
        // is one notch of a usual wheel, positive when turned away from the user.
        QWidget* target = preview.QRPreview->viewport();
        const QPointF at(50, 50);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    // Over the page column the wheel scrolls the column and leaves the page alone.
    {
        QWidget* column = preview.ThumbGrid->viewport();
        const QPointF at(20, 20);
        QWheelEvent event(at, column->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // The page stands at its bottom here, so if this notch reached the page view, it would
        // turn to page 2. That makes the unchanged page number a real check.
        const int before = bar->value();
        QApplication::sendEvent(column, &event);
        EXPECT_EQ(preview.pageNumber(), 1);
        EXPECT_EQ(bar->value(), before);
    }
    // From the bottom of page 1, one notch up gives bottom - 43, one notch down returns to the
    // bottom, and only the next one turns to the top of page 2.
    const int bottom = bar->value();
    wheel(120);
    EXPECT_EQ(bar->value(), bottom - 43);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(preview.pageNumber(), 2);
    EXPECT_EQ(bar->value(), 0);
}

TEST(PrintPreview, OnePageReport)
{
    PagedReport paged(1);
    paged.report.Prepare();
    TQRStandardPreview preview(paged.report);
    preview.show();
    // With a single page there is nowhere to go: neither the key nor the button may move the
    // number past 1.
    QTest::keyClick(&preview, Qt::Key_PageDown);
    preview.nextPage->click();
    EXPECT_EQ(preview.pageNumber(), 1);
    EXPECT_EQ(preview.StatusPanels[1]->text(), QStringLiteral("Seite 1 von 1"));
}

TEST(PrintPreview, PagesArrivingProgressAndCancel)
{
    PagedReport paged(6);
    // The preview is built before Prepare(), so its column and buttons have to follow the report
    // while the pages are being made.
    TQRStandardPreview preview(paged.report);
    preview.show();
    int seen = 0;
    paged.duringGeneration = [&](int band) {
        // Bands count from 0, so 3 is the fourth request, made when three pages exist. The checks
        // run at this one moment only.
        if (band != 3) {
            return;
        }
        // Three pages made, the third maybe incomplete: two rows, Last goes to the second.
        ++seen;
        EXPECT_EQ(paged.report.pageCount(), 3);
        EXPECT_EQ(preview.ThumbGrid->rowCount(), 2);
        EXPECT_TRUE(preview.CancelButton->isEnabled());
        EXPECT_FALSE(preview.Print->isEnabled());
        EXPECT_FALSE(preview.LastPage->isEnabled());
        // Starts from page 1, so that arriving at page 2 can only come from the signal below.
        preview.goToPage(1);
        // The button is disabled at this point, and click() does nothing on a disabled button.
        // Invoking the signal by name reaches the handler all the same.
        QMetaObject::invokeMethod(preview.LastPage, "clicked");
        EXPECT_EQ(preview.pageNumber(), 2);
        // The window stays while pages arrive.
        preview.close();
        EXPECT_TRUE(preview.isVisible());
        QTest::keyClick(&preview, Qt::Key_Escape);
        EXPECT_TRUE(preview.isVisible());
        // The band being asked for was already granted, as more is set before this callback runs.
        // It is still printed, which gives four pages instead of the six planned.
        preview.CancelButton->click();
    };
    paged.report.Prepare();
    // Proves that the callback got to band 3; without it the expectations inside could be skipped
    // unnoticed.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(paged.report.pageCount(), 4) << "cancelled after the fourth band";
    // Once the run is over the last page is complete, so the column shows all four pages and not
    // one fewer.
    EXPECT_EQ(preview.ThumbGrid->rowCount(), 4);
    EXPECT_FALSE(preview.CancelButton->isEnabled());
    EXPECT_TRUE(preview.Print->isEnabled());
    EXPECT_TRUE(preview.LastPage->isEnabled());

    // The progress shows in steps of at least five, and not at 0 or 100.
    const struct {
        int progress;
        const char* shown;
    } steps[] = { { 3, "" }, { 7, "7%" }, { 10, "7%" }, { 12, "12%" }, { 100, "" }, { 4, "" }, { 5, "5%" },
        { 0, "" } };
    // The steps depend on the order. 3 is too little to show; 7 shows; 10 is only three more, so
    // 7% stays; 12 is five more and shows. 100 clears the panel and the count starts again from 0,
    // so 4 stays hidden and 5 shows.
    for (const auto& s : steps) {
        paged.report.setProgress(s.progress);
        EXPECT_EQ(preview.StatusPanels[0]->text(), QString::fromUtf8(s.shown)) << s.progress;
    }
    // The same call was refused while pages were arriving.
    preview.close();
    EXPECT_FALSE(preview.isVisible());
}

TEST(PrintPreview, PrintAndPrinterSetupGoThroughTheDialogs)
{
    PagedReport paged(4);
    paged.report.Prepare();
    PdfDialogs dialogs;
    dialogs.file = test::freshDir("preview-print") + "out.pdf";
    // The dialogs are declared before the preview that holds their address, so they are destroyed
    // after it.
    TQRStandardPreview preview(paged.report, nullptr, &dialogs);
    preview.PrintSetup->click();
    EXPECT_EQ(dialogs.setups, 1);
    // Refuses first, while no file exists yet, so that a file written against the answer would be
    // noticed.
    dialogs.accept = false;
    preview.Print->click();
    EXPECT_FALSE(QFileInfo::exists(dialogs.file)) << "a cancelled print prints nothing";
    dialogs.accept = true;
    preview.Print->click();
    EXPECT_EQ(pdfPages(dialogs.file), 4);
}

TEST(PrintPreview, ToolBarBackgroundFromTheProgramFolder)
{
    PagedReport paged(1);
    paged.report.Prepare();
    {
        TQRStandardPreview plain(paged.report);
        EXPECT_FALSE(plain.ControllBar1->autoFillBackground());
    }
    const QString program = test::freshDir("program-with-gradient");
    // One plain colour in a lossless format: the pixel read back below has exactly this value
    // wherever it is taken.
    QImage gradient(64, 30, QImage::Format_RGB32);
    gradient.fill(QColor(90, 120, 200));
    // Checked before the environment is touched, so a failure here leaves the program folder of
    // the other tests alone.
    ASSERT_TRUE(gradient.save(program + "gradient.bmp", "BMP"));
    const QByteArray previous = qgetenv("VILMORIX_PROGRAM_DIR");
    // The variable changes first and the reset follows, in the same order as when the old value is
    // put back at the end.
    qputenv("VILMORIX_PROGRAM_DIR", program.toUtf8());
    Folders::reset();
    {
        TQRStandardPreview tinted(paged.report);
        EXPECT_TRUE(tinted.ControllBar1->autoFillBackground());
        EXPECT_EQ(tinted.ControllBar1->palette().brush(QPalette::Window).textureImage().pixelColor(5, 5),
            QColor(90, 120, 200));
    }
    qputenv("VILMORIX_PROGRAM_DIR", previous);
    Folders::reset();
}

// Paints a darker ellipse in the middle of a plain picture. For 800 by 600 it starts at (200, 150)
// and measures 400 by 300.
void makeJpeg(const QString& path, QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(colour.darker(160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2));
    // Painting has to be finished before the image is read for writing.
    painter.end();
    writeJpeg(image, path, 95);
}

// Closes the modal preview as soon as it shows, after `look` has seen it.
void closePreviewWhenShown(std::function<void(TQRStandardPreview&)> look)
{
    // A modal preview blocks its caller, so this is called first and the timer fires from the
    // event loop inside the blocking call. It looks again every 10 ms until the window is there.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, look] {
        TQRStandardPreview* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Waits until the window is both visible and modal; a preview opened by show() alone
            // does not match.
            if (auto* p = qobject_cast<TQRStandardPreview*>(w); p && p->isVisible() && p->isModal()) {
                preview = p;
            }
        }
        if (!preview) {
            return;
        }
        // Stopped before `look` runs, so that events handled in there cannot start a second round.
        // The timer is deleted later because its own signal is still being delivered.
        timer->stop();
        timer->deleteLater();
        look(*preview);
        preview->close();
    });
    timer->start();
}

TEST(PrintPreview, PrintModuleEntryNamesLeftOutPicturesAndCleansUp)
{
    const QString folder = test::freshDir("entry");
    makeJpeg(folder + "wide.jpg", { 800, 600 }, QColor(200, 120, 60));
    test::writeFile(folder + "broken.jpg", "not a picture");
    ScriptedPrompter prompter;
    Prompter* previous = Prompter::install(&prompter);
    TQRListA5Form a5;
    // Each line holds a file name, a bar and the text. The second file exists but cannot be
    // decoded.
    a5.FPictureList = { "wide.jpg|Sea", "broken.jpg|" };
    a5.FPrintWorkFolder = folder;
    a5.FPictureSize = 600;
    a5.QuickRep().Language = 2;
    QString copies;
    bool shown = false;
    closePreviewWhenShown([&](TQRStandardPreview& preview) {
        // Set from inside the window, to prove afterwards that the preview really opened and the
        // checks in here took place.
        shown = true;
        // The folder name is noted while the window is open, because the copies are gone by the
        // time Preview() returns.
        copies = a5.printCopyFolder();
        EXPECT_TRUE(QFileInfo::exists(copies + "_PRINT_wide.jpg"));
        EXPECT_EQ(preview.StatusPanels[1]->text(), QStringLiteral("Page 1 of 2"));
        EXPECT_TRUE(preview.isMaximized());
    });
    // A picture that cannot be read does not fail the run: the result is still true, and one
    // message names the file.
    EXPECT_TRUE(a5.Preview());
    EXPECT_TRUE(shown);
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_TRUE(prompter.messages().at(0).startsWith(
        "These pictures could not be read and are missing from the print:\nbroken.jpg: "));
    // An empty path never exists, so without this check the next one would pass for nothing.
    EXPECT_FALSE(copies.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copies)) << "no print copy outlives the run";
    EXPECT_EQ(a5.QuickRep().pageCount(), 0);
    // The scripted prompter is a local object, so the earlier one must be back before it goes out
    // of scope.
    Prompter::install(previous);
}

// VILMORIX_SCREENSHOT_DIR=<folder>: the preview of an A4 list in German and English.
TEST(PrintPreview, Screenshots)
{
    // Without the variable the test is skipped, so ordinary runs write no pictures. With it five
    // files appear: two for each language and one for the album.
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (shots.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(shots);
    const QString folder = test::freshDir("shots");
    makeJpeg(folder + "harbour.jpg", { 1600, 1200 }, QColor(70, 130, 190));
    makeJpeg(folder + "tower.jpg", { 1000, 1600 }, QColor(190, 150, 70));
    makeJpeg(folder + "garden.jpg", { 1200, 1200 }, QColor(80, 160, 90));
    for (const int language : { 1, 2 }) {
        TQRListA4Form a4;
        a4.FPictureList = { "harbour.jpg|Harbour at dawn", "tower.jpg|The old tower", "garden.jpg|Garden" };
        a4.FPrintWorkFolder = folder;
        a4.FProductName = QStringLiteral("Vilmorix");
        a4.FPictureSize = 495;
        a4.FPrintTexts = true;
        a4.FPrintFileNames = true;
        a4.FCenterImages = true;
        // Set before the preview is built, which takes its texts from this report.
        a4.QuickRep().Language = language;
        a4.QuickRep().StartColor = QColor(222, 230, 247);
        a4.Prepare();
        TQRStandardPreview preview(a4.QuickRep());
        // A fixed window size gives pictures of the same size on every run.
        preview.resize(1026, 781);
        preview.show();
        // Lets the layout settle before the window is grabbed.
        QApplication::processEvents();
        const QString name = language == 1 ? "print-preview-de" : "print-preview-en";
        preview.grab().save(shots + '/' + name + ".png");
        preview.ZoomToWidth->click();
        // The second picture shows the next page at full width, again after pending events have
        // run.
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QApplication::processEvents();
        preview.grab().save(shots + '/' + name + "-width.png");
    }
    makeJpeg(folder + "paper.jpg", { 600, 800 }, QColor(245, 235, 205));
    TQRListA4Form album;
    album.FPictureList = { "harbour.jpg|Harbour at dawn", "tower.jpg|The old tower", "garden.jpg|Garden" };
    album.FPrintWorkFolder = folder;
    album.FAlbum = true;
    album.FShadow = true;
    album.FPrintTexts = true;
    album.FPictureSize = 495;
    album.FAlbumTitle = QStringLiteral("Sommer 2026");
    album.FBackgroundImage = folder + "paper.jpg";
    album.QuickRep().Language = 1;
    album.Prepare();
    TQRStandardPreview preview(album.QuickRep());
    preview.resize(1026, 781);
    preview.show();
    // Turns past the first page, which carries the album title, and shows the second at 100
    // percent.
    preview.nextPage->click();
    preview.Zoom100->click();
    QApplication::processEvents();
    preview.grab().save(shots + "/print-preview-album-de.png");
}

} // namespace
