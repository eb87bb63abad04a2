#pragma once

#include <QColor>
#include <QFont>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPicture>
#include <QRect>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

namespace vx {

// A small banded report over QPainter. A layout fills the bands with labels,
// image fields and page numbers, then the report runs its callbacks: once
// BeforePrint, then OnNeedData before every detail band until it answers
// "no more data". Bands go down the page; a detail band that no longer fits
// above the page footer starts a new page. Every page is recorded as a
// QPicture in 96-dpi pixels of the whole sheet (margins included), which the
// preview shows and which is played onto a printer or a PDF file.

enum class ReportControlKind { Label, Image, PageNumber };

struct ReportControl {
    ReportControlKind kind = ReportControlKind::Label;
    QString name;
    QRect geometry; // within its band
    QString caption; // labels; page numbers: the text before the number
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    QImage picture; // image fields: drawn stretched over the geometry
    bool visible = true;
};

enum class BandKind { PageHeader, Title, Detail, PageFooter };

class ReportBand {
public:
    explicit ReportBand(BandKind kind)
        : m_kind(kind)
    {
    }
    BandKind kind() const { return m_kind; }

    bool enabled = true;
    int height = 0;

    ReportControl& add(ReportControlKind kind, const QString& name, const QRect& geometry);
    // The control of that name; throws std::out_of_range for an unknown one.
    ReportControl& control(const QString& name);
    const std::deque<ReportControl>& controls() const { return m_controls; }

private:
    BandKind m_kind;
    std::deque<ReportControl> m_controls; // stable references for the layouts
};

// One control as it landed on a page: what the tests check the geometry by.
struct PlacedItem {
    BandKind band = BandKind::Detail;
    ReportControlKind kind = ReportControlKind::Label;
    QString name;
    QRect rect; // on the sheet, 96-dpi pixels
    QString text; // labels and page numbers as printed
    QColor color;
    QFont font;
    int textFlags = 0; // alignment and word wrap for QPainter::drawText
    QSize imageSize; // image fields: the picture's pixels; empty when the field is empty
};

struct PlacedBand {
    BandKind kind = BandKind::Detail;
    QRect rect;
};

struct ReportPage {
    QPicture picture;
    QList<PlacedBand> bands;
    QList<PlacedItem> items;
    std::vector<QImage> images; // one per item (null for texts) until the page is recorded
};

// A font in pixels of the 96-dpi sheet (so it scales with the sheet on any
// device): 10 point is 13 pixels.
QFont reportFont(const QString& family, double points);

class Report : public QObject {
    Q_OBJECT
public:
    // paper: the sheet; margins in millimetres. The sheet's size in 96-dpi
    // pixels is the paper's, unless a layout sets its own area (cards).
    Report(const QPageSize& paper, const QMarginsF& marginsMm, QObject* parent = nullptr);
    ~Report() override;

    QPageSize paper() const { return m_paper; }
    QSize pageSize() const { return m_pageSize; }
    void setPageArea(QSize pixels) { m_pageSize = pixels; }
    QRect printableRect() const;
    int bandWidth() const { return printableRect().width(); }

    ReportBand PageHeaderBand { BandKind::PageHeader };
    ReportBand TitleBand { BandKind::Title };
    ReportBand DetailBand { BandKind::Detail };
    ReportBand PageFooterBand { BandKind::PageFooter };

    QString ReportTitle;
    // Read by the preview: the thumbnail column's colour and the language of
    // its texts (1 German, 2 English, 3 Spanish, 4 Italian, 5 French).
    QColor StartColor = Qt::black;
    QColor EndColor = Qt::black;
    int Language = 0;

    std::function<void()> BeforePrint;
    std::function<void(bool& moreData)> OnNeedData;

    // Runs the callbacks and records the pages; a report without data still
    // has one page (title and footer). Errors of the callbacks travel to the
    // caller; the pages made so far are then dropped.
    void Prepare();
    bool finished() const { return m_finished; }
    int pageCount() const { return int(m_pages.size()); }
    // A complete page (waits for its recording); while the report is made,
    // the last page is still open and not available.
    const ReportPage& page(int index) const;
    void clearPages();

    // The generation's progress in percent, set by the layout.
    int progress() const { return m_progress; }
    void setProgress(int percent);
    // Stops a running generation after the current band.
    void requestCancel() { m_cancel = true; }
    bool cancelled() const { return m_cancel; }

    // Plays the recorded pages onto a printer set up by the caller (its
    // device, copies, file); the paper is the report's, without margins, as
    // the pages hold them. A printer that prints to a file writes it as
    // printToPdf does, at its resolution and with its title. Returns an
    // error text, empty on success.
    QString print(QPrinter& printer) const;
    // The pages as a PDF file, written beside the old one and renamed over it
    // once complete: on any failure (a full disk, no permission) the text
    // names the file and the cause, an old file of that name stays as it was
    // and nothing else is left behind.
    QString printToPdf(const QString& path) const;
    // Draws a page of the report with its top-left corner at the painter's origin.
    void drawPage(QPainter& painter, int index) const;

signals:
    void progressChanged(int percent);
    // A new page was started; the one before it is complete.
    void pageAdded(int count);
    // All pages are made.
    void generated();

private:
    struct PdfSettings {
        int resolution = 1200;
        QString title;
        QString creator;
        QPagedPaintDevice::PdfVersion version = QPagedPaintDevice::PdfVersion_1_4;
    };
    QString writePdf(const QString& path, const PdfSettings& settings) const;
    QString playPages(QPainter& painter, QPagedPaintDevice& device) const;
    void startPage();
    void placeBand(ReportBand& band, int top);
    void closePage();

    QPageSize m_paper;
    QMarginsF m_margins;
    QSize m_pageSize;
    std::vector<std::unique_ptr<ReportPage>> m_pages;
    mutable std::vector<QFuture<void>> m_recording; // one per page
    ReportPage* m_current = nullptr;
    int m_y = 0;
    bool m_finished = false;
    bool m_cancel = false;
    int m_progress = 0;
};

} // namespace vx
