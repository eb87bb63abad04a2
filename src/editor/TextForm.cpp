/*
 * Lets the user place an effect text on a picture and renders it in full size on acceptance.
 * prepare() must come first: it stores the picture, makes a small copy, loads the saved settings
 * and draws. From then on a change to a control goes through changed() to draw(), which paints the
 * text on a fresh copy of the small picture. The text's centre is kept in full picture
 * coordinates, while its size counts in preview pixels; previewScale() links the two. done() is
 * where all ways of closing meet: it may ask about saving, draws the result, and writes the
 * settings back.
 */
#include "editor/TextForm.h"
#include "editor/EditorTexts.h"

#include "common/Colors.h"
#include "common/FileError.h"
#include "common/IniFile.h"
#include "common/LanguageLiterals.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;

// The position is the effect's identity: it is saved as "Effect", handed to textLookOfEntry(), and
// compared with 9 to 11 in effectChange() for the three shadow entries. Reordering the list would
// change what saved settings mean.
const L kEffects[] = {
    { .german = "kein Effekt",
        .english = "no effect",
        .italian = "nessun effetto",
        .spanish = "sin efecto",
        .french = "aucun effet" },
    { .german = "Eingesetzt leicht",
        .english = "Inset light",
        .italian = "Incassato leggero",
        .spanish = "Hundido ligero",
        .french = "Gravé léger" },
    { .german = "Eingesetzt extra leicht",
        .english = "Inset extra light",
        .italian = "Incassato molto leggero",
        .spanish = "Hundido muy ligero",
        .french = "Gravé très léger" },
    { .german = "Eingesetzt fett",
        .english = "Inset bold",
        .italian = "Incassato marcato",
        .spanish = "Hundido marcado",
        .french = "Gravé marqué" },
    { .german = "Eingesetzt extra fett",
        .english = "Inset extra bold",
        .italian = "Incassato molto marcato",
        .spanish = "Hundido muy marcado",
        .french = "Gravé très marqué" },
    { .german = "Hervorgehoben leicht",
        .english = "Raised light",
        .italian = "In rilievo leggero",
        .spanish = "En relieve ligero",
        .french = "En relief léger" },
    { .german = "Hervorgehoben fett",
        .english = "Raised bold",
        .italian = "In rilievo marcato",
        .spanish = "En relieve marcado",
        .french = "En relief marqué" },
    { .german = "Hervorgehoben extra fett",
        .english = "Raised extra bold",
        .italian = "In rilievo molto marcato",
        .spanish = "En relieve muy marcado",
        .french = "En relief très marqué" },
    { .german = "Hervorgehoben extra leicht",
        .english = "Raised extra light",
        .italian = "In rilievo molto leggero",
        .spanish = "En relieve muy ligero",
        .french = "En relief très léger" },
    { .german = "Schatten fallend",
        .english = "Drop shadow",
        .italian = "Ombra portata",
        .spanish = "Sombra paralela",
        .french = "Ombre portée" },
    { .german = "Schatten Block",
        .english = "Block shadow",
        .italian = "Ombra a blocco",
        .spanish = "Sombra en bloque",
        .french = "Ombre en bloc" },
    { .german = "Schatten und Rahmen",
        .english = "Shadow and frame",
        .italian = "Ombra e contorno",
        .spanish = "Sombra y contorno",
        .french = "Ombre et contour" },
};
// A placeholder, visible while no entry is selected, as before the first prepare().
const L kChooseEffect { .german = "Effekt auswählen",
    .english = "Choose an effect",
    .italian = "Scegliere un effetto",
    .spanish = "Elija un efecto",
    .french = "Choisissez un effet" };
const L kSaveChanges { .german = "Änderungen speichern?",
    .english = "Save the changes?",
    .italian = "Salvare le modifiche?",
    .spanish = "¿Guardar los cambios?",
    .french = "Enregistrer les modifications ?" };
const L kYourText { .german = "Ihr Text",
    .english = "Your text",
    .italian = "Il tuo testo",
    .spanish = "Su texto",
    .french = "Votre texte" };
