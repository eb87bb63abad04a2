/*
 * Lets the user pick a device, a format and a frame size for a video and passes that choice on to
 * the format page, DVDWizardForm. Clicks, list changes and the preselection from the first wizard
 * page, MakeWizzard, end in ChoiceToTarget, which turns the checked device and its list index into
 * a target name and writes size, norm and audio rate to the format page. Size estimate and free
 * space come back through signals. The continue button hides the wizard pages and lets the format
 * page carry on. Both global pages may be null and are tested before use.
 */
#include "composer/UVideoSelect.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/DVDWizardForm.h"
#include "composer/FormatHelpForm.h"
#include "composer/MakeWizzard.h"
#include "composer/WizardPictograms.h"
#include "show/VideoSizeEstimate.h"
#include "platform/VistaBugForm.h"
#include "platform/WindowOwner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

using L = LanguageLiterals;

constexpr int kPictureSize = 32;
// The frame-size lists offer the first entries of the format page's list.
constexpr int kSizeEntries = 18;

// The targets of each device's format list, by entry.
const QStringList kCdTargets { "VCD", "SVCD", "DIVX4" };
// The position is the link to the visible list: entry 0 of DVDcb gives DIVX4, entry 1 gives DVD.
// The order must stay the same as in kDvdEntries, and dvdListChange and SelectDevice rely on DIVX4
// being entry 0.
const QStringList kDvdTargets { "DIVX4", "DVD" };
const QStringList kPcTargets { "DIVX4", "MP4", "WMV" };
const QStringList kWebTargets { "SWF", "FLV" };
// Runs parallel to kPortableEntries, eight entries each. Entries 0, 2 and 3 all give MP4; what
// separates them is the frame size set in portableListChange. 3GP sits at index 5, which
// kPortable3gp must follow when the list changes.
const QStringList kPortableTargets { "MP4", "IPOD", "MP4", "MP4", "IPAD", "3GP", "PSP", "DIVX4" };
constexpr int kPortable3gp = 5;

// Same order as kPcTargets, since ChoiceToTarget looks the target up by the list index alone.
const QStringList kPcEntries { QStringLiteral("PC Video - Divx"), QStringLiteral("PC Video - Mpeg 4 Video"),
    QStringLiteral("PC Video - WMV") };
const QStringList kWebEntries { QStringLiteral("ShockWaveFlash Video SWF"),
    QStringLiteral("FlashVideo FLV") };
const QStringList kPortableEntries { QStringLiteral("MP3 Player, einige Handys (Mpeg4 Format)"),
    QStringLiteral("IPod (Mpeg4 Format) 320 x 240"), QStringLiteral("IPhone (Mpeg4 Format) 320 x 240"),
    QStringLiteral("IPhone4 (Mpeg4 Format) 960 x 640"), QStringLiteral("IPad (Mpeg4 Format) 640 x 480"),
    QStringLiteral("3GP - Nokia Handys, MP3/Media Player"),
    QStringLiteral("PSP - Playstation Portable 480 x 272"), QStringLiteral("DivX4 - DivX Player") };

const L kCaption { .german = QStringLiteral("Video Vilmora erstellen für"),
    .english = QStringLiteral("Create Video Brindelux for"),
    .italian = QStringLiteral("Creare una presentazione video per"),
    .spanish = QStringLiteral("Crear pase de diapositivas de vídeo de"),
    .french = QStringLiteral("Créer un diaporama vidéo pour") };
// Three languages are copied from kCaption, so this must stay below it: objects in one source file
// are initialised from top to bottom.
const L kCaptionArchive { .german = QStringLiteral("Video Kestrovian erstellen für"),
    .english = QStringLiteral("Create Video pellucidor for"),
    .italian = kCaption.italian,
    .spanish = kCaption.spanish,
    .french = kCaption.french };
const L kExpert { .german = QStringLiteral("Experten Einstellungen"),
    .english = QStringLiteral("Expert Settings"),
    .italian = QStringLiteral("Impostazioni avanzate"),
    .spanish = QStringLiteral("Configuración de expertos"),
    .french = QStringLiteral("Réglages avancés") };
const L kPortableDevice { .german = QStringLiteral("Portables Gerät"),
    .english = QStringLiteral("Mobile device"),
    .italian = QStringLiteral("Mobile device"),
    .spanish = QStringLiteral("Mobile device"),
    .french = QStringLiteral("Mobile device") };
const L kComputer { .german = QStringLiteral("Computer"),
    .english = QStringLiteral("Computer"),
    .italian = QStringLiteral("Computer"),
    .spanish = QStringLiteral("Ordenador"),
    .french = QStringLiteral("Ordinateur") };
const L kResolutionLabel { .german = QStringLiteral("Auflösung:"),
    .english = QStringLiteral("Resolution:"),
    .italian = QStringLiteral("Resolution:"),
    .spanish = QStringLiteral("Resolución:"),
    .french = QStringLiteral("Résolution:") };

