/*
 * Lets the user choose an export target, norm, frame size, codec and quality, and turns those
 * choices into an ExportFormat for the export run. A radio button's tool tip holds its target
 * name; a click stores it in TargetName, resets the shared controls and then applies that target's
 * presets. The combo box indexes are the common currency: presets set them, settings store them,
 * and both the size estimate and the export format read them. Diskspace has to follow a change of
 * these, since it recomputes the estimate from the widgets as they stand. The next button checks
 * target, compression and disk space in turn, writes the picture list and emits startExport.
 */
#include "composer/DVDWizardForm.h"

#include "common/FileError.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/FormatHelpForm.h"
#include "show/ShowFiles.h"
#include "show/ShowModel.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"
#include "video/EncodingBackends.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx {

namespace {

using L = LanguageLiterals;

// The position in this list is what counts, not the text: ApplyTargetPresets selects entries by
// number (11 is VCD PAL, 15 is PSP), the settings store the index and ExportFormat carries it as
// resolutionIndex. Inserting or reordering entries shifts all of these, so a new size belongs at
// the end unless those numbers change with it.
const QStringList kResolutions {
    QStringLiteral("HD 1080p 1920 x 1080 - best for HD Video"),
    QStringLiteral("HD 1080p 1440 × 1080"),
    QStringLiteral("HD 720p 1280 x 720"),
    QStringLiteral("HD 720p 960 × 720"),
    QStringLiteral("SD 720 x 576 - best for PAL DVD"),
    QStringLiteral("SD 720 x 480"),
    QStringLiteral("SD 704 × 576 - best for NTSC DVD"),
    QStringLiteral("SD 704 × 480"),
    QStringLiteral("SD 544 × 480"),
    QStringLiteral("SD 512 x 384"),
    QStringLiteral("SD 320 x 240"),
    QStringLiteral("VCD PAL 352 x 288"),
    QStringLiteral("VCD NTSC 352 x 240"),
    QStringLiteral("SVCD PAL 576 x 480"),
    QStringLiteral("SVCD NTSC 480 x 480"),
    QStringLiteral("PSP 480 x 272"),
    QStringLiteral("iPAD 640 x 480"),
    QStringLiteral("iPhone4 960 x 640"),
    QStringLiteral("SD 160 x 128 some MP4 Players"),
    QStringLiteral("SD 400 x 240 some MP4 Players"),
};

// Resolution entries 0, 4 and 6 in the languages that rename them (English
// keeps the entries above).
const L kResolution0 { .german = QStringLiteral("HD 1080p 1920 x 1080 – Beste Auflösung für HD"),
    .english = kResolutions[0],
    .italian = QStringLiteral("HD 1080p 1920 x 1080 – migliore per HD"),
    .spanish = QStringLiteral("HD 1080p 1920 x 1080 – los mejores para HD"),
    .french = QStringLiteral("HD 1080p 1920 x 1080 - meilleur pour HD") };
// The English text is read from kResolutions while the constants are being initialised. Within one
// source file that runs from top to bottom, so kResolutions has to stay above these three.
const L kResolution4 { .german = QStringLiteral("SD 720 x 576 - Beste Auflösung für PAL DVD"),
    .english = kResolutions[4],
    .italian = QStringLiteral("SD 720 x 576 - i migliori per i PAL DVD"),
    .spanish = QStringLiteral("SD 720 x 576 - el mejor para PAL DVD"),
    .french = QStringLiteral("SD 720 x 576 – meilleur pour PAL DVD") };
const L kResolution6 { .german = QStringLiteral("SD 704 × 576 - Beste Auflösung für NTSC DVD"),
    .english = kResolutions[6],
    .italian = QStringLiteral("SD 704 × 576 - i migliori per i NTSC DVD"),
    .spanish = QStringLiteral("SD 704 × 576 - el mejor para NTSC DVD"),
    .french = QStringLiteral("SD 704 × 576 - meilleur pour PAL DVD") };

// The index travels as threeGpIndex into the size estimate and the export format, so the order
// matters here as well. The list starts out on entry 2, 176x144.
const QStringList kThreeGpSizes { QStringLiteral("3GP 1408x1152"), QStringLiteral("3GP 704x576"),
    QStringLiteral("3GP 176x144"), QStringLiteral("3GP 128x96") };

// ApplyTargetPresets picks from this list by number: 0 VCD, 1 SVCD, 2 DVD, 3 3GP, 4 AVI, 5 FLV, 6
// iPod, 8 MP4, 9 PSP, 12 SWF, 13 WMV. The iPad target shares entry 6 with the iPod.
const QStringList kFormats { "VCD", "SVCD", "DVD", "3GP", "AVI", "FLV", "iPod", "MOV", "MP4", "PSP", "RM10",
    "RM20", "SWF", "WMV", "OGG" };

// Ordered from best to worst in step with CodecQuality, which maps index 0 to 10000 and index 4 to
// 4000. The loop in applyLanguage runs to 5, so a further word needs changes in three places.
const L kQuality[5] = {
    { .german = "Höchste",
        .english = "Highest",
        .italian = "Più alto",
        .spanish = "Más alto",
        .french = "Plus haut" },
    { .german = "Sehr hoch",
        .english = "Very High",
        .italian = "Più alto di tutti",
        .spanish = "Muy alta",
        .french = "Très haut" },
    { .german = "Hoch", .english = "High", .italian = "Alto", .spanish = "Alto", .french = "Haut" },
    { .german = "Mittel", .english = "Medium", .italian = "Medium", .spanish = "Medio", .french = "Medium" },
    { .german = "Niedrig", .english = "Low", .italian = "Basso", .spanish = "Bajo", .french = "Bas" },
};

// Text of entry 0 in the codec list. The code recognises the uncompressed choice by an index of 0
// or less, not by this text, so it can be translated freely.
const L kNoCompression { .german = QStringLiteral("Keine Kompression"),
    .english = QStringLiteral("No Compression"),
    .italian = QStringLiteral("Nessuna compressione"),
    .spanish = QStringLiteral("Sin compresión"),
    .french = QStringLiteral("Pas de Compression") };

const L kAviCaption { .german
    = QStringLiteral("HD/SD Vilmora für DivX-Player/HDD-Player oder PC erstellen (vfw Codecs)"),
    .english = QStringLiteral("Create HD/SD Brindelux for DivX-Player/HDD-Player or PC (vfw Codecs)"),
    .italian = QStringLiteral("Crea HD / SD Brindelux per DivX-Player/HDD-Player o PC (vfw Codecs)"),
    .spanish = QStringLiteral("Crear HD / SD Presentación para DivX-Player/HDD-Player o PC (vfw Codecs)"),
    .french = QStringLiteral("Créer HD / SD Diaporama pour DivX-Player/HDD-Player ou PC (vfw Codecs)") };

// Asked as an Ok/Cancel question by WeiterBitBtnClick when the AVI target is chosen without a
// codec.
const L kNoCompressionNote { .german
    = QStringLiteral(
        "Anmerkung: Ohne Kompression wird das Audio nicht hinzugefügt und die Videodatei wird sehr groß!"),
    .english
    = QStringLiteral("Note: Without Compression, Audio will not be added and the video file will grow extremely large!"),
    .italian
    = QStringLiteral("Nota: senza compressione, audio non verranno aggiunti e videofile crescerà molto!"),
    .spanish
    = QStringLiteral("Nota: Sin Compresión de Audio no se añadirán y videofile crecerán extremadamente!"),
    .french = QStringLiteral(
        "Note: Sans Compression, Audio ne sera pas ajoutée et Videofile sera extrêmement grandir!") };

const L kFrameCaption {
    .german = "Format", .english = "Format", .italian = "Formato", .spanish = "Formato", .french = "Format"
};
const L kResolutionLabel { .german = QStringLiteral("Auflösung:"),
    .english = QStringLiteral("Resolution:"),
    .italian = QStringLiteral("Resolution:"),
    .spanish = QStringLiteral("Resolución:"),
    .french = QStringLiteral("Résolution:") };
const L kCodecLabel { .german = QStringLiteral("Verwendeter Codec:"),
    .english = QStringLiteral("Used Codec:"),
    .italian = QStringLiteral("Usato Codec:"),
    .spanish = QStringLiteral("Codec usado:"),
    .french = QStringLiteral("Codec utilisé:") };
const L kQualityLabel { .german = QStringLiteral("Videoqualität:"),
    .english = QStringLiteral("Quality of Video:"),
    .italian = QStringLiteral("Qualità del video:"),
    .spanish = QStringLiteral("Calidad de Vídeo:"),
    .french = QStringLiteral("Qualité de la vidéo:") };
const L kFindCodecs { .german = QStringLiteral("Codec laden"),
    .english = QStringLiteral("Load Codec"),
    .italian = QStringLiteral("Carico Codec"),
    .spanish = QStringLiteral("Codec de carga"),
    .french = QStringLiteral("Chargement Codec") };
const L kCodecSettings { .german = QStringLiteral("Codec Optionen"),
    .english = QStringLiteral("Codec Options"),
    .italian = QStringLiteral("Codec Opzioni"),
    .spanish = QStringLiteral("Opciones de Codec"),
    .french = QStringLiteral("Codec Réglages") };
const L kPopupDivx { .german
    = QStringLiteral("DivX (Die meisten DivX Player können dieses Format abspielen)"),
    .english = QStringLiteral("DivX"),
    .italian = QStringLiteral("DivX (DivX più giocatori possono giocare questo)"),
    .spanish = QStringLiteral("DivX (DivX mayoría de los jugadores pueden jugar a este)"),
    .french = QStringLiteral("DivX (la plupart des DivX Joueurs peuvent jouer)") };
const L kPopupXvid { .german = QStringLiteral("Xvid (Nicht jeder DivX Player kann dieses Format abspielen)"),
    .english = QStringLiteral("Xvid"),
    .italian = QStringLiteral("Xvid (non tutti i giocatori possono giocare questa DivX)"),
    .spanish = QStringLiteral("Xvid (no todos los jugadores pueden jugar a este DivX)"),
    .french = QStringLiteral("Xvid (pas tous les DivX joueurs peuvent jouer)") };
const QString kPopupFfdshowGerman
    = QStringLiteral("Ffdshow (Nur für erfahrene Nutzer, kann nicht auf DVD Playern abgespielt werden)");
const QString kPopupX264German
    = QStringLiteral("x264 (Nur für erfahrene Nutzer, kann nicht auf DVD Playern abgespielt werden)");

QString pick(const L& literals)
{
    return pickByLanguage(CurrentLanguage(), literals);
}

// Targets whose preset fixes the frame size.
bool presetFixesResolution(const QString& target)
{
    // These are the targets that ApplyTargetPresets handles through its fixed helper, and the two
    // must stay in step. FormShow puts the earlier resolution back for a target not listed here,
    // which would undo a preset. The comparison is case sensitive and uses the tool tip spelling,
    // so IPOD matches and iPod does not.
    static const QStringList fixed { "VCD", "SVCD", "DVD", "PSP", "IPOD", "IPAD" };
    return fixed.contains(target);
}

} // namespace

