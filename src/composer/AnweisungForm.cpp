/*
 * Builds and runs a dialog that presents a finished result and offers follow-up actions: opening
 * its folder, copying the text of the path field, copying the files to another folder, and opening
 * upload pages or a help file. The constructor creates all widgets once and hides the optional
 * ones. Each show event passes through FormShow, which sets captions for the current language, and
 * each hide event puts the optional folder and link widgets away again. Buttons that open
 * something share one route, open(), which hands the name to the openDocument callable. CdRomMode
 * decides both which folder counts as the result and whether the copy button appears.
 */
#include "composer/AnweisungForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "composer/DocumentOpening.h"
#include "platform/FolderDialog.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"
#include "platform/VistaBugForm.h"
#include "show/ProgramSettings.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx {

namespace {

// A strip of film: the headline is about a made show or video (its result
// may also be a failure, so the picture stays neutral).
QPixmap resultPictogram()
{
    // Twice the logical size: the pixmap holds 96 x 96 device pixels, while everything below is
    // drawn in 48 x 48 coordinates.
    const qreal ratio = 2;
    QPixmap pixmap(QSize(48, 48) * ratio);
    // Must be set before the painter is created. Without it the painter would count device pixels
    // and the picture would fill only the upper left quarter.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x3f, 0x4b));
    p.drawRoundedRect(QRectF(2, 7, 44, 34), 3, 3);
    p.setBrush(Qt::white);
    // Six holes along each edge, 7 apart: the left sides run from 5 to 5 + 5 * 7 = 40, so the last
    // hole ends at 44, inside the strip's right edge at 46. Both rows keep 2.5 from their edge of
    // the strip (9.5 - 7 above, 41 - 38.5 below).
    for (int i = 0; i < 6; ++i) {
        p.drawRect(QRectF(5 + i * 7, 9.5, 4, 3));
        p.drawRect(QRectF(5 + i * 7, 35.5, 4, 3));
    }
    p.setBrush(QColor(0x8c, 0xb8, 0xe0));
    p.drawRect(QRectF(5, 15, 18, 18));
    p.drawRect(QRectF(25, 15, 18, 18));
    return pixmap;
}

// The show player: a screen with a play triangle.
QPixmap playerPictogram()
{
    // Same scheme as in resultPictogram: 64 x 64 device pixels, drawn in 32 x 32 coordinates.
    const qreal ratio = 2;
    QPixmap pixmap(QSize(32, 32) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawRoundedRect(QRectF(1, 3, 30, 22), 4, 4);
    p.drawRect(QRectF(13, 25, 6, 3));
    p.drawRoundedRect(QRectF(8, 27.5, 16, 2.5), 1, 1);
    p.setBrush(Qt::white);
    // The tip lies at y = 14, the middle of the screen rectangle, which reaches from 3 to 25.
    QPainterPath triangle;
    triangle.moveTo(12, 8);
    triangle.lineTo(22, 14);
    triangle.lineTo(12, 20);
    triangle.closeSubpath();
    p.drawPath(triangle);
    return pixmap;
}

// Creates a button owned by its parent. Buttons in a QDialog are auto-default unless told
// otherwise, and a focused one would then take the Enter key; switching this off leaves Enter to
// the button that is explicitly made the default.
QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// FormShow also uses this text as its test for a translation: if the pick for the current language
// is empty, the captions from kCopyLink and kShowFolder are not applied either.
const LanguageLiterals kCopyToUsb = {
    .german = QStringLiteral("auf USB Gerät kopieren"),
    .english = QStringLiteral("copy to USB Device"),
    .italian = QStringLiteral("Copia por Memoria USB"),
    .spanish = QStringLiteral("Copia al Memoria USB"),
    .french = QStringLiteral("Copie vers périphérique USB"),
};
const LanguageLiterals kCopyLink = {
    .german = QStringLiteral("Link kopieren"),
    .english = QStringLiteral("Copy Link"),
    .italian = QStringLiteral("Copia Link"),
    .spanish = QStringLiteral("Copiar enlace"),
    .french = QStringLiteral("Copier le lien"),
};
const LanguageLiterals kShowFolder = {
    .german = QStringLiteral("Video Ordner öffnen"),
    .english = QStringLiteral("Open Video Directory"),
    .italian = QStringLiteral("Apri Video Directory"),
    .spanish = QStringLiteral("abierta Video Directorio"),
    .french = QStringLiteral("ouverte Vidéo Dossier"),
};
// Asked before files on the chosen device would be replaced.
const LanguageLiterals kReplaceQuestion = {
    .german = QStringLiteral("Im gewählten Ordner gibt es schon Dateien oder Ordner mit denselben Namen. "
                             "Sollen sie ersetzt werden?"),
    .english = QStringLiteral("The chosen folder already holds files or folders of the same names. "
                              "Replace them?"),
    .italian = QStringLiteral("La cartella scelta contiene già file o cartelle con gli stessi nomi. "
                              "Sostituirli?"),
    .spanish = QStringLiteral("La carpeta elegida ya contiene archivos o carpetas con los mismos nombres. "
                              "¿Desea reemplazarlos?"),
    .french = QStringLiteral("Le dossier choisi contient déjà des fichiers ou des dossiers portant les mêmes "
                             "noms. Faut-il les remplacer ?"),
};
// %1 receives the folder as the user chose it, without the slash added for copying.
const LanguageLiterals kCopyFailed = {
    .german = QStringLiteral("Nicht alle Dateien konnten in den Ordner %1 kopiert werden."),
    .english = QStringLiteral("Not every file could be copied into the folder %1."),
    .italian = QStringLiteral("Non è stato possibile copiare tutti i file nella cartella %1."),
    .spanish = QStringLiteral("No se han podido copiar todos los archivos en la carpeta %1."),
    .french = QStringLiteral("Tous les fichiers n'ont pas pu être copiés dans le dossier %1."),
};

} // namespace

TAnweisungForm::TAnweisungForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AnweisungForm"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(LangText(4626));
    resize(466, 266);

