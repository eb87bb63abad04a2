/*
 * Turns a layout's bands into recorded pages and plays those pages onto a painter, a printer or a
 * PDF file. Prepare runs the layout's callbacks and moves down the sheet with m_y, while
 * startPage, placeBand and closePage build the page that m_current points to. closePage hands the
 * finished page to a worker that records it as a picture, and page() waits for that worker before
 * giving the page out. Both output routes end in playPages, and output to a file passes through
 * writePdf, which replaces the target only after the whole file has been written.
 */
#include "printing/Report.h"

#include "common/CpuCores.h"
#include "common/FileDescriptor.h"
#include "common/NumberUtils.h"
#include "printing/PrintTexts.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <stdexcept>

#include <unistd.h>

namespace vx {

namespace {

constexpr double kDpi = 96.0;

// With 25.4 mm to the inch, an A4 sheet of 210 x 297 mm gives 793.7 x 1122.5 and so 794 x 1123
// pixels.
int toPixels(double millimetres)
{
    return static_cast<int>(roundHalfEven(millimetres / 25.4 * kDpi));
}

// Pages are recorded on workers: a picture in a QPicture is compressed, which
// costs more than anything else the report does per page.
QThreadPool& recordingPool()
{
    // Made on first use and never deleted, so no static destructor has to join its threads when
    // the program ends.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(usableCoreCount());
        return p;
    }();
    return *pool;
}

// The two lists run in parallel: images[i] belongs to items[i]. placeBand keeps that true by
// adding to both for each control, with a null image for texts.
void drawItems(QPainter& painter, const QList<PlacedItem>& items, const std::vector<QImage>& images)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PlacedItem& item = items[i];
        if (item.kind == ReportControlKind::Image) {
            const QImage& image = images[size_t(i)];
            if (!image.isNull()) {
                painter.drawImage(item.rect, image);
            }
            continue;
        }
        if (item.text.isEmpty()) {
            continue;
        }
        painter.setFont(item.font);
        painter.setPen(item.color);
        painter.drawText(item.rect, item.textFlags, item.text);
    }
}

// Hands every byte on to the file and keeps the first failure: Qt's PDF
// writer takes a short write as the end of its stream and carries on without
// a word, so the file's own error state can stay clean over a cut-off file.
class CheckedOutput final : public QIODevice {
public:
    explicit CheckedOutput(QSaveFile& file)
        : m_file(file)
    {
        // Opens only this device, because QIODevice refuses writes while closed. The file itself
        // must already be open and has to outlive this object.
        open(QIODevice::WriteOnly);
    }
    const QString& error() const { return m_error; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        // After one failure further writes are refused, so m_error keeps the first cause and no
        // later data lands behind a gap.
        if (!m_error.isEmpty()) {
            return -1;
        }
        qint64 done = 0;
        while (done < length) {
            const qint64 written = m_file.write(data + done, length - done);
            // Zero counts as a failure too; otherwise a file that takes nothing would keep this
            // loop running for ever.
            if (written <= 0) {
                m_error = m_file.errorString();
                return -1;
            }
            done += written;
        }
        return length;
    }

private:
    QSaveFile& m_file;
    QString m_error;
};

} // namespace

// Sized in pixels rather than points, so the result does not depend on a device's resolution: 8
// points give 8 * 96 / 72 = 10.67, so 11 pixels. The lower bound of 1 is there because Qt rejects
// a pixel size of zero or less.
QFont reportFont(const QString& family, double points)
{
    QFont font(family);
    font.setPixelSize(qMax(1, static_cast<int>(roundHalfEven(points * kDpi / 72.0))));
    return font;
}

// The control starts with Arial 10 and the caller sets the rest through the reference, which stays
// valid when more controls are added. Names are not checked for duplicates; control() then finds
// the one added first.
ReportControl& ReportBand::add(ReportControlKind kind, const QString& name, const QRect& geometry)
{
    ReportControl& c = m_controls.emplace_back();
    c.kind = kind;
    c.name = name;
    c.geometry = geometry;
    c.font = reportFont(QStringLiteral("Arial"), 10);
    return c;
}

ReportControl& ReportBand::control(const QString& name)
{
    for (ReportControl& c : m_controls) {
        if (c.name == name) {
            return c;
        }
    }
    throw std::out_of_range("no report control " + name.toStdString());
}

Report::Report(const QPageSize& paper, const QMarginsF& marginsMm, QObject* parent)
    : QObject(parent)
    , m_paper(paper)
    , m_margins(marginsMm)
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    m_pageSize = { toPixels(mm.width()), toPixels(mm.height()) };
}

