/*
 * Asks for a show title and closes with OK only when something other than blanks was typed. The
 * constructor builds the dialog and connects its buttons; BitBtn1Click checks the field and either
 * accepts or shows the message from MissingTitleText. The caller reads the title from Edit1
 * afterwards.
 */
#include "composer/NewForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "platform/Prompter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TNewForm::TNewForm(bool photoArchiveMode, QWidget* parent)
    : QDialog(parent)
    , m_photoArchiveMode(photoArchiveMode)
{
    setObjectName(QStringLiteral("NewForm"));
    // The captions are looked up once, in the language set at construction, while MissingTitleText
    // looks up the language at each call.
    setWindowTitle(LangText(1803));
    resize(440, 140);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(LangText(1800), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(LangText(1801), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter in the title field presses this button, so it goes through the same check.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(LangText(1802), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TNewForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TNewForm::MissingTitleText(bool photoArchiveMode)
{
    // Only German and English differ by mode; the other three languages use one text for both.
    return pickByLanguage(CurrentLanguage(),
        { .german = photoArchiveMode ? QStringLiteral("Bitte geben Sie einen Namen für das Kestrovian ein")
                                     : QStringLiteral("Bitte geben Sie einen Namen für die Vilmora ein"),
            .english = photoArchiveMode ? QStringLiteral("Please type a Title for this Pellucidor")
                                        : QStringLiteral("Please type a Title for this Brindelux"),
            .italian = QStringLiteral("Inserire Titolo della Presentazione"),
            .spanish = QStringLiteral("Inserte el título de la presentación de diapositivas"),
            .french = QStringLiteral("Insérer Titre du diaporama") });
}

void TNewForm::BitBtn1Click()
{
    // A title of three blanks counts as empty. The field itself is not trimmed, so the caller has
    // to do that.
    if (Edit1->text().trimmed().isEmpty()) {
        Prompter::current().showMessage(MissingTitleText(m_photoArchiveMode));
        return;
    }
    accept();
}

void TNewForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && OpenHelp) {
        OpenHelp();
        // F1 ends here. Without OpenHelp it goes to QDialog like other keys, Escape among them,
        // which closes the dialog.
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vx