// The index here is also the index into kDvdTargets, so both have to be reordered together.
const L kDvdEntries[2] = {
    { .german = QStringLiteral("DIVX4 - für DivX4 fähigen DVD Player oder für DVD Video mit Nero Vision"),
        .english
        = QStringLiteral("DIVX4 - for a DivX4 capable DVD Player or to create DVD Video with Nero Vision"),
        .italian
        = QStringLiteral("DivX4 - per un DivX4 DVD Player o in grado di creare DVD Video con Nero Vision"),
        .spanish = QStringLiteral(
            "DIVX4 - para un DivX4 capaz reproductor de DVD o para crear DVD de vídeo con Nero Vision"),
        .french = QStringLiteral(
            "DivX4 - pour une DivX4 compatible DVD Player ou de création de DVD vidéo avec Nero Vision") },
    { .german = QStringLiteral("MPEG2 Video - für einen DVD Player"),
        .english = QStringLiteral("MPEG2 Video - for a DVD Player"),
        .italian = QStringLiteral("MPEG2 Video - per un lettore DVD"),
        .spanish = QStringLiteral("MPEG2 Video - un reproductor de DVD"),
        .french = QStringLiteral("MPEG2 Video - pour un lecteur DVD") },
};
// Index-bound to kCdTargets. Entries 0 and 1 bring up the burn box and entry 2 the frame sizes,
// tested by number in SelectDevice and cdListChange.
const L kCdEntries[3] = {
    { .german = QStringLiteral("VCD - Video CD für einen DVD Player"),
        .english = QStringLiteral("VCD - Video CD for a DVD Player"),
        .italian = QStringLiteral("VCD - Video CD for a DVD Player"),
        .spanish = QStringLiteral("VCD - CD de vídeo de un reproductor de DVD"),
        .french = QStringLiteral("VCD - Video CD pour un lecteur de DVD") },
    { .german = QStringLiteral("SVCD - Super Video CD für einen DVD Player"),
        .english = QStringLiteral("SVCD - Super Video CD for a DVD Player"),
        .italian = QStringLiteral("SVCD - Super Video CD per un lettore DVD"),
        .spanish = QStringLiteral("SVCD - Super Video CD, un reproductor de DVD"),
        .french = QStringLiteral("SVCD - Super Video CD pour un lecteur de DVD") },
    { .german = QStringLiteral("DIVX4 - DivX Video für einen DivX fähigen DVD Player"),
        .english = QStringLiteral("DIVX4 - DivX Video for a DivX capable DVD Player"),
        .italian = QStringLiteral("DIVX4 - DivX Video for a DivX capable DVD Player"),
        .spanish = QStringLiteral("DIVX4 - Vídeo DivX para una capacidad de DivX DVD Player"),
        .french = QStringLiteral("DivX4 - DivX vidéo pour un DivX Player compatible DVD") },
};
// Reads kPortableEntries[0] while the program's static data is set up, so it has to stand below
// that list.
const L kPortableEntry0 { .german = kPortableEntries[0],
    .english = QStringLiteral("MP3 Player, some mobile phones (MPEG-4 format)"),
    .italian = QStringLiteral("MP3 Player, some mobile phones (MPEG-4 format)"),
    .spanish = QStringLiteral("MP3 Player, some mobile phones (MPEG-4 format)"),
    .french = QStringLiteral("MP3 Player, some mobile phones (MPEG-4 format)") };

// The hints of the pictures: Internet, portable, PC, DVD, CD.
const L kHints[5] = {
    { .german = QStringLiteral("für das Internet, z. B. Videoportale oder Webseite"),
        .english = QStringLiteral("for the Internet, like YouTube, or for your website"),
        .italian = QStringLiteral("per Internet come YouTube o per il tuo sito web"),
        .spanish = QStringLiteral("por la Internet como YouTube o de su sitio web"),
        .french = QStringLiteral("pour l Internet comme Youtube ou pour votre site web") },
    { .german = QStringLiteral("für ein mobiles Gerät wie Handy, MP3/MediaPlayer, IPad, IPhone"),
        .english
        = QStringLiteral("for a mobile device like a mobile phone, MP3/media player, iPad, iPhone, PSP"),
        .italian = QStringLiteral(
            "per un dispositivo mobile come a portata di mano, mp3/mediaplayer, ipad, iPhone, PSP"),
        .spanish = QStringLiteral("para un dispositivo móvil, como útil, mp3/mediaplayer, IPAD, iPhone, PSP"),
        .french
        = QStringLiteral("pour un appareil mobile comme maniable, mp3/mediaplayer, IPAD, iPhone, PSP") },
    { .german = QStringLiteral("für einen PC"),
        .english = QStringLiteral("for PC"),
        .italian = QStringLiteral("per PC"),
        .spanish = QStringLiteral("para PC"),
        .french = QStringLiteral("pour PC") },
    { .german = QStringLiteral("für eine DVD R R/W"),
        .english = QStringLiteral("for DVD R R/W"),
        .italian = QStringLiteral("per DVD R R/W"),
        .spanish = QStringLiteral("para DVD R R/W"),
        .french = QStringLiteral("pour DVD R R/W") },
    { .german = QStringLiteral("für eine CD R R/W"),
        .english = QStringLiteral("for CD R R/W"),
        .italian = QStringLiteral("per CD R R/W"),
        .spanish = QStringLiteral("para CD R R/W"),
        .french = QStringLiteral("pour CD R R/W") },
};

