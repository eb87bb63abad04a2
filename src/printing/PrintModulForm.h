#pragma once

#include "platform/MailMessage.h"

#include <QColor>
#include <QDate>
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

// The texts typed for pictures, kept between runs in a line file: one line
// per picture, its full path, "|" and its text. "\", "|" and line breaks are
// escaped in both fields, so any name and any text read back intact.
namespace AlbumTexts {
QString escape(const QString& field);
QString unescape(const QString& field);
// The text stored for key in the lines; the last matching line wins.
bool find(const QStringList& lines, const QString& key, QString* text);
// The lines with every line of key replaced by the new text, or with a new
// line appended when none matched.
QStringList store(QStringList lines, const QString& key, const QString& text);
} // namespace AlbumTexts

// The size a mailed picture is scaled to: its long side becomes longSide,
// the short side keeps the ratio (rounded half to even). Smaller pictures
// are enlarged as well.
QSize mailPictureSize(QSize picture, int longSide);

// The print module: takes a list of pictures from its caller and prints a
// chosen part of them (a list on A4 or A5, an overview of thumbnails or photo
// cards), prints them as a photo album, or prepares an e-mail with them
// attached, which the caller then hands to the mail program.
//
// Its settings live in the data folder given at creation: printmodul.ini,
// photoalbum.ini and photoalbum-texts.ini; the mailed pictures are shrunk in
// its "sendmails" folder below the program's work folder.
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

    // Fills the mail (AFQuickMail2) from the prepared recipient, attachments
    // and text. The desktop's mail program always shows its compose window,
    // so the mail is never sent unseen.
    void FillMailComponent(bool ShowDialog);
    // Hands the filled mail to the mail program; an error is shown to the user.
    bool SendMail();

    // The pictures, one line "thumbnail|name|caption" each; set before
    // ShowPrintModule.
    QStringList FPictureList;

    int FKind = 0;
    bool FTextsEnabled = false;
    QString FPrintWorkFolder;
    QString FProductName;
    bool FShowGradients = true;
    QColor FGradientStartColor = QColor(222, 230, 247);
    QColor FGradientEndColor = QColor(142, 172, 229);
    int FLanguageIndex = 1;
    QString FProgramFolder; // the data folder, with a trailing "/"
    int FPrintMode = 0; // 0 A4 list, 1 A5 list, 2 thumbnails, 3 album, 4 e-mail, 5 photo cards
    int FPictureSize = 495;
    int FCardWidth = 340;
    bool FDinFormat = false;
    int FMailPictureSize = 400; // 999999: unchanged
    bool FPrintFooter = true;
    bool FPrintFileNames = true;
    bool FShadow = false;
    bool FPrintTexts = true;
    QString FTitleFontName;
    int FTitleFontSize = 14;
    QString FTitleFontColor = QStringLiteral("000000");
    QString FTextFontName;
    int FTextFontSize = 12;
    QString FTextFontColor = QStringLiteral("000000");
    QString FBackgroundImage;
    bool FMailPrepared = false;
    // The free size typed is no number above zero.
    bool FFreeSizeInvalid = false;
    // The date in the mail's subject and text; today when not set.
    QDate FToday;

    // The mail as prepared.
    MailMessage AFQuickMail2;
    QStringList ToMailListBox;
    QStringList AttachmentListBox;
    QStringList MailTextMemo;
    // The folder the mailed pictures are shrunk in, with a trailing "/".
    QString sendMailFolder() const;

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
    QStringList jobList() const;
    bool PrepareMail(const QStringList& jobs);
    void readPrintSettings();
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
    void fontSizeTyped(QLineEdit* edit, QSlider* bar);
    void moveRow(int from, int to);
    void runLayout(const QStringList& jobs);
    QString dateText() const;

    QString m_languageId;
    bool m_filling = false;
    bool m_shown = false;
    int m_dragRow = -1;
};

} // namespace vx