// Works on a copy of the English list and replaces entries 0, 4 and 6 in place. The count and
// order stay those of CbResolution, so an index means the same size in both.
QStringList TDVDWizardForm::ResolutionEntries()
{
    QStringList entries = kResolutions;
    // A language without its own words keeps the English entries.
    auto rename = [&entries](int index, const L& literals) {
        const QString text = pick(literals);
        if (!text.isEmpty()) {
            entries[index] = text;
        }
    };
    rename(0, kResolution0);
    rename(4, kResolution4);
    rename(6, kResolution6);
    return entries;
}

QStringList TDVDWizardForm::ThreeGpSizes()
{
    return kThreeGpSizes;
}

// Maps the position in the quality list to the value passed on as aviQuality: index 1 gives 9000,
// index 3 gives 6000. Index 0 has no case of its own and takes the default, as do -1 (nothing
// selected) and numbers past the list, so an unexpected index yields the highest quality.
int CodecQuality(int qualityIndex)
{
    switch (qualityIndex) {
    case 1:
        return 9000;
    case 2:
        return 8000;
    case 3:
        return 6000;
    case 4:
        return 4000;
    default:
        return 10000;
    }
}

// The widgets must exist before setTexts runs, because it writes to them without null checks.
TDVDWizardForm::TDVDWizardForm(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("DVDWizardForm"));
    buildWidgets();
    setTexts();
    resize(560, 468);
}