const L kSingleLineOnly { .german = "Rotation nur mit einzeiligem Text möglich!",
    .english = "Only text of one line can be rotated!",
    .italian = "Si può ruotare solo testo di una riga!",
    .spanish = "¡Solo se puede girar texto de una línea!",
    .french = "Seul un texte d'une ligne peut être tourné !" };
const L kShadowDistance { .german = "Schattenabstand",
    .english = "Shadow distance",
    .italian = "Distanza ombra",
    .spanish = "Distancia de sombra",
    .french = "Distance de l'ombre" };
const L kTextColour { .german = "Schriftfarbe",
    .english = "Text colour",
    .italian = "Colore testo",
    .spanish = "Color del texto",
    .french = "Couleur du texte" };
const L kLightColour { .german = "Lichtfarbe",
    .english = "Light colour",
    .italian = "Colore luce",
    .spanish = "Color de luz",
    .french = "Couleur de lumière" };
const L kShadowColour { .german = "Schattenfarbe",
    .english = "Shadow colour",
    .italian = "Colore ombra",
    .spanish = "Color de sombra",
    .french = "Couleur de l'ombre" };
const L kPick { .german = "Farbe aus Bild ermitteln",
    .english = "Take colour from picture",
    .italian = "Prendi colore dall'immagine",
    .spanish = "Tomar color de la imagen",
    .french = "Prendre la couleur dans l'image" };
const L kPickHelp { .german = "Klicken Sie nun mit der Maus auf die gewünschte Farbe im Bild!",
    .english = "Now click the colour you want in the picture!",
    .italian = "Ora fare clic sul colore desiderato nell'immagine!",
    .spanish = "¡Haga clic ahora en el color deseado de la imagen!",
    .french = "Cliquez maintenant sur la couleur voulue dans l'image !" };
const L kFont {
    .german = "Schriftart", .english = "Font", .italian = "Carattere", .spanish = "Fuente", .french = "Police"
};
const L kSize { .german = "Schriftgröße",
    .english = "Size",
    .italian = "Dimensione",
    .spanish = "Tamaño",
    .french = "Taille" };
const L kRotation { .german = "Drehung",
    .english = "Rotation",
    .italian = "Rotazione",
    .spanish = "Rotación",
    .french = "Rotation" };
const L kEffect {
    .german = "Effekt", .english = "Effect", .italian = "Effetto", .spanish = "Efecto", .french = "Effet"
};

// Reading and writing share this section name; a change leaves earlier settings unread.
const QString kSection = QStringLiteral("Text");
const QColor kDefaultColour(200, 0, 0);
// The preview's size also decides how large the text becomes, since done() enlarges it by picture
// width over preview width.
const QSize kPreviewBox(640, 480);

// The fallback goes in as hex text, so an absent entry takes the same conversion path as a stored
// one.
QColor readColour(const TIniFile& ini, const QString& key, const QColor& fallback)
{
    try {
        return colorRefToQColor(
            HexToColor(ini.ReadString(kSection, key, RgbColorToHex(qColorToColorRef(fallback)))));
    } catch (const std::invalid_argument&) {
        return fallback; // a damaged entry falls back to its default
    }
}

} // namespace

