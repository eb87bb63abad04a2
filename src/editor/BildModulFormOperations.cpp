// The picture operations of the image editor: turning, mirroring, cropping,
// resizing, red-eye removal, undo and the hand-over to the effect engine.

#include "editor/BildModulForm.h"

#include "common/LanguageLiterals.h"
#include "editor/BildModulVekEffects.h"
#include "editor/EditorTexts.h"
#include "editor/PictureView.h"
#include "editor/VekDrawImage.h"
#include "imaging/Transparency.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "platform/TBitBtnNew.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;

// Changes the picture in the view and keeps the undo stack and the working copy in step with it.
// createOperationPanels builds the crop and red-eye panels, and connectOperations, which needs
// those widgets, then ties the numbered commands to their handlers. Turning, resizing, cropping
// and effects take the view's picture, store it with SaveUndoPoint and pass the new one to
// CommitWorkCopy. Red-eye removal differs: it changes only the view until finishRedeye writes the
// outcome. The effects dialog reaches the form through a small link object and returns its picture
// by way of TakePaintResult.
const L kCrop { .german = "Zuschneiden",
    .english = "Crop",
    .italian = "Ritaglia",
    .spanish = "Recortar",
    .french = "Rogner" };
// Shown when a crop starts and again whenever the selection becomes empty while the crop panel is
// open.
const L kCropHint { .german = "Markieren Sie mit der Maus den Bereich, der bleiben soll.",
    .english = "Mark the area to keep with the mouse.",
    .italian = "Segnare con il mouse l'area da conservare.",
    .spanish = "Marque con el ratón la zona que desea conservar.",
    .french = "Marquez avec la souris la zone à garder." };
const L kPictureFormat { .german = "Bildformat",
    .english = "Picture format",
    .italian = "Formato immagine",
    .spanish = "Formato de imagen",
    .french = "Format de l'image" };
const L kOrientation { .german = "Ausrichtung",
    .english = "Orientation",
    .italian = "Orientamento",
    .spanish = "Orientación",
    .french = "Orientation" };
const L kLandscape { .german = "Horizontal",
    .english = "Horizontal",
    .italian = "Orizzontale",
    .spanish = "Horizontal",
    .french = "Horizontal" };
const L kPortrait { .german = "Vertikal",
    .english = "Vertical",
    .italian = "Verticale",
    .spanish = "Vertical",
    .french = "Vertical" };
// The order matters to the user: the number typed below this label is height divided by width, so
// 0.5 means a picture twice as wide as it is high.
const L kRatio { .german = "Seitenverhältnis (Höhe / Breite)",
    .english = "Aspect ratio (height / width)",
    .italian = "Rapporto (altezza / larghezza)",
    .spanish = "Relación (alto / ancho)",
    .french = "Rapport (hauteur / largeur)" };
const L kRedeyeDo { .german = "Rote Augen entfernen",
    .english = "Remove red eyes",
    .italian = "Rimuovi occhi rossi",
    .spanish = "Eliminar ojos rojos",
    .french = "Supprimer les yeux rouges" };
const L kRedeyeDone { .german = "Fertig - Zurück",
    .english = "Done - Back",
    .italian = "Fatto - Indietro",
    .spanish = "Listo - Volver",
    .french = "Terminé - Retour" };
const L kThreshold { .german = "Empfindlichkeit",
    .english = "Threshold",
    .italian = "Soglia",
    .spanish = "Umbral",
    .french = "Seuil" };
const L kLightness { .german = "Helligkeit",
    .english = "Lightness",
    .italian = "Luminosità",
    .spanish = "Luminosidad",
    .french = "Luminosité" };
// SaveUndoPoint shows this for whichever operation asked for the undo point, not only for turning.
// The error text follows on a new line.
const L kTurnFailed { .german = "Das Bild konnte nicht geändert werden:",
    .english = "The picture could not be changed:",
    .italian = "Impossibile modificare l'immagine:",
    .spanish = "No se pudo cambiar la imagen:",
    .french = "L'image n'a pas pu être modifiée :" };
const L kUndoFailed { .german = "Die Bearbeitung konnte nicht rückgängig gemacht werden:",
    .english = "The change could not be undone:",
    .italian = "Impossibile annullare la modifica:",
    .spanish = "No se pudo deshacer el cambio:",
    .french = "La modification n'a pas pu être annulée :" };

// The operations built so far, by button number.
constexpr int kBuiltOperations[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18 };

