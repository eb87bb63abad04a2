/*
 * A dialog that shows a report's pages, while they are being made and afterwards, as a column of
 * thumbnails beside one zoomed page. The report's signals lead to pagesArrived and showProgress,
 * which keep rows, buttons and status bar in step with it. Buttons, keys, the wheel and the column
 * change the page through goToPage, which refuses pages that are not complete yet. Both page views
 * take their pixels from pagePixmap, a cache by page and size, and applyZoom sets the size of the
 * large view. The report is held by reference and has to outlive the dialog.
 */
#include "printing/TQRStandardPreview.h"

#include "common/Folders.h"
#include "platform/Prompter.h"
#include "printing/PrintTexts.h"
#include "printing/PrinterDialogs.h"
#include "printing/Report.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vx {

// The ampersand marks the letter that becomes the button's Alt shortcut. ExitHint holds the same
// words without it for the tool tip.
const LanguageLiterals TQRStandardPreview::Texts::ExitCaption = { .german = QStringLiteral("&Schließen"),
    .english = QStringLiteral("&Close"),
    .italian = QStringLiteral("&Chiudere"),
    .spanish = QStringLiteral("&Cerrar"),
    .french = QStringLiteral("&Fermer") };
const LanguageLiterals TQRStandardPreview::Texts::PrintHint = { .german = QStringLiteral("Drucken"),
    .english = QStringLiteral("Print"),
    .italian = QStringLiteral("Stampa"),
    .spanish = QStringLiteral("Imprimir"),
    .french = QStringLiteral("Imprimer") };
const LanguageLiterals TQRStandardPreview::Texts::ZoomFitHint = { .german = QStringLiteral("Optimale Größe"),
    .english = QStringLiteral("Optimum Size"),
    .italian = QStringLiteral("Dimensioni ottimali"),
    .spanish = QStringLiteral("Tamaño óptimo"),
    .french = QStringLiteral("Taille optimale") };
const LanguageLiterals TQRStandardPreview::Texts::Zoom100Hint = { .german = QStringLiteral("Größe 100%"),
    .english = QStringLiteral("100% Size"),
    .italian = QStringLiteral("100%"),
    .spanish = QStringLiteral("100%"),
    .french = QStringLiteral("100%") };
const LanguageLiterals TQRStandardPreview::Texts::ZoomToWidthHint
    = { .german = QStringLiteral("Auf Breite anpassen"),
          .english = QStringLiteral("Fit page width"),
          .italian = QStringLiteral("Adatta larghezza pagina"),
          .spanish = QStringLiteral("Ajustar ancho de página"),
          .french = QStringLiteral("Digne page largeur") };
const LanguageLiterals TQRStandardPreview::Texts::FirstPageHint = { .german = QStringLiteral("Erste Seite"),
    .english = QStringLiteral("First Page"),
    .italian = QStringLiteral("Prima Pagina"),
    .spanish = QStringLiteral("Primera Página"),
    .french = QStringLiteral("Première page") };
const LanguageLiterals TQRStandardPreview::Texts::PreviousPageHint
    = { .german = QStringLiteral("Vorherige Seite"),
          .english = QStringLiteral("Previous Page"),
          .italian = QStringLiteral("Pagina precedente"),
          .spanish = QStringLiteral("Página anterior"),
          .french = QStringLiteral("Page précédente") };
const LanguageLiterals TQRStandardPreview::Texts::NextPageHint = { .german = QStringLiteral("Nächste Seite"),
    .english = QStringLiteral("Next Page"),
    .italian = QStringLiteral("Pagina successiva"),
    .spanish = QStringLiteral("Página siguiente"),
    .french = QStringLiteral("Page suivante") };
const LanguageLiterals TQRStandardPreview::Texts::LastPageHint = { .german = QStringLiteral("Letzte Seite"),
    .english = QStringLiteral("Last Page"),
    .italian = QStringLiteral("Ultima pagina"),
    .spanish = QStringLiteral("Última Página"),
    .french = QStringLiteral("Dernière page") };
const LanguageLiterals TQRStandardPreview::Texts::PrintSetupHint
    = { .german = QStringLiteral("Druckereinrichtung"),
          .english = QStringLiteral("Printer Options"),
          .italian = QStringLiteral("Opzioni della stampante"),
          .spanish = QStringLiteral("Opciones de la impresora"),
          .french = QStringLiteral("Options de l imprimante") };