TTextForm::TTextForm(QWidget* parent)
    : TEditorDialog(parent)
{
    setObjectName(QStringLiteral("TextForm"));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    ViewLEADImage = new FittedPicture(this);
    ViewLEADImage->setObjectName(QStringLiteral("ViewLEADImage"));
    ViewLEADImage->setMinimumSize(480, 360);
    ViewLEADImage->setCursor(Qt::CrossCursor);
    left->addWidget(ViewLEADImage, 1);
    PickerHelpLabel = new QLabel(this);
    PickerHelpLabel->setObjectName(QStringLiteral("PickerHelpLabel"));
    PickerHelpLabel->hide();
    left->addWidget(PickerHelpLabel);
    outer->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(90);
    right->addWidget(Memo1);
    auto* grid = new QGridLayout;
    m_fontLabel = new QLabel(this);
    NxFontComboBox1 = new QComboBox(this);
    NxFontComboBox1->setObjectName(QStringLiteral("NxFontComboBox1"));
    NxFontComboBox1->addItems(QFontDatabase::families());
    grid->addWidget(m_fontLabel, 0, 0);
    grid->addWidget(NxFontComboBox1, 0, 1, 1, 2);
    // The bar and the edit come in as references to pointers, so the call fills the members
    // themselves. The range given here is also the limit that bindEdit() and readSettings() read
    // back from the bar.
    auto addBar = [&](int row, QLabel* label, QSlider*& bar, QLineEdit*& edit, const char* barName,
                      const char* editName, int low, int high) {
        bar = new QSlider(Qt::Horizontal, this);
        bar->setObjectName(QString::fromLatin1(barName));
        bar->setRange(low, high);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaximumWidth(50);
        grid->addWidget(label, row, 0);
        grid->addWidget(bar, row, 1);
        grid->addWidget(edit, row, 2);
    };
    m_sizeLabel = new QLabel(this);
    addBar(1, m_sizeLabel, FontSizeTrackBar, Edit2, "FontSizeTrackBar", "Edit2", 6, 256);
    m_rotationLabel = new QLabel(this);
    addBar(2, m_rotationLabel, RotTrackBar, Edit3, "RotTrackBar", "Edit3", 0, 360);
    m_effectLabel = new QLabel(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    grid->addWidget(m_effectLabel, 3, 0);
    grid->addWidget(ComboBox1, 3, 1, 1, 2);
    SchattenabstandLabel = new QLabel(this);
    SchattenabstandLabel->setObjectName(QStringLiteral("SchattenabstandLabel"));
    addBar(4, SchattenabstandLabel, ShadowTrackBar, Edit4, "ShadowTrackBar", "Edit4", 0, 10);
    right->addLayout(grid);
    auto addButton = [&](QPushButton*& button, const char* name) {
        button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        right->addWidget(button);
    };
    addButton(BitBtn2, "BitBtn2");
    addButton(BitBtn3, "BitBtn3");
    addButton(BitBtn4, "BitBtn4");
    addButton(BitBtn22, "BitBtn22");
    ColorPanel = new QLabel(this);
    ColorPanel->setObjectName(QStringLiteral("ColorPanel"));
    ColorPanel->setAutoFillBackground(true);
    ColorPanel->setMinimumHeight(28);
    ColorPanel->setFrameShape(QFrame::Panel);
    right->addWidget(ColorPanel);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    OKBitBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    OKBitBtn->setDefault(true);
    AbortBitBtn = new QPushButton(this);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    buttons->addStretch(1);
    buttons->addWidget(OKBitBtn);
    buttons->addWidget(AbortBitBtn);
    right->addLayout(buttons);
    outer->addLayout(right);

    PickerHelpTimer = new QTimer(this);
    PickerHelpTimer->setInterval(200);

    // These fallbacks answer unusable typing. An absent or out-of-range saved value has its own in
    // readSettings(): 32, 0 and 2.
    bindEdit(FontSizeTrackBar, Edit2, 12);
    bindEdit(RotTrackBar, Edit3, 0);
    bindEdit(ShadowTrackBar, Edit4, 4);
    // Connected after bindEdit(), and Qt calls slots in the order of connection, so the number box
    // is up to date before the redraw.
    connect(RotTrackBar, &QSlider::valueChanged, this, &TTextForm::changed);
    connect(FontSizeTrackBar, &QSlider::valueChanged, this, &TTextForm::changed);
    connect(ShadowTrackBar, &QSlider::valueChanged, this, &TTextForm::changed);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TTextForm::changed);
    connect(NxFontComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        // An emptied selection must not wipe the name, since m_fontName is what gets drawn and
        // saved.
        if (!name.isEmpty()) {
            m_fontName = name;
        }
        changed();
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TTextForm::effectChange);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        if (const auto chosen = Prompter::current().chooseColor(m_colour, BitBtn2->text())) {
            // The text colour has its own path because the colour panel must follow it; the other
            // two colours go through chooseColour().
            setTextColour(*chosen);
            changed();
        }
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { chooseColour(m_light, BitBtn3); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { chooseColour(m_shadowColour, BitBtn4); });
    connect(BitBtn22, &QPushButton::clicked, this, &TTextForm::startPicking);
    connect(PickerHelpTimer, &QTimer::timeout, this, &TTextForm::pickerTick);
    connect(ViewLEADImage, &FittedPicture::pressed, this, &TTextForm::pressed);
    connect(ViewLEADImage, &FittedPicture::moved, this, &TTextForm::moved);
    connect(ViewLEADImage, &FittedPicture::released, this, &TTextForm::released);
    // accept() and reject() both end in done(), so the question, the rendering and the saving need
    // no code here.
    connect(OKBitBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    applyTexts();
}

// Keeps a slider and its number box equal. setText() does not emit textEdited, so the two
// directions cannot chase each other.
void TTextForm::bindEdit(QSlider* bar, QLineEdit* edit, int fallback)
{
    connect(bar, &QSlider::valueChanged, edit, [edit](int value) {
        // setText() moves the cursor to the end, so a text that already shows the number is left
        // alone.
        if (edit->text() != QString::number(value)) {
            edit->setText(QString::number(value));
        }
    });
    connect(edit, &QLineEdit::textEdited, bar, [bar](const QString& text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok) {
            bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
        }
    });
    // Anything but a number becomes the fallback once the user leaves the box.
    connect(edit, &QLineEdit::editingFinished, bar, [bar, edit, fallback] {
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok);
        if (!ok) {
            edit->setText(QString::number(fallback));
            bar->setValue(fallback);
        } else if (value != bar->value()) {
            // Needed when the bar already stood at its limit: with rotation at 360, typing 400
            // leaves the bar where it is, no valueChanged comes, and the box would go on showing
            // 400.
            edit->setText(QString::number(bar->value()));
        }
    });
}