// The editor as the effects dialog sees it.
class EditorEffectsLink : public EffectsEditor {
public:
    // The link holds a bare pointer and no state of its own, so it must not outlive the form. The
    // form owns it in m_effectsLink.
    explicit EditorEffectsLink(TBildModulForm* form)
        : m_form(form)
    {
    }
    int effectIndex() const override { return m_form->FEffectIndex; }
    // Writes straight into the form, so the index set here is the one effectIndex returns the next
    // time it is asked.
    void setEffectIndex(int index) override { m_form->FEffectIndex = index; }
    void takePaintResult(const QImage& result) override { m_form->TakePaintResult(result); }
    QString productName() const override { return m_form->FProductName; }
    QString languageId() const override { return editorLanguageId(m_form->FLanguageIndex); }
    bool showGradients() const override { return m_form->FShowGradients; }
    QColor gradientStart() const override { return m_form->FGradientStartColor; }
    QColor gradientEnd() const override { return m_form->FGradientEndColor; }

private:
    TBildModulForm* m_form;
};

} // namespace

// Both panels take their width from EffectsPanel, which must exist before this runs. They start
// hidden and are shown by showPanel. No signals are connected yet, so the starting values set here
// run none of the handlers from connectOperations.
void TBildModulForm::createOperationPanels(QHBoxLayout* middle)
{
    ZuschneidenPanel = new QWidget(this);
    ZuschneidenPanel->setObjectName(QStringLiteral("ZuschneidenPanel"));
    ZuschneidenPanel->setFixedWidth(EffectsPanel->maximumWidth());
    auto* crop = new QVBoxLayout(ZuschneidenPanel);
    MaskSizeLabel = new QLabel(ZuschneidenPanel);
    MaskSizeLabel->setObjectName(QStringLiteral("MaskSizeLabel"));
    MaskSizeLabel->setWordWrap(true);
    crop->addWidget(MaskSizeLabel);
    FormatAnpassungGroupBox1 = new QGroupBox(ZuschneidenPanel);
    FormatAnpassungGroupBox1->setObjectName(QStringLiteral("FormatAnpassungGroupBox1"));
    auto* formats = new QVBoxLayout(FormatAnpassungGroupBox1);
    auto* formatGroup = new QButtonGroup(ZuschneidenPanel);
    // Pairs the address of each member with its object name, so the loop can fill the members. The
    // order must match kFormatTexts and the button list in writePrintRatio, which turns the
    // position into a format number.
    const std::pair<QRadioButton**, const char*> formatButtons[]
        = { { &RadioButton9_13, "RadioButton9_13" }, { &RadioButton10_15, "RadioButton10_15" },
              { &RadioButton13_18, "RadioButton13_18" }, { &RadioButton20_30, "RadioButton20_30" } };
    static const char* const kFormatTexts[]
        = { "Format 9 x 13", "Format 10 x 15", "Format 13 x 18", "Format 20 x 30" };
    for (size_t i = 0; i < std::size(formatButtons); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(kFormatTexts[i]), FormatAnpassungGroupBox1);
        button->setObjectName(QString::fromLatin1(formatButtons[i].second));
        *formatButtons[i].first = button;
        formatGroup->addButton(button);
        formats->addWidget(button);
    }
    // A hidden fifth choice in the exclusive group. Checking it is how the code clears the four
    // visible formats, since a button in such a group cannot simply be unchecked.
    RadioButton_Frei = new QRadioButton(FormatAnpassungGroupBox1);
    RadioButton_Frei->setObjectName(QStringLiteral("RadioButton_Frei"));
    RadioButton_Frei->hide();
    formatGroup->addButton(RadioButton_Frei);
    RadioButton_Frei->setChecked(true);
    crop->addWidget(FormatAnpassungGroupBox1);
    FormatAnpassungGroupBox2 = new QGroupBox(ZuschneidenPanel);
    FormatAnpassungGroupBox2->setObjectName(QStringLiteral("FormatAnpassungGroupBox2"));
    auto* orientation = new QVBoxLayout(FormatAnpassungGroupBox2);
    // These two are kept out of formatGroup. They exclude each other because they share a parent,
    // so choosing an orientation leaves the chosen format alone.
    RadioButtonHor = new QRadioButton(FormatAnpassungGroupBox2);
    RadioButtonHor->setObjectName(QStringLiteral("RadioButtonHor"));
    RadioButtonHor->setChecked(true);
    orientation->addWidget(RadioButtonHor);
    RadioButtonVer = new QRadioButton(FormatAnpassungGroupBox2);
    RadioButtonVer->setObjectName(QStringLiteral("RadioButtonVer"));
    orientation->addWidget(RadioButtonVer);
    crop->addWidget(FormatAnpassungGroupBox2);
    SeitenvhLabel = new QLabel(ZuschneidenPanel);
    SeitenvhLabel->setObjectName(QStringLiteral("SeitenvhLabel"));
    SeitenvhLabel->setWordWrap(true);
    crop->addWidget(SeitenvhLabel);
    SeitenvhEdit = new QLineEdit(ZuschneidenPanel);
    SeitenvhEdit->setObjectName(QStringLiteral("SeitenvhEdit"));
    crop->addWidget(SeitenvhEdit);
    AusfuehrenBitBtn = new QPushButton(ZuschneidenPanel);
    AusfuehrenBitBtn->setObjectName(QStringLiteral("AusfuehrenBitBtn"));
    crop->addWidget(AusfuehrenBitBtn);
    AbortZuschneidenBitBtn = new QPushButton(ZuschneidenPanel);
    AbortZuschneidenBitBtn->setObjectName(QStringLiteral("AbortZuschneidenBitBtn"));
    crop->addWidget(AbortZuschneidenBitBtn);
    crop->addStretch(1);
    ZuschneidenPanel->hide();
    middle->addWidget(ZuschneidenPanel);

    RedeyePanel = new QWidget(this);
    RedeyePanel->setObjectName(QStringLiteral("RedeyePanel"));
    RedeyePanel->setFixedWidth(EffectsPanel->maximumWidth());
    auto* red = new QVBoxLayout(RedeyePanel);
    TresholdLabel = new QLabel(RedeyePanel);
    TresholdLabel->setObjectName(QStringLiteral("TresholdLabel"));
    red->addWidget(TresholdLabel);
    ThersholdTrackBar = new QSlider(Qt::Horizontal, RedeyePanel);
    ThersholdTrackBar->setObjectName(QStringLiteral("ThersholdTrackBar"));
    // The range comes before the value: a new slider runs from 0 to 99, so a threshold of 120 set
    // first would be cut to 99.
    ThersholdTrackBar->setRange(80, 180);
    ThersholdTrackBar->setValue(FThreshold);
    red->addWidget(ThersholdTrackBar);
    LightnessLabel = new QLabel(RedeyePanel);
    LightnessLabel->setObjectName(QStringLiteral("LightnessLabel"));
    red->addWidget(LightnessLabel);
    LighnessTrackBar = new QSlider(Qt::Horizontal, RedeyePanel);
    LighnessTrackBar->setObjectName(QStringLiteral("LighnessTrackBar"));
    // Here too the range has to come first, or a lightness of 100 would be cut to 99 by the
    // slider's default range.
    LighnessTrackBar->setRange(75, 100);
    LighnessTrackBar->setValue(FLightness);
    red->addWidget(LighnessTrackBar);
    EyeColorComboBox = new QComboBox(RedeyePanel);
    EyeColorComboBox->setObjectName(QStringLiteral("EyeColorComboBox"));
    red->addWidget(EyeColorComboBox);
    DoBitBtn = new QPushButton(RedeyePanel);
    DoBitBtn->setObjectName(QStringLiteral("DoBitBtn"));
    red->addWidget(DoBitBtn);
    RedeyeUndoBitBtn = new QPushButton(RedeyePanel);
    RedeyeUndoBitBtn->setObjectName(QStringLiteral("RedeyeUndoBitBtn"));
    // Stays off until updateUndoCommands finds a state to go back to.
    RedeyeUndoBitBtn->setEnabled(false);
    red->addWidget(RedeyeUndoBitBtn);
    RoteAugenZurueckBitBtn = new QPushButton(RedeyePanel);
    RoteAugenZurueckBitBtn->setObjectName(QStringLiteral("RoteAugenZurueckBitBtn"));
    red->addWidget(RoteAugenZurueckBitBtn);
    red->addStretch(1);
    RedeyePanel->hide();
    middle->addWidget(RedeyePanel);
}