// The current language's text; a language without its own keeps the German.
QString pick(const L& literals)
{
    const QString text = pickByLanguage(CurrentLanguage(), literals);
    return text.isEmpty() ? literals.german : text;
}

// The window title names the target the video is made for ("... for DVD").
QString deviceTitle(bool archive, const QString& target)
{
    return pick(archive ? kCaptionArchive : kCaption) + QLatin1Char(' ') + target;
}

// Renames what is already in the list and never adds or removes an entry; the two bounds in the
// loop leave any surplus on either side alone. The caller blocks the list's signals.
void setEntries(QComboBox* list, const QStringList& entries)
{
    const int index = list->currentIndex();
    for (int i = 0; i < entries.size() && i < list->count(); ++i) {
        list->setItemText(i, entries[i]);
    }
    list->setCurrentIndex(index);
}

} // namespace

// The widgets must exist before anything else runs. SelectDevice then passes the start choice on:
// with a format page present, ChosenTarget becomes SVCD, because CDcb starts at entry 1; without
// one it stays VCD. applyLanguage comes after that because the title contains ChosenTarget.
TUVideoSelect::TUVideoSelect(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("UVideoSelect"));
    buildWidgets();
    ChosenTarget = QStringLiteral("VCD");
    SelectDevice(CDrb);
    setTexts();
    applyLanguage();
    TVistaBugForm::FixForm(this);
}