    // A default-constructed settings object supplies the initial upload addresses. The click
    // handlers read these members at the time of the click, so a value assigned later takes
    // effect.
    const ProgramSettings defaults;
    YouTubeUploadUrl = defaults.uploadYouTube;
    MyVideoUploadUrl = defaults.uploadMyVideo;
    ClipfishUploadUrl = defaults.uploadClipfish;
    // Everything this dialog opens, whether folder, help file or web address, goes through this
    // callable, so replacing it redirects all of them.
    openDocument = [](const QString& name) { return ShellOpenDocument(name); };

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    // A plain child widget does not paint its palette's background by itself; without this the
    // white set below would not show.
    Panel->setAutoFillBackground(true);
    QPalette white = Panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    // Set together with the white background, so that the labels inheriting this palette stay
    // readable under a dark colour scheme.
    white.setColor(QPalette::WindowText, Qt::black);
    Panel->setPalette(white);

    Image4 = new QLabel(Panel);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setPixmap(resultPictogram());
    Image4->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    MakeLabel = new QLabel(Panel);
    MakeLabel->setObjectName(QStringLiteral("MakeLabel"));
    MakeLabel->setWordWrap(true);
    QFont headline = MakeLabel->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.2);
    MakeLabel->setFont(headline);
    MakeSubLabel = new QLabel(Panel);
    MakeSubLabel->setObjectName(QStringLiteral("MakeSubLabel"));
    MakeSubLabel->setWordWrap(true);
    MakeSubLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MakeSubLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Edit1 = new QLineEdit(Panel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    // A long path shows its beginning, where the folders are told apart.
    connect(Edit1, &QLineEdit::textChanged, Edit1, [this] { Edit1->setCursorPosition(0); });

    // The English captions here and on the next two buttons are only initial values; FormShow sets
    // them anew each time the dialog appears.
    BtnShowFolder = makeButton(QStringLiteral("BtnShowFolder"), pickByLanguage(kEnglish, kShowFolder), Panel);
    btncopyLink = makeButton(QStringLiteral("btncopyLink"), pickByLanguage(kEnglish, kCopyLink), Panel);
    BtnCopyToUSB = makeButton(QStringLiteral("BtnCopyToUSB"), pickByLanguage(kEnglish, kCopyToUsb), Panel);
    btnUTube = makeButton(QStringLiteral("btnUTube"), QStringLiteral("YouTube Upload"), Panel);
    btnmyvideo = makeButton(QStringLiteral("btnmyvideo"), QStringLiteral("MyVideo Upload"), Panel);
    btnclipfish = makeButton(QStringLiteral("btnclipfish"), QStringLiteral("Clipfish Upload"), Panel);
    NeroBitBtn = makeButton(QStringLiteral("NeroBitBtn"), LangText(4600), Panel);

    IconImage = new QLabel(Panel);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setPixmap(playerPictogram());
    IconLabel = new QLabel(LangText(4619), Panel);
    IconLabel->setObjectName(QStringLiteral("IconLabel"));
    IconLabel->setWordWrap(true);

    auto* folderRow = new QHBoxLayout;
    folderRow->setSpacing(6);
    folderRow->addWidget(BtnShowFolder);
    folderRow->addWidget(btncopyLink);
    folderRow->addWidget(BtnCopyToUSB);
    folderRow->addStretch(1);
    auto* portalRow = new QHBoxLayout;
    portalRow->setSpacing(6);
    portalRow->addWidget(btnUTube);
    portalRow->addWidget(btnmyvideo);
    portalRow->addWidget(btnclipfish);
    portalRow->addWidget(NeroBitBtn);
    portalRow->addStretch(1);
    auto* iconRow = new QHBoxLayout;
    iconRow->setSpacing(8);
    iconRow->addWidget(IconImage, 0, Qt::AlignTop);
    iconRow->addWidget(IconLabel, 1);

    // The picture spans rows 0 to 2 beside the headline, the details and the path; the button and
    // icon rows below use both columns. Row 6 stays empty and takes the surplus height, which
    // keeps the rest together at the top.
    auto* grid = new QGridLayout(Panel);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->addWidget(Image4, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(MakeLabel, 0, 1);
    grid->addWidget(MakeSubLabel, 1, 1);
    grid->addWidget(Edit1, 2, 1);
    grid->addLayout(folderRow, 3, 0, 1, 2);
    grid->addLayout(portalRow, 4, 0, 1, 2);
    grid->addLayout(iconRow, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);

    NextTipBitBtn = makeButton(QStringLiteral("NextTipBitBtn"), QStringLiteral("OK"), this);
    // The only default button, so Enter closes the dialog as a click on OK does.
    NextTipBitBtn->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(10, 6, 10, 8);
    bottom->addStretch(1);
    bottom->addWidget(NextTipBitBtn);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel, 1);
    column->addLayout(bottom);

    // Explicitly hidden children stay hidden when the dialog is shown, so each of these needs its
    // own call to appear. FormShow does that only for BtnCopyToUSB.
    Edit1->hide();
    BtnShowFolder->hide();
    btncopyLink->hide();
    BtnCopyToUSB->hide();
    btnUTube->hide();
    btnmyvideo->hide();
    btnclipfish->hide();

    connect(NextTipBitBtn, &QPushButton::clicked, this, &TAnweisungForm::NextTipBitBtnClick);
    connect(NeroBitBtn, &QPushButton::clicked, this, &TAnweisungForm::NeroBitBtnClick);
    connect(BtnShowFolder, &QPushButton::clicked, this, &TAnweisungForm::BtnShowFolderClick);
    connect(btncopyLink, &QPushButton::clicked, this, &TAnweisungForm::btncopyLinkClick);
    connect(BtnCopyToUSB, &QPushButton::clicked, this, &TAnweisungForm::BtnCopyToUSBClick);
    connect(btnUTube, &QPushButton::clicked, this, &TAnweisungForm::btnUTubeClick);
    connect(btnmyvideo, &QPushButton::clicked, this, &TAnweisungForm::btnmyvideoClick);
    connect(btnclipfish, &QPushButton::clicked, this, &TAnweisungForm::btnclipfishClick);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // OpenHelp is looked up when F1 is pressed, so it may be set after construction; while it is
    // unset, only FixForm runs.
    connect(help, &QShortcut::activated, this, [this] {
        TVistaBugForm::FixForm(this);
        if (OpenHelp) {
            OpenHelp();
        }
    });
}

