#pragma once

#include "common/LanguageLiterals.h"

#include <QDialog>
#include <QHash>
#include <QPixmap>

#include <memory>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace vx {

class PrinterDialogs;
class Report;

// The preview of every print: a tool bar (zoom, pages, printer set-up, print,
// cancel) with a wide close button, a column of page thumbnails in the
// report's StartColor, the page itself and a status bar with the progress,
// the page position and the title. Its texts come in the report's Language.
// The window sees every key before its controls do.
class TQRStandardPreview : public QDialog {
    Q_OBJECT
public:
    enum class ZoomMode { Fit, Width, Percent };

    // The texts of the window, one per use.
    struct Texts {
        static const LanguageLiterals ExitCaption;
        static const LanguageLiterals PrintHint;
        static const LanguageLiterals ZoomFitHint;
        static const LanguageLiterals Zoom100Hint;
        static const LanguageLiterals ZoomToWidthHint;
        static const LanguageLiterals FirstPageHint;
        static const LanguageLiterals PreviousPageHint;
        static const LanguageLiterals NextPageHint;
        static const LanguageLiterals LastPageHint;
        static const LanguageLiterals PrintSetupHint;
        static const LanguageLiterals CancelHint;
        static const LanguageLiterals PageWord;
        static const LanguageLiterals OfWord;
        static const LanguageLiterals ExitHint;
    };

    // dialogs: the printer dialogs to use (nullptr: the installed ones).
    TQRStandardPreview(Report& report, QWidget* parent = nullptr, PrinterDialogs* dialogs = nullptr);
    ~TQRStandardPreview() override;

    QWidget* ControllBar1 = nullptr;
    QToolBar* ChangeToolBar = nullptr;
    QToolButton* ZoomFit = nullptr;
    QToolButton* ZoomToWidth = nullptr;
    QToolButton* Zoom100 = nullptr;
    QToolButton* FirstPage = nullptr;
    QToolButton* PreviousPage = nullptr;
    QToolButton* nextPage = nullptr;
    QToolButton* LastPage = nullptr;
    QToolButton* PrintSetup = nullptr;
    QToolButton* Print = nullptr;
    QToolButton* CancelButton = nullptr;
    QPushButton* ExitButton = nullptr;
    QTableWidget* ThumbGrid = nullptr;
    QScrollArea* QRPreview = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[3] = {};

    int pageNumber() const { return m_page; }
    ZoomMode zoomMode() const { return m_zoomMode; }
    // Screen pixels per sheet pixel.
    double zoom() const { return m_zoom; }
    // Goes to page n (1-based); numbers outside the pages are ignored.
    void goToPage(int n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    class PageView;
    class ThumbDelegate;

    // The pages that can be shown: all once the report is made, else all but the open one.
    int availablePages() const;
    void setZoomMode(ZoomMode mode, double percent = 100);
    void applyZoom();
    void updateStatus();
    void updateButtons();
    void pagesArrived();
    void showProgress(int percent);
    void scrollUp();
    void scrollDown();
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void layoutThumbnails();
    void printReport();
    void setupPrinter();
    QPrinter& printer();
    void watch(QWidget* widget);
    QPixmap pagePixmap(int index, QSize size);

    Report& m_report;
    PrinterDialogs* m_dialogs;
    std::unique_ptr<QPrinter> m_printer;
    PageView* m_view = nullptr;
    int m_page = 1;
    int m_language = 0;
    ZoomMode m_zoomMode = ZoomMode::Fit;
    double m_percent = 100;
    double m_zoom = 1;
    int m_shownProgress = 0;
    QString m_pageWord;
    QString m_ofWord;
    QHash<quint64, QPixmap> m_pixmaps; // rendered pages by page and size
};

} // namespace vx