// Creates the widgets, fills the lists and sets their start entries, and only then connects the
// list handlers. Connecting earlier would run the handlers during filling, while widgets they use
// are still null.
void TUVideoSelect::buildWidgets()
{
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    // Hidden lists and labels keep their place, so the page does not jump.
    auto keepPlace = [](QWidget* widget) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    };

    const WizardFrame frame = BuildWizardFrame(this, "SideImage");
    SideImage = frame.side;
    QVBoxLayout* column = frame.column;

    QuestionLb = named(new QLabel(this), "QuestionLb");
    QFont bold = QuestionLb->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    QuestionLb->setFont(bold);
    column->addWidget(QuestionLb);
    column->addSpacing(6);

    // One row per device: its picture, its radio button and its format list.
    struct DeviceDef {
        // Pointers to members let one loop create the widgets of a row and store them in their
        // named fields.
        QRadioButton* TUVideoSelect::*radio;
        const char* radioName;
        const char* caption;
        QToolButton* TUVideoSelect::*picture;
        const char* pictureName;
        Pictogram pictogram;
        QComboBox* TUVideoSelect::*list;
        const char* listName;
    };
    // The order here gives the grid rows and the order of m_devices and m_formatLists. The
    // pictures are numbered differently: row 0, the CD, has AdvOfficeImage5.
    const DeviceDef defs[] = {
        { &TUVideoSelect::CDrb, "CDrb", "CD R R/W", &TUVideoSelect::AdvOfficeImage5, "AdvOfficeImage5",
            Pictogram::Cd, &TUVideoSelect::CDcb, "CDcb" },
        { &TUVideoSelect::DVDrb, "DVDrb", "DVD R R/W", &TUVideoSelect::AdvOfficeImage4, "AdvOfficeImage4",
            Pictogram::Dvd, &TUVideoSelect::DVDcb, "DVDcb" },
        { &TUVideoSelect::PCrb, "PCrb", "Computer", &TUVideoSelect::AdvOfficeImage3, "AdvOfficeImage3",
            Pictogram::Computer, &TUVideoSelect::PCcb, "PCcb" },
        { &TUVideoSelect::WEBrb, "WEBrb", "Internet", &TUVideoSelect::AdvOfficeImage1, "AdvOfficeImage1",
            Pictogram::Internet, &TUVideoSelect::WEBcb, "WEBcb" },
        { &TUVideoSelect::MP3Plrb, "MP3Plrb", "Portables Gerät", &TUVideoSelect::AdvOfficeImage2,
            "AdvOfficeImage2", Pictogram::Portable, &TUVideoSelect::MP3Plcb, "MP3Plcb" },
    };
    // The device and norm buttons share one parent, where Qt would otherwise treat them as a
    // single exclusive set. With a group for each, choosing NTSC does not uncheck the device.
    auto* deviceGroup = new QButtonGroup(this);
    auto* devices = new QGridLayout;
    devices->setHorizontalSpacing(10);
    devices->setVerticalSpacing(2);
    int row = 0;
    for (const DeviceDef& def : defs) {
        // The caption needs UTF-8 because of the umlaut in the portable row; the object names are
        // plain ASCII.
        auto* radio = named(new QRadioButton(QString::fromUtf8(def.caption), this), def.radioName);
        auto* picture = named(new QToolButton(this), def.pictureName);
        picture->setAutoRaise(true);
        // The picture is a second way to click the radio button beside it, so the keyboard focus
        // stays with the radio button.
        picture->setFocusPolicy(Qt::NoFocus);
        picture->setIcon(QIcon(PictogramPixmap(def.pictogram, kPictureSize)));
        picture->setIconSize(QSize(kPictureSize, kPictureSize));
        auto* list = named(new QComboBox(this), def.listName);
        deviceGroup->addButton(radio);
        this->*def.radio = radio;
        this->*def.picture = picture;
        this->*def.list = list;
        m_devices[std::size_t(row)] = radio;
        m_formatLists[std::size_t(row)] = list;
        devices->addWidget(picture, row, 0);
        devices->addWidget(radio, row, 1);
        devices->addWidget(list, row, 2);
        // The clicked signal is not sent by setChecked, so the setChecked inside SelectDevice does
        // not lead back here.
        connect(radio, &QRadioButton::clicked, this, [this, radio] { SelectDevice(radio); });
        connect(picture, &QToolButton::clicked, this, [this, radio] { SelectDevice(radio); });
        ++row;
    }

    // The German texts fix the number of entries; applyLanguage can then rename them, but
    // setEntries would not add a missing one.
    CDcb->addItems({ kCdEntries[0].german, kCdEntries[1].german, kCdEntries[2].german });
    CDcb->setCurrentIndex(1);
    DVDcb->addItems({ kDvdEntries[0].german, kDvdEntries[1].german });
    DVDcb->setCurrentIndex(0);
    PCcb->addItems(kPcEntries);
    PCcb->setCurrentIndex(0);
    WEBcb->addItems(kWebEntries);
    WEBcb->setCurrentIndex(0);
    MP3Plcb->addItems(kPortableEntries);
    MP3Plcb->setCurrentIndex(0);

    // The frame-size lists share one place under the format lists; at most
    // one of them shows.
    ResolutionLb = named(new QLabel(this), "ResolutionLb");
    keepPlace(ResolutionLb);
    // After the loop row is 5, so grid row 5 becomes a 6 pixel gap and the frame-size lists go
    // into row 6.
    devices->setRowMinimumHeight(row, 6);
    const int sizeRow = row + 1;
    devices->addWidget(ResolutionLb, sizeRow, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    // Taken from the front of the format page's entries, so an index means the same size there and
    // here. ChoiceToTarget depends on this, as it copies the bare index.
    const QStringList entries = TDVDWizardForm::ResolutionEntries().mid(0, kSizeEntries);
    struct SizeDef {
        QComboBox* TUVideoSelect::*list;
        const char* name;
    };
    const SizeDef sizeDefs[] = { { &TUVideoSelect::CbResolution, "CbResolution" },
        { &TUVideoSelect::ComboBox1, "ComboBox1" }, { &TUVideoSelect::ComboBox2, "ComboBox2" },
        { &TUVideoSelect::ComboBox3, "ComboBox3" }, { &TUVideoSelect::ComboBox4, "ComboBox4" },
        { &TUVideoSelect::Cb3gpResolutions, "Cb3gpResolutions" } };
    int index = 0;
    for (const SizeDef& def : sizeDefs) {
        auto* list = named(new QComboBox(this), def.name);
        keepPlace(list);
        this->*def.list = list;
        m_sizeLists[std::size_t(index++)] = list;
        // All six lists go into the same grid cell; showing one and hiding the others makes them
        // look like one list that changes its content.
        devices->addWidget(list, sizeRow, 2);
    }
    devices->setColumnStretch(2, 1);
    // The first five lists share the common sizes. Cb3gpResolutions has to stay last in sizeDefs,
    // because it is left out here and gets its own entries below.
    for (int i = 0; i < 5; ++i) {
        m_sizeLists[std::size_t(i)]->addItems(entries);
        m_sizeLists[std::size_t(i)]->setCurrentIndex(0);
    }
    // The list for DivX on DVD starts at entry 4, unlike the other common lists, which start at 0.
    ComboBox3->setCurrentIndex(4);
    Cb3gpResolutions->addItems(TDVDWizardForm::ThreeGpSizes());
    Cb3gpResolutions->setCurrentIndex(2);
    column->addLayout(devices);

    auto* normGroup = new QButtonGroup(this);
    auto* norm = new QHBoxLayout;
    PalRadioButton = named(new QRadioButton(QStringLiteral("PAL (Europe)"), this), "PalRadioButton");
    NTSCRadioButton = named(new QRadioButton(QStringLiteral("NTSC (USA, Japan)"), this), "NTSCRadioButton");
    normGroup->addButton(PalRadioButton);
    normGroup->addButton(NTSCRadioButton);
    // The norm buttons have no handler of their own. ChoiceToTarget reads them whenever it runs,
    // at the latest when the user continues.
    PalRadioButton->setChecked(true);
    norm->addWidget(PalRadioButton);
    norm->addWidget(NTSCRadioButton);
    norm->addStretch(1);
    AudioBitrateLb = named(new QLabel(QStringLiteral("Audio (kbit/s):"), this), "AudioBitrateLb");
    CbAudioBitrate = named(new QComboBox(this), "CbAudioBitrate");
    // The entries must be plain numbers, since audioBitrateKbps converts the visible text. Index 1
    // makes 128 the start value.
    CbAudioBitrate->addItems({ "96", "128", "192", "256", "320" });
    CbAudioBitrate->setCurrentIndex(1);
    AudioBitrateLb->setBuddy(CbAudioBitrate);
    norm->addWidget(AudioBitrateLb);
    norm->addWidget(CbAudioBitrate);
    column->addLayout(norm);

    ChkBurn = named(new QCheckBox(this), "ChkBurn");
    keepPlace(ChkBurn);
    column->addWidget(ChkBurn);

    auto* space = new QHBoxLayout;
    NeededLb = named(new QLabel(this), "NeededLb");
    VilmoraSizeEdit = named(new QLineEdit(this), "VilmoraSizeEdit");
    UsedLb = named(new QLabel(this), "UsedLb");
    FreeDiskEdit = named(new QLineEdit(this), "FreeDiskEdit");
    for (QLineEdit* edit : { VilmoraSizeEdit, FreeDiskEdit }) {
        edit->setReadOnly(true);
        // Wide enough for a six-digit size in the edit's own font, plus 16 pixels for frame and
        // margins, so the row does not change its width with the numbers.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("ca. 000000 Mb")) + 16);
    }
    space->addWidget(NeededLb);
    space->addWidget(VilmoraSizeEdit);
    space->addSpacing(16);
    space->addWidget(UsedLb);
    space->addWidget(FreeDiskEdit);
    space->addStretch(1);
    column->addLayout(space);
    column->addStretch(1);
    column->addSpacing(10);

    ZurueckBitBtn = NamedButton(this, "ZurueckBitBtn");
    HilfeBitBtn = NamedButton(this, "HilfeBitBtn");
    AdvGlowButton1 = NamedButton(this, "AdvGlowButton1");
    AbortBitBtn = NamedButton(this, "AbortBitBtn");
    WeiterBitBtn = NamedButton(this, "WeiterBitBtn");
    AddWizardButtonRow(column, { ZurueckBitBtn, HilfeBitBtn, AdvGlowButton1 }, AbortBitBtn, WeiterBitBtn);

    Timer1 = named(new QTimer(this), "Timer1");
    // Fires once per start. FormShow starts it and WeiterBitBtnClick stops it.
    Timer1->setSingleShot(true);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &TUVideoSelect::preselectDevice);

    // These three lists also decide which size list or burn box is visible, so they have slots of
    // their own, which end in ChoiceToTarget. The remaining lists go there directly.
    connect(CDcb, &QComboBox::currentIndexChanged, this, &TUVideoSelect::cdListChange);
    connect(DVDcb, &QComboBox::currentIndexChanged, this, &TUVideoSelect::dvdListChange);
    connect(MP3Plcb, &QComboBox::currentIndexChanged, this, &TUVideoSelect::portableListChange);
    for (QComboBox* list : { PCcb, WEBcb, CbResolution, ComboBox1, ComboBox2, ComboBox3, ComboBox4,
             Cb3gpResolutions, CbAudioBitrate }) {
        connect(list, &QComboBox::currentIndexChanged, this, &TUVideoSelect::ChoiceToTarget);
    }
    // Uses clicked and not toggled, so that FormShow can copy the format page's state into this
    // box without sending it straight back.
    connect(ChkBurn, &QCheckBox::clicked, this, [this](bool checked) {
        if (DVDWizardForm) {
            DVDWizardForm->ChkBurn->setChecked(checked);
        }
    });
    // Back and cancel both reject the dialog, so its result does not tell them apart.
    connect(ZurueckBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HilfeBitBtn, &QPushButton::clicked, this, &TUVideoSelect::helpClick);
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TUVideoSelect::expertClick);
    connect(WeiterBitBtn, &QPushButton::clicked, this, &TUVideoSelect::WeiterBitBtnClick);
    // F1 runs the OpenHelp hook and does nothing without one; the help button goes to helpClick
    // instead.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        if (OpenHelp) {
            OpenHelp();
        }
    });
}

