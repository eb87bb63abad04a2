#pragma once

#include "gallery/GalleryGenerator.h"
#include "gallery/GallerySettings.h"
#include "show/GalleryRequest.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vx {

class GradientPage;
class TFTPForm;
class TWebbroserForm;

// The web-gallery dialog: the gallery settings of the open show, the
// generation of the pages into the output folder with a preview of the
// result, and the way to the upload. The pages are built in the work folder
// first; closing the dialog empties it, or, while the upload window is open,
// closing that window does (the upload sends from it).
class THTMLForm : public QDialog {
    Q_OBJECT
public:
    explicit THTMLForm(QWidget* parent = nullptr);
    ~THTMLForm() override;

    GradientPage* Gradient = nullptr; // the background, shown with the gradient flag
    QLabel* Image1 = nullptr; // the side picture
    QLabel* Label16 = nullptr; // heading
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label5 = nullptr; // pictures per row
    QLabel* Label1 = nullptr; // thumbnail size
    QLabel* Label2 = nullptr; // large picture size
    QLineEdit* PicProRowMaskEdit = nullptr; // two digits
    QLineEdit* SmallPicMaskEdit = nullptr; // four digits
    QLineEdit* LargePicMaskEdit = nullptr; // four digits
    QCheckBox* TextCheckBox = nullptr;
    QCheckBox* FileNameCheckBox = nullptr;
    QCheckBox* RahmenCheckBox = nullptr; // frame and shadow
    QLineEdit* PathEdit = nullptr; // the output folder, read only
    QPushButton* PathAdvGlowButton = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* BKGColorButton = nullptr;
    QPushButton* TextcolorButton = nullptr;
    QFrame* BKGColorPanel = nullptr;
    QFrame* TextColorPanel = nullptr;
    QComboBox* ComboBox1 = nullptr; // the button picture set
    QList<QWidget*> ButtonPanels; // Buttons1Panel .. Buttons3Panel
    QLabel* KonvertLabel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // 1. generate
    QPushButton* BitBtn2 = nullptr; // 2. upload
    QPushButton* BitBtn3 = nullptr; // close
    TWebbroserForm* Preview = nullptr; // the preview of the generated gallery
    QPointer<TFTPForm> FtpWindow; // the upload window while it is open

    // The settings on display; written to the settings file by each generation.
    GallerySettings Settings;
    // Where the pages and pictures are built before they are copied.
    QString WorkFolder;
    // Writable folder for the page templates.
    QString TemplateFolder;
    // The credit link written on every page.
    GalleryCreditLinks CreditLinks;
    // Picks of the random page texts; the clock-seeded source when empty.
    GalleryDraw Draw;

    // Shows the dialog modally; exec() unless a test replaces it.
    std::function<int(QDialog*)> execModal;

    // Keeps the request, sets the caption to product name + " - " + title
    // and shows the dialog modally. True when it was closed with OK (it never
    // is: the close button cancels).
    bool Execute(const GalleryRequest& request);
    const GalleryRequest& Request() const { return m_request; }

    // The showing rules: side picture, settings (an empty output path becomes
    // the documents folder's "HTML-Gallery/"), work folder, the fields and the
    // background gradient.
    void FormShow();
    // The group boxes take the colour of the gradient behind their top.
    void ApplyGradientColors();

    void BKGColorButtonClick();
    void TextcolorButtonClick();
    void PathAdvGlowButtonClick();
    void ComboBox1Change(int index);
    // Generates the gallery into the output folder and previews it; does
    // nothing while an upload sends from the work folder.
    void BitBtn1Click();
    // Opens the upload window for the work folder (not blocking).
    void BitBtn2Click();
    // Empties the work folder and closes the dialog. With the upload window
    // open the work folder is emptied when that window closes, unless the
    // dialog has been opened again by then.
    void BitBtn3Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSettings();
    void paintColorPanels();
    void showProgress(bool shown);
    void setControlsEnabled(bool enabled);
    void picProRowChanged(const QString& text);
    bool uploadRunning() const;
    void uploadWindowGone();
    // Lets the upload window belong to owner, shown where it was.
    void giveUploadWindowTo(QWidget* owner);

    GalleryRequest m_request;
    bool m_filling = false; // the fields are being filled from the settings
    bool m_controlsEnabled = true; // false while a generation runs
    // The dialog was closed while the upload window was open: the work
    // folder is emptied once that window is gone.
    bool m_emptyWhenUploadCloses = false;
};

} // namespace vx