// Creates the widgets, lays them out and connects them. Most captions are left blank here and come
// from setTexts, which can then run again for another language without rebuilding anything.
void TDVDWizardForm::buildWidgets()
{
    // Returns the widget it was given with its own type, so that creating, naming and assigning
    // fit in one expression.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto* outer = new QHBoxLayout(this);
    SideImage = named(new QLabel(this), "SideImage");
    SideImage->setAlignment(Qt::AlignTop);
    outer->addWidget(SideImage);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);

    QuestionLb = named(new QLabel(this), "QuestionLb");
    QuestionLb->setWordWrap(true);
    QFont bold = QuestionLb->font();
    bold.setBold(true);
    QuestionLb->setFont(bold);
    column->addWidget(QuestionLb);

    // The targets, each carrying its target name in its hint.
    auto* targets = new QGridLayout;
    targets->setVerticalSpacing(2);
    struct TargetDef {
        QRadioButton* TDVDWizardForm::*member;
        const char* name;
        const char* target;
    };
    // Pairs a member pointer with the object name and target name, so one loop can create the
    // buttons and still fill the individual members. The target names are the strings
    // ApplyTargetPresets compares against; a new one without a branch there gets no preset.
    const TargetDef defs[] = {
        { &TDVDWizardForm::VCDRadioButton, "VCDRadioButton", "VCD" },
        { &TDVDWizardForm::SVCDRadioButton, "SVCDRadioButton", "SVCD" },
        { &TDVDWizardForm::DVDRadiobutton, "DVDRadiobutton", "DVD" },
        { &TDVDWizardForm::DivxRadiobutton, "DivxRadiobutton", "DIVX4" },
        { &TDVDWizardForm::MP4RadioButton, "MP4RadioButton", "MP4" },
        { &TDVDWizardForm::GP3RadioButton, "GP3RadioButton", "3GP" },
        { &TDVDWizardForm::FLVRadioButton, "FLVRadioButton", "FLV" },
        { &TDVDWizardForm::IPADRadioButton, "IPADRadioButton", "IPAD" },
        { &TDVDWizardForm::IPODRadioButton, "IPODRadioButton", "IPOD" },
        { &TDVDWizardForm::SWFRadioButton, "SWFRadioButton", "SWF" },
        { &TDVDWizardForm::wmvRadioButton, "wmvRadioButton", "WMV" },
        { &TDVDWizardForm::PSPRadioButton, "PSPRadioButton", "PSP" },
    };
    // VCD and SVCD have long captions and a row each; the others share rows.
    int row = 0;
    int col = 0;
    for (const TargetDef& def : defs) {
        auto* button = named(new QRadioButton(this), def.name);
        // The tool tip is data, not just a hint: TargetRadioClick, SelectTarget and checkedTarget
        // read the target name back from it. Translating or rewording it would change the target
        // that gets exported.
        button->setToolTip(QLatin1String(def.target));
        this->*def.member = button;
        m_targets.push_back(button);
        // VCD takes row 0 and SVCD row 1, each spanning five columns. The remaining ten fill rows
        // 2 and 3 with five each; after the last one col wraps to 0 and row is 4, so RbHDVideo
        // below lands in row 5.
        if (row < 2) {
            targets->addWidget(button, row++, 0, 1, 5);
        } else {
            targets->addWidget(button, row, col);
            if (++col == 5) {
                col = 0;
                ++row;
            }
        }
        // The clicked signal comes from user clicks and not from setChecked. Code that checks a
        // button itself, as SelectTarget does, therefore has to call the handler as well.
        connect(button, &QRadioButton::clicked, this, [this, button] { TargetRadioClick(button); });
    }
    // Has the same parent as the target buttons and so excludes them automatically, but it is not
    // in m_targets. Loops over m_targets miss it, which is why the methods that look for the
    // checked target test it separately.
    RbHDVideo = named(new QRadioButton(this), "RbHDVideo");
    RbHDVideo->setToolTip(QStringLiteral("DIVX"));
    targets->addWidget(RbHDVideo, row + 1, 0, 1, 5);
    connect(RbHDVideo, &QRadioButton::clicked, this, &TDVDWizardForm::RbHDVideoClick);
    // Checks the button without emitting clicked, so no presets are applied at this point;
    // FormShow applies them when the dialog is shown.
    VCDRadioButton->setChecked(true);
    column->addLayout(targets);

    // The norm has its own group of radio buttons.
    auto* normBox = new QWidget(this);
    // Radio buttons exclude each other among the children of one parent. Without this extra
    // widget, choosing PAL or NTSC would uncheck the chosen target.
    auto* norm = new QHBoxLayout(normBox);
    norm->setContentsMargins(0, 0, 0, 0);
    PalRadioButton = named(new QRadioButton(QStringLiteral("PAL (Europe)"), normBox), "PalRadioButton");
    NTSCRadioButton
        = named(new QRadioButton(QStringLiteral("NTSC (USA, Japan)"), normBox), "NTSCRadioButton");
    PalRadioButton->setChecked(true);
    norm->addWidget(PalRadioButton);
    norm->addWidget(NTSCRadioButton);
    norm->addStretch(1);
    column->addWidget(normBox);
    // A change of norm can move the preset size: with VCD as the target, going from PAL to NTSC
    // moves the resolution from entry 11 to entry 12.
    connect(PalRadioButton, &QRadioButton::clicked, this, &TDVDWizardForm::ApplyTargetPresets);
    connect(NTSCRadioButton, &QRadioButton::clicked, this, &TDVDWizardForm::ApplyTargetPresets);

    // No member keeps this box; applyLanguage finds it by this object name to set its title, and
    // skips the title if the name no longer matches.
    auto* frame = named(new QGroupBox(this), "FormatGroupBox");
    auto* grid = new QGridLayout(frame);
    grid->setVerticalSpacing(3);
    ResolutionLb = named(new QLabel(frame), "ResolutionLb");
    CbResolution = named(new QComboBox(frame), "CbResolution");
    CbResolution->addItems(kResolutions);
    CbResolution->setCurrentIndex(0);
    Cb3gpResolutions = named(new QComboBox(frame), "Cb3gpResolutions");
    Cb3gpResolutions->addItems(kThreeGpSizes);
    Cb3gpResolutions->setCurrentIndex(2);
    Cb3gpResolutions->hide();
    grid->addWidget(ResolutionLb, 0, 0);
    grid->addWidget(CbResolution, 0, 1, 1, 2);
    // Shares the grid cell with CbResolution. ApplyTargetPresets shows one of the two and hides
    // the other.
    grid->addWidget(Cb3gpResolutions, 0, 1, 1, 2);
    CodecLb = named(new QLabel(frame), "CodecLb");
    CbCodecs = named(new QComboBox(frame), "CbCodecs");
    BtnCodecSettings = named(new QPushButton(frame), "BtnCodecSettings");
    grid->addWidget(CodecLb, 1, 0);
    grid->addWidget(CbCodecs, 1, 1);
    grid->addWidget(BtnCodecSettings, 1, 2);
    QualityLb = named(new QLabel(frame), "QualityLb");
    CbCodecQual = named(new QComboBox(frame), "CbCodecQual");
    for (const L& word : kQuality) {
        // The German words are placeholders that fix the number of entries; applyLanguage
        // overwrites the text in place, which leaves the selection alone.
        CbCodecQual->addItem(word.german);
    }
    CbCodecQual->setCurrentIndex(0);
    BtnFindCodecs = named(new QPushButton(frame), "BtnFindCodecs");
    grid->addWidget(QualityLb, 2, 0);
    grid->addWidget(CbCodecQual, 2, 1);
    grid->addWidget(BtnFindCodecs, 2, 2);
    grid->setColumnStretch(1, 1);
    column->addWidget(frame);

    PopupWebCodecs = named(new QMenu(this), "PopupWebCodecs");
    QAction* divx = PopupWebCodecs->addAction(QStringLiteral("DivX"));
    divx->setObjectName(QStringLiteral("DivX"));
    QAction* xvid = PopupWebCodecs->addAction(QStringLiteral("Xvid"));
    xvid->setObjectName(QStringLiteral("Xvid"));
    // The separator counts as an action and takes position 2, so applyLanguage addresses the four
    // codec entries as 0, 1, 3 and 4.
    PopupWebCodecs->addSeparator();
    PopupWebCodecs->addAction(QStringLiteral("Ffdshow"))->setObjectName(QStringLiteral("Ffdshow"));
    PopupWebCodecs->addAction(QStringLiteral("x264"))->setObjectName(QStringLiteral("x264"));
    connect(divx, &QAction::triggered, this, [this] { ShellOpenDocument(divxWebAddress); });
    connect(xvid, &QAction::triggered, this, [this] { ShellOpenDocument(xvidWebAddress); });

    ChkBurn = named(new QCheckBox(this), "ChkBurn");
    // The tick and the enabled state are separate: the presets switch the enabled state by target,
    // while the tick keeps the user's wish even when the box is greyed out.
    ChkBurn->setChecked(true);
    column->addWidget(ChkBurn);

    auto* space = new QGridLayout;
    NeededLb = named(new QLabel(this), "NeededLb");
    VilmoraSizeEdit = named(new QLineEdit(this), "VilmoraSizeEdit");
    UsedLb = named(new QLabel(this), "UsedLb");
    FreeDiskEdit = named(new QLineEdit(this), "FreeDiskEdit");
    VilmoraSizeEdit->setReadOnly(true);
    FreeDiskEdit->setReadOnly(true);
    space->addWidget(NeededLb, 0, 0);
    space->addWidget(VilmoraSizeEdit, 0, 1);
    space->addWidget(UsedLb, 0, 2);
    space->addWidget(FreeDiskEdit, 0, 3);
    column->addLayout(space);

    // A hidden box that holds the format number chosen by ApplyTargetPresets; the user does not
    // operate it. It starts on entry 4, AVI.
    grpFormats = named(new QComboBox(this), "grpFormats");
    grpFormats->addItems(kFormats);
    grpFormats->setCurrentIndex(4);
    grpFormats->hide();

    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    ZurueckBitBtn = named(new QPushButton(this), "ZurueckBitBtn");
    HilfeBitBtn = named(new QPushButton(this), "HilfeBitBtn");
    AbortBitBtn = named(new QPushButton(this), "AbortBitBtn");
    WeiterBitBtn = named(new QPushButton(this), "WeiterBitBtn");
    for (QPushButton* b : { ZurueckBitBtn, HilfeBitBtn, AbortBitBtn, WeiterBitBtn }) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of these, for instance starting the export from a combo box.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // The stretch goes in after the first button, so ZurueckBitBtn stays at the left edge and the
    // other three move to the right.
    buttons->insertStretch(1, 1);
    column->addLayout(buttons);

    // The activated signal reports choices made by the user, not setCurrentIndex calls. Presets
    // can therefore move the lists without a size calculation for each step, and the code that
    // applies them calls Diskspace once at the end.
    connect(CbResolution, &QComboBox::activated, this, &TDVDWizardForm::Diskspace);
    connect(Cb3gpResolutions, &QComboBox::activated, this, &TDVDWizardForm::Diskspace);
    connect(CbCodecs, &QComboBox::activated, this, &TDVDWizardForm::codecChanged);
    connect(CbCodecQual, &QComboBox::activated, this, &TDVDWizardForm::qualityChanged);
    connect(BtnCodecSettings, &QPushButton::clicked, this, &TDVDWizardForm::codecSettingsClick);
    connect(BtnFindCodecs, &QPushButton::clicked, this, [this] { PopupWebCodecs->popup(QCursor::pos()); });
    // Closes just this dialog, whereas AbortBitBtn goes through cancel, which also calls
    // closeWizard.
    connect(ZurueckBitBtn, &QPushButton::clicked, this, &QDialog::close);
    connect(AbortBitBtn, &QPushButton::clicked, this, &TDVDWizardForm::cancel);
    connect(HilfeBitBtn, &QPushButton::clicked, this, [this] {
        TFFormathelp help(this);
        help.FSidePicture = FSidePicture;
        help.FKestrovianMode = model && model->FKestrovianMode;
        help.exec();
    });
    connect(WeiterBitBtn, &QPushButton::clicked, this, &TDVDWizardForm::WeiterBitBtnClick);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] {
        if (OpenHelp) {
            OpenHelp();
        }
    });

    // Until a target is chosen, the codec controls belong to the AVI choice.
    CbCodecs->setEnabled(false);
    CbResolution->setEnabled(false);
    setCodecButtonsEnabled(false);
    // Nothing is selected in the list yet, so this first fill ends on entry 0, no compression.
    FillCodecList();
}