const LanguageLiterals TQRStandardPreview::Texts::CancelHint = { .german = QStringLiteral("Druck abbrechen"),
    .english = QStringLiteral("Cancel the report"),
    .italian = QStringLiteral("Interrompere stampare"),
    .spanish = QStringLiteral("Despezonar imprimir"),
    .french = QStringLiteral("Annuler imprimer") };
// Joined with OfWord and two numbers by updateStatus, in English for example "Page 2 of 7".
const LanguageLiterals TQRStandardPreview::Texts::PageWord = { .german = QStringLiteral("Seite"),
    .english = QStringLiteral("Page"),
    .italian = QStringLiteral("Pagina"),
    .spanish = QStringLiteral("Plana"),
    .french = QStringLiteral("Page") };
const LanguageLiterals TQRStandardPreview::Texts::OfWord = { .german = QStringLiteral("von"),
    .english = QStringLiteral("of"),
    .italian = QStringLiteral("di"),
    .spanish = QStringLiteral("de"),
    .french = QStringLiteral("par") };
const LanguageLiterals TQRStandardPreview::Texts::ExitHint = { .german = QStringLiteral("Schließen"),
    .english = QStringLiteral("Close"),
    .italian = QStringLiteral("Chiudere"),
    .spanish = QStringLiteral("Cerrar"),
    .french = QStringLiteral("Fermer") };

namespace {

// Width of the whole thumbnail column in pixels, its scroll bar included.
constexpr int kThumbColumnWidth = 185;
constexpr int kScrollStepH = 52;
// Pixels moved by one arrow key press or one wheel event, and by a click on the vertical bar's
// arrows.
constexpr int kScrollStepV = 43;

enum class Glyph { ZoomFit, ZoomWidth, Zoom100, First, Previous, Next, Last, Setup, Print, Cancel };

// The tool bar's pictures, drawn here so they follow the palette's scale.
QIcon glyphIcon(Glyph glyph)
{
    // The shapes below use coordinates of this 24 x 24 canvas, the same size as the tool bar's
    // icons.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 60, 110);
    p.setPen(QPen(ink, 2));
    // Leaves a thin pen and the pale lens brush set on return; the zoom glyphs draw their marks
    // inside the lens with them. The lens is centred on (9.5, 9.5).
    auto magnifier = [&p, &ink] {
        p.setBrush(QColor(235, 242, 255));
        p.drawEllipse(QRectF(3, 3, 13, 13));
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 15), QPointF(21, 21));
        p.setPen(QPen(ink, 1.5));
    };
    // The order of tip and base gives the direction: a tip at 6 with its base at 17 points left, a
    // tip at 18 with its base at 7 points right.
    auto triangle = [&p, &ink](double tip, double base) {
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({ QPointF(base, 5), QPointF(tip, 12), QPointF(base, 19) }));
    };
    // Later shapes cover earlier ones, so the body hides the lower edge of the sheet behind it and
    // the printed sheet lies over the body.
    auto printer = [&p, &ink] {
        p.setPen(QPen(ink, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(QColor(170, 180, 200));
        p.drawRoundedRect(QRectF(3, 9, 18, 9), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 15, 10, 6));
    };
    switch (glyph) {
    case Glyph::ZoomFit:
        magnifier();
        p.drawRect(QRectF(6.5, 6.5, 6, 6));
        break;
    case Glyph::ZoomWidth:
        magnifier();
        p.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
        p.drawLine(QPointF(6, 9.5), QPointF(8, 7.5));
        p.drawLine(QPointF(6, 9.5), QPointF(8, 11.5));
        p.drawLine(QPointF(13, 9.5), QPointF(11, 7.5));
        p.drawLine(QPointF(13, 9.5), QPointF(11, 11.5));
        break;
    case Glyph::Zoom100:
        magnifier();
        p.drawLine(QPointF(7.5, 6), QPointF(7.5, 13));
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 13));
        break;
    case Glyph::First:
        // The bar ends at 7.5, just short of the triangle's tip at 8, so the two read as one sign.
        p.fillRect(QRectF(5, 5, 2.5, 14), ink);
        triangle(8, 18);
        break;
    case Glyph::Previous:
        triangle(6, 17);
        break;
    case Glyph::Next:
        triangle(18, 7);
        break;
    case Glyph::Last:
        p.fillRect(QRectF(16.5, 5, 2.5, 14), ink);
        triangle(16, 6);
        break;
    case Glyph::Setup:
        printer();
        // The printer drawing stays as it is for Print; here an orange stroke over its lower right
        // corner sets the two apart.
        p.setPen(QPen(QColor(200, 120, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 21), QPointF(21, 14));
        break;
    case Glyph::Print:
        printer();
        break;
    case Glyph::Cancel:
        p.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    // Painting has to end before the icon takes its share of the pixmap.
    p.end();
    QIcon icon(pixmap);
    return icon;
}

