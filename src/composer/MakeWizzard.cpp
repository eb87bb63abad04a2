/*
 * Offers eight export targets as radio buttons, each with a picture button that selects it, and
 * acts on the choice when Next is pressed. One table in buildWidgets creates the rows and fills
 * the two arrays that the tooltips and the check for a choice run over. The constructor builds the
 * widgets first, then sets their texts; FormShow runs there and again on each showing, because the
 * owner sets the side picture and mode only after construction. Next either opens the video
 * folder, hands over to the device page, or accepts so that the caller can read the radio buttons.
 */
#include "composer/MakeWizzard.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/DocumentOpening.h"
#include "composer/FormatHelpForm.h"
#include "composer/UVideoSelect.h"
#include "composer/WizardPictograms.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"
#include "platform/VistaBugForm.h"
#include "platform/WindowOwner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

namespace {

// Used both for drawing the pictogram and as the icon size, so the icon is not scaled down.
constexpr int kPictureSize = 32;

const LanguageLiterals kPortable { .german = QStringLiteral("Vilmora für portables Gerät erstellen"),
    .english = QStringLiteral("Brindelux for a portable device"),
    .italian = QStringLiteral("Creare Brindelux per un dispositivo mobile"),
    .spanish = QStringLiteral("Crear presentaciones de diapositivas para un dispositivo móvil"),
    .french = QStringLiteral("Créer un diaporama pour un appareil mobile") };
// Shares three texts with kPortable and must stay below it: objects in one file are initialised in
// the order of their definition.
const LanguageLiterals kPortableArchive { .german
    = QStringLiteral("Kestrovian für portables Gerät erstellen"),
    .english = QStringLiteral("Pellucidor for a portable device"),
    .italian = kPortable.italian,
    .spanish = kPortable.spanish,
    .french = kPortable.french };
const LanguageLiterals kOpenFolder { .german = QStringLiteral("Ordner mit bereits erstellten Videos öffnen"),
    .english = QStringLiteral("Open Directory including pre-created Video Files"),
    .italian = QStringLiteral("Apri Directory compresi i file Video creati in precedenza"),
    .spanish = QStringLiteral("Abrir Directory incluyendo archivos de vídeo creados previamente"),
    .french = QStringLiteral("Ouvrir le dossier, y compris déjà publié des fichiers Vidéo") };

} // namespace

TMakeWizzard::TMakeWizzard(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("MakeWizzard"));
    // A default that the owner may replace until Next is pressed.
    openDocument = [](const QString& name) { return ShellOpenDocument(name); };
    buildWidgets();
    // Needs the widgets from buildWidgets, as does FormShow. FSidePicture is still empty at this
    // point, so the side picture only appears once the page is shown.
    setTexts();
    FormShow();
    TVistaBugForm::FixForm(this);
}