// Runs at construction and again at the end of FormShow, so a language changed in between takes
// effect the next time the dialog is shown.
void TDVDWizardForm::setTexts()
{
    setWindowTitle(LangText(5207));
    QuestionLb->setText(LangText(5200));
    ZurueckBitBtn->setText(LangText(6000));
    HilfeBitBtn->setText(LangText(6001));
    AbortBitBtn->setText(LangText(6002));
    WeiterBitBtn->setText(LangText(6003));
    VCDRadioButton->setText(LangText(5201));
    SVCDRadioButton->setText(LangText(5202));
    // The other targets go by the names of their formats and devices.
    DVDRadiobutton->setText(QStringLiteral("DVD"));
    DivxRadiobutton->setText(QStringLiteral("DivX4"));
    MP4RadioButton->setText(QStringLiteral("MP4"));
    GP3RadioButton->setText(QStringLiteral("3GP"));
    FLVRadioButton->setText(QStringLiteral("FLV"));
    IPADRadioButton->setText(QStringLiteral("iPad"));
    IPODRadioButton->setText(QStringLiteral("iPod"));
    SWFRadioButton->setText(QStringLiteral("SWF"));
    wmvRadioButton->setText(QStringLiteral("WMV"));
    PSPRadioButton->setText(QStringLiteral("PSP"));
    ChkBurn->setText(LangText(5208));
    NeededLb->setText(LangText(5205));
    UsedLb->setText(LangText(5206));
    applyLanguage();
}