// Packs three numbers into one cache key: the height from bit 0, the width from bit 20 and the
// page index from bit 40. Page index 1 at 2 x 3 pixels gives 2^40 + 2 * 2^20 + 3. Keys stay
// distinct while both sides are below 2^20 pixels and the index is below 2^24.
quint64 pixmapKey(int index, QSize size)
{
    return (quint64(quint32(index)) << 40) ^ (quint64(quint32(size.width())) << 20)
        ^ quint64(quint32(size.height()));
}

} // namespace

// The page at the preview's zoom, on white, in the middle of a grey area.
class TQRStandardPreview::PageView final : public QWidget {
public:
    explicit PageView(TQRStandardPreview& preview)
        : m_preview(preview)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // m_page counts from 1. Until that page is complete nothing is drawn, and the scroll
        // area's grey stays visible.
        if (m_preview.m_page > m_preview.availablePages()) {
            return;
        }
        const QSize size = this->size();
        painter.fillRect(rect(), Qt::white);
        // The widget's own size is the zoomed page size set by applyZoom, so the pixmap is drawn
        // without further scaling.
        painter.drawPixmap(0, 0, m_preview.pagePixmap(m_preview.m_page - 1, size));
    }

private:
    TQRStandardPreview& m_preview;
};

// Each row of the column shows one page with its number at the top left.
class TQRStandardPreview::ThumbDelegate final : public QStyledItemDelegate {
public:
    // The dialog becomes the parent and so the owner, since a view does not take ownership of the
    // delegate it is given.
    explicit ThumbDelegate(TQRStandardPreview& preview)
        : QStyledItemDelegate(&preview)
        , m_preview(preview)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int column = m_preview.ThumbGrid->columnWidth(0);
        // A column of 181 pixels gives a width of 161 and an offset of 10. The 20 pixels taken off
        // here are the same as in layoutThumbnails.
        const int thumbWidth = column - 20;
        const int offset = (column - thumbWidth) / 2;
        const QRect cell = option.rect;
        const QRect target = cell.adjusted(offset, 10, -30, -10);
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(cell, option.palette.highlight());
        }
        // A row of the minimum height of 20 leaves nothing between the two insets of 10, so the
        // rectangle is invalid and just the number is drawn. The same happens for a row whose page
        // is not available.
        if (target.isValid() && index.row() < m_preview.availablePages()) {
            painter->drawPixmap(target.topLeft(), m_preview.pagePixmap(index.row(), target.size()));
            painter->setPen(Qt::black);
            // An outline drawn one pixel wide reaches one pixel past the rectangle's size, so it
            // is made smaller to stay on the picture.
            painter->drawRect(target.adjusted(0, 0, -1, -1));
        }
        // The number stays readable on the column's colour, whatever the caller chose.
        const QColor base = option.palette.color(QPalette::Base);
        // A grey value below 128 counts as dark: a black column has 0 and gets white digits, a
        // white one has 255 and gets black digits.
        const QColor ink = qGray(base.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
        painter->setPen(
            option.state & QStyle::State_Selected ? option.palette.highlightedText().color() : ink);
        painter->drawText(
            cell.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(index.row() + 1));
    }

private:
    TQRStandardPreview& m_preview;
};

