/*
 * Shows help and other pages in a modal window with a small built-in browser. Execute stores the
 * address, caption and info text, loads the page through FormShow and then runs the dialog. Each
 * change of page ends in NavigateComplete, which keeps the address line, the info strip and the
 * document flag in step with the browser. Links to local files stay in the window, while web links
 * and the F9 button go through openDocument to the desktop.
 */
#include "composer/WebbroserForm.h"

#include "common/Edition.h"
#include "common/Language.h"
#include "platform/ShellServices.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vx {

namespace {

// Without auto-default, Enter does not press one of these buttons by accident. Tab-only focus
// means a mouse click leaves the keyboard focus in the page, so the scroll keys go on working.
QPushButton* toolButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

TWebbroserForm::TWebbroserForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WebbroserForm"));
    // Until Execute gives the caption: the program's name, never a bare title.
    setWindowTitle(ProductName());
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(960, 720);
    // Both actions are held as replaceable functions. openDocument may be empty, as its callers
    // test it; execModal must stay set, since Execute calls it without a test.
    openDocument = [](const QString& name) { return ShellOpenDocument(name); };
    execModal = [](QDialog* dialog) { return dialog->exec(); };

    TopPanel = new QLabel(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFrameShape(QFrame::StyledPanel);
    TopPanel->setFrameShadow(QFrame::Sunken);
    TopPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TopPanel->setMinimumHeight(TopPanel->fontMetrics().height() + 10);
    // The width hint is ignored, so a long address is cut off instead of forcing the window wider.
    TopPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    SlidshowInfoPanel = new QLabel(this);
    SlidshowInfoPanel->setObjectName(QStringLiteral("SlidshowInfoPanel"));
    SlidshowInfoPanel->setAlignment(Qt::AlignCenter);
    SlidshowInfoPanel->setWordWrap(true);
    // Needed for the Window colour of the palette set below to be painted behind the text.
    SlidshowInfoPanel->setAutoFillBackground(true);
    SlidshowInfoPanel->setContentsMargins(6, 4, 6, 4);
    QPalette info = SlidshowInfoPanel->palette();
    info.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc2));
    info.setColor(QPalette::WindowText, Qt::black);
    SlidshowInfoPanel->setPalette(info);
    QFont bold = SlidshowInfoPanel->font();
    bold.setBold(true);
    SlidshowInfoPanel->setFont(bold);
    SlidshowInfoPanel->hide();

    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // The browser then only reports a clicked link through anchorClicked, and followLink decides
    // where it opens.
    WebBrowser->setOpenLinks(false);
    WebBrowser->setFrameShape(QFrame::NoFrame);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2Label = new QLabel(Panel2);
    Panel2Label->setObjectName(QStringLiteral("Panel2Label"));
    BackButton = toolButton(QStringLiteral("BackButton"), Panel2);
    BackButton->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    BackButton->setText(QStringLiteral("<"));
    ForwardButton = toolButton(QStringLiteral("ForwardButton"), Panel2);
    ForwardButton->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    ForwardButton->setText(QStringLiteral(">"));
    // Puts the icon to the right of the text, mirroring the back button.
    ForwardButton->setLayoutDirection(Qt::RightToLeft);
    StandardBrowserButton = toolButton(QStringLiteral("StandardBrowserButton"), Panel2);
    StandardBrowserButton->setText(QStringLiteral("Standard Browser (F9)"));
    CloseButton = toolButton(QStringLiteral("CloseButton"), Panel2);
    CloseButton->setText(LangText(3514) + QStringLiteral(" (Esc)"));
    Panel2Label->setText(QStringLiteral(" ") + LangText(1504));

    auto* tools = new QHBoxLayout(Panel2);
    tools->setContentsMargins(8, 6, 8, 6);
    tools->setSpacing(6);
    tools->addWidget(Panel2Label);
    tools->addStretch(1);
    tools->addWidget(BackButton);
    tools->addWidget(ForwardButton);
    tools->addSpacing(12);
    tools->addWidget(StandardBrowserButton);
    tools->addWidget(CloseButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(TopPanel);
    column->addWidget(SlidshowInfoPanel);
    column->addWidget(WebBrowser, 1);
    column->addWidget(Panel2);

    connect(WebBrowser, &QTextBrowser::sourceChanged, this, &TWebbroserForm::NavigateComplete);
    connect(WebBrowser, &QTextBrowser::anchorClicked, this, &TWebbroserForm::followLink);
    connect(WebBrowser, &QTextBrowser::backwardAvailable, BackButton, &QWidget::setEnabled);
    connect(WebBrowser, &QTextBrowser::forwardAvailable, ForwardButton, &QWidget::setEnabled);
    // The two signals above arrive only once the history changes, so the initial state is set by
    // hand.
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(BackButton, &QPushButton::clicked, this, &TWebbroserForm::BackButtonClick);
    connect(ForwardButton, &QPushButton::clicked, this, &TWebbroserForm::ForwardButtonClick);
    connect(StandardBrowserButton, &QPushButton::clicked, this, &TWebbroserForm::StandardBrowserButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TWebbroserForm::CloseButtonClick);
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, &TWebbroserForm::StandardBrowserButtonClick);
}