void TTextForm::applyTexts()
{
    // AbortBitBtn is the last of the widgets used here to be created, so once it exists the others
    // do too.
    if (!AbortBitBtn) {
        return;
    }
    const QString lang = languageId();
    // clear() loses the selection, so the index is carried over the refill. On the constructor's
    // call the list is still empty and the index is -1, which brings up the placeholder.
    const int chosen = ComboBox1->currentIndex();
    {
        // Unblocked, clearing and refilling would call effectChange() with passing indexes,
        // toggling the shadow row and redrawing.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->clear();
        for (const L& effect : kEffects) {
            ComboBox1->addItem(pickByLanguage(lang, effect));
        }
        ComboBox1->setPlaceholderText(pickByLanguage(lang, kChooseEffect));
        ComboBox1->setCurrentIndex(chosen);
    }
    SchattenabstandLabel->setText(pickByLanguage(lang, kShadowDistance));
    BitBtn2->setText(pickByLanguage(lang, kTextColour));
    BitBtn3->setText(pickByLanguage(lang, kLightColour));
    BitBtn4->setText(pickByLanguage(lang, kShadowColour));
    BitBtn22->setText(pickByLanguage(lang, kPick));
    PickerHelpLabel->setText(pickByLanguage(lang, kPickHelp));
    m_fontLabel->setText(pickByLanguage(lang, kFont));
    m_sizeLabel->setText(pickByLanguage(lang, kSize));
    m_rotationLabel->setText(pickByLanguage(lang, kRotation));
    m_effectLabel->setText(pickByLanguage(lang, kEffect));
    AbortBitBtn->setText(pickByLanguage(lang, kCancel));
}

// m_preparing holds back the redraws that the steps below would trigger one by one. It has to drop
// before draw(), which otherwise returns at once.
void TTextForm::prepare(const QImage& picture, const QString& settingsFile)
{
    m_preparing = true;
    m_picture = picture;
    m_small = previewCopy(picture, kPreviewBox);
    // Clears the result of an earlier showing, so a cancelled one leaves a null image.
    m_result = QImage();
    m_settingsFile = settingsFile;
    // The middle in full picture coordinates: (960, 720) for a picture of 1920 x 1440.
    m_centre = QPointF(picture.width() / 2.0, picture.height() / 2.0);
    // The effect list has to be filled before readSettings(), which checks the saved index against
    // its count.
    applyTexts();
    readSettings();
    Memo1->setPlainText(pickByLanguage(languageId(), kYourText));
    endPicking();
    FDragging = false;
    m_preparing = false;
    draw();
    // Leaving always asks, even without a change.
    FChanged = true;
}