// Runs once the panels, the numbered buttons, the menus and the session exist, as it uses them
// all. The undo stack gets its folder first, before a handler can push a picture.
void TBildModulForm::connectOperations()
{
    m_undo.setFolder(m_session->workFolder());
    VekDrawImage = new TvekDrawImage(this);
    m_effectsLink = std::make_unique<EditorEffectsLink>(this);
    // Only the bare pointer is handed over; m_effectsLink keeps the object alive for it.
    VekDrawImage->SetEditor(m_effectsLink.get());
    // Dialogs opened by the effect engine go through the form's own ExecModal, like those the form
    // opens itself.
    VekDrawImage->ExecModal = [this](QDialog* dialog) { return ExecModal(dialog); };
    EffectsSpeedButton = new QToolButton(BefehlToolBar);
    EffectsSpeedButton->setObjectName(QStringLiteral("EffectsSpeedButton"));
    EffectsSpeedButton->setEnabled(false);
    BefehlToolBar->addWidget(EffectsSpeedButton);
    connect(EffectsSpeedButton, &QToolButton::clicked, this, [this] { ShowPaintEffects(false); });
    Bildeffekte1->addSeparator();
    for (int n = 0; n < int(MainMenuEffectsItem.size()); ++n) {
        QAction* item = Bildeffekte1->addAction(QString());
        item->setObjectName(QStringLiteral("MainMenuEffectsItem%1").arg(n));
        item->setEnabled(false);
        MainMenuEffectsItem[size_t(n)] = item;
        // The index is stored before the dialog is asked for, so the dialog can read the chosen
        // effect through the link. n is captured by value because the loop variable is gone when
        // the item is clicked.
        connect(item, &QAction::triggered, this, [this, n] {
            FEffectIndex = n;
            ShowPaintEffects(false);
        });
    }
    // Gives a button, a tool button and a menu item with the same number the same action. A number
    // connected here must also stand in kBuiltOperations, or enableOperations will not switch its
    // controls.
    auto onCommand = [this](int n, auto slot) {
        connect(BitBtnNew[size_t(n)], &QPushButton::clicked, this, slot);
        connect(EffectToolButton[size_t(n)], &QToolButton::clicked, this, slot);
        connect(MainMenuItem[size_t(n)], &QAction::triggered, this, slot);
    };
    onCommand(0, [this] { RotatePicture(int(TurnKind::Left)); });
    onCommand(1, [this] { RotatePicture(int(TurnKind::Right)); });
    onCommand(4, [this] { RotatePicture(int(TurnKind::Half)); });
    onCommand(5, [this] { RotatePicture(int(TurnKind::MirrorLeftRight)); });
    onCommand(6, [this] { RotatePicture(int(TurnKind::UpsideDown)); });
    onCommand(7, [this] { ZuschneidenClick(); });
    onCommand(9, [this] { PapierabzuegeClick(); });
    onCommand(10, [this] { AutoEnhanceClick(); });
    // Commands 11 and 17 open the same dialog and differ only in the Brightness flag.
    onCommand(11, [this] { ShowPaintEffects(true); });
    onCommand(17, [this] { ShowPaintEffects(false); });
    onCommand(18, [this] { RoteAugenClick(); });
    // Command 2 passes false and command 3 passes true for Left, which decides the sign of the
    // angle later on.
    onCommand(2, [this] { FreeRotateClick(false); });
    onCommand(3, [this] { FreeRotateClick(true); });
    onCommand(8, [this] { SizeClick(); });
    // Commands 12 and 13 share one dialog object; the mode number tells it which of the two was
    // asked for.
    onCommand(12, [this] { LeadEffectsClick(0); });
    onCommand(13, [this] { LeadEffectsClick(1); });
    onCommand(15, [this] { TextClick(); });
    for (QRadioButton* button : { RadioButton9_13, RadioButton10_15, RadioButton13_18, RadioButton20_30,
             RadioButtonHor, RadioButtonVer }) {
        // clicked is sent for the user's clicks and not for setChecked. Code that checks a format
        // itself therefore has to call writePrintRatio too, as PapierabzuegeClick does.
        connect(button, &QRadioButton::clicked, this, [this] { writePrintRatio(); });
    }
    // The cast gives both list entries one pointer type, which the compiler needs to deduce the
    // list.
    for (QPushButton* undo : { static_cast<QPushButton*>(UndoBitBtnNew), RedeyeUndoBitBtn }) {
        connect(undo, &QPushButton::clicked, this, &TBildModulForm::UndoClick);
    }
    connect(UndoSpeedButton, &QToolButton::clicked, this, &TBildModulForm::UndoClick);
    Bearbeitungrckgnig1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(Bearbeitungrckgnig1, &QAction::triggered, this, &TBildModulForm::UndoClick);
    connect(AusfuehrenBitBtn, &QPushButton::clicked, this, &TBildModulForm::AusfuehrenClick);
    connect(AbortZuschneidenBitBtn, &QPushButton::clicked, this, &TBildModulForm::AbortZuschneidenClick);
    connect(DoBitBtn, &QPushButton::clicked, this, &TBildModulForm::DoRedeyeClick);
    connect(RoteAugenZurueckBitBtn, &QPushButton::clicked, this, &TBildModulForm::RoteAugenZurueckClick);
    // The field follows the slider at once, and DoRedeyeClick reads the field. Moving the slider
    // does not alter eyes that were already treated.
    connect(ThersholdTrackBar, &QSlider::valueChanged, this, [this](int value) {
        FThreshold = value;
        TresholdLabel->setText(pickByLanguage(editorLanguageId(FLanguageIndex), kThreshold)
            + QStringLiteral(": ") + QString::number(value));
    });
    connect(LighnessTrackBar, &QSlider::valueChanged, this, [this](int value) {
        FLightness = value;
        LightnessLabel->setText(pickByLanguage(editorLanguageId(FLanguageIndex), kLightness)
            + QStringLiteral(": ") + QString::number(value));
    });
    // The selection also changes in red-eye mode, so the label is touched only while the crop
    // panel is visible. An area 640 wide and 480 high gives "640x480" followed by text 26.
    connect(ViewLEADImage, &PictureView::selectionChanged, this, [this](const QRect& area) {
        if (ZuschneidenPanel->isVisible()) {
            MaskSizeLabel->setText(area.isEmpty()
                    ? pickByLanguage(editorLanguageId(FLanguageIndex), kCropHint)
                    : QString::number(area.width()) + QLatin1Char('x') + QString::number(area.height())
                        + QLatin1Char(' ') + EditorText(26, editorLanguageId(FLanguageIndex)));
        }
    });
    applyOperationTexts();
}