Report::~Report()
{
    // The workers hold bare pointers to the pages, so they must be done before m_pages is
    // destroyed.
    for (QFuture<void>& f : m_recording) {
        f.waitForFinished();
    }
}

// Each margin is rounded on its own: 10 mm are 38 pixels, which leaves 794 - 38 - 38 = 718 of an
// A4 width. The size comes from m_pageSize, so an area set with setPageArea moves the right and
// bottom edges.
QRect Report::printableRect() const
{
    const int left = toPixels(m_margins.left());
    const int top = toPixels(m_margins.top());
    const int right = toPixels(m_margins.right());
    const int bottom = toPixels(m_margins.bottom());
    return QRect(left, top, m_pageSize.width() - left - right, m_pageSize.height() - top - bottom);
}

void Report::setProgress(int percent)
{
    m_progress = percent;
    emit progressChanged(percent);
}

void Report::clearPages()
{
    // Waits before the pages go, since a worker may still be drawing into one of them.
    for (QFuture<void>& f : m_recording) {
        f.waitForFinished();
    }
    m_recording.clear();
    m_pages.clear();
    m_current = nullptr;
    m_finished = false;
}

void Report::Prepare()
{
    clearPages();
    // Forgets a cancel of an earlier run, which would otherwise end this one before its first
    // detail band.
    m_cancel = false;
    try {
        if (BeforePrint) {
            BeforePrint();
        }
        startPage();
        if (TitleBand.enabled && TitleBand.height > 0) {
            placeBand(TitleBand, m_y);
            m_y += TitleBand.height;
        }
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge
        // below it. For A4 with 10 mm margins that edge is 1084 + 1 = 1085, and a 40 pixel footer
        // starts at 1045.
        const int footerTop
            = printableRect().bottom() + 1 - (PageFooterBand.enabled ? PageFooterBand.height : 0);
        bool pageHasDetail = false;
        while (!m_cancel) {
            // Starts as false in each round, so a missing callback, or one that leaves the flag
            // alone, ends the report.
            bool more = false;
            if (OnNeedData) {
                OnNeedData(more);
            }
            if (!more) {
                break;
            }
            // The callback goes on being asked until its data ends, even though nothing is placed.
            if (!DetailBand.enabled) {
                continue;
            }
            // A band taller than the page still gets a page of its own.
            if (pageHasDetail && m_y + DetailBand.height > footerTop) {
                // A band that ends exactly on footerTop still fits. pageHasDetail can stay true
                // over the break because the new page gets its detail band right away.
                closePage();
                startPage();
            }
            placeBand(DetailBand, m_y);
            m_y += DetailBand.height;
            pageHasDetail = true;
        }
        // The last page is closed after a cancel or without data as well, so it too gets its
        // footer and its recording.
        closePage();
        for (QFuture<void>& f : m_recording) {
            f.waitForFinished();
        }
    } catch (...) {
        clearPages();
        throw;
    }
    // Set before the signal, because receivers of generated() ask finished(). A cancelled run also
    // ends here; cancelled() tells the two apart.
    m_finished = true;
    emit generated();
}

void Report::startPage()
{
    m_pages.push_back(std::make_unique<ReportPage>());
    // The pages are held by pointer, so this address stays good for m_current and the worker when
    // m_pages grows.
    m_current = m_pages.back().get();
    m_y = printableRect().top();
    if (PageHeaderBand.enabled && PageHeaderBand.height > 0) {
        placeBand(PageHeaderBand, m_y);
        m_y += PageHeaderBand.height;
    }
    emit pageAdded(int(m_pages.size()));
}

// Copies each visible control's present state into the page, so a layout can change captions and
// pictures for the next band without touching bands already placed. A control at (5, 3) in a band
// placed at (38, 100) lands at (43, 103) on the sheet.
void Report::placeBand(ReportBand& band, int top)
{
    const QPoint origin(printableRect().left(), top);
    m_current->bands.push_back({ band.kind(), QRect(origin, QSize(bandWidth(), band.height)) });
    for (const ReportControl& c : band.controls()) {
        if (!c.visible) {
            continue;
        }
        PlacedItem item;
        item.band = band.kind();
        item.kind = c.kind;
        item.name = c.name;
        item.rect = c.geometry.translated(origin);
        item.color = c.color;
        item.font = c.font;
        item.textFlags = int(c.alignment) | (c.wordWrap ? int(Qt::TextWordWrap) : 0);
        QImage image;
        if (c.kind == ReportControlKind::Image) {
            image = c.picture;
            item.imageSize = image.size();
        } else if (c.kind == ReportControlKind::PageNumber) {
            // The open page is the last in m_pages, so the count is its number starting at 1.
            item.text = c.caption + QString::number(m_pages.size());
        } else {
            item.text = c.caption;
        }
        m_current->items.push_back(item);
        m_current->images.push_back(image);
    }
}