void TTextForm::readSettings()
{
    const TIniFile ini(m_settingsFile);
    m_fontName = ini.ReadString(kSection, QStringLiteral("FontName"), QStringLiteral("Arial Black"));
    // The default passed above covers an absent key; this covers a key stored without a value.
    if (m_fontName.isEmpty()) {
        m_fontName = QStringLiteral("Arial Black");
    }
    m_colour = readColour(ini, QStringLiteral("FontColor"), kDefaultColour);
    m_light = readColour(ini, QStringLiteral("HiliteColor"), Qt::white);
    m_shadowColour = readColour(ini, QStringLiteral("ShadowColor"), Qt::black);
    {
        // A font the system lacks keeps its name; QFont finds the closest face.
        const QSignalBlocker block(NxFontComboBox1);
        if (NxFontComboBox1->findText(m_fontName) < 0) {
            NxFontComboBox1->insertItem(0, m_fontName);
        }
        NxFontComboBox1->setCurrentIndex(NxFontComboBox1->findText(m_fontName));
    }
    // A value outside the bar's range gives the fallback, not the nearest limit: a saved size of
    // 500 becomes 32, not 256.
    const auto readBounded = [&](const char* key, int fallback, QSlider* bar) {
        const int value = ini.ReadInteger(kSection, QString::fromLatin1(key), fallback);
        return value < bar->minimum() || value > bar->maximum() ? fallback : value;
    };
    FontSizeTrackBar->setValue(readBounded("Size", 32, FontSizeTrackBar));
    RotTrackBar->setValue(readBounded("Rotation", 0, RotTrackBar));
    ShadowTrackBar->setValue(readBounded("Shadow", 2, ShadowTrackBar));
    for (auto [bar, edit] : { std::pair { FontSizeTrackBar, Edit2 }, std::pair { RotTrackBar, Edit3 },
             std::pair { ShadowTrackBar, Edit4 } }) {
        // Written by hand because a slider emits nothing when its value stays the same. A rotation
        // still at 0 would otherwise leave its box empty on the first showing.
        edit->setText(QString::number(bar->value()));
    }
    int effect = ini.ReadInteger(kSection, QStringLiteral("Effect"), 9);
    if (effect < 0 || effect >= ComboBox1->count()) {
        effect = 9;
    }
    ComboBox1->setCurrentIndex(effect);
    // Called directly because setCurrentIndex() is silent when the index does not change, and the
    // shadow row must match in that case too.
    effectChange(effect);
    // The colour itself is already stored; this paints it on the panel.
    setTextColour(m_colour);
}

// Runs each time the dialog closes, after a cancel as well, so the controls come back as they were
// left. The text and its position are not saved.
void TTextForm::writeSettings()
{
    if (m_settingsFile.isEmpty()) {
        return;
    }
    try {
        QDir().mkpath(QFileInfo(m_settingsFile).absolutePath());
        TIniFile ini(m_settingsFile);
        ini.BeginUpdate();
        ini.WriteInteger(kSection, QStringLiteral("Size"), FontSizeTrackBar->value());
        ini.WriteInteger(kSection, QStringLiteral("Rotation"), RotTrackBar->value());
        ini.WriteInteger(kSection, QStringLiteral("Shadow"), ShadowTrackBar->value());
        // No selection counts as -1 and is saved as 0, "no effect", the same reading effectText()
        // uses.
        ini.WriteInteger(kSection, QStringLiteral("Effect"), std::max(0, ComboBox1->currentIndex()));
        ini.WriteString(kSection, QStringLiteral("FontName"), m_fontName);
        ini.WriteString(kSection, QStringLiteral("FontColor"), RgbColorToHex(qColorToColorRef(m_colour)));
        ini.WriteString(kSection, QStringLiteral("HiliteColor"), RgbColorToHex(qColorToColorRef(m_light)));
        ini.WriteString(
            kSection, QStringLiteral("ShadowColor"), RgbColorToHex(qColorToColorRef(m_shadowColour)));
        ini.EndUpdate();
    } catch (const FileError&) {
        // The settings are a convenience; the picture does not depend on them.
    }
}