// Can run again after a change of language. Two captions are copied from UndoBitBtnNew and
// BitBtnNew[17], so those must already carry the new language.
void TBildModulForm::applyOperationTexts()
{
    const QString lang = editorLanguageId(FLanguageIndex);
    AusfuehrenBitBtn->setText(pickByLanguage(lang, kCrop));
    AbortZuschneidenBitBtn->setText(pickByLanguage(lang, kCancel));
    FormatAnpassungGroupBox1->setTitle(pickByLanguage(lang, kPictureFormat));
    FormatAnpassungGroupBox2->setTitle(pickByLanguage(lang, kOrientation));
    RadioButtonHor->setText(pickByLanguage(lang, kLandscape));
    RadioButtonVer->setText(pickByLanguage(lang, kPortrait));
    SeitenvhLabel->setText(pickByLanguage(lang, kRatio));
    DoBitBtn->setText(pickByLanguage(lang, kRedeyeDo));
    RoteAugenZurueckBitBtn->setText(pickByLanguage(lang, kRedeyeDone));
    RedeyeUndoBitBtn->setText(UndoBitBtnNew->text());
    EffectsSpeedButton->setText(BitBtnNew[17]->text());
    for (int n = 0; n < int(MainMenuEffectsItem.size()); ++n) {
        MainMenuEffectsItem[size_t(n)]->setText(TBildModulVekEffects::EffectItemText(n, lang));
    }
    TresholdLabel->setText(
        pickByLanguage(lang, kThreshold) + QStringLiteral(": ") + QString::number(FThreshold));
    LightnessLabel->setText(
        pickByLanguage(lang, kLightness) + QStringLiteral(": ") + QString::number(FLightness));
    // Clearing the list loses the choice, so its index is kept and set again after the refill. On
    // the first run the index is -1; adding the first entry would select it, and setting -1 again
    // leaves the box without a choice.
    const int chosen = EyeColorComboBox->currentIndex();
    EyeColorComboBox->clear();
    // The position in this list is used as the index into eyeColours() by DoRedeyeClick, so both
    // must keep the same order.
    for (int id : { 14, 16, 46, 47, 48, 49 }) {
        EyeColorComboBox->addItem(EditorText(id, lang));
    }
    EyeColorComboBox->setCurrentIndex(chosen);
}