// Prepares the dialog for display and is called from showEvent. It can run many times in the life
// of one object, so whatever is added here must bear repetition.
void TAnweisungForm::FormShow()
{
    if (closeExportWindow) {
        closeExportWindow();
    }
    NextTipBitBtn->setFocus();
    BtnCopyToUSB->setVisible(CdRomMode);

    const QString& language = CurrentLanguage();
    // A fallback for languages without an entry in the tables; it is overwritten below when a
    // translation is found.
    BtnShowFolder->setText(
        language == kGerman ? QStringLiteral("Video Ordner öffnen") : QStringLiteral("open video folder"));
    const QString copyToUsb = pickByLanguage(language, kCopyToUsb);
    // One lookup stands for all three tables, so a language must be filled in for all of them or
    // for none; otherwise a button would get an empty caption.
    if (!copyToUsb.isEmpty()) {
        BtnCopyToUSB->setText(copyToUsb);
        btncopyLink->setText(pickByLanguage(language, kCopyLink));
        BtnShowFolder->setText(pickByLanguage(language, kShowFolder));
    }
    // Only German has its own wording here; in other languages these lines leave the captions
    // alone.
    if (language == kGerman) {
        btnUTube->setText(QStringLiteral("YouTube starten"));
        btnclipfish->setText(QStringLiteral("Clipfish starten"));
        btnmyvideo->setText(QStringLiteral("MyVideo starten"));
    }
}