// Builds the window, connects it and then takes over whatever the report already holds. Language
// and dialogs are fixed here, so a later change of the report's language or a newly installed
// PrinterDialogs does not reach an open preview.
TQRStandardPreview::TQRStandardPreview(Report& report, QWidget* parent, PrinterDialogs* dialogs)
    : QDialog(parent)
    , m_report(report)
    , m_dialogs(dialogs ? dialogs : &PrinterDialogs::current())
    , m_language(report.Language)
{
    setObjectName(QStringLiteral("QRStandardPreview"));
    resize(1026, 781);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    auto text = [this](const LanguageLiterals& literals) { return textForLanguage(m_language, literals); };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ControllBar1 = new QWidget(this);
    ControllBar1->setObjectName(QStringLiteral("ControllBar1"));
    auto* barLayout = new QHBoxLayout(ControllBar1);
    barLayout->setContentsMargins(4, 2, 4, 2);
    ChangeToolBar = new QToolBar(ControllBar1);
    ChangeToolBar->setObjectName(QStringLiteral("ChangeToolBar"));
    ChangeToolBar->setIconSize(QSize(24, 24));
    // Makes one flat tool button, with the tool bar as its parent, and adds it at the end; the
    // order of the calls below is the order on the bar.
    auto button = [this](const char* name, Glyph glyph, const QString& hint) {
        auto* b = new QToolButton(ChangeToolBar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(glyphIcon(glyph));
        b->setAutoRaise(true);
        b->setToolTip(hint);
        ChangeToolBar->addWidget(b);
        return b;
    };
    ZoomFit = button("ZoomFit", Glyph::ZoomFit, text(Texts::ZoomFitHint));
    ZoomToWidth = button("ZoomToWidth", Glyph::ZoomWidth, text(Texts::ZoomToWidthHint));
    Zoom100 = button("Zoom100", Glyph::Zoom100, text(Texts::Zoom100Hint));
    ChangeToolBar->addSeparator();
    FirstPage = button("FirstPage", Glyph::First, text(Texts::FirstPageHint));
    PreviousPage = button("PreviousPage", Glyph::Previous, text(Texts::PreviousPageHint));
    nextPage = button("nextPage", Glyph::Next, text(Texts::NextPageHint));
    LastPage = button("LastPage", Glyph::Last, text(Texts::LastPageHint));
    ChangeToolBar->addSeparator();
    PrintSetup = button("PrintSetup", Glyph::Setup, text(Texts::PrintSetupHint));
    Print = button("Print", Glyph::Print, text(Texts::PrintHint));
    ChangeToolBar->addSeparator();
    CancelButton = button("CancelButton", Glyph::Cancel, text(Texts::CancelHint));
    barLayout->addWidget(ChangeToolBar);
    ExitButton = new QPushButton(text(Texts::ExitCaption), ControllBar1);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    ExitButton->setFixedSize(163, 22);
    ExitButton->setToolTip(text(Texts::ExitHint));
    // Push buttons in a QDialog react to Enter by default; without this Enter could close the
    // preview.
    ExitButton->setAutoDefault(false);
    barLayout->addWidget(ExitButton);
    barLayout->addStretch(1);
    outer->addWidget(ControllBar1);
    // The installation may bring a picture for the tool bar's background.
    const QString gradient = Folders::instance().programDir() + QStringLiteral("gradient.bmp");
    if (QFileInfo::exists(gradient)) {
        const QPixmap picture(gradient);
        // A file that exists but cannot be read as a picture leaves the bar with its normal
        // background.
        if (!picture.isNull()) {
            QPalette palette = ControllBar1->palette();
            palette.setBrush(QPalette::Window, QBrush(picture));
            ControllBar1->setPalette(palette);
            // A child widget does not paint its Window brush by itself, so the picture would not
            // show without this.
            ControllBar1->setAutoFillBackground(true);
        }
    }

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    ThumbGrid = new QTableWidget(this);
    ThumbGrid->setObjectName(QStringLiteral("ThumbGrid"));
    ThumbGrid->setColumnCount(1);
    ThumbGrid->setFixedWidth(kThumbColumnWidth);
    ThumbGrid->horizontalHeader()->hide();
    ThumbGrid->verticalHeader()->hide();
    ThumbGrid->setShowGrid(false);
    ThumbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ThumbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ThumbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Always shown, so the space left for the thumbnails does not change when rows are added.
    ThumbGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ThumbGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows are nearly as tall as a page picture; scrolling by whole rows would jump too far.
    ThumbGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ThumbGrid->setItemDelegate(new ThumbDelegate(*this));
    // The column's wheel stays with the column, even where it cannot scroll further.
    ThumbGrid->setAttribute(Qt::WA_NoMousePropagation);
    {
        QPalette palette = ThumbGrid->palette();
        // The delegate reads this colour back from the palette to choose black or white for the
        // page number.
        palette.setColor(QPalette::Base, report.StartColor);
        ThumbGrid->setPalette(palette);
    }
    middle->addWidget(ThumbGrid);

    QRPreview = new QScrollArea(this);
    QRPreview->setObjectName(QStringLiteral("QRPreview"));
    QRPreview->setAlignment(Qt::AlignCenter);
    QRPreview->setBackgroundRole(QPalette::Dark);
    QRPreview->horizontalScrollBar()->setSingleStep(kScrollStepH);
    QRPreview->verticalScrollBar()->setSingleStep(kScrollStepV);
    m_view = new PageView(*this);
    QRPreview->setWidget(m_view);
    // The view keeps the size applyZoom gives it. If the area resized it, the zoom would be lost.
    QRPreview->setWidgetResizable(false);
    middle->addWidget(QRPreview, 1);
    outer->addLayout(middle, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    const int widths[3] = { 40, 120, 50 };
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        // Just the last panel, which shows the report's title, stretches; the progress and page
        // panels keep to their own width.
        StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    StatusPanels[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outer->addWidget(StatusBar);

    m_pageWord = text(Texts::PageWord);
    m_ofWord = text(Texts::OfWord);
    if (!report.ReportTitle.isEmpty()) {
        setWindowTitle(QStringLiteral("Report Preview : ") + report.ReportTitle);
    } else {
        setWindowTitle(QStringLiteral("Report Preview"));
    }

    connect(ZoomFit, &QToolButton::clicked, this, [this] { setZoomMode(ZoomMode::Fit); });
    connect(ZoomToWidth, &QToolButton::clicked, this, [this] {
        // Lets waiting events such as a pending layout run first, so that the width is measured on
        // the window as it stands.
        QApplication::processEvents();
        setZoomMode(ZoomMode::Width);
    });
    connect(Zoom100, &QToolButton::clicked, this, [this] { setZoomMode(ZoomMode::Percent, 100); });
    connect(FirstPage, &QToolButton::clicked, this, [this] { goToPage(1); });
    connect(PreviousPage, &QToolButton::clicked, this, [this] { goToPage(m_page - 1); });
    connect(nextPage, &QToolButton::clicked, this, [this] { goToPage(m_page + 1); });
    // While pages still arrive the newest one is open, so the target is the one before it. With a
    // single open page this asks for page 0, which goToPage ignores.
    connect(LastPage, &QToolButton::clicked, this,
        [this] { goToPage(m_report.finished() ? m_report.pageCount() : m_report.pageCount() - 1); });
    connect(PrintSetup, &QToolButton::clicked, this, &TQRStandardPreview::setupPrinter);
    connect(Print, &QToolButton::clicked, this, &TQRStandardPreview::printReport);
    // Sets a flag and returns at once; Prepare looks at it before it asks for the next detail
    // band.
    connect(CancelButton, &QToolButton::clicked, this, [this] { m_report.requestCancel(); });
    connect(ExitButton, &QPushButton::clicked, this, &TQRStandardPreview::close);
    connect(ThumbGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The row is -1 when the table has no current cell, for instance after its rows were
        // removed.
        if (row >= 0) {
            goToPage(row + 1);
        }
    });
    // Both signals lead to the same slot, which reads the report's present state instead of the
    // count it is sent.
    connect(&m_report, &Report::pageAdded, this, &TQRStandardPreview::pagesArrived);
    connect(&m_report, &Report::generated, this, &TQRStandardPreview::pagesArrived);
    connect(&m_report, &Report::progressChanged, this, &TQRStandardPreview::showProgress);

    CancelButton->setEnabled(false);
    // Comes after the widgets are built, because watch installs the filter just on children that
    // exist at that moment.
    watch(this);
    ThumbGrid->viewport()->installEventFilter(this);
    // Signals sent before the connections were made are lost, so the present state is read once
    // here. For a report without a complete page the goToPage below does nothing.
    pagesArrived();
    setZoomMode(ZoomMode::Fit);
    goToPage(1);
}

TQRStandardPreview::~TQRStandardPreview() = default;

// Puts this dialog's event filter on the widget and its descendants at any depth, so that paging
// keys and the wheel work whichever child has the focus or lies under the mouse.
void TQRStandardPreview::watch(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

// Gives the page at this index, counted from 0, drawn to exactly this size, from the cache if it
// was drawn before. The page must be complete, because drawPage throws for one that is still open;
// both callers check availablePages first.
QPixmap TQRStandardPreview::pagePixmap(int index, QSize size)
{
    const quint64 key = pixmapKey(index, size);
    if (m_pixmaps.contains(key)) {
        return m_pixmaps.value(key);
    }
    // Bounds the memory by dropping the whole cache once it holds more than 200 pictures. What is
    // still on view is drawn again at its next paint.
    if (m_pixmaps.size() > 200) {
        m_pixmaps.clear();
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSize page = m_report.pageSize();
    // Each side has its own factor, so the page fills the pixmap even when rounding or the
    // thumbnail's insets change the proportions. A page of 794 x 1123 in 397 x 562 pixels is
    // scaled by 0.5 and about 0.5004.
    painter.scale(double(size.width()) / page.width(), double(size.height()) / page.height());
    m_report.drawPage(painter, index);
    // The painter has to let go of the pixmap before the cache and the caller get their copies.
    painter.end();
    m_pixmaps.insert(key, pixmap);
    return pixmap;
}

// Remembers the mode, not just the resulting factor, so that applyZoom can work it out again when
// the window changes size. The percentage counts in Percent mode alone.
void TQRStandardPreview::setZoomMode(ZoomMode mode, double percent)
{
    m_zoomMode = mode;
    m_percent = percent;
    applyZoom();
}

void TQRStandardPreview::applyZoom()
{
    const QSize page = m_report.pageSize();
    // This is the viewport's size with no scroll bars shown, so the result does not depend on
    // whether bars are visible now. The 2 pixels spared keep a fitted page from bringing the bars
    // up.
    const QSize viewport = QRPreview->maximumViewportSize() - QSize(2, 2);
    switch (m_zoomMode) {
    case ZoomMode::Fit:
        // The tighter side decides: an area of 800 x 600 for a page of 794 x 1123 gives 1.008 and
        // 0.534, so 0.534 is used and the whole page is visible.
        m_zoom = std::min(double(viewport.width()) / page.width(), double(viewport.height()) / page.height());
        break;
    case ZoomMode::Width:
        // Keeps room for the vertical bar, which appears when the page is taller than the view and
        // would otherwise cover its right edge.
        m_zoom = double(viewport.width() - QRPreview->verticalScrollBar()->sizeHint().width()) / page.width();
        break;
    case ZoomMode::Percent:
        m_zoom = m_percent / 100.0;
        break;
    }
    // A very small window can make the viewport, and so the factor, zero or negative; one percent
    // is the floor.
    if (m_zoom <= 0.01) {
        m_zoom = 0.01;
    }
    m_view->resize(std::max(1, int(page.width() * m_zoom)), std::max(1, int(page.height() * m_zoom)));
    // A resize to the same size causes no repaint, so one is asked for in any case.
    m_view->update();
}

// Number of complete pages. Until the report is finished its last page is still being filled, so 3
// pages count as 2, and none stay 0.
int TQRStandardPreview::availablePages() const
{
    const int count = m_report.pageCount();
    return m_report.finished() ? count : std::max(0, count - 1);
}

// Shows page n, counted from 1, and marks it in the column. Pages out of range are ignored, which
// lets the callers pass m_page - 1 or m_page + 1 without a check.
void TQRStandardPreview::goToPage(int n)
{
    if (n < 1 || n > availablePages()) {
        return;
    }
    if (n != m_page) {
        m_page = n;
        m_view->update();
    }
    updateStatus();
    if (n <= ThumbGrid->rowCount() && ThumbGrid->currentRow() != n - 1) {
        // Selecting the cell would send currentCellChanged, whose handler calls this method again.
        const QSignalBlocker block(ThumbGrid);
        ThumbGrid->setCurrentCell(n - 1, 0);
        ThumbGrid->selectRow(n - 1);
    }
}

// The total includes the page still being filled, so during generation it can be one more than the
// pages that can be shown.
void TQRStandardPreview::updateStatus()
{
    StatusPanels[1]->setText(m_pageWord + QLatin1Char(' ') + QString::number(m_page) + QLatin1Char(' ')
        + m_ofWord + QLatin1Char(' ') + QString::number(m_report.pageCount()));
    StatusPanels[2]->setText(m_report.ReportTitle);
}

// Shows progress in steps of at least 5 to spare the label needless changes: after a reset, 3 is
// skipped, 5 is shown, 9 is skipped and 10 is shown. Values of 0 and below or 100 and above empty
// the panel and start the counting anew.
void TQRStandardPreview::showProgress(int percent)
{
    if (percent <= 0 || percent >= 100) {
        m_shownProgress = 0;
        StatusPanels[0]->clear();
        return;
    }
    if (percent - m_shownProgress >= 5) {
        m_shownProgress = percent;
        StatusPanels[0]->setText(QString::number(percent) + QLatin1Char('%'));
    }
}

// Paging buttons and printing wait for the finished report, though keys and the column already
// reach complete pages. Cancel is offered while a run has at least one page and is not done.
void TQRStandardPreview::updateButtons()
{
    const bool done = m_report.finished();
    for (QToolButton* b : { PrintSetup, Print, FirstPage, PreviousPage, nextPage, LastPage }) {
        b->setEnabled(done);
    }
    CancelButton->setEnabled(!done && m_report.pageCount() > 0);
}

void TQRStandardPreview::pagesArrived()
{
    // While pages still arrive the last one is incomplete: it has no row yet.
    const int rows = m_report.finished() ? std::max(1, m_report.pageCount()) : availablePages();
    // New rows come with the table's default height, so they are laid out again, but just when
    // their number changed. Signals are blocked because changing the row count can move the
    // current cell and so turn the page.
    if (ThumbGrid->rowCount() != rows) {
        const QSignalBlocker block(ThumbGrid);
        ThumbGrid->setRowCount(rows);
        layoutThumbnails();
    }
    updateButtons();
    updateStatus();
    if (m_report.finished()) {
        QThread::msleep(100);
    }
}

// Gives the rows a height that follows the page's proportions. The column of 185 leaves 181, less
// 20 for the insets is 161; an A4 page then gives 161 * 1123 / 794 = 227 in whole pixels, from
// which one text line is taken off.
void TQRStandardPreview::layoutThumbnails()
{
    const int column = ThumbGrid->width() - 4;
    ThumbGrid->setColumnWidth(0, column);
    const QSize page = m_report.pageSize();
    const int thumbWidth = column - 20;
    // A page area without width would divide by zero; the thumbnail is then taken as square.
    const int thumbHeight = page.width() > 0 ? thumbWidth * page.height() / page.width() : thumbWidth;
    const int rowHeight = std::max(20, thumbHeight - ThumbGrid->fontMetrics().height());
    for (int row = 0; row < ThumbGrid->rowCount(); ++row) {
        ThumbGrid->setRowHeight(row, rowHeight);
    }
}

// Moves up one step within the page. At the top edge it turns to the previous page and shows its
// lower end, so that reading backwards goes on without a jump.
void TQRStandardPreview::scrollUp()
{
    QScrollBar* bar = QRPreview->verticalScrollBar();
    if (bar->value() > bar->minimum()) {
        bar->setValue(bar->value() - kScrollStepV);
    } else if (m_page > 1) {
        goToPage(m_page - 1);
        bar->setValue(bar->maximum());
    }
}

// The counterpart of scrollUp: at the lower edge the next page starts at its top. A page that fits
// the view has no scroll range, so each step turns a page.
void TQRStandardPreview::scrollDown()
{
    QScrollBar* bar = QRPreview->verticalScrollBar();
    if (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + kScrollStepV);
    } else if (m_page < m_report.pageCount()) {
        goToPage(m_page + 1);
        bar->setValue(bar->minimum());
    }
}

// Returns true for a key it has used up, even if the page did not change because the target was
// out of range. With Ctrl, Page Up and Page Down go to the first and last page, as Home and End
// do.
bool TQRStandardPreview::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Escape:
        // Goes through close(), so closeEvent can still refuse while pages are being made.
        close();
        return true;
    case Qt::Key_PageUp:
        goToPage(ctrl ? 1 : m_page - 1);
        return true;
    case Qt::Key_PageDown:
        goToPage(ctrl ? m_report.pageCount() : m_page + 1);
        return true;
    case Qt::Key_Home:
        goToPage(1);
        return true;
    case Qt::Key_End:
        goToPage(m_report.pageCount());
        return true;
    case Qt::Key_Up:
        scrollUp();
        return true;
    case Qt::Key_Down:
        scrollDown();
        return true;
    default:
        return false;
    }
}

// Sees the events of the dialog and its watched children before they do. Returning true ends an
// event here, false lets the widget handle it as usual.
bool TQRStandardPreview::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        return handleKey(key->key(), key->modifiers());
    }
    case QEvent::ShortcutOverride: {
        // Claim the keys before a child's shortcut (a button's mnemonic) can.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Escape:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Accepting tells Qt to deliver the key as a normal key press instead of a shortcut;
            // it then arrives in the KeyPress case above.
            event->accept();
            return true;
        default:
            return false;
        }
    }
    case QEvent::Wheel: {
        // Over the page column the column scrolls; elsewhere the wheel pages like the arrow keys.
        auto* target = qobject_cast<QWidget*>(watched);
        if (target == ThumbGrid || ThumbGrid->isAncestorOf(target)) {
            return false;
        }
        // Just the sign counts, so one wheel event is one step however far the wheel turned. A
        // purely sideways movement has 0 here and is used up without effect.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta > 0) {
            scrollUp();
        } else if (delta < 0) {
            scrollDown();
        }
        return true;
    }
    case QEvent::Resize:
        if (watched == ThumbGrid) {
            // The column already has its new width when this event arrives, so the rows can be
            // measured now; the table still gets the event afterwards.
            layoutThumbnails();
        }
        return false;
    default:
        return false;
    }
}