// Replaces texts in place instead of refilling the lists, because clearing a combo box would lose
// its selection. German is read directly from the literals; other languages go through pick.
void TDVDWizardForm::applyLanguage()
{
    const bool german = IsGerman();
    RbHDVideo->setText(german ? kAviCaption.german : pick(kAviCaption));
    if (auto* frame = findChild<QGroupBox*>(QStringLiteral("FormatGroupBox"))) {
        frame->setTitle(german ? kFrameCaption.german : pick(kFrameCaption));
    }
    auto text = [german](const L& literals) { return german ? literals.german : pick(literals); };
    ResolutionLb->setText(text(kResolutionLabel));
    CodecLb->setText(text(kCodecLabel));
    QualityLb->setText(text(kQualityLabel));
    BtnFindCodecs->setText(text(kFindCodecs));
    BtnCodecSettings->setText(text(kCodecSettings));
    // The quality words keep the chosen entry.
    for (int i = 0; i < 5; ++i) {
        CbCodecQual->setItemText(i, text(kQuality[i]));
    }
    CbResolution->setItemText(0, text(kResolution0));
    CbResolution->setItemText(4, text(kResolution4));
    CbResolution->setItemText(6, text(kResolution6));
    // Addressed by position, with the separator at 2; adding or moving a menu entry in
    // buildWidgets means changing these numbers too.
    const QList<QAction*> actions = PopupWebCodecs->actions();
    actions[0]->setText(text(kPopupDivx));
    actions[1]->setText(text(kPopupXvid));
    actions[3]->setText(german ? kPopupFfdshowGerman : QStringLiteral("Ffdshow"));
    actions[4]->setText(german ? kPopupX264German : QStringLiteral("x264"));
    if (CbCodecs->count() > 0) {
        CbCodecs->setItemText(0, text(kNoCompression));
    }
}

// Checks each index against its list before using it. The codec list depends on the compressors
// found on this machine, so a stored 5 may lie beyond a list of three; the current selection then
// stays as it is.
void TDVDWizardForm::LoadSettings(const ProgramSettings& settings)
{
    if (settings.cbCodecs >= 0 && settings.cbCodecs < CbCodecs->count()) {
        CbCodecs->setCurrentIndex(settings.cbCodecs);
    }
    if (settings.cbCodecQual >= 0 && settings.cbCodecQual < CbCodecQual->count()) {
        CbCodecQual->setCurrentIndex(settings.cbCodecQual);
    }
    if (settings.cbResolution >= 0 && settings.cbResolution < CbResolution->count()) {
        CbResolution->setCurrentIndex(settings.cbResolution);
    }
    ChkBurn->setChecked(settings.dvdWizardFormChkBurn);
}