void TMakeWizzard::buildWidgets()
{
    // Returns the pointer in its own type, so a new widget can be named and assigned in one
    // expression.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    const WizardFrame frame = BuildWizardFrame(this, "Image1");
    Image1 = frame.side;
    QVBoxLayout* column = frame.column;

    Label3 = named(new QLabel(this), "Label3");
    QFont bold = Label3->font();
    bold.setBold(true);
    // Enlarges the question by 15 percent: 10 points become 11.5.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    Label3->setFont(bold);
    column->addWidget(Label3);
    column->addSpacing(6);

    // Holds pointers to members, so that the loop below can fill the named fields as well as the
    // arrays.
    struct ChoiceDef {
        QRadioButton* TMakeWizzard::*radio;
        const char* radioName;
        QToolButton* TMakeWizzard::*picture;
        const char* pictureName;
        Pictogram pictogram;
    };
    // The order here is the order of the grid rows and of m_choices and m_pictures, which callers
    // see through choices() and pictures(). Both arrays hold eight entries, so a further choice
    // needs larger ones too.
    const ChoiceDef defs[] = {
        { &TMakeWizzard::PCRadioButton, "PCRadioButton", &TMakeWizzard::Image2, "Image2",
            Pictogram::Computer },
        { &TMakeWizzard::CDROMRadioButton, "CDROMRadioButton", &TMakeWizzard::Image3, "Image3",
            Pictogram::CdRom },
        { &TMakeWizzard::DVDRadioButton, "DVDRadioButton", &TMakeWizzard::Image4, "Image4",
            Pictogram::DvdPlayer },
        { &TMakeWizzard::HTMLRadioButton, "HTMLRadioButton", &TMakeWizzard::Image5, "Image5",
            Pictogram::WebPage },
        { &TMakeWizzard::ScreenSaverRadioButton, "ScreenSaverRadioButton", &TMakeWizzard::Image6, "Image6",
            Pictogram::ScreenSaver },
        { &TMakeWizzard::RbPortable, "RbPortable", &TMakeWizzard::Image7, "Image7", Pictogram::Portable },
        { &TMakeWizzard::rbUTube, "rbUTube", &TMakeWizzard::Image8, "Image8", Pictogram::VideoPortal },
        { &TMakeWizzard::rbOpenFolder, "rbOpenFolder", &TMakeWizzard::Image9, "Image9",
            Pictogram::OpenFolder },
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    int row = 0;
    for (const ChoiceDef& def : defs) {
        auto* radio = named(new QRadioButton(this), def.radioName);
        auto* picture = named(new QToolButton(this), def.pictureName);
        picture->setAutoRaise(true);
        // Keeps the Tab key on the radio buttons; the pictures would only add a second stop for
        // each choice.
        picture->setFocusPolicy(Qt::NoFocus);
        picture->setIcon(QIcon(PictogramPixmap(def.pictogram, kPictureSize)));
        picture->setIconSize(QSize(kPictureSize, kPictureSize));
        // Radio buttons with the same parent exclude each other, so checking this one clears the
        // previous choice.
        connect(picture, &QToolButton::clicked, radio, [radio] { radio->setChecked(true); });
        // Writes the field named in the table: row 2, for example, sets DVDRadioButton, and the
        // next line sets Image4.
        this->*def.radio = radio;
        this->*def.picture = picture;
        m_choices[std::size_t(row)] = radio;
        m_pictures[std::size_t(row)] = picture;
        grid->addWidget(picture, row, 0);
        grid->addWidget(radio, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch(1);
    column->addSpacing(10);

    HilfeBitBtn = NamedButton(this, "HilfeBitBtn");
    AbortBitBtn = NamedButton(this, "AbortBitBtn");
    WeiterBitBtn = NamedButton(this, "WeiterBitBtn");
    AddWizardButtonRow(column, { HilfeBitBtn }, AbortBitBtn, WeiterBitBtn);

    connect(HilfeBitBtn, &QPushButton::clicked, this, &TMakeWizzard::helpClick);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(WeiterBitBtn, &QPushButton::clicked, this, &TMakeWizzard::WeiterBitBtnClick);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        // Tested when F1 is pressed, since the owner sets OpenHelp after construction.
        if (OpenHelp) {
            OpenHelp();
        }
    });
}

// Runs once, from the constructor. The captions of RbPortable and rbOpenFolder are missing here
// because FormShow sets them.
void TMakeWizzard::setTexts()
{
    setWindowTitle(LangText(6206));
    Label3->setText(LangText(6200));
    PCRadioButton->setText(LangText(6201));
    CDROMRadioButton->setText(LangText(6202));
    DVDRadioButton->setText(LangText(6203));
    HTMLRadioButton->setText(LangText(6204));
    ScreenSaverRadioButton->setText(LangText(6205));
    rbUTube->setText(LangText(4628));
    HilfeBitBtn->setText(LangText(6001));
    AbortBitBtn->setText(LangText(6002));
    WeiterBitBtn->setText(LangText(6003));
}

void TMakeWizzard::showEvent(QShowEvent* event)
{
    // Refreshed before the base class handles the event, so the page appears with its current
    // picture and captions.
    FormShow();
    QDialog::showEvent(event);
}

void TMakeWizzard::FormShow()
{
    Image1->setPixmap(QPixmap(FSidePicture));
    const QString& language = CurrentLanguage();
    // Chosen on each showing, as both the language and FKestrovianMode can change between two of
    // them.
    RbPortable->setText(pickByLanguage(language, FKestrovianMode ? kPortableArchive : kPortable));
    rbOpenFolder->setText(pickByLanguage(language, kOpenFolder));
    // Has to follow the two captions above, because the tooltips are copies of the radio buttons'
    // texts. The same index in both arrays means the same row.
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        m_pictures[i]->setToolTip(m_choices[i]->text());
    }
}

void TMakeWizzard::helpClick()
{
    // A function set by the owner replaces the built-in help dialog, which otherwise lives only
    // until it is closed.
    if (showFormatHelp) {
        showFormatHelp();
        return;
    }
    TFFormathelp help(this);
    help.FSidePicture = FSidePicture;
    help.FKestrovianMode = FKestrovianMode;
    help.exec();
}

void TMakeWizzard::WeiterBitBtnClick()
{
    const bool chosen = std::any_of(
        m_choices.begin(), m_choices.end(), [](const QRadioButton* radio) { return radio->isChecked(); });
    // No choice is checked when the page is built, so Next can be pressed without one. The page
    // then stays open.
    if (!chosen) {
        Prompter::current().showMessage(LangText(10027));
        return;
    }
    if (rbOpenFolder->isChecked()) {
        OpenDocumentOrSay(openDocument, FDvdFolder);
        // The page is accepted before the callback runs, so the owner's reaction starts with this
        // page already closed. The radio button stays checked for the caller to read.
        accept();
        if (onOpenFolder) {
            onOpenFolder();
        }
        return;
    }
    if (DVDRadioButton->isChecked() || RbPortable->isChecked() || rbUTube->isChecked()) {
        // The device page drives the export; when one starts, this page's
        // result becomes OK.
        if (UVideoSelect) {
            // Makes this page the owner before the modal run. There is no accept() in this branch:
            // returning from the device page without an export leaves this page open for another
            // choice.
            SetWindowOwner(UVideoSelect, this);
            UVideoSelect->exec();
        }
        return;
    }
    // Left for PC, CD-ROM, web page and screen saver, which the caller handles after reading the
    // radio buttons.
    accept();
}

} // namespace vx