// Sets the texts that LangText supplies by number; those written out in this file are set in
// applyLanguage.
void TUVideoSelect::setTexts()
{
    QuestionLb->setText(LangText(5200));
    ZurueckBitBtn->setText(LangText(6000));
    HilfeBitBtn->setText(LangText(6001));
    AbortBitBtn->setText(LangText(6002));
    WeiterBitBtn->setText(LangText(6003));
    ChkBurn->setText(LangText(5208));
    NeededLb->setText(LangText(5205));
    UsedLb->setText(LangText(5206));
}

// Runs in the constructor and again in FormShow, so that the title, names and hints match the
// language and wizard mode at the time of showing.
void TUVideoSelect::applyLanguage()
{
    // Without the first wizard page the ordinary caption is used.
    const bool archive = MakeWizzard && MakeWizzard->FKestrovianMode;
    setWindowTitle(deviceTitle(archive, ChosenTarget));
    AdvGlowButton1->setText(pick(kExpert));
    MP3Plrb->setText(pick(kPortableDevice));
    PCrb->setText(pick(kComputer));
    ResolutionLb->setText(pick(kResolutionLabel));
    // Renaming entries keeps every list's index (and starts no handler).
    const QSignalBlocker blockCd(CDcb);
    const QSignalBlocker blockDvd(DVDcb);
    const QSignalBlocker blockPortable(MP3Plcb);
    setEntries(DVDcb, { pick(kDvdEntries[0]), pick(kDvdEntries[1]) });
    setEntries(CDcb, { pick(kCdEntries[0]), pick(kCdEntries[1]), pick(kCdEntries[2]) });
    // Only the first portable entry is translated; the other seven show the same text in all
    // languages.
    MP3Plcb->setItemText(0, pick(kPortableEntry0));
    // Ordered by picture number to match kHints, from Internet to CD. This is not the order of the
    // grid rows, so m_devices could not be used for the pairing.
    const std::array<QToolButton*, 5> pictures { AdvOfficeImage1, AdvOfficeImage2, AdvOfficeImage3,
        AdvOfficeImage4, AdvOfficeImage5 };
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i]->setToolTip(pick(kHints[i]));
    }
}