// Switches only the numbers in kBuiltOperations and leaves other numbered controls as they are.
void TBildModulForm::enableOperations(bool enabled)
{
    for (int n : kBuiltOperations) {
        BitBtnNew[size_t(n)]->setEnabled(enabled);
        EffectToolButton[size_t(n)]->setEnabled(enabled);
        MainMenuItem[size_t(n)]->setEnabled(enabled);
    }
    EffectsSpeedButton->setEnabled(enabled);
    for (QAction* item : MainMenuEffectsItem) {
        item->setEnabled(enabled);
    }
    // Reads the state of the entries, so it has to run after they have been switched above.
    for (QMenu* menu : { Rotation1, Bildmanipulation1, Bildeffekte1, Zusatzfunktionen1 }) {
        bool any = false;
        for (QAction* item : menu->actions()) {
            any = any || item->isEnabled();
        }
        menu->menuAction()->setEnabled(any);
    }
    if (!enabled) {
        // The undo controls are not in the list above. Their state comes from the undo count and
        // the current index, not from the flag passed in.
        updateUndoCommands();
    }
}

// Shows one of the three side panels and hides the other two.
void TBildModulForm::showPanel(QWidget* panel)
{
    EffectsPanel->setVisible(panel == EffectsPanel);
    ZuschneidenPanel->setVisible(panel == ZuschneidenPanel);
    RedeyePanel->setVisible(panel == RedeyePanel);
    if (panel != ZuschneidenPanel) {
        // Without this, the ellipse of red-eye mode would still be held to the print ratio chosen
        // in the crop panel.
        ViewLEADImage->setRatioSource({});
    }
}

