/*
 * Builds a small tool dialog in code: a number box, a label in the current language and two
 * buttons. Every change of the box is written into FSeconds, and showing the dialog copies the
 * box's value again, so a caller can read FSeconds once the dialog has ended. The buttons only set
 * the result; rejecting does not put the old number back, so check the result before using
 * FSeconds.
 */
#include "composer/TimeSelectForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vx {

TFTimeselect::TFTimeselect(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FTimeselect"));
    resize(252, 104);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 300);
    SpinEdit1->setValue(1);
    Label1 = new QLabel(pickByLanguage(CurrentLanguage(),
                            { .german = QStringLiteral("Sekunden"),
                                .english = QStringLiteral("seconds"),
                                .italian = QStringLiteral("secondi"),
                                .spanish = QStringLiteral("segundos"),
                                .french = QStringLiteral("secondes") }),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    row->addWidget(SpinEdit1);
    row->addWidget(Label1, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    WeiterBitBtn = new QPushButton(LangText(1136), this);
    WeiterBitBtn->setObjectName(QStringLiteral("WeiterBitBtn"));
    WeiterBitBtn->setDefault(true);
    AbortBitBtn = new QPushButton(LangText(6002), this);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    buttons->addStretch(1);
    buttons->addWidget(WeiterBitBtn);
    buttons->addWidget(AbortBitBtn);
    layout->addLayout(buttons);
    connect(WeiterBitBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after setValue(1), so the start value sends nothing here; FSeconds matches it
    // through its own initial value of 1.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int value) { FSeconds = value; });
}

void TFTimeselect::showEvent(QShowEvent* event)
{
    // Covers a value that was put into the box while its signals were blocked.
    FSeconds = SpinEdit1->value();
    QDialog::showEvent(event);
}

} // namespace vx