int TWebbroserForm::Execute(const QString& address, const QString& caption, const QString& infoText)
{
    StartAddress = address;
    FormCaption = caption;
    InfoText = infoText;
    // Runs before the dialog is executed, so the caption and page are in place when the window
    // appears.
    FormShow();
    return execModal(this);
}

void TWebbroserForm::FormShow()
{
    setWindowTitle(FormCaption);
    SlidshowInfoPanel->setText(InfoText);
    m_currentAddress = StartAddress;
    TopPanel->setText(QStringLiteral("  ") + m_currentAddress);
    const QUrl start = UrlOf(StartAddress);
    if (WebBrowser->source() == start) {
        // The same address as at the last showing: its files may be new.
        WebBrowser->reload();
    } else {
        WebBrowser->setSource(start);
    }
    // Each showing starts a history of its own.
    WebBrowser->clearHistory();
    // Called directly, so the address line, info strip and document flag are right even if loading
    // reported no change of source.
    NavigateComplete(WebBrowser->source());
}

void TWebbroserForm::NavigateComplete(const QUrl& url)
{
    const QString address = AddressOf(url);
    TopPanel->setText(QStringLiteral("  ") + address);
    m_currentAddress = address;
    const QString upper = address.toUpper();
    // A match anywhere in the address counts, whatever its case: "guide.Pdf#page2" is a document,
    // and so is "letter.docx".
    m_showsDocument = upper.contains(QLatin1String(".PDF")) || upper.contains(QLatin1String(".DOC"));
    // The strip belongs to this one page and disappears when the user moves on to another. Unlike
    // the test above, this one is case-sensitive.
    SlidshowInfoPanel->setVisible(address.contains(QLatin1String("brindelux.html")));
}

void TWebbroserForm::BackButtonClick()
{
    WebBrowser->backward();
}

void TWebbroserForm::ForwardButtonClick()
{
    WebBrowser->forward();
}

void TWebbroserForm::StandardBrowserButtonClick()
{
    // Opens the page now on show, not the one the window started with.
    if (openDocument && !m_currentAddress.isEmpty()) {
        openDocument(m_currentAddress);
    }
}

void TWebbroserForm::CloseButtonClick()
{
    // Goes through the override below, which Esc and the title bar's close button also reach, so
    // all three ways of closing behave alike.
    reject();
}

void TWebbroserForm::reject()
{
    // A document is left by going back one page before the window closes. With no earlier page in
    // the history, backward does nothing.
    if (m_showsDocument) {
        WebBrowser->backward();
    }
    QDialog::reject();
}

QString TWebbroserForm::AddressOf(const QUrl& url)
{
    if (url.isLocalFile()) {
        QString path = url.toLocalFile();
        if (url.hasFragment()) {
            path += QLatin1Char('#') + url.fragment();
        }
        return path;
    }
    return url.toString();
}

QUrl TWebbroserForm::UrlOf(const QString& address)
{
    if (address.startsWith(QLatin1Char('/'))) {
        return QUrl::fromLocalFile(address);
    }
    return QUrl::fromUserInput(address);
}

void TWebbroserForm::followLink(const QUrl& link)
{
    const QUrl target = WebBrowser->source().resolved(link);
    if (target.isLocalFile() || target.scheme().isEmpty()) {
        WebBrowser->setSource(target);
        return;
    }
    // Pages of the web (the credit link opens a window of its own in a full
    // browser) go to the desktop's browser.
    if (openDocument) {
        openDocument(target.toString());
    }
}

} // namespace vx