// FormShow comes first, so captions and visibility are settled before the base class handles the
// event. Qt also sends show events when the window system restores a window, so this is not
// limited to calls of show().
void TAnweisungForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Resets the widgets that belong to one particular result. FormShow does not bring them back, so
// they must be made visible again for each result that needs them.
void TAnweisungForm::hideEvent(QHideEvent* event)
{
    BtnShowFolder->hide();
    btncopyLink->hide();
    Edit1->hide();
    QDialog::hideEvent(event);
}

// Both callables are optional. The export window is closed and the main page selected while this
// dialog is still up; accept() comes last, hiding it and ending a modal call with Accepted.
void TAnweisungForm::NextTipBitBtnClick()
{
    if (closeExportWindow) {
        closeExportWindow();
    }
    if (showMainPage) {
        showMainPage(0);
    }
    accept();
}

// Hides QDialog::open() for unqualified calls on this class; the handlers below mean this
// overload, which does not show the dialog.
void TAnweisungForm::open(const QString& name)
{
    OpenDocumentOrSay(openDocument, name);
}

// Used by both the folder button and the copy button, so the folder that is opened is also the one
// that is copied.
QString TAnweisungForm::resultFolder() const
{
    return CdRomMode ? FCdRomFolder : FDvdFolder;
}

void TAnweisungForm::NeroBitBtnClick()
{
    open(FBurnHelpFile);
}

void TAnweisungForm::BtnShowFolderClick()
{
    open(resultFolder());
}

void TAnweisungForm::btncopyLinkClick()
{
    // Takes the complete text of the field, whatever part of it is selected.
    QGuiApplication::clipboard()->setText(Edit1->text());
}

// Copies the contents of the result folder into a folder the user picks. Cancelling the folder
// dialog or declining the replacement ends the method before anything is copied.
void TAnweisungForm::BtnCopyToUSBClick()
{
    TFolderDialog dialog;
    dialog.Title = BtnCopyToUSB->text();
    if (!dialog.Execute()) {
        return;
    }
    // The slash matters because file names and the mask are simply appended to both paths below.
    const QString source = withTrailingSlash(resultFolder());
    const QString target = withTrailingSlash(dialog.Directory);
    // The shell asked before it replaced anything on the device; so do we.
    bool collides = false;
    // Uses the same mask as the copy and compares only the names directly in the result folder.
    // One match is enough for the question, which is asked once for the whole copy and not per
    // file.
    for (const QString& name : entriesMatchingMask(source, QStringLiteral("*.*"))) {
        const QFileInfo existing(target + name);
        // exists() follows symbolic links and is false for one whose target is gone; isSymLink()
        // makes such an entry count as a taken name too.
        collides = collides || existing.exists() || existing.isSymLink();
    }
    const QString& language = CurrentLanguage();
    // The question appears only after a collision; with no name in common the copy starts at once.
    if (collides && !Prompter::current().askYesNo(pickByLanguage(language, kReplaceQuestion))) {
        return;
    }
    bool copied = false;
    {
        // The inner block ends the guard's life right after the copy, so it is gone before a
        // failure message waits for the user.
        HourglassGuard busy;
        copied = ShellCopyFiles(source + QStringLiteral("*.*"), target, true);
    }
    if (!copied) {
        Prompter::current().showMessage(pickByLanguage(language, kCopyFailed).arg(dialog.Directory));
    }
}

// This and the two handlers below differ only in the address; a failure to open it is left to
// OpenDocumentOrSay, as for folders.
void TAnweisungForm::btnUTubeClick()
{
    open(YouTubeUploadUrl);
}

void TAnweisungForm::btnmyvideoClick()
{
    open(MyVideoUploadUrl);
}

void TAnweisungForm::btnclipfishClick()
{
    open(ClipfishUploadUrl);
}

} // namespace vx