// Stores plain positions. An empty selection is written as -1, which LoadSettings ignores.
void TDVDWizardForm::StoreSettings(ProgramSettings& settings) const
{
    settings.cbCodecs = CbCodecs->currentIndex();
    settings.cbCodecQual = CbCodecQual->currentIndex();
    settings.cbResolution = CbResolution->currentIndex();
    settings.dvdWizardFormChkBurn = ChkBurn->isChecked();
}

void TDVDWizardForm::setCodecButtonsEnabled(bool enabled)
{
    BtnCodecSettings->setEnabled(enabled);
    BtnFindCodecs->setEnabled(enabled);
}

// Brings the controls to a common starting point, from which ApplyTargetPresets enables what the
// target allows. It has to run first: going from VCD to MP4 without it would leave the burn box
// enabled and the quality list locked.
void TDVDWizardForm::commonTargetState()
{
    ChkBurn->setEnabled(false);
    CbCodecs->setEnabled(false);
    CbResolution->setEnabled(false);
    CbCodecQual->setEnabled(true);
    Cb3gpResolutions->hide();
}

// Handles a click on a target button and is also called by FormShow. When DrivenByDevicePage is
// set, TargetName stays as it was, since the choice was made elsewhere; TargetFromButton is the
// variant that takes the name from the button regardless. A null button stands for VCD.
void TDVDWizardForm::TargetRadioClick(QRadioButton* button)
{
    commonTargetState();
    if (RbHDVideo->isChecked()) {
        setCodecButtonsEnabled(true);
        TargetName = QStringLiteral("DIVX");
    } else {
        setCodecButtonsEnabled(false);
        if (!DrivenByDevicePage) {
            TargetName = button ? button->toolTip() : QStringLiteral("VCD");
        }
    }
    // The presets come before the estimate because sizeInput reads the resolution they have just
    // set.
    ApplyTargetPresets();
    Diskspace();
}

// Used by SelectTarget, where the button has just been matched by name, so its tool tip is taken
// even when DrivenByDevicePage is set.
void TDVDWizardForm::TargetFromButton(QRadioButton* button)
{
    commonTargetState();
    if (RbHDVideo->isChecked()) {
        setCodecButtonsEnabled(true);
        TargetName = QStringLiteral("DIVX");
    } else {
        setCodecButtonsEnabled(false);
        TargetName = button ? button->toolTip() : QStringLiteral("VCD");
    }
    ApplyTargetPresets();
    Diskspace();
}

// The AVI choice is the one that opens the codec list and its two buttons. It sets its own state
// without ApplyTargetPresets, which has no branch for DIVX, and goes back to the highest quality.
void TDVDWizardForm::RbHDVideoClick()
{
    RbHDVideo->setChecked(true);
    TargetName = QStringLiteral("DIVX");
    ChkBurn->setEnabled(false);
    CbCodecs->setEnabled(true);
    CbResolution->setEnabled(true);
    setCodecButtonsEnabled(true);
    CbCodecQual->setEnabled(true);
    CbCodecQual->setCurrentIndex(0);
    Cb3gpResolutions->hide();
    Diskspace();
}

// Selects a target from code by its name. If no button carries that name, they all stay unchecked
// while TargetName still takes it; checkedTarget then returns an empty string, and the next button
// shows a message instead of exporting.
void TDVDWizardForm::SelectTarget(const QString& name)
{
    TargetName = name;
    // The buttons share one exclusive group; unchecking them all needs it off.
    for (QRadioButton* button : m_targets) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    RbHDVideo->setAutoExclusive(false);
    RbHDVideo->setChecked(false);
    RbHDVideo->setAutoExclusive(true);
    for (QRadioButton* button : m_targets) {
        if (button->toolTip() == name) {
            button->setChecked(true);
            TargetFromButton(button);
            break;
        }
    }
    // Also reached when no button matched, so the name, the control states and the presets are set
    // here independently of the loop.
    TargetName = name;
    commonTargetState();
    setCodecButtonsEnabled(false);
    ApplyTargetPresets();
    Diskspace();
}

// Translates TargetName into a format number, a resolution and enabled controls. It switches
// things on and relies on commonTargetState for switching them off. A name without a branch leaves
// format and resolution alone.
void TDVDWizardForm::ApplyTargetPresets()
{
    const bool pal = PalRadioButton->isChecked();
    const QString& t = TargetName;
    // Leaves CbResolution disabled, as commonTargetState set it, so the user sees the size but
    // cannot change it. IPAD, for example, gives format 6 and entry 16, 640 x 480.
    auto fixed = [this](int format, int resolution) {
        grpFormats->setCurrentIndex(format);
        CbResolution->setCurrentIndex(resolution);
    };
    // Keeps the current resolution and lets the user change it.
    auto free = [this](int format) {
        grpFormats->setCurrentIndex(format);
        CbResolution->setEnabled(true);
    };
    if (t == QLatin1String("VCD")) {
        // Entry 11 is 352 x 288 for PAL and entry 12 is 352 x 240 for NTSC. For this target and
        // SVCD the burn box is available and the quality list is locked.
        fixed(0, pal ? 11 : 12);
        ChkBurn->setEnabled(true);
        CbCodecQual->setEnabled(false);
    } else if (t == QLatin1String("SVCD")) {
        fixed(1, pal ? 13 : 14);
        ChkBurn->setEnabled(true);
        CbCodecQual->setEnabled(false);
    } else if (t == QLatin1String("DVD")) {
        fixed(2, pal ? 4 : 6);
    } else if (t == QLatin1String("DIVX4")) {
        free(4);
    } else if (t == QLatin1String("FLV")) {
        free(5);
    } else if (t == QLatin1String("MP4")) {
        free(8);
    } else if (t == QLatin1String("3GP")) {
        free(3);
        // While the dialog is still hidden, show only marks the list as wanted. The visibility
        // test at the end uses isVisibleTo, which sees that mark; isVisible would report false
        // until the dialog is on screen.
        Cb3gpResolutions->show();
        Cb3gpResolutions->raise();
    } else if (t == QLatin1String("WMV")) {
        free(13);
    } else if (t == QLatin1String("PSP")) {
        fixed(9, 15);
    } else if (t == QLatin1String("IPOD")) {
        fixed(6, 10);
    } else if (t == QLatin1String("IPAD")) {
        fixed(6, 16);
    } else if (t == QLatin1String("SWF")) {
        free(12);
    }
    // 3GP shows its own size list in place of the resolution list.
    CbResolution->setVisible(!Cb3gpResolutions->isVisibleTo(this));
}

