/*
 * Keeps a slider and a text field on the same angle and shows a small copy of the picture turned
 * by it. The slider drives the preview: a change of the text moves the slider, and the slider's
 * signal redraws. m_syncing marks changes the dialog makes itself, so the two fields do not answer
 * each other endlessly. prepare() has to run before each showing, and after acceptance the caller
 * reads angle(), which is unsigned: the direction was the caller's own input to prepare().
 */
#include "editor/RotateForm.h"
#include "editor/EditorTexts.h"

#include "common/LanguageLiterals.h"
#include "editor/EditorOperations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;

const L kRight { .german = "Drehen Sie das aktuelle Bild nach rechts",
    .english = "Turn the current picture to the right",
    .italian = "Ruotare l'immagine attuale verso destra",
    .spanish = "Gire la imagen actual hacia la derecha",
    .french = "Tournez l'image actuelle vers la droite" };
const L kLeft { .german = "Drehen Sie das aktuelle Bild nach links",
    .english = "Turn the current picture to the left",
    .italian = "Ruotare l'immagine attuale verso sinistra",
    .spanish = "Gire la imagen actual hacia la izquierda",
    .french = "Tournez l'image actuelle vers la gauche" };
const L kApply { .german = "Anwenden",
    .english = "Apply",
    .italian = "Applica",
    .spanish = "Aplicar",
    .french = "Appliquer" };

} // namespace

TRotateForm::TRotateForm(QWidget* parent)
    : TEditorDialog(parent)
{
    setObjectName(QStringLiteral("RotateForm"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    ViewLEADImage = new FittedPicture(this);
    ViewLEADImage->setObjectName(QStringLiteral("ViewLEADImage"));
    ViewLEADImage->setMinimumSize(360, 300);
    layout->addWidget(ViewLEADImage, 1);
    auto* row = new QHBoxLayout;
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 180);
    // A click beside the handle moves one degree, as an arrow key does, instead of QSlider's usual
    // ten.
    TrackBar1->setPageStep(1);
    row->addWidget(TrackBar1, 1);
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(60);
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("°"), this));
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    buttons->addWidget(BitBtn1);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    connect(TrackBar1, &QSlider::valueChanged, this, &TRotateForm::trackBarChange);
    connect(Edit1, &QLineEdit::textChanged, this, &TRotateForm::editChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TRotateForm::applyClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    applyTexts();
}

void TRotateForm::applyTexts()
{
    const QString lang = languageId();
    // Depends on m_left, so prepare() has to call this again after setting the direction.
    Label1->setText(pickByLanguage(lang, m_left ? kLeft : kRight));
    BitBtn1->setText(pickByLanguage(lang, kApply));
    BitBtn2->setText(pickByLanguage(lang, kCancel));
}

void TRotateForm::prepare(const QImage& picture, bool left)
{
    m_left = left;
    applyTexts();
    // The preview is half as high as its panel, the width in proportion.
    const int height = std::max(40, ViewLEADImage->minimumHeight() / 2);
    // With a minimum panel height of 300 the height is 150 and the box 600 x 150, wide enough that
    // the height is the limit for all but very wide pictures.
    m_small = picture.isNull() ? QImage() : previewCopy(picture, QSize(4 * height, height));
    m_syncing = true;
    TrackBar1->setValue(0);
    Edit1->setText(QStringLiteral("0"));
    m_syncing = false;
    // Called directly because setValue(0) sends no signal when the slider is already at 0, and the
    // new picture would then not appear.
    trackBarChange(0);
}

void TRotateForm::trackBarChange(int position)
{
    // Skipped when the change came from the text field, so what the user is typing, such as "05",
    // is not rewritten under the cursor.
    if (!m_syncing) {
        m_syncing = true;
        Edit1->setText(QString::number(position));
        m_syncing = false;
    }
    if (m_small.isNull()) {
        ViewLEADImage->setPicture(QImage());
        return;
    }
    // Turned from the unturned copy each time, so moving the slider back and forth does not blur
    // the preview. Position 30 becomes -30 when turning left.
    ViewLEADImage->setPicture(turnedPicture(m_small, TurnKind::Free, m_left ? -position : position));
}

void TRotateForm::editChange(const QString& text)
{
    if (m_syncing) {
        return;
    }
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    // An empty field or letters leave slider and preview at the last valid angle, so a number can
    // be deleted and retyped.
    if (!ok || value < 0) {
        return; // no number: ignored
    }
    if (value > 180) {
        value = 180;
        // Replacing "200" by "180" sends textChanged again from within this slot; the flag makes
        // that inner call return at once.
        m_syncing = true;
        Edit1->setText(QStringLiteral("180"));
        m_syncing = false;
    }
    m_syncing = true;
    TrackBar1->setValue(value); // turns the preview
    m_syncing = false;
}

std::optional<int> TRotateForm::angle() const
{
    bool ok = false;
    // Read from the text and not from the slider, which still holds the last valid angle when the
    // text is no number. Values above 180 are cut here as well, as in editChange().
    const int value = Edit1->text().trimmed().toInt(&ok);
    if (!ok || value < 0) {
        return std::nullopt;
    }
    return std::min(value, 180);
}

void TRotateForm::applyClick()
{
    // Tests whether there is a number, not whether it is nonzero, so an angle of 0 is accepted.
    // Without a number the dialog stays open.
    if (angle()) {
        accept();
    }
}

} // namespace vx