void Report::closePage()
{
    if (PageFooterBand.enabled && PageFooterBand.height > 0) {
        placeBand(PageFooterBand, printableRect().bottom() + 1 - PageFooterBand.height);
    }
    // The worker gets its own copies of the pointer and the size, because m_current moves on to
    // the next page while it draws. Futures are added in page order, which lets page() use one
    // index for both lists.
    ReportPage* page = m_current;
    const QSize size = m_pageSize;
    m_recording.push_back(QtConcurrent::run(&recordingPool(), [page, size] {
        QPainter painter(&page->picture);
        drawItems(painter, page->items, page->images);
        painter.end();
        page->picture.setBoundingRect(QRect(QPoint(0, 0), size));
        // The picture now holds the image data, so the separate copies can go.
        page->images.clear();
    }));
}

// Throws std::out_of_range for a bad index. The page still being filled has no entry in
// m_recording yet, so asking for it throws as well.
const ReportPage& Report::page(int index) const
{
    const ReportPage& page = *m_pages.at(size_t(index));
    m_recording.at(size_t(index)).waitForFinished();
    return page;
}

void Report::drawPage(QPainter& painter, int index) const
{
    painter.drawPicture(0, 0, page(index).picture);
}

QString Report::playPages(QPainter& painter, QPagedPaintDevice& device) const
{
    // A QPicture plays itself at the device's resolution: 96-dpi pixels
    // become printer dots without a scale of ours.
    for (int i = 0; i < pageCount(); ++i) {
        // begin() has already opened the first sheet, so a new one is asked for from the second
        // page on.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return PrintTexts::message(Language, PrintTexts::PrinterNoNewPage);
        }
        drawPage(painter, i);
    }
    if (!painter.end()) {
        return PrintTexts::message(Language, PrintTexts::PrintNotFinished);
    }
    return {};
}

QString Report::print(QPrinter& printer) const
{
    // Printing to a file goes through our own checked writing: Qt's PDF
    // printer writes its file unchecked and leaves a cut-off file in place of
    // the old one when the disk is full.
    if (!printer.outputFileName().isEmpty()) {
        PdfSettings settings;
        settings.resolution = printer.resolution();
        settings.title = printer.docName();
        settings.creator = printer.creator();
        settings.version = printer.pdfVersion();
        return writePdf(printer.outputFileName(), settings);
    }
    // Full page with zero margins puts the origin at the sheet's corner; the recorded pages
    // already contain their margins.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(m_paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        return PrintTexts::message(Language, PrintTexts::PrinterNotStarted);
    }
    return playPages(painter, printer);
}

QString Report::printToPdf(const QString& path) const
{
    return writePdf(path, PdfSettings());
}

QString Report::writePdf(const QString& path, const PdfSettings& settings) const
{
    const auto failed = [this, &path](const QString& reason) {
        return PrintTexts::message(Language, PrintTexts::FileNotWritten).arg(path, reason);
    };
    // The new file is written beside the old one and only renamed over it
    // once every byte is on the disk.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return failed(file.errorString());
    }
    CheckedOutput output(file);
    QString error;
    {
        // This inner scope destroys painter and writer before the output's error is looked at, so
        // that nothing is written after the check.
        QPdfWriter writer(&output);
        writer.setResolution(settings.resolution);
        writer.setTitle(settings.title);
        writer.setCreator(settings.creator);
        writer.setPdfVersion(settings.version);
        writer.setPageLayout(QPageLayout(m_paper, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            return output.error().isEmpty() ? PrintTexts::message(Language, PrintTexts::PrinterNotStarted)
                                            : failed(output.error());
        }
        error = playPages(painter, writer);
    }
    // Asked before the playing error, because a failed write is the cause that names the file and
    // may be behind the other one.
    if (!output.error().isEmpty()) {
        return failed(output.error());
    }
    if (!error.isEmpty()) {
        return error;
    }
    // Moves Qt's buffer to the system first, since fsync covers only what the system already has.
    // A return before commit() makes QSaveFile drop its temporary file and leave the old one
    // alone.
    if (!file.flush()) {
        return failed(file.errorString());
    }
    // QSaveFile flushes to disk but does not look at the answer; some file
    // systems report a full disk only here.
    if (::fsync(file.handle()) != 0) {
        return failed(fileErrorReason(errno));
    }
    if (!file.commit()) {
        return failed(file.errorString());
    }
    return {};
}

} // namespace vx
