/*
 * Asks for a text with its font, colours and shadow distance, and keeps the chosen look in an ini
 * file for the next time. FormShow() needs the language, product name and folder fields set; it
 * puts texts and stored values into the controls. FormClose() writes the look back, and settings()
 * returns what the controls hold. The slider owns the shadow distance and Edit4 mirrors it, while
 * the two colours live in fields that the coloured buttons only display. The typed text is not
 * stored.
 */
#include "editor/PicInPicFontForm.h"
#include "editor/EditorTexts.h"

#include "common/Colors.h"
#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/LanguageLiterals.h"
#include "imaging/PictureFile.h"
#include "platform/Prompter.h"

#include <QBoxLayout>
#include <QFontComboBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <stdexcept>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;

// Both the text that FormShow() starts with and the one settings() uses when the field was left
// empty.
const L kYourText { .german = "Ihr Text",
    .english = "Your Text",
    .italian = "Il tuo testo",
    .spanish = "Su texto",
    .french = "Votre texte" };
const L kTextColour { .german = "Textfarbe",
    .english = "Text colour",
    .italian = "Colore del testo",
    .spanish = "Color del texto",
    .french = "Couleur du texte" };
const L kShadowColour { .german = "Schattenfarbe",
    .english = "Shadow colour",
    .italian = "Colore dell'ombra",
    .spanish = "Color de la sombra",
    .french = "Couleur de l'ombre" };
const L kShadow { .german = "Schattenabstand",
    .english = "Shadow distance",
    .italian = "Distanza dell'ombra",
    .spanish = "Distancia de la sombra",
    .french = "Distance de l'ombre" };
const L kFont = {
    .german = "Schriftart", .english = "Font", .italian = "Carattere", .spanish = "Fuente", .french = "Police"
};

const QString kSection = QStringLiteral("Text");

// Text that HexToColor() rejects with invalid_argument, such as a damaged entry in the settings
// file, gives the fallback instead of stopping FormShow().
QColor hexColour(const QString& text, const QColor& fallback)
{
    try {
        return colorRefToQColor(HexToColor(text.trimmed()));
    } catch (const std::invalid_argument&) {
        return fallback;
    }
}

} // namespace

