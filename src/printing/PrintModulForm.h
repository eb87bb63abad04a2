#pragma once

#include "platform/MailMessage.h"
#include "printing/PrintSession.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTableWidget;
class QTableWidgetItem;

namespace vx {

class PrinterDialogs;

// The print module: takes a list of pictures from its caller and prints a
// chosen part of them (a list on A4 or A5, an overview of thumbnails or photo
// cards), prints them as a photo album, or prepares an e-mail with them
// attached, which the caller then hands to the mail program.
//
// The window shows the state of its PrintSession (the settings files, the
// pictures, the layouts' set-up and the mail), sets it from the controls and
// forwards the user's commands to it.
class TPrintModulForm : public QDialog {
    Q_OBJECT
public:
    // dataFolder: where the settings files live (made when missing).
    explicit TPrintModulForm(const QString& dataFolder, QWidget* parent = nullptr);
    ~TPrintModulForm() override;

    // Kind: 0 print pictures, 1 photo album, 2 e-mail. PrintWorkFolder holds
    // the listed pictures. Shows the dialog modally through ExecModal; the
    // caller reads FMailPrepared afterwards.
    void ShowPrintModule(int Kind, bool TextsEnabled, const QString& PrintWorkFolder,
        const QString& ProductName, bool ShowGradients, const QColor& GradientStartColor,
        const QColor& GradientEndColor, int LanguageIndex);

    // Fills the mail (AFQuickMail2) from the session's prepared recipient,
    // attachments and text. The desktop's mail program always shows its
    // compose window, so the mail is never sent unseen.
    void FillMailComponent(bool ShowDialog);
    // Hands the filled mail to the mail program; an error is shown to the user.
    bool SendMail();

    // The engine behind the window.
    PrintSession& session() { return m_session; }
    const PrintSession& session() const { return m_session; }

    // The pictures, one line "thumbnail|name|caption" each; set before
    // ShowPrintModule, which hands them to the session.
    QStringList FPictureList;

    // The rest of the caller's hand-over as ShowPrintModule took it; the
    // session gets the work folder, the product name and the language.
    int FKind = 0;
    bool FTextsEnabled = false;
    QString FPrintWorkFolder;
    QString FProductName;
    bool FShowGradients = true;
    QColor FGradientStartColor = QColor(222, 230, 247);
    QColor FGradientEndColor = QColor(142, 172, 229);
    int FLanguageIndex = 1;
    bool FMailPrepared = false;

    // The mail as prepared.
    MailMessage AFQuickMail2;

    // How the dialog shows itself modally; tests replace it.
    std::function<int(QDialog*)> ExecModal = [](QDialog* dialog) { return dialog->exec(); };
    // The printer dialogs the preview uses (nullptr: the installed ones).
    PrinterDialogs* FPrinterDialogs = nullptr;
    // The launcher the mail goes through.
    MailLauncher FMailLauncher = MailLauncher::desktop();

    // Closing writes the settings.
    void done(int result) override;

    // The main button: prints, or prepares the mail.
    void PrintBitBtnClick();
    void UpGalleryBitBtnClick();
    void DownGalleryBitBtnClick();
    void Edit1Change();
    void AlleRadioButtonClick();
    void RadioButton4Click();
    // The job lines "name|text" of the marked rows, in grid order.
    QStringList jobList() const { return m_session.jobList(); }
    bool PrepareMail(const QStringList& jobs);
    void readPrintSettings();
    // Writes the settings files; a failure is shown to the user.
    void writeSettings();
    // Stores the text of a grid row in photoalbum-texts.ini.
    void storeRowText(int row);
    QString text(int id) const;

    QLabel* HeadlineLabel = nullptr;
    QWidget* PrintPanel = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* AlleRadioButton = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* ThumbRadioButton = nullptr;
    QGroupBox* FormatAnpassungGroupBox = nullptr;
    QRadioButton* RadioButton9_13 = nullptr;
    QRadioButton* RadioButton10_15 = nullptr;
    QRadioButton* RadioButton13_18 = nullptr;
    QRadioButton* DINA4RadioButton = nullptr;
    QRadioButton* DINA5RadioButton = nullptr;
    QRadioButton* RadioButton_Frei = nullptr;
    QGroupBox* FotoCardGroupBox = nullptr;
    QRadioButton* RadioButton11 = nullptr;
    QRadioButton* RadioButton12 = nullptr;
    QRadioButton* RadioButton13 = nullptr;
    QGroupBox* SizeGroupBox = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QGroupBox* TextGroupBox = nullptr;
    QCheckBox* DateiNameCheckBox = nullptr;
    QCheckBox* FusszeileCheckBox = nullptr;
    QCheckBox* TextCheckBox = nullptr;
    QPushButton* TextBitBtn = nullptr;
    QGroupBox* CenterGroupBox = nullptr;
    QCheckBox* CenterCheckBox = nullptr;

    QWidget* PhotoalbumPanel = nullptr;
    QGroupBox* TitelGroupBox = nullptr;
    QLineEdit* TitleEdit = nullptr;
    QFontComboBox* NxFontComboBox2 = nullptr;
    QLabel* Label2 = nullptr;
    QSlider* FontSizeTrackBar2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QLabel* ColorPanel2 = nullptr;
    QGroupBox* TextPhotoalbumGroupBox = nullptr;
    QCheckBox* FusszeilePhotoalbumCheckBox = nullptr;
    QCheckBox* TextPhotoAlbumCheckBox = nullptr;
    QPushButton* TextPhotoalbumBitBtn = nullptr;
    QFontComboBox* NxFontComboBox1 = nullptr;
    QLabel* Label3 = nullptr;
    QSlider* FontSizeTrackBar1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QLabel* ColorPanel1 = nullptr;
    QGroupBox* SchattenGroupBox = nullptr;
    QCheckBox* ShadowCheckBox = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QLabel* LabelBKG = nullptr;

    QWidget* EmailPanel = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* EmailEdit = nullptr;
    QGroupBox* PicSizeGroupBox = nullptr;
    QRadioButton* BigRadioButton = nullptr;
    QRadioButton* MiddleRadioButton = nullptr;
    QRadioButton* SmallRadioButton = nullptr;
    QRadioButton* OriginalRadioButton = nullptr;

    QPushButton* PrintBitBtn = nullptr;
    QPushButton* AbortBitBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* UpGalleryBitBtn = nullptr;
    QPushButton* DownGalleryBitBtn = nullptr;
    QTableWidget* GalleryNextGrid = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* ProgressLabel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A row dragged with the mouse onto another row moves there.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void applyTexts();
    void FormShow();
    void fillGrid();
    void readAlbumSettings();
    void showOptionGroups(const QString& mode);
    void applyFormat(QRadioButton* button);
    void applyCardFormat(QRadioButton* button);
    void setMailSize(QRadioButton* button);
    void chooseColour(bool title);
    void paintColourPanel(QLabel* panel, const QString& hex);
    // The mail's size buttons with the choice each stands for.
    std::vector<std::pair<QRadioButton*, MailPictures>> mailButtons() const;
    void fontSizeTyped(QLineEdit* edit, QSlider* bar);
    void moveRow(int from, int to);
    void runLayout(const QStringList& jobs);

    PrintSession m_session;
    bool m_filling = false;
    int m_dragRow = -1;
};

} // namespace vx