// To be called after each push or pop, because FUndoCount is only a copy of the stack's count.
// States on the stack are not enough: with no current picture the controls stay off.
void TBildModulForm::updateUndoCommands()
{
    FUndoCount = m_undo.count();
    const bool any = FUndoCount >= 1 && m_currentIndex >= 0;
    UndoBitBtnNew->setEnabled(any);
    UndoSpeedButton->setEnabled(any);
    Bearbeitungrckgnig1->setEnabled(any);
    RedeyeUndoBitBtn->setEnabled(any);
}

// Stores what the view shows now, so callers must ask for it before they replace the picture. On
// false the user has already been told, and the caller only has to stop.
bool TBildModulForm::SaveUndoPoint()
{
    QString error;
    if (!m_undo.push(ViewLEADImage->picture(), &error)) {
        Prompter::current().showMessage(
            pickByLanguage(editorLanguageId(FLanguageIndex), kTurnFailed) + QStringLiteral("\n") + error);
        return false;
    }
    updateUndoCommands();
    return true;
}

// Kind is a TurnKind passed as a number, and Angle counts only for free turns.
void TBildModulForm::RotatePicture(int Kind, double Angle)
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull()) {
        return;
    }
    HourglassGuard hourglass;
    showPanel(EffectsPanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::None);
    // With the left flag set, a free turn by 15 becomes -15. The flag keeps its value after a free
    // rotation, so the check on Kind stops it from touching the other turns.
    const double degrees = FFreeRotateLeft && Kind == int(TurnKind::Free) ? -Angle : Angle;
    const QImage turned = turnedPicture(ViewLEADImage->picture(), TurnKind(Kind), degrees);
    // The turned picture is made before the undo point is saved, so a failed turn leaves no extra
    // state on the stack.
    if (turned.isNull() || !SaveUndoPoint()) {
        return;
    }
    if (!CommitWorkCopy(turned)) {
        // The picture stays as it was, and so does the undo counter.
        QImage discard;
        m_undo.pop(&discard);
        updateUndoCommands();
    }
}

// A size is empty when either side is zero or less, so 0 x 600 is turned away before an undo point
// is made.
void TBildModulForm::ResizePicture(const QSize& Size)
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull() || Size.isEmpty()) {
        return;
    }
    HourglassGuard hourglass;
    if (SaveUndoPoint()) {
        CommitWorkCopy(resizedPicture(ViewLEADImage->picture(), Size));
    }
}