// Builds the controls mostly without captions, because the language is not known yet; FormShow()
// sets them.
TPicInPicFontForm::TPicInPicFontForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PicInPicFontForm"));
    auto* outer = new QHBoxLayout(this);
    HeaderImage = new QLabel(this);
    HeaderImage->setObjectName(QStringLiteral("HeaderImage"));
    outer->addWidget(HeaderImage, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);
    auto* form = new QFormLayout;
    right->addLayout(form);
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    TextEdit->setMinimumWidth(300);
    form->addRow(TextEdit);
    FontComboBox = new QFontComboBox(this);
    FontComboBox->setObjectName(QStringLiteral("FontComboBox"));
    FontLabel = new QLabel(this);
    form->addRow(FontLabel, FontComboBox);
    FontColorPanel = new QPushButton(this);
    FontColorPanel->setObjectName(QStringLiteral("FontColorPanel"));
    form->addRow(FontColorPanel);
    ShadowColorPanel = new QPushButton(this);
    ShadowColorPanel->setObjectName(QStringLiteral("ShadowColorPanel"));
    form->addRow(ShadowColorPanel);
    auto* shadow = new QHBoxLayout;
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The same limits are used for clamping in edit4Changed() and FormShow(); change them
    // together.
    TrackBar1->setRange(0, 25);
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setMaximumWidth(50);
    shadow->addWidget(TrackBar1);
    shadow->addWidget(Edit4);
    ShadowLabel = new QLabel(this);
    form->addRow(ShadowLabel, shadow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBitBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(CancelBitBtn);
    right->addStretch(1);
    right->addLayout(buttons);

    connect(TrackBar1, &QSlider::valueChanged, this, [this](int value) {
        // The field only follows the bar here, so its own change signals are held back.
        const QSignalBlocker block(Edit4);
        Edit4->setText(QString::number(value));
    });
    // editingFinished comes when the user leaves the field or presses Enter, not at each key, so
    // the "2" on the way to "20" is not taken as a value.
    connect(Edit4, &QLineEdit::editingFinished, this, &TPicInPicFontForm::edit4Changed);
    connect(FontColorPanel, &QPushButton::clicked, this, [this] {
        // A cancelled colour dialog gives no value, and the old colour stays.
        if (const auto c = Prompter::current().chooseColor(m_color, QString())) {
            setTextColor(*c);
        }
    });
    connect(ShadowColorPanel, &QPushButton::clicked, this, [this] {
        if (const auto c = Prompter::current().chooseColor(m_shadowColor, QString())) {
            setShadowColor(*c);
        }
    });
    connect(OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TPicInPicFontForm::text(int id) const
{
    return id == 0 ? pickByLanguage(FLanguageId, kYourText) : QString();
}

QString TPicInPicFontForm::settingsFile() const
{
    // FDataFolder is joined without a separator, so it must end in one.
    return FDataFolder + QStringLiteral("text_picinpic.ini");
}

// Shows a colour on its button: as the background, and as RGB text behind the caption. The caption
// itself is drawn in the colour InvertColor() makes from the background.
void TPicInPicFontForm::paintPanel(QPushButton* panel, const QString& caption, const QColor& colour)
{
    const QColor inverted = colorRefToQColor(InvertColor(qColorToColorRef(colour)));
    panel->setText(AppendRgbText(caption, qColorToColorRef(colour)));
    panel->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2;").arg(colour.name(), inverted.name()));
}

// Changes the field and the button together, so what is shown is what settings() returns. The
// caption is built anew in the current language, so FLanguageId has to be set before.
void TPicInPicFontForm::setTextColor(const QColor& colour)
{
    m_color = colour;
    paintPanel(FontColorPanel, pickByLanguage(FLanguageId, kTextColour), colour);
}

void TPicInPicFontForm::setShadowColor(const QColor& colour)
{
    m_shadowColor = colour;
    paintPanel(ShadowColorPanel, pickByLanguage(FLanguageId, kShadowColour), colour);
}

// Takes the typed distance into the bar. "40" becomes 25, "-3" becomes 0, and text that is no
// whole number, such as "7.5" or an empty field, becomes 4.
void TPicInPicFontForm::edit4Changed()
{
    bool ok = false;
    int value = Edit4->text().trimmed().toInt(&ok);
    if (!ok) {
        value = 4;
    }
    value = std::clamp(value, 0, 25);
    TrackBar1->setValue(value);
    // Needed although the bar writes to the field too: with the bar at 25 and "40" typed,
    // setValue(25) changes nothing and signals nothing, and the field would go on showing 40.
    Edit4->setText(QString::number(value));
}

void TPicInPicFontForm::FormShow()
{
    setWindowTitle(FProductName);
    ShadowLabel->setText(pickByLanguage(FLanguageId, kShadow));
    FontLabel->setText(pickByLanguage(FLanguageId, kFont));
    CancelBitBtn->setText(pickByLanguage(FLanguageId, kCancel));
    if (!FHeaderPicture.isEmpty()) {
        try {
            HeaderImage->setPixmap(QPixmap::fromImage(loadPicture(FHeaderPicture)));
        } catch (const FileError&) {
            HeaderImage->clear();
        }
    }
    // These defaults are also passed to the Read calls, so a key missing from the file keeps its
    // default while the others are read.
    QString fontName = QStringLiteral("Arial Black");
    QString fontColor = QStringLiteral("FF0000");
    QString shadowColor = QStringLiteral("000000");
    int shadow = 8;
    try {
        const TIniFile ini(settingsFile());
        fontName = ini.ReadString(kSection, QStringLiteral("FontName"), fontName);
        fontColor = ini.ReadString(kSection, QStringLiteral("FontColor"), fontColor);
        shadowColor = ini.ReadString(kSection, QStringLiteral("ShadowColor"), shadowColor);
        shadow = ini.ReadInteger(kSection, QStringLiteral("Shadow"), shadow);
    } catch (const FileError&) {
        // An unreadable settings file gives the defaults.
    }
    FontComboBox->setCurrentFont(QFont(fontName));
    setTextColor(hexColour(fontColor, Qt::red));
    setShadowColor(hexColour(shadowColor, Qt::black));
    TrackBar1->setValue(std::clamp(shadow, 0, 25));
    // Written directly because a bar that is already at the stored value sends no signal; at the
    // first showing a stored 0 would otherwise leave the field empty.
    Edit4->setText(QString::number(TrackBar1->value()));
    TextEdit->setText(text(0));
}

void TPicInPicFontForm::FormClose()
{
    // Brings a distance still being typed into the bar, from which it is saved below.
    edit4Changed();
    try {
        TIniFile ini(settingsFile());
        ini.BeginUpdate();
        ini.WriteString(kSection, QStringLiteral("FontName"), FontComboBox->currentFont().family());
        ini.WriteString(kSection, QStringLiteral("FontColor"), RgbColorToHex(qColorToColorRef(m_color)));
        ini.WriteString(
            kSection, QStringLiteral("ShadowColor"), RgbColorToHex(qColorToColorRef(m_shadowColor)));
        ini.WriteInteger(kSection, QStringLiteral("Shadow"), TrackBar1->value());
        ini.EndUpdate();
    } catch (const FileError& error) {
        // A failed save only warns: the controls keep their values, and settings() still returns
        // them.
        Prompter::current().messageBox(
            error.path() + QStringLiteral(": ") + error.reason(), QString(), Ok, PromptIcon::Warning);
    }
}

// Reads the controls as they stand. An empty text is replaced by the default in the dialog's
// language, while one of spaces only is kept. The distance comes from the bar, so a typed one
// counts only after edit4Changed() has run.
TextSettings TPicInPicFontForm::settings() const
{
    TextSettings s;
    s.text = TextEdit->text().isEmpty() ? text(0) : TextEdit->text();
    s.fontName = FontComboBox->currentFont().family();
    s.color = m_color;
    s.shadowColor = m_shadowColor;
    s.shadow = TrackBar1->value();
    return s;
}

} // namespace vx
