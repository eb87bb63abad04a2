#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

namespace vx {

// The preview of a generated web gallery: a browser control filling the
// window, the address above it, a tool panel below with back, forward, the
// desktop's browser and close, and an information strip that is shown only
// while the fading show page is on display. The browser control shows the
// pages with their tables, pictures and links; scripts do not run, so the
// fading show page stays static here.
class TWebbroserForm : public QDialog {
    Q_OBJECT
public:
    explicit TWebbroserForm(QWidget* parent = nullptr);

    QLabel* TopPanel = nullptr; // two blanks and the current address
    QTextBrowser* WebBrowser = nullptr;
    QWidget* Panel2 = nullptr; // the tool panel
    QLabel* Panel2Label = nullptr; // the tool panel's caption
    QPushButton* BackButton = nullptr;
    QPushButton* ForwardButton = nullptr;
    QPushButton* StandardBrowserButton = nullptr; // "Standard Browser (F9)"
    QPushButton* CloseButton = nullptr;
    QLabel* SlidshowInfoPanel = nullptr;

    // What the next showing starts with.
    QString StartAddress; // a local path or a web address
    QString FormCaption;
    QString InfoText; // the text of the information strip

    // The address on display, as the address panel shows it.
    const QString& CurrentAddress() const { return m_currentAddress; }
    // Whether that address names a PDF or DOC document.
    bool ShowsDocument() const { return m_showsDocument; }

    // Opens an address with the desktop's program; ShellOpenDocument unless replaced.
    std::function<bool(const QString&)> openDocument;
    // Shows the window modally; exec() unless a test replaces it.
    std::function<int(QDialog*)> execModal;

    // Takes the address, the caption and the information text and shows the
    // window modally.
    int Execute(const QString& address, const QString& caption, const QString& infoText);

    // The showing rules: caption, current address, address panel, navigation
    // to the start address.
    void FormShow();
    // After each navigation: the address panel, the current address, the
    // document flag and the information strip follow the new address.
    void NavigateComplete(const QUrl& url);

    void BackButtonClick();
    void ForwardButtonClick();
    void StandardBrowserButtonClick();
    // Closes the window; a PDF or DOC on display makes the browser go back first.
    void CloseButtonClick();

    // An address as the address panel shows it: a local file as its path.
    static QString AddressOf(const QUrl& url);
    // A local path or a web address as the browser control takes it.
    static QUrl UrlOf(const QString& address);

public slots:
    void reject() override;

private:
    void followLink(const QUrl& link);

    QString m_currentAddress;
    bool m_showsDocument = false;
};

} // namespace vx
