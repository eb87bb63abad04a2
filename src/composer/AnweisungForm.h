#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vx {

// The result dialog after an output: a headline, an explanation with the
// result's location and the buttons that fit the result (open the folder,
// copy the link, copy to a USB device, the portals' upload pages, the burning
// instructions). The export window fills it after a video, the main window
// for its own outputs; it is created once and reused, so whatever a filling
// leaves alone keeps the state of the filling before, except the folder
// button, the link button and the path field, which every hiding hides.
class TAnweisungForm : public QDialog {
    Q_OBJECT
public:
    explicit TAnweisungForm(QWidget* parent = nullptr);

    QWidget* Panel = nullptr; // the white area above the OK button
    QLabel* MakeLabel = nullptr; // headline
    QLabel* MakeSubLabel = nullptr; // explanation
    QLabel* Image4 = nullptr;
    QLabel* IconImage = nullptr; // the show player's symbol
    QLabel* IconLabel = nullptr;
    QLineEdit* Edit1 = nullptr; // the video's path, for the link button
    QPushButton* NeroBitBtn = nullptr; // burning instructions
    QPushButton* BtnShowFolder = nullptr;
    QPushButton* btncopyLink = nullptr;
    QPushButton* BtnCopyToUSB = nullptr;
    QPushButton* btnUTube = nullptr;
    QPushButton* btnmyvideo = nullptr;
    QPushButton* btnclipfish = nullptr;
    QPushButton* NextTipBitBtn = nullptr; // OK

    // The result is the CD-ROM staging folder rather than a video.
    bool CdRomMode = false;

    // Set by the main window.
    QString FCdRomFolder; // the CD-ROM staging folder
    QString FDvdFolder; // the video output folder
    QString FBurnHelpFile; // the burning instructions page
    // The portals' upload pages (program settings).
    QString YouTubeUploadUrl;
    QString MyVideoUploadUrl;
    QString ClipfishUploadUrl;
    std::function<void(int)> showMainPage; // the main window's step index
    // Runs the export window's close button when that window is visible.
    std::function<void()> closeExportWindow;
    std::function<void()> OpenHelp; // F1
    // Opens a file, a folder or a web page; the desktop's opener unless replaced.
    std::function<bool(const QString&)> openDocument;

    // The showing rules: the export window is closed first, the copy button
    // appears only in CdRomMode, the captions follow the language and OK
    // gets the focus. Called whenever the dialog is shown.
    void FormShow();

    void NextTipBitBtnClick();
    void NeroBitBtnClick();
    void BtnShowFolderClick();
    void btncopyLinkClick();
    void BtnCopyToUSBClick();
    void btnUTubeClick();
    void btnmyvideoClick();
    void btnclipfishClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The folder the folder and copy buttons work on.
    QString resultFolder() const;
    void open(const QString& name);
};

} // namespace vx