void TBildModulForm::UndoClick()
{
    if (m_undo.count() < 1 || m_currentIndex < 0) {
        return;
    }
    HourglassGuard hourglass;
    // Read before the picture is replaced, so it is still the area the user marked.
    const QRect region = ViewLEADImage->selection();
    QImage previous;
    QString error;
    if (!m_undo.pop(&previous, &error)) {
        Prompter::current().showMessage(
            pickByLanguage(editorLanguageId(FLanguageIndex), kUndoFailed) + QStringLiteral("\n") + error);
        return;
    }
    // The state is already off the stack here, so a failed commit has to put it back.
    if (!CommitWorkCopy(previous)) {
        // Nothing was changed: the state stays to be undone again.
        m_undo.push(previous);
    } else {
        // The working copy now equals the view, so finishRedeye has nothing left to write. After
        // eyes A and B were treated, undo takes back the picture with only A done and commits it
        // right here.
        m_redeyeChanged = false;
    }
    updateUndoCommands();
    if (FRedeyeMode) {
        // Go on marking eyes where the user was.
        ViewLEADImage->setSelection(region);
    }
}

void TBildModulForm::ZuschneidenClick()
{
    if (m_currentIndex < 0) {
        return;
    }
    // Has to come before the crop setup, since it ends by showing EffectsPanel and removing the
    // selection shape.
    finishRedeye();
    // Clears a print format left from an earlier visit. The next call of PapierabzuegeClick then
    // finds none checked and starts again with 9 x 13.
    RadioButton_Frei->setChecked(true);
    showPanel(ZuschneidenPanel);
    showPrintFormats(false);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::Rectangle);
    MaskSizeLabel->setText(pickByLanguage(editorLanguageId(FLanguageIndex), kCropHint));
}

// Uses the crop panel with the print choices shown. A format still checked and a ratio still typed
// from the last visit are kept; only a missing format or an empty field is filled in.
void TBildModulForm::PapierabzuegeClick()
{
    if (m_currentIndex < 0 || FReducedMode) {
        return;
    }
    finishRedeye();
    if (!RadioButton9_13->isChecked() && !RadioButton10_15->isChecked() && !RadioButton13_18->isChecked()
        && !RadioButton20_30->isChecked()) {
        RadioButton9_13->setChecked(true);
        writePrintRatio();
    }
    if (SeitenvhEdit->text().trimmed().isEmpty()) {
        writePrintRatio();
    }
    showPanel(ZuschneidenPanel);
    showPrintFormats(true);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::Rectangle);
    MaskSizeLabel->setText(pickByLanguage(editorLanguageId(FLanguageIndex), kCropHint));
}

// The view gets a function rather than a number, so each time it asks, it receives what stands in
// the field at that moment. Hiding the choices also frees the selection from a ratio.
void TBildModulForm::showPrintFormats(bool shown)
{
    for (QWidget* w : std::initializer_list<QWidget*> {
             FormatAnpassungGroupBox1, FormatAnpassungGroupBox2, SeitenvhLabel, SeitenvhEdit }) {
        w->setVisible(shown);
    }
    if (shown) {
        ViewLEADImage->setRatioSource([this] { return printRatio(); });
    } else {
        ViewLEADImage->setRatioSource({});
    }
}

void TBildModulForm::writePrintRatio()
{
    // If none of the four is checked, the format stays 0, the first in the list.
    int format = 0;
    const QRadioButton* buttons[] = { RadioButton9_13, RadioButton10_15, RadioButton13_18, RadioButton20_30 };
    for (int i = 0; i < 4; ++i) {
        if (buttons[i]->isChecked()) {
            format = i;
        }
    }
    // QString::number writes a point whatever the locale, which printRatio can read back. Four
    // decimals turn two thirds into 0.6667.
    SeitenvhEdit->setText(QString::number(paperPrintRatio(format, RadioButtonVer->isChecked()), 'f', 4));
}

// Accepts a comma or a point, so "0,75" gives 0.75. Input it cannot use brings a message and no
// value, so the caller must be ready for nullopt.
std::optional<double> TBildModulForm::printRatio()
{
    QString typed = SeitenvhEdit->text().trimmed();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double ratio = typed.toDouble(&ok);
    static const QRegularExpression digits(QStringLiteral("^[0-9.]+$"));
    if (!ok || !digits.match(typed).hasMatch() || !(ratio > 0)) {
        Prompter::current().showMessage(text(27));
        return std::nullopt;
    }
    return ratio;
}

// The selection is read and the crop made while the shape is still there. If the crop gives
// nothing or the undo point fails, the panel stays open with the picture unchanged.
void TBildModulForm::AusfuehrenClick()
{
    const QRect area = ViewLEADImage->selection();
    const QImage cropped = croppedPicture(ViewLEADImage->picture(), area);
    if (cropped.isNull()) {
        Prompter::current().showMessage(text(28));
        return;
    }
    if (!SaveUndoPoint()) {
        return;
    }
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::None);
    showPanel(EffectsPanel);
    CommitWorkCopy(cropped);
    ShowPictureInfo();
}