// Gathers the controls into one description for both the preview and the final picture, so the two
// differ just in centre and scale. pixelSize is in preview pixels.
EffectText TTextForm::effectText() const
{
    EffectText text;
    text.text = Memo1->toPlainText();
    text.fontName = m_fontName;
    text.pixelSize = FontSizeTrackBar->value();
    text.degrees = RotTrackBar->value();
    const int index = std::max(0, ComboBox1->currentIndex());
    text.look = textLookOfEntry(index);
    text.colour = m_colour;
    // Without a look the light colour is the text's own.
    text.light = text.look == TextLook::Plain ? m_colour : m_light;
    text.shadow = m_shadowColour;
    text.shadowDistance = ShadowTrackBar->value();
    return text;
}

// Preview width over picture width: a preview 640 wide of a picture 1920 wide gives 1/3. The one
// factor serves both axes. Without a picture it is 1, which avoids a division by zero.
double TTextForm::previewScale() const
{
    return m_picture.width() > 0 ? double(m_small.width()) / double(m_picture.width()) : 1.0;
}

// The common slot of the controls. Without the check, each value that prepare() loads would cause
// a redraw.
void TTextForm::changed()
{
    if (m_preparing) {
        return;
    }
    FChanged = true;
    draw();
}

void TTextForm::draw()
{
    if (m_preparing) {
        return;
    }
    // blockCount() counts paragraphs, so a long line that merely wraps in the box can still be
    // rotated.
    if (Memo1->blockCount() > 1 && RotTrackBar->value() != 0) {
        {
            // The bar is reset silently, or its signal would start another draw() before the
            // message. bindEdit() hears nothing either, hence the "0" written by hand.
            const QSignalBlocker block(RotTrackBar);
            RotTrackBar->setValue(0);
        }
        Edit3->setText(QStringLiteral("0"));
        Prompter::current().showMessage(pickByLanguage(languageId(), kSingleLineOnly));
        // Goes one level deep at most, because the rotation is now 0 and the condition above no
        // longer holds.
        draw();
        return;
    }
    // A copy each time, so that the text of the last drawing does not stay in m_small.
    QImage preview = m_small.copy();
    // The centre is scaled down to the preview, but the text is drawn at factor 1, which is why
    // its size counts in preview pixels.
    drawEffectText(preview, effectText(), m_centre * previewScale(), 1.0);
    ViewLEADImage->setPicture(preview);
    if (!FPicking) {
        ViewLEADImage->setCursor(Qt::CrossCursor);
    }
}

// Does not redraw the text; callers that want that call changed() afterwards. While picking, this
// runs on each timer tick and mouse move over the picture, and just the panel follows.
void TTextForm::setTextColour(const QColor& colour)
{
    m_colour = colour;
    const ColorRef ref = qColorToColorRef(colour);
    QPalette pal = ColorPanel->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::WindowText, colorRefToQColor(InvertColor(ref)));
    ColorPanel->setPalette(pal);
    ColorPanel->setText(AppendRgbText(QString(), ref));
}

// Takes the member by reference and writes the choice straight into it. The redraw follows even
// after a cancel.
void TTextForm::chooseColour(QColor& colour, QPushButton* button)
{
    // A cancelled colour dialog leaves the colour as it was.
    if (const auto chosen = Prompter::current().chooseColor(colour, button->text())) {
        colour = *chosen;
    }
    changed();
}

void TTextForm::effectChange(int index)
{
    // Entries 9 to 11 of kEffects are the shadows. For the others the row is hidden but keeps its
    // value, which is still saved.
    const bool shadow = index >= 9 && index <= 11;
    for (QWidget* w : std::initializer_list<QWidget*> { ShadowTrackBar, Edit4, SchattenabstandLabel }) {
        w->setVisible(shadow);
    }
    changed();
}

// Picking lasts until the next left click on the picture or until the dialog closes. Meanwhile
// mouse moves sample colours and do not drag the text.
void TTextForm::startPicking()
{
    FPicking = true;
    ViewLEADImage->setCursor(Qt::UpArrowCursor);
    PickerHelpLabel->show();
    PickerHelpTimer->start();
}

