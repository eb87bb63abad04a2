/*
 * Asks one yes-or-no question in a small dialog and passes the answer on. The constructor builds
 * the controls and their texts once, while the side picture is loaded at each showing. Only the
 * Next button reports the box's state through setBurnAfterMake; Cancel closes the dialog without
 * touching the switch.
 */
#include "composer/BurnWizard.h"
#include "composer/WizardPictograms.h"

#include "common/Language.h"
#include "platform/VistaBugForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vx {

TBurnWizard::TBurnWizard(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("BurnWizard"));
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    const WizardFrame frame = BuildWizardFrame(this, "SideImage");
    SideImage = frame.side;
    QVBoxLayout* column = frame.column;

    QuestionLB = named(new QLabel(this), "QuestionLB");
    QuestionLB->setWordWrap(true);
    // A fixed width lets the wrapped question take the lines it needs.
    QuestionLB->setFixedWidth(QuestionLB->fontMetrics().averageCharWidth() * 52);
    QFont bold = QuestionLB->font();
    bold.setBold(true);
    QuestionLB->setFont(bold);
    column->addWidget(QuestionLB);
    column->addSpacing(10);
    ChkBurn = named(new QCheckBox(this), "ChkBurn");
    column->addWidget(ChkBurn);
    column->addStretch(1);
    column->addSpacing(10);

    HilfeBitBtn = NamedButton(this, "HilfeBitBtn");
    AbortBitBtn = NamedButton(this, "AbortBitBtn");
    WeiterBitBtn = NamedButton(this, "WeiterBitBtn");
    AddWizardButtonRow(column, { HilfeBitBtn }, AbortBitBtn, WeiterBitBtn);

    setWindowTitle(LangText(300001));
    QuestionLB->setText(LangText(300002));
    ChkBurn->setText(LangText(300003));
    HilfeBitBtn->setText(LangText(6001));
    AbortBitBtn->setText(LangText(6002));
    WeiterBitBtn->setText(LangText(6003));

    // Shared by the button and F1. OpenHelp is looked up at each use, so it may be set after
    // construction, and without it both do nothing.
    auto help = [this] {
        if (OpenHelp) {
            OpenHelp();
        }
    };
    connect(HilfeBitBtn, &QPushButton::clicked, this, help);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, help);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(WeiterBitBtn, &QPushButton::clicked, this, &TBurnWizard::WeiterBitBtnClick);
    TVistaBugForm::FixForm(this);
}

void TBurnWizard::WeiterBitBtnClick()
{
    // The switch is set before accept, so whoever waits for the dialog's result finds it already
    // up to date.
    if (setBurnAfterMake) {
        setBurnAfterMake(ChkBurn->isChecked());
    }
    accept();
}

void TBurnWizard::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

// FSidePicture is set after construction, so the picture can't be loaded there. An empty or
// unreadable path gives a null pixmap and leaves the label blank.
void TBurnWizard::FormShow()
{
    SideImage->setPixmap(QPixmap(FSidePicture));
}

} // namespace vx