// Refuses to close while a run has pages but is not finished. A cancelled run also ends as
// finished, so after a cancel the window can be closed.
void TQRStandardPreview::closeEvent(QCloseEvent* event)
{
    // Pages still arriving belong to a report that is not done.
    if (!m_report.finished() && m_report.pageCount() > 0) {
        event->ignore();
        return;
    }
    // Frees the page pictures with the window; if it is shown again they are drawn anew.
    m_pixmaps.clear();
    QDialog::closeEvent(event);
}

void TQRStandardPreview::reject()
{
    // The same check as in closeEvent, needed because reject() can be called without a close event
    // and would hide the dialog.
    if (!m_report.finished() && m_report.pageCount() > 0) {
        return;
    }
    QDialog::reject();
}

void TQRStandardPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A fixed percentage does not depend on the window's size; the other two modes are measured
    // from it.
    if (m_zoomMode != ZoomMode::Percent) {
        applyZoom();
    }
}

void TQRStandardPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The constructor measured before the window had its final layout, so rows and zoom are worked
    // out again once it is shown.
    layoutThumbnails();
    applyZoom();
}

// Made on first use and then kept, so that what the user chooses in the set-up dialog still holds
// when printing. It starts with the report's paper and the full sheet, since the pages hold their
// own margins.
QPrinter& TQRStandardPreview::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setPageSize(m_report.paper());
        m_printer->setFullPage(true);
    }
    return *m_printer;
}

void TQRStandardPreview::setupPrinter()
{
    m_dialogs->setupPrinter(printer(), this);
}

void TQRStandardPreview::printReport()
{
    // The order matters: the print dialog does not open for an unfinished report. Cancelling it
    // ends here without a message.
    if (!m_report.finished() || !m_dialogs->confirmPrint(printer(), this)) {
        return;
    }
    const QString error = m_report.print(printer());
    // An empty text means success; otherwise the reason is shown after a lead-in in the preview's
    // language.
    if (!error.isEmpty()) {
        Prompter::current().showMessage(PrintTexts::message(m_language, PrintTexts::CannotPrint) + error);
    }
}

} // namespace vx