// Also called by prepare() and done(), so it has to work when no picking is under way. Stopping
// the timer keeps a closed dialog from reading the mouse position.
void TTextForm::endPicking()
{
    FPicking = false;
    PickerHelpTimer->stop();
    PickerHelpLabel->hide();
    ViewLEADImage->setCursor(Qt::CrossCursor);
}

void TTextForm::pickerTick()
{
    // The help blinks between black and white.
    QPalette pal = PickerHelpLabel->palette();
    const bool black = pal.color(QPalette::WindowText) == QColor(Qt::black);
    pal.setColor(QPalette::WindowText, black ? Qt::white : Qt::black);
    PickerHelpLabel->setPalette(pal);
    // The position is asked for at each tick, five times a second, so the colour follows the mouse
    // without waiting for a move event.
    const QPointF at = ViewLEADImage->toPicture(ViewLEADImage->mapFromGlobal(QCursor::pos()).toPointF());
    takeColourAt(at);
}

void TTextForm::takeColourAt(const QPointF& at)
{
    // Samples the preview as shown, with the text drawn on it, so a point on the lettering gives
    // the lettering's colour.
    const QImage& shown = ViewLEADImage->picture();
    const QPoint pixel(int(at.x()), int(at.y()));
    // int() cuts towards zero, so -0.5 would become 0 and pass as a valid pixel; the signs are
    // therefore tested before the cast value counts. Outside the picture the last colour stays.
    if (at.x() < 0 || at.y() < 0 || !shown.valid(pixel)) {
        return;
    }
    setTextColour(shown.pixelColor(pixel));
}

void TTextForm::pressed(const QPointF& at, Qt::MouseButton button)
{
    if (button != Qt::LeftButton) {
        return;
    }
    // The click that ends picking is used up by it and does not move the text. Outside the picture
    // it keeps the colour last sampled.
    if (FPicking) {
        takeColourAt(at);
        endPicking();
        changed();
        return;
    }
    FDragging = true;
    // The text jumps to the click at once, so a click without dragging places it too.
    moved(at, Qt::LeftButton);
}

void TTextForm::moved(const QPointF& at, Qt::MouseButtons buttons)
{
    if (FPicking) {
        takeColourAt(at);
        return;
    }
    // The button is checked besides the flag, so a release that never arrived does not leave the
    // text stuck to the mouse.
    if (FDragging && (buttons & Qt::LeftButton)) {
        const double scale = previewScale();
        // Turns preview coordinates back into picture coordinates: at scale 1/3, (320, 240)
        // becomes (960, 720).
        m_centre = scale > 0 ? at / scale : at;
        changed();
    }
}

void TTextForm::released(const QPointF&, Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        FDragging = false;
    }
}

// The order matters: the answer to the question settles the result, the result decides whether to
// render, and the base class closes the dialog last with the final value.
void TTextForm::done(int result)
{
    if (FChanged) {
        if (result != QDialog::Accepted) {
            const PromptButton answer
                = Prompter::current().messageBox(pickByLanguage(languageId(), kSaveChanges),
                    look().productName, PromptButton::Yes | PromptButton::No, PromptIcon::Question);
            // Yes turns a cancel into an acceptance, so the caller receives the picture as if OK
            // had been pressed; No leaves m_result null.
            result = answer == PromptButton::Yes ? QDialog::Accepted : QDialog::Rejected;
        }
        if (result == QDialog::Accepted && !m_picture.isNull()) {
            HourglassGuard hourglass;
            // The text lies over the picture; where there is none, its transparency stays.
            m_result = m_picture.convertToFormat(
                m_picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            const double scale = previewScale();
            // Here the centre is used as it is and the text is enlarged instead: at scale 1/3 the
            // factor is 3, so a size of 32 covers the same share of the picture as in the preview.
            drawEffectText(m_result, effectText(), m_centre, scale > 0 ? 1.0 / scale : 1.0);
        }
    }
    endPicking();
    writeSettings();
    // A further done() without a new prepare() or change then neither asks nor renders again.
    FChanged = false;
    TEditorDialog::done(result);
}

} // namespace vx