// Refuses one renderer by its exact name and otherwise looks for the listed words anywhere in the
// name, ignoring case: both "msvc" and "Microsoft MSVC" are refused.
bool TDVDWizardForm::IsUsableCodec(const QString& name)
{
    if (name == QLatin1String("DC-Crossfading Renderer")) {
        return false;
    }
    static const char* const refused[]
        = { "CANON", "LEAD", "FUNBOX", "XEB", "NERO", "CVID", "IV32", "IV41", "IV50", "IYUV", "MSVC" };
    const QString upper = name.toUpper();
    for (const char* word : refused) {
        if (upper.contains(QLatin1String(word))) {
            return false;
        }
    }
    return true;
}

void TDVDWizardForm::FillCodecList()
{
    // Must be read before clear, which resets the current index to -1.
    const int remembered = CbCodecs->currentIndex();
    CbCodecs->clear();
    // Has to be the first entry, because an index of 0 means no compression in sizeInput,
    // exportFormat and WeiterBitBtnClick.
    CbCodecs->addItem(IsGerman() ? kNoCompression.german : pick(kNoCompression));
    for (const AviCompressor& compressor : AviCompressors()) {
        // Listed by four-character code; the whole name decides usability.
        const QString entry = compressor.description.isEmpty() ? compressor.fourCC : compressor.description;
        if (IsUsableCodec(entry) && IsUsableCodec(entry.left(4))) {
            // The shown text is also the value: exportFormat passes these four characters on as
            // the compressor. They come from the description when there is one, and from fourCC
            // otherwise.
            CbCodecs->addItem(entry.left(4));
        }
    }
    // Goes back to the same position if the new list still has it, otherwise to entry 0.
    CbCodecs->setCurrentIndex(remembered >= 0 && remembered < CbCodecs->count() ? remembered : 0);
}

void TDVDWizardForm::codecChanged()
{
    Diskspace();
}

void TDVDWizardForm::qualityChanged()
{
    Diskspace();
}

void TDVDWizardForm::codecSettingsClick()
{
    if (CbCodecs->currentIndex() <= 0) {
        Prompter::current().showMessage(QStringLiteral("No Codec selected!"));
    }
    // The FFmpeg encoders have no settings dialog of their own.
    Diskspace();
}

void TDVDWizardForm::ReadDriveSpace()
{
    // The vx:: prefix is needed: inside this method the plain name means the member function,
    // which would hide the free one. The drive measured is the one holding the documents folder.
    const DriveSpace space = vx::ReadDriveSpace(Folders::instance().documentsDir());
    DriveTotalMB = space.totalMB;
    DriveFreeMB = space.freeMB;
}

// Collects what the size estimate needs from the widgets and the show. Without a model the picture
// times stay empty and the frame values keep the defaults of VideoSizeInput.
VideoSizeInput TDVDWizardForm::sizeInput() const
{
    VideoSizeInput in;
    in.target = TargetName;
    in.aviChoice = RbHDVideo->isChecked();
    in.uncompressed = CbCodecs->currentIndex() <= 0;
    in.resolutionIndex = CbResolution->currentIndex();
    in.threeGpIndex = Cb3gpResolutions->currentIndex();
    in.qualityIndex = CbCodecQual->currentIndex();
    if (model) {
        for (const PictureRow& row : model->pictures().rows()) {
            in.times << row.time;
        }
        in.framesPerSecond = model->FFramesPerSecond;
        in.transitionFrames = model->FTransitionFrames;
    }
    return in;
}

// Reads the free space afresh, so the verdict in m_diskspaceOk reflects the disk at the time of
// the last change. Listeners get the new estimate through sizeEstimated.
void TDVDWizardForm::Diskspace()
{
    ReadDriveSpace();
    const DiskspaceCheck check = CheckDiskspace(sizeInput(), DriveFreeMB);
    VilmoraSizeEdit->setText(check.neededText);
    m_diskspaceOk = check.enough;
    emit sizeEstimated(check.neededText);
}

// Asks the buttons rather than TargetName, which can hold a name no button stands for. Returns an
// empty string when nothing is checked.
QString TDVDWizardForm::checkedTarget() const
{
    if (RbHDVideo->isChecked()) {
        return QStringLiteral("DIVX");
    }
    for (QRadioButton* button : m_targets) {
        if (button->isChecked()) {
            return button->toolTip();
        }
    }
    return {};
}

// Takes the target as a parameter and the rest from the widgets. With DIVX, codec entry "XVID" and
// quality index 1, the result has compressor XVID and aviQuality 9000; for other targets the
// compressor keeps its default even if a codec is selected.
ExportFormat TDVDWizardForm::exportFormat(const QString& target) const
{
    ExportFormat format;
    format.TargetName = target;
    format.pal = PalRadioButton->isChecked();
    format.resolutionIndex = CbResolution->currentIndex();
    format.threeGpIndex = Cb3gpResolutions->currentIndex();
    if (target == QLatin1String("DIVX") && CbCodecs->currentIndex() > 0) {
        format.compressor = CbCodecs->currentText().left(4);
    }
    format.aviQuality = CodecQuality(CbCodecQual->currentIndex());
    format.audioBitrateKbps = audioBitrateKbps;
    // Reports whether burning is possible for the target, not whether it is wanted; the tick is
    // read separately through burnAfterMake.
    format.burnEnabled = ChkBurn->isEnabled();
    return format;
}

