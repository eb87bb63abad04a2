// The editor's operations that ask in a dialog first: free rotation, size,
// colour and sharpness, text.

#include "editor/BildModulForm.h"

#include "editor/EditorDialogParts.h"
#include "editor/EditorTexts.h"
#include "editor/LeadEffectsForm.h"
#include "editor/PictureView.h"
#include "editor/RotateForm.h"
#include "editor/SizeForm.h"
#include "editor/TextForm.h"
#include "platform/HourglassGuard.h"

#include <QCheckBox>
#include <QLabel>

namespace vx {

// Lets the user set up a change in a dialog and applies it to the picture in the view only when
// the dialog is accepted. The click handlers share one path: stop without a picture, leave the
// side panels, create the dialog on first use and keep it, hand it the present look and picture,
// then run it. Free rotation and size bring back numbers for RotatePicture and ResizePicture,
// while the effects and text dialogs bring back a finished picture for takeDialogResult.
EditorDialogLook TBildModulForm::dialogLook() const
{
    return { .productName = FProductName,
        .languageIndex = FLanguageIndex,
        .gradientStart = FGradientStartColor,
        .gradientEnd = FGradientEndColor,
        .showGradients = FShowGradients };
}

// Red-eye mode ends first, because that writes a pending change to the working copy before a
// dialog builds on the picture. Leaving the crop panel also lifts the print ratio from the
// selection.
void TBildModulForm::leavePanelsForDialog()
{
    finishRedeye();
    showPanel(EffectsPanel);
    ViewLEADImage->setSelectionShape(PictureView::SelectionShape::None);
}

// The undo point takes the picture still in the view, so it has to come before the commit. If it
// cannot be saved, the result is dropped.
void TBildModulForm::takeDialogResult(const QImage& result)
{
    if (m_currentIndex < 0 || result.isNull()) {
        return;
    }
    HourglassGuard hourglass;
    if (SaveUndoPoint()) {
        CommitWorkCopy(result);
    }
}

void TBildModulForm::FreeRotateClick(bool Left)
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull()) {
        return;
    }
    leavePanelsForDialog();
    // RotatePicture reads this flag to give the angle its sign, so it must be set before the turn.
    FFreeRotateLeft = Left;
    if (!RotateForm) {
        RotateForm = new TRotateForm(this);
    }
    RotateForm->setLook(dialogLook());
    RotateForm->prepare(ViewLEADImage->picture(), Left);
    if (ExecModal(RotateForm) == QDialog::Accepted) {
        if (const auto angle = RotateForm->angle()) {
            RotatePicture(int(TurnKind::Free), *angle);
        }
    }
}

void TBildModulForm::SizeClick()
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull()) {
        return;
    }
    leavePanelsForDialog();
    if (!SizeForm) {
        SizeForm = new TSizeForm(this);
    }
    {
        // The block ends the hourglass before the dialog starts to wait for the user.
        HourglassGuard hourglass;
        SizeForm->setLook(dialogLook());
        SizeForm->SeitenCheckBox->setChecked(true);
        SizeForm->SeitenCheckBox->show();
        SizeForm->TopLabel->setText(text(35));
        const QSize size = ViewLEADImage->picture().size();
        SizeForm->prepare(size.width(), size.height(),
            FWizardPicture.isEmpty() ? QString() : FResourcesFolder + FWizardPicture);
    }
    if (ExecModal(SizeForm) == QDialog::Accepted) {
        ResizePicture(QSize(SizeForm->FNewWidth, SizeForm->FNewHeight));
    }
}

void TBildModulForm::LeadEffectsClick(int Mode)
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull()) {
        return;
    }
    leavePanelsForDialog();
    if (!LeadEffectsForm) {
        LeadEffectsForm = new TLeadEffectsForm(this);
    }
    LeadEffectsForm->setLook(dialogLook());
    LeadEffectsForm->prepare(ViewLEADImage->picture(), Mode);
    if (ExecModal(LeadEffectsForm) == QDialog::Accepted) {
        takeDialogResult(LeadEffectsForm->resultPicture());
    }
}

void TBildModulForm::TextClick()
{
    if (m_currentIndex < 0 || ViewLEADImage->picture().isNull()) {
        return;
    }
    leavePanelsForDialog();
    if (!TextForm) {
        TextForm = new TTextForm(this);
    }
    TextForm->setLook(dialogLook());
    TextForm->prepare(ViewLEADImage->picture(), FDataFolder + QStringLiteral("text.ini"));
    if (ExecModal(TextForm) == QDialog::Accepted) {
        takeDialogResult(TextForm->resultPicture());
    }
}

} // namespace vx