// The clean state from which SelectDevice opens one device. Format lists are only disabled, so the
// choice in each row stays readable; the size lists share one cell and have to be hidden.
void TUVideoSelect::HideDeviceLists()
{
    for (QComboBox* list : m_formatLists) {
        list->setEnabled(false);
    }
    for (QComboBox* list : m_sizeLists) {
        list->hide();
    }
    ChkBurn->hide();
    ResolutionLb->hide();
}

// Radio buttons, pictures, the constructor and the preselection all come through here. It clears
// the page, opens the parts of the given device and passes the choice on. Each list keeps its
// index, so returning to a device brings back its last format. Null is ignored.
void TUVideoSelect::SelectDevice(QRadioButton* device)
{
    if (!device) {
        return;
    }
    // Must come before the branches: portableListChange and ChoiceToTarget look at which button is
    // checked, not at the device passed in.
    device->setChecked(true);
    HideDeviceLists();
    auto showSizes = [this](QComboBox* list) {
        list->show();
        list->raise();
        ResolutionLb->show();
    };
    if (device == CDrb) {
        CDcb->setEnabled(true);
        CDcb->raise();
        // Burning is offered for VCD and SVCD. The DivX entry gets a choice of frame size instead.
        ChkBurn->setVisible(CDcb->currentIndex() == 0 || CDcb->currentIndex() == 1);
        if (CDcb->currentIndex() == 2) {
            showSizes(ComboBox4);
        }
    } else if (device == DVDrb) {
        DVDcb->setEnabled(true);
        DVDcb->raise();
        // Only the DivX entry has a size to choose; with MPEG2 the row under the lists stays
        // empty.
        if (DVDcb->currentIndex() == 0) {
            showSizes(ComboBox3);
        }
    } else if (device == PCrb) {
        PCcb->setEnabled(true);
        PCcb->raise();
        showSizes(CbResolution);
    } else if (device == WEBrb) {
        WEBcb->setEnabled(true);
        WEBcb->raise();
        showSizes(ComboBox1);
    } else if (device == MP3Plrb) {
        MP3Plcb->setEnabled(true);
        MP3Plcb->raise();
        // This already ends in ChoiceToTarget, so for a portable device the call below passes the
        // same values a second time.
        portableListChange();
    }
    ChoiceToTarget();
}

void TUVideoSelect::cdListChange()
{
    // The list can change while another device is checked. Without this test its burn box or sizes
    // would then appear under the wrong device. ChoiceToTarget may still run, because it reads
    // only the checked device.
    if (CDrb->isChecked()) {
        const int entry = CDcb->currentIndex();
        ChkBurn->setVisible(entry == 0 || entry == 1);
        ComboBox4->setVisible(entry == 2);
        ResolutionLb->setVisible(entry == 2);
    }
    ChoiceToTarget();
}

void TUVideoSelect::dvdListChange()
{
    // Same guard as for the CD list: the shared size row belongs to the checked device.
    if (DVDrb->isChecked()) {
        const bool divx = DVDcb->currentIndex() == 0;
        ComboBox3->setVisible(divx);
        ResolutionLb->setVisible(divx);
    }
    ChoiceToTarget();
}