bool TDVDWizardForm::burnAfterMake() const
{
    return ChkBurn->isChecked();
}

void TDVDWizardForm::cancel()
{
    close();
    if (closeWizard) {
        closeWizard();
    }
}

// Runs the checks in order and starts the export when none of them stops it. Refusing the
// uncompressed video cancels the whole wizard, while answering No to the disk space question
// returns to this dialog so that another size can be chosen.
void TDVDWizardForm::WeiterBitBtnClick()
{
    // Called ahead of the checks, so it takes effect even if the user then backs out.
    if (saveSettingsAndShow) {
        saveSettingsAndShow();
    }
    const QString target = checkedTarget();
    if (target.isEmpty()) {
        Prompter::current().showMessage(LangText(10027));
        return;
    }
    if (target == QLatin1String("DIVX") && CbCodecs->currentIndex() <= 0) {
        const QString note = IsGerman() ? kNoCompressionNote.german : pick(kNoCompressionNote);
        if (Prompter::current().messageBox(note, QString(), Ok | Cancel, PromptIcon::Question) != Ok) {
            cancel();
            return;
        }
    }
    // The estimate is rough, so too little space is a warning the user can
    // overrule, given before anything is written.
    if (!DiskspaceOk()) {
        const QString question = pickByLanguage(CurrentLanguage(),
            { .german = QStringLiteral("Das Video braucht etwa %1, auf der Festplatte sind aber nur %2 frei. "
                                       "Soll das Video trotzdem erstellt werden?"),
                .english = QStringLiteral("The video needs about %1, but only %2 are free on the disk. "
                                          "Make the video anyway?"),
                .italian = QStringLiteral("Il video richiede circa %1, ma sul disco sono liberi solo %2. "
                                          "Creare comunque il video?"),
                .spanish
                = QStringLiteral("El vídeo necesita unos %1, pero en el disco solo quedan %2 libres. "
                                 "¿Crear el vídeo de todos modos?"),
                .french = QStringLiteral("La vidéo a besoin d'environ %1, mais seuls %2 sont libres sur le "
                                         "disque. Créer la vidéo quand même ?") });
        // Passing both texts to a single arg call fills %1 and %2 in one pass, so a percent sign
        // in the first text cannot be mistaken for a placeholder.
        if (Prompter::current().messageBox(question.arg(VilmoraSizeEdit->text(), FreeDiskEdit->text()),
                QString(), Yes | No, PromptIcon::Warning)
            != Yes) {
            return;
        }
    }
    // The dialog is gone before startExport is emitted, so slots that run directly do not work
    // behind an open wizard page.
    hide();
    close();
    WritePicturesIniAndStart(target);
}

// Saves the picture list to the show folder and then announces the export. Without a model or a
// show there is no list to write, and the signal is emitted all the same.
void TDVDWizardForm::WritePicturesIniAndStart(const QString& target)
{
    if (model && model->hasShow()) {
        PicturesFile list;
        for (const PictureRow& row : model->pictures().rows()) {
            // Stores the bare file name with the picture's text; the folder part of the path is
            // dropped.
            list.lines.push_back({ QFileInfo(row.path).fileName(), row.text });
        }
        try {
            list.save(model->FShowFolder);
        } catch (const FileError& error) {
            // A list that cannot be saved ends the attempt here: the user sees the error text and
            // startExport is not emitted.
            Prompter::current().showMessage(QString::fromStdString(error.what()));
            return;
        }
    }
    emit startExport(exportFormat(target));
}

// Diskspace comes after FormShow, because the estimate has to use the codec, quality and size that
// FormShow settles on.
void TDVDWizardForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
    Diskspace();
}

// Refreshes the dialog when it is shown. With DrivenByDevicePage set, the target and its controls
// are left as they are, and just the codec list, side picture and texts are renewed.
void TDVDWizardForm::FormShow()
{
    FillCodecList();
    if (!DrivenByDevicePage) {
        ReadDriveSpace();
        FreeDiskEdit->setText(FormatMegabytes(DriveFreeMB));
        emit freeSpaceRead(FreeDiskEdit->text());
        Cb3gpResolutions->hide();
        CbResolution->show();
        // Remembers the three selections before the presets run, so they can be put back
        // afterwards. The codec list has already been refilled at this point, so its index belongs
        // to the new list.
        const int quality = CbCodecQual->currentIndex();
        const int codec = CbCodecs->currentIndex();
        const int resolution = CbResolution->currentIndex();
        if (RbHDVideo->isChecked()) {
            ChkBurn->setEnabled(false);
            CbCodecs->setEnabled(true);
            CbResolution->setEnabled(true);
            setCodecButtonsEnabled(true);
        } else {
            // The checked target's presets, not those of a click without a button.
            QRadioButton* checked = nullptr;
            for (QRadioButton* button : m_targets) {
                if (button->isChecked()) {
                    checked = button;
                }
            }
            // With no target checked this passes null, which falls back to the VCD presets.
            TargetRadioClick(checked);
            if (checked) {
                TargetName = checked->toolTip();
                ApplyTargetPresets();
            }
        }
        CbCodecQual->setCurrentIndex(quality);
        CbCodecs->setCurrentIndex(codec);
        // As soon as a codec is listed, the dialog opens on the first one instead of no
        // compression: with three entries and index 0, the selection becomes 1.
        if (CbCodecs->count() > 1 && CbCodecs->currentIndex() == 0) {
            CbCodecs->setCurrentIndex(1);
        }
        // A frame size the target fixes stays as the target set it.
        if (!presetFixesResolution(TargetName) || RbHDVideo->isChecked()) {
            // MP4 gets back the size selected before; VCD skips this and stays on entry 11 or 12
            // from its preset.
            CbResolution->setCurrentIndex(resolution);
        }
        codecChanged();
    }
    SideImage->setPixmap(QPixmap(FSidePicture));
    setTexts();
}

} // namespace vx
