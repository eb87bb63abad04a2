// The picture operations of the image editor: turning, mirroring, cropping,
// resizing, red-eye removal, undo and the hand-over to the effect engine.

#include "editor/BildModulForm.h"

#include "common/LanguageLiterals.h"
#include "editor/EditorTexts.h"
#include "editor/PictureView.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "platform/TBitBtnNew.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx {

namespace {

using L = LanguageLiterals;

const L kCrop { .german = "Zuschneiden",
    .english = "Crop",
    .italian = "Ritaglia",
    .spanish = "Recortar",
    .french = "Rogner" };
const L kCancel { .german = "Abbrechen",
    .english = "Cancel",
    .italian = "Annulla",
    .spanish = "Cancelar",
    .french = "Annuler" };
const L kCropHint { .german = "Markieren Sie mit der Maus den Bereich, der bleiben soll.",
    .english = "Mark the area to keep with the mouse.",
    .italian = "Segnare con il mouse l'area da conservare.",
    .spanish = "Marque con el ratón la zona que desea conservar.",
    .french = "Marquez avec la souris la zone à garder." };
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
constexpr int kBuiltOperations[] = { 0, 1, 4, 5, 6, 7, 18 };

} // namespace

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
    ThersholdTrackBar->setRange(80, 180);
    ThersholdTrackBar->setValue(FThreshold);
    red->addWidget(ThersholdTrackBar);
    LightnessLabel = new QLabel(RedeyePanel);
    LightnessLabel->setObjectName(QStringLiteral("LightnessLabel"));
    red->addWidget(LightnessLabel);
    LighnessTrackBar = new QSlider(Qt::Horizontal, RedeyePanel);
    LighnessTrackBar->setObjectName(QStringLiteral("LighnessTrackBar"));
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
    RedeyeUndoBitBtn->setEnabled(false);
    red->addWidget(RedeyeUndoBitBtn);
    RoteAugenZurueckBitBtn = new QPushButton(RedeyePanel);
    RoteAugenZurueckBitBtn->setObjectName(QStringLiteral("RoteAugenZurueckBitBtn"));
    red->addWidget(RoteAugenZurueckBitBtn);
    red->addStretch(1);
    RedeyePanel->hide();
    middle->addWidget(RedeyePanel);
}

void TBildModulForm::connectOperations()
{
    m_undo.setFolder(m_session->workFolder());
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
    onCommand(18, [this] { RoteAugenClick(); });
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

void TBildModulForm::applyOperationTexts()
{
    const QString lang = editorLanguageId(FLanguageIndex);
    AusfuehrenBitBtn->setText(pickByLanguage(lang, kCrop));
    AbortZuschneidenBitBtn->setText(pickByLanguage(lang, kCancel));
    DoBitBtn->setText(pickByLanguage(lang, kRedeyeDo));
    RoteAugenZurueckBitBtn->setText(pickByLanguage(lang, kRedeyeDone));
    RedeyeUndoBitBtn->setText(UndoBitBtnNew->text());
    TresholdLabel->setText(
        pickByLanguage(lang, kThreshold) + QStringLiteral(": ") + QString::number(FThreshold));
    LightnessLabel->setText(
        pickByLanguage(lang, kLightness) + QStringLiteral(": ") + QString::number(FLightness));
    const int chosen = EyeColorComboBox->currentIndex();
    EyeColorComboBox->clear();
    for (int id : { 14, 16, 46, 47, 48, 49 }) {
        EyeColorComboBox->addItem(EditorText(id, lang));
    }
    EyeColorComboBox->setCurrentIndex(chosen);
}

void TBildModulForm::enableOperations(bool enabled)
{
    for (int n : kBuiltOperations) {
        BitBtnNew[size_t(n)]->setEnabled(enabled);
        EffectToolButton[size_t(n)]->setEnabled(enabled);
        MainMenuItem[size_t(n)]->setEnabled(enabled);
    }
    for (QMenu* menu : { Rotation1, Bildmanipulation1, Bildeffekte1, Zusatzfunktionen1 }) {
        bool any = false;
        for (QAction* item : menu->actions()) {
            any = any || item->isEnabled();
        }
        menu->menuAction()->setEnabled(any);
    }
    if (!enabled) {
        updateUndoCommands();
    }
}

void TBildModulForm::showPanel(QWidget* panel)
{
    EffectsPanel->setVisible(panel == EffectsPanel);
    ZuschneidenPanel->setVisible(panel == ZuschneidenPanel);
    RedeyePanel->setVisible(panel == RedeyePanel);
}

void TBildModulForm::updateUndoCommands()
{
    FUndoCount = m_undo.count();
    const bool any = FUndoCount >= 1 && m_currentIndex >= 0;
    UndoBitBtnNew->setEnabled(any);
    UndoSpeedButton->setEnabled(any);
    Bearbeitungrckgnig1->setEnabled(any);
    RedeyeUndoBitBtn->setEnabled(any);
}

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

void TBildModulForm::RotatePicture(int Kind, double Angle)
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull()) {
        return;
    }
    HourglassGuard hourglass;
    showPanel(EffectsPanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::None);
    const double degrees = FFreeRotateLeft && Kind == int(TurnKind::Free) ? -Angle : Angle;
    const QImage turned = turnedPicture(ViewLEADImage->picture(), TurnKind(Kind), degrees);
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
    const QRect region = ViewLEADImage->selection();
    QImage previous;
    QString error;
    if (!m_undo.pop(&previous, &error)) {
        Prompter::current().showMessage(
            pickByLanguage(editorLanguageId(FLanguageIndex), kUndoFailed) + QStringLiteral("\n") + error);
        return;
    }
    if (!CommitWorkCopy(previous)) {
        // Nothing was changed: the state stays to be undone again.
        m_undo.push(previous);
    } else {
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
    finishRedeye();
    showPanel(ZuschneidenPanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::Rectangle);
    MaskSizeLabel->setText(pickByLanguage(editorLanguageId(FLanguageIndex), kCropHint));
}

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
    FileListPanel->setEnabled(false);
    showPanel(RedeyePanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::Ellipse);
}

void TBildModulForm::DoRedeyeClick()
{
    const QRect area = ViewLEADImage->selection();
    if (area.isEmpty()) {
        Prompter::current().showMessage(text(32));
        return;
    }
    const int index = EyeColorComboBox->currentIndex();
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
    ViewLEADImage->setSelection(area);
    m_redeyeChanged = true;
}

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
        CommitWorkCopy(ViewLEADImage->picture());
    }
    m_redeyeChanged = false;
}

void TBildModulForm::RoteAugenZurueckClick()
{
    finishRedeye();
}

QImage TBildModulForm::PaintInput() const
{
    return ViewLEADImage->picture();
}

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