// Chooses between the 3GP sizes, the common sizes and a fixed size. For example, entry 3, the
// IPhone4, sets ComboBox2 to index 17 and hides it with its label, and ChoiceToTarget then passes
// 17 on from the hidden list.
void TUVideoSelect::portableListChange()
{
    if (MP3Plrb->isChecked()) {
        const int entry = MP3Plcb->currentIndex();
        const bool threeGp = entry == kPortable3gp;
        Cb3gpResolutions->setVisible(threeGp);
        ComboBox2->setVisible(!threeGp);
        ResolutionLb->show();
        // Devices with one frame size get it without a choice.
        int fixedSize = -1;
        // Entries 0, 5 and 7 keep -1 and leave the size to the user. The numbers are positions in
        // the common size list; 17 is the last of its 18 entries, so kSizeEntries must not become
        // smaller.
        switch (entry) {
        case 1:
        case 2:
            fixedSize = 10;
            break;
        case 3:
            fixedSize = 17;
            break;
        case 4:
            fixedSize = 16;
            break;
        case 6:
            fixedSize = 15;
            break;
        default:
            break;
        }
        if (fixedSize >= 0) {
            // Blocked because the change would start ChoiceToTarget through the signal, and the
            // call at the end does that anyway. The index stays when the user moves on: going from
            // entry 3 to entry 0 shows the list again, still at 17.
            const QSignalBlocker block(ComboBox2);
            ComboBox2->setCurrentIndex(fixedSize);
            ComboBox2->hide();
            Cb3gpResolutions->hide();
            ResolutionLb->hide();
        }
    }
    ChoiceToTarget();
}

// The one place where this page's choice reaches the format page. It finds the lists of the
// checked device, writes size, norm and audio rate, and then selects the target by name. Without a
// format page it does nothing, and ChosenTarget and the title stay as they were.
void TUVideoSelect::ChoiceToTarget()
{
    if (!DVDWizardForm) {
        return;
    }
    // Done before any value is written, so that size estimates sent in response reach this page.
    attachFormatPage();
    const QStringList* targets = nullptr;
    QComboBox* formats = nullptr;
    QComboBox* sizes = nullptr;
    if (CDrb->isChecked()) {
        targets = &kCdTargets;
        formats = CDcb;
        sizes = ComboBox4;
    } else if (DVDrb->isChecked()) {
        targets = &kDvdTargets;
        formats = DVDcb;
        sizes = ComboBox3;
    } else if (PCrb->isChecked()) {
        targets = &kPcTargets;
        formats = PCcb;
        sizes = CbResolution;
    } else if (WEBrb->isChecked()) {
        targets = &kWebTargets;
        formats = WEBcb;
        sizes = ComboBox1;
    } else if (MP3Plrb->isChecked()) {
        targets = &kPortableTargets;
        formats = MP3Plcb;
        sizes = ComboBox2;
    }
    // targets stays null when no device is checked, and formats is then null too, so the null test
    // has to come first. The index is -1 when a list has no selection.
    if (!targets || formats->currentIndex() < 0 || formats->currentIndex() >= targets->size()) {
        return;
    }
    // With the PC checked and entry 1 chosen this is MP4; with the portable device and entry 4 it
    // is IPAD.
    const QString name = targets->at(formats->currentIndex());
    // 3GP has its own sizes, so its index goes to the matching list on the format page. The same
    // number in CbResolution would mean a different entry.
    if (formats == MP3Plcb && formats->currentIndex() == kPortable3gp) {
        DVDWizardForm->Cb3gpResolutions->setCurrentIndex(Cb3gpResolutions->currentIndex());
    } else {
        // The index is passed even when the list is hidden; the fixed sizes of the portable
        // devices depend on that.
        DVDWizardForm->CbResolution->setCurrentIndex(sizes->currentIndex());
    }
    (PalRadioButton->isChecked() ? DVDWizardForm->PalRadioButton : DVDWizardForm->NTSCRadioButton)
        ->setChecked(true);
    // Written before SelectTarget, which receives nothing but the name, so the format page already
    // holds the new settings when the target changes.
    DVDWizardForm->audioBitrateKbps = audioBitrateKbps();
    ChosenTarget = name;
    setWindowTitle(deviceTitle(MakeWizzard && MakeWizzard->FKestrovianMode, ChosenTarget));
    // Raised just for the length of the call, so that the format page can tell a choice coming
    // from here from one made on itself. It must be lowered again on every way out.
    DVDWizardForm->DrivenByDevicePage = true;
    DVDWizardForm->SelectTarget(name);
    DVDWizardForm->DrivenByDevicePage = false;
}

// Reads the number from the visible text, so "192" gives 192; an empty selection gives 0.
int TUVideoSelect::audioBitrateKbps() const
{
    return CbAudioBitrate->currentText().toInt();
}