// Cropping changes nothing before AusfuehrenClick, so there is no undo point to take back here.
void TBildModulForm::AbortZuschneidenClick()
{
    showPanel(EffectsPanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::None);
}

void TBildModulForm::RoteAugenClick()
{
    if (m_currentIndex < 0 || FReducedMode) {
        return;
    }
    FRedeyeMode = true;
    // The list is locked so the user cannot pick another picture there while the view holds
    // changes the working copy lacks. finishRedeye unlocks it.
    FileListPanel->setEnabled(false);
    showPanel(RedeyePanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::Ellipse);
}

// Both checks come before SaveUndoPoint, so a refused click adds no undo state. Each accepted
// click adds one, and eyes can be undone one at a time.
void TBildModulForm::DoRedeyeClick()
{
    const QRect area = ViewLEADImage->selection();
    if (area.isEmpty()) {
        Prompter::current().showMessage(text(32));
        return;
    }
    const int index = EyeColorComboBox->currentIndex();
    // The index is -1 while no colour has been chosen, which is how the box starts.
    if (index < 0 || index >= int(eyeColours().size())) {
        Prompter::current().showMessage(text(33));
        return;
    }
    if (!SaveUndoPoint()) {
        return;
    }
    // Shown at once; the working copy takes it when red-eye mode ends.
    const QImage fixed = withoutRedEyes(ViewLEADImage->picture(), area, eyeColours()[size_t(index)],
        FThreshold, eyeLightness(index, FLightness));
    ViewLEADImage->setPicture(fixed);
    // Marks the same area again, so the user can repeat the step there with other settings. A
    // repeat works on the picture as already treated, unless undo is used first.
    ViewLEADImage->setSelection(area);
    m_redeyeChanged = true;
}

// Does nothing outside red-eye mode, so other operations can call it without asking first.
void TBildModulForm::finishRedeye()
{
    if (!FRedeyeMode) {
        return;
    }
    FRedeyeMode = false;
    FileListPanel->setEnabled(true);
    showPanel(EffectsPanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::None);
    // Only a change made in red-eye mode is written.
    if (m_redeyeChanged && m_currentIndex >= 0) {
        // No undo point is saved here, because DoRedeyeClick stored one before each change.
        CommitWorkCopy(ViewLEADImage->picture());
    }
    m_redeyeChanged = false;
}

void TBildModulForm::RoteAugenZurueckClick()
{
    finishRedeye();
}

// Gives the picture as the view holds it, with its transparency, and not the flattened TempImage.
QImage TBildModulForm::PaintInput() const
{
    return ViewLEADImage->picture();
}

// Callers end red-eye mode first and then take this copy. The view keeps its own picture, so
// closing the dialog without a result loses no transparency.
void TBildModulForm::CopyViewToPaintImage()
{
    // The effects work on opaque pixels: see-through parts become white (saving asks first).
    TempImage = flattenedOnWhite(ViewLEADImage->picture());
    VekDrawImage->SetPicture(TempImage);
}

// Returns no picture itself: the outcome comes back through the link to TakePaintResult.
void TBildModulForm::ShowPaintEffects(bool Brightness)
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull()) {
        return;
    }
    finishRedeye();
    showPanel(EffectsPanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::None);
    CopyViewToPaintImage();
    VekDrawImage->ShowEffectsDialog(Brightness);
}

void TBildModulForm::AutoEnhanceClick()
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull() || FReducedMode) {
        return;
    }
    {
        // The inner block ends the hourglass once the copy is made, before the enhancement is
        // started.
        HourglassGuard hourglass;
        finishRedeye();
        showPanel(EffectsPanel);
        ViewLEADImage->setSelectionShape(PictureView::SelectionShape::None);
        CopyViewToPaintImage();
    }
    // The undo state saved on OK is this untouched picture.
    VekDrawImage->ShowAutoEnhance();
}

// The view still shows the picture from before the effect, so that one goes on the undo stack with
// its transparency. A null result leaves picture and stack alone.
void TBildModulForm::TakePaintResult(const QImage& result)
{
    if (m_currentIndex < 0 || result.isNull()) {
        return;
    }
    HourglassGuard hourglass;
    if (SaveUndoPoint()) {
        CommitWorkCopy(result);
    }
}

} // namespace vx