// Can be called as often as needed: m_attached remembers the connected page, and a repeated call
// returns at once. Without that test each change of a list would add another set of connections,
// and one export would run the handler many times.
void TUVideoSelect::attachFormatPage()
{
    if (!DVDWizardForm || m_attached == DVDWizardForm) {
        return;
    }
    if (m_attached) {
        disconnect(m_attached, nullptr, this, nullptr);
    }
    m_attached = DVDWizardForm;
    connect(DVDWizardForm, &TDVDWizardForm::sizeEstimated, VilmoraSizeEdit, &QLineEdit::setText);
    connect(DVDWizardForm, &TDVDWizardForm::freeSpaceRead, FreeDiskEdit, &QLineEdit::setText);
    // An export started from the format page (here or from the expert
    // settings) ends both wizard pages, the first one with the result OK.
    connect(DVDWizardForm, &TDVDWizardForm::startExport, this, [this] {
        // False when the export came through WeiterBitBtnClick, which has accepted this dialog
        // before. It is true when the export starts from the expert settings while this page is
        // still open.
        if (isVisible()) {
            accept();
        }
        if (MakeWizzard) {
            MakeWizzard->done(QDialog::Accepted);
        }
    });
}

// The page is filled before the base class handles the event, so it appears with current values.
void TUVideoSelect::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Brings the page up to date on showing: burn box and free space from the format page, then
// picture and texts, then the device chosen on the first wizard page.
void TUVideoSelect::FormShow()
{
    if (DVDWizardForm) {
        // Comes before ReadDriveSpace so that a freeSpaceRead signal sent from there already finds
        // this page connected.
        attachFormatPage();
        ChkBurn->setChecked(DVDWizardForm->ChkBurn->isChecked());
        DVDWizardForm->ReadDriveSpace();
        DVDWizardForm->FreeDiskEdit->setText(FormatMegabytes(DVDWizardForm->DriveFreeMB));
        // Copied from the format page's field, so both pages show the same formatted number
        // whether or not a signal came.
        FreeDiskEdit->setText(DVDWizardForm->FreeDiskEdit->text());
        DVDWizardForm->close();
    }
    // A path that cannot be loaded gives a null pixmap, which leaves the side picture empty.
    SideImage->setPixmap(QPixmap(FSidePicture));
    applyLanguage();
    preselectDevice();
    // The first choice is repeated once shortly after showing, when every
    // page has settled.
    Timer1->start();
}

// Carries the choice of the first wizard page over to a device row: RbPortable opens the portable
// row, DVDRadioButton the CD row and rbUTube the Internet row. With none of them checked, or
// without that page, the current device stays.
void TUVideoSelect::preselectDevice()
{
    if (!MakeWizzard) {
        return;
    }
    if (MakeWizzard->RbPortable->isChecked()) {
        SelectDevice(MP3Plrb);
    } else if (MakeWizzard->DVDRadioButton->isChecked()) {
        SelectDevice(CDrb);
    } else if (MakeWizzard->rbUTube->isChecked()) {
        SelectDevice(WEBrb);
    }
}

// Ends this page and hands over to the format page. The order matters: the last choice is passed
// on, the windows are hidden, the dialog is accepted, and only then does the format page continue.
void TUVideoSelect::WeiterBitBtnClick()
{
    // The user's choice stands; the pending preselection must not undo it.
    Timer1->stop();
    // Needed even if no list was touched, because a change between PAL and NTSC has not been
    // passed on until now.
    ChoiceToTarget();
    // Without a format page there is nothing to continue with, so the dialog stays open.
    if (!DVDWizardForm) {
        return;
    }
    DVDWizardForm->DrivenByDevicePage = true;
    if (MakeWizzard) {
        MakeWizzard->hide();
    }
    hide();
    // Lets the two windows disappear from the screen before the format page starts its work.
    // Waiting events are handled here, which is why the timer has to be stopped beforehand.
    QCoreApplication::processEvents();
    accept();
    DVDWizardForm->DrivenByDevicePage = false;
    // Called last, with the flag lowered and this dialog already accepted. If an export starts
    // now, the startExport handler skips accept and only finishes MakeWizzard.
    DVDWizardForm->WeiterBitBtnClick();
}

// A hook set in showFormatHelp replaces the built-in help completely. Otherwise the help window
// lives on the stack and is gone when exec returns, so its picture and mode must be set before
// that call.
void TUVideoSelect::helpClick()
{
    if (showFormatHelp) {
        showFormatHelp();
        return;
    }
    TFFormathelp help(this);
    help.FSidePicture = FSidePicture;
    help.FKestrovianMode = MakeWizzard && MakeWizzard->FKestrovianMode;
    help.exec();
}

void TUVideoSelect::expertClick()
{
    if (DVDWizardForm) {
        attachFormatPage();
        // The format page is a separate window, so this page is made its owner before it opens.
        // exec then waits until the expert settings are closed; an export started there closes
        // this page through startExport.
        SetWindowOwner(DVDWizardForm, this);
        DVDWizardForm->exec();
    }
}

} // namespace vx
