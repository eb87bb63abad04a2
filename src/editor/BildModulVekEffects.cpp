/*
 * Lets the user try out effects on a picture and passes the accepted result to the editor.
 * PrepareShowing picks the panel, showEvent resets the controls and runs a first operation, and
 * later changes to the bars, the list or the number field run further ones on the drawing image
 * control. That control reads its parameters back through the EffectParameters methods. The
 * controls signal each other, so programmatic changes are mostly made with signals blocked,
 * followed by one explicit call. From OK until the dialog closes, m_finishing keeps new operations
 * from starting.
 */
#include "editor/BildModulVekEffects.h"
#include "editor/EditorTexts.h"

#include "common/LanguageLiterals.h"
#include "editor/VekDrawImage.h"
#include "platform/HourglassGuard.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;
using editorwords::kOk;
using editorwords::kOriginal;
using editorwords::kPreview;
using editorwords::kReset;

// The table's rows are written in this field order, with max before min.
struct EffectItem {
    const char* german;
    const char* english;
    int number;
    int max;
    int min;
    int start;
};

// The position in this table is the list row and also the index kept in the editor, so moving an
// entry changes what a kept index means. Row 2, for example, is "Schräge": effect number 41,
// strength 0 to 100, starting at 0.
constexpr EffectItem kItems[TBildModulVekEffects::kEffectItems] = {
    { "Licht-Teilen", "Split-Light", 16, 10, 1, 1 },
    { "Relief", "Relief", 25, 100, 0, 0 },
    { "Schräge", "Shear", 41, 100, 0, 0 },
    { "Plasma", "Plasma", 42, 100, 1, 1 },
    { "Solarisieren", "Posterize", 53, 255, 0, 1 },
    { "Poster-Effekt", "Poster", 54, 255, 1, 1 },
    { "Unschärfe", "Blur", 3, 20, 0, 0 },
    { "Rauschen in Farbe", "Noise Color", 5, 200, 0, 0 },
    { "Rauschen in Schwarz-Weiß", "NoiseMono", 6, 200, 0, 0 },
    { "Bewegung", "Movement", 8, 15, 3, 5 },
    { "Mosaik", "Mosaic", 9, 30, 2, 15 },
    { "Wirbel", "Twist", 10, 500, 1, 10 },
    { "Fischauge", "Fisheye", 11, 100, 1, 1 },
    { "Rot", "Red", 26, 255, 0, 128 },
    { "Grün", "Green", 27, 255, 0, 128 },
    { "Blau", "Blue", 28, 255, 0, 128 },
    { "XRot", "XRed", 29, 255, 0, 128 },
    { "XGrün", "XGreen", 30, 255, 0, 128 },
    { "XBlau", "XBlue", 31, 255, 0, 128 },
    { "Kacheln geteilt", "Ripple Tooth", 49, 500, 3, 3 },
    { "Kacheln überlappend", "Ripple Random", 50, 500, 3, 3 },
};

const L kBrightness { .german = "Helligkeit: ",
    .english = "Brightness: ",
    .italian = "Luminosità: ",
    .spanish = "Brillo: ",
    .french = "Luminosité : " };
const L kColour { .german = "Farbe: ",
    .english = "Color: ",
    .italian = "Colore: ",
    .spanish = "Color: ",
    .french = "Couleur : " };
const L kContrast { .german = "Kontrast: ",
    .english = "Contrast: ",
    .italian = "Contrasto: ",
    .spanish = "Contraste: ",
    .french = "Contraste : " };
const L kAutomatic { .german
    = "Die Farben des Bildes werden automatisch kräftiger. Mit OK übernehmen Sie das "
      "verbesserte Bild.",
    .english = "The picture's colours are made stronger automatically. OK takes the enhanced picture.",
    .italian = "I colori dell'immagine vengono resi più vivaci automaticamente. OK applica l'immagine "
               "migliorata.",
    .spanish = "Los colores de la imagen se refuerzan automáticamente. Aceptar aplica la imagen mejorada.",
    .french = "Les couleurs de l'image sont renforcées automatiquement. OK applique l'image améliorée." };

QSlider* trackBar(QWidget* parent, const char* name, int min, int max, int position)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    // The range has to come before the value: a new slider ends at 99, so a position of 250 would
    // be cut down to that.
    bar->setRange(min, max);
    bar->setValue(position);
    return bar;
}

} // namespace

void EffectPreview::setPicture(const QImage& picture)
{
    m_picture = picture;
    scale();
    // repaint() draws at once instead of waiting for the event loop, so a new preview appears even
    // if the caller carries on working.
    repaint();
}

void EffectPreview::scale()
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        m_scaled = QImage();
        return;
    }
    // A large picture is first thinned out to twice the shown size, so that
    // the smooth step stays quick.
    const QSize twice = m_picture.size().scaled(size() * 2, Qt::KeepAspectRatio);
    // In a 400 x 300 widget, twice is 800 x 600 for a 6000 x 4500 picture; 6000 exceeds 1600, so
    // it is thinned to 800 x 600 first. A 1200 x 900 picture goes straight to the smooth step.
    const QImage thinned = m_picture.width() > 2 * twice.width()
        ? m_picture.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        : m_picture;
    // This also enlarges: a 100 x 100 picture fills a 240 x 240 widget.
    m_scaled = thinned.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void EffectPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Scaling starts again from the full picture, so repeated resizing doesn't wear down the
    // quality.
    scale();
}

void EffectPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_scaled.isNull()) {
        painter.drawImage(
            QPoint((width() - m_scaled.width()) / 2, (height() - m_scaled.height()) / 2), m_scaled);
    }
}

// Builds the controls with their start values first and connects the signals afterwards, so
// setting up runs no effect. No editor is set yet, so the texts are German until showEvent applies
// them again.
TBildModulVekEffects::TBildModulVekEffects(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("BildModulVekEffects"));
    resize(900, 520);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    GradientPanel = new QWidget(this);
    GradientPanel->setObjectName(QStringLiteral("GradientPanel"));
    GradientPanel->setFixedHeight(12);
    GradientPanel->setAutoFillBackground(true);
    outer->addWidget(GradientPanel);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(16, 8, 16, 0);
    middle->setSpacing(16);
    outer->addLayout(middle, 1);
    auto* panels = new QVBoxLayout;
    middle->addLayout(panels);

    HelligkeitPanel = new QWidget(this);
    HelligkeitPanel->setObjectName(QStringLiteral("HelligkeitPanel"));
    HelligkeitPanel->setFixedWidth(260);
    auto* bright = new QVBoxLayout(HelligkeitPanel);
    bright->setContentsMargins(0, 0, 0, 0);
    HelligkeitLabel = new QLabel(HelligkeitPanel);
    HelligkeitLabel->setObjectName(QStringLiteral("HelligkeitLabel"));
    HelligkeitTrackBar = trackBar(HelligkeitPanel, "HelligkeitTrackBar", -255, 255, 0);
    FarbeLabel = new QLabel(HelligkeitPanel);
    FarbeLabel->setObjectName(QStringLiteral("FarbeLabel"));
    // The middle position, 250, is the neutral one; updateLabels subtracts it, so the user sees
    // -250 to 250.
    FarbeTrackBar = trackBar(HelligkeitPanel, "FarbeTrackBar", 0, 500, 250);
    KontrastLabel = new QLabel(HelligkeitPanel);
    KontrastLabel->setObjectName(QStringLiteral("KontrastLabel"));
    KontrastTrackBar = trackBar(HelligkeitPanel, "KontrastTrackBar", -255, 255, 0);
    ZuruecksetzenButton = new QPushButton(HelligkeitPanel);
    ZuruecksetzenButton->setObjectName(QStringLiteral("ZuruecksetzenButton"));
    ZuruecksetzenButton->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*> { HelligkeitLabel, HelligkeitTrackBar, FarbeLabel,
             FarbeTrackBar, KontrastLabel, KontrastTrackBar, ZuruecksetzenButton }) {
        bright->addWidget(w);
    }
    bright->addStretch(1);
    panels->addWidget(HelligkeitPanel);

    EffectPanel = new QWidget(this);
    EffectPanel->setObjectName(QStringLiteral("EffectPanel"));
    EffectPanel->setFixedWidth(260);
    auto* effects = new QVBoxLayout(EffectPanel);
    effects->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new QListWidget(EffectPanel);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    effects->addWidget(ListBox1, 1);
    auto* strengthRow = new QHBoxLayout;
    EBar = new QScrollBar(Qt::Horizontal, EffectPanel);
    EBar->setObjectName(QStringLiteral("EBar"));
    EBar->setRange(1, 16);
    strengthRow->addWidget(EBar, 1);
    Edit1 = new QLineEdit(EffectPanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(56);
    strengthRow->addWidget(Edit1);
    effects->addLayout(strengthRow);
    panels->addWidget(EffectPanel);
    // Hidden bars read by some operations.
    cxbar = new QScrollBar(Qt::Horizontal, this);
    cxbar->setObjectName(QStringLiteral("cxbar"));
    cybar = new QScrollBar(Qt::Horizontal, this);
    cybar->setObjectName(QStringLiteral("cybar"));
    extrabar = new QScrollBar(Qt::Horizontal, this);
    extrabar->setObjectName(QStringLiteral("extrabar"));
    extrabar->setRange(0, 255);
    extrabar->setValue(1);
    for (QScrollBar* hidden : { cxbar, cybar, extrabar }) {
        hidden->hide();
    }

    AutomaticPanel = new QWidget(this);
    AutomaticPanel->setObjectName(QStringLiteral("AutomaticPanel"));
    AutomaticPanel->setFixedWidth(260);
    auto* automatic = new QVBoxLayout(AutomaticPanel);
    automatic->setContentsMargins(0, 0, 0, 0);
    AutomaticLabel = new QLabel(AutomaticPanel);
    AutomaticLabel->setObjectName(QStringLiteral("AutomaticLabel"));
    AutomaticLabel->setWordWrap(true);
    automatic->addWidget(AutomaticLabel);
    automatic->addStretch(1);
    panels->addWidget(AutomaticPanel);

    auto previewColumn = [this, middle](QLabel*& caption, EffectPreview*& preview, const char* name) {
        auto* column = new QVBoxLayout;
        caption = new QLabel(this);
        column->addWidget(caption);
        preview = new EffectPreview(this);
        preview->setObjectName(QString::fromLatin1(name));
        preview->setMinimumSize(240, 240);
        column->addWidget(preview, 1);
        middle->addLayout(column, 1);
    };
    previewColumn(OriginalLabel, OriginalImage, "OriginalImage");
    previewColumn(PreviewLabel, Image, "Image");

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 0);
    BusyBar = new QProgressBar(this);
    BusyBar->setObjectName(QStringLiteral("BusyBar"));
    // An empty range makes the bar show endless activity instead of a percentage.
    BusyBar->setRange(0, 0);
    BusyBar->setTextVisible(false);
    BusyBar->setFixedWidth(200);
    BusyBar->hide();
    bottom->addWidget(BusyBar);
    bottom->addStretch(1);
    SaveBitBtn = new QPushButton(this);
    SaveBitBtn->setObjectName(QStringLiteral("SaveBitBtn"));
    // Enter presses OK. The other two buttons have autoDefault switched off, so they don't become
    // the default button when they get the focus.
    SaveBitBtn->setDefault(true);
    AbortBitBtn = new QPushButton(this);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    AbortBitBtn->setAutoDefault(false);
    bottom->addWidget(SaveBitBtn);
    bottom->addWidget(AbortBitBtn);
    outer->addLayout(bottom);

    connect(SaveBitBtn, &QPushButton::clicked, this, &TBildModulVekEffects::accept);
    connect(AbortBitBtn, &QPushButton::clicked, this, &TBildModulVekEffects::reject);
    // Row changes in a hidden dialog are ignored; showEvent starts the effect for the selected row
    // itself.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && isVisible()) {
            ListBox1Click(row);
        }
    });
    // The hidden bars share the strength bar's handler, so a change to the centre or the extra
    // value also runs the current effect again unless signals are blocked.
    for (QScrollBar* bar : { EBar, cxbar, cybar, extrabar }) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { strengthChanged(); });
    }
    // textEdited comes from typing only, not from setText, so the number written by
    // strengthChanged doesn't come back here as input.
    connect(Edit1, &QLineEdit::textEdited, this, &TBildModulVekEffects::Edit1Change);
    for (QSlider* bar : { HelligkeitTrackBar, FarbeTrackBar, KontrastTrackBar }) {
        connect(bar, &QSlider::valueChanged, this, [this, bar] { trackBarChange(bar); });
        // While a bar is dragged, valueChanged only marks the change as pending. Releasing it
        // brings no new value, so sliderReleased is needed to apply the final position.
        connect(bar, &QSlider::sliderReleased, this, [this, bar] { trackBarChange(bar); });
    }
    connect(ZuruecksetzenButton, &QPushButton::clicked, this, [this] {
        // The three bars move without signals, so the reset runs the operation once and not up to
        // three times.
        setBrightnessPositions(0, 250, 0);
        readBrightnessValues();
        updateLabels();
        FPending = true;
        applyBrightness();
    });
    applyTexts();
    PrepareShowing(Panel::Effects);
}

int TBildModulVekEffects::EffectNumberOfItem(int Index)
{
    return Index >= 0 && Index < kEffectItems ? kItems[Index].number : 0;
}

QString TBildModulVekEffects::EffectItemText(int Index, const QString& languageId)
{
    if (Index < 0 || Index >= kEffectItems) {
        return {};
    }
    // The table holds UTF-8 text, as the German names contain umlauts.
    return QString::fromUtf8(
        languageId == QLatin1String("GERMAN") ? kItems[Index].german : kItems[Index].english);
}

TBildModulVekEffects::StrengthRange TBildModulVekEffects::StrengthOfItem(int Index)
{
    if (Index < 0 || Index >= kEffectItems) {
        // The same range as the strength bar gets in the constructor.
        return { 16, 1, 1 };
    }
    return { kItems[Index].max, kItems[Index].min, kItems[Index].start };
}

QString TBildModulVekEffects::languageId() const
{
    return m_editor ? m_editor->languageId() : QStringLiteral("GERMAN");
}

void TBildModulVekEffects::applyTexts()
{
    const QString lang = languageId();
    // Clearing the list loses the current row, so it is saved and set again. With signals on, a
    // rebuild in the visible dialog would run an effect. On the first call the row is -1 and
    // nothing is selected.
    const int row = ListBox1->currentRow();
    {
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
        for (int i = 0; i < kEffectItems; ++i) {
            ListBox1->addItem(EffectItemText(i, lang));
        }
        ListBox1->setCurrentRow(row);
    }
    ZuruecksetzenButton->setText(pickByLanguage(lang, kReset));
    OriginalLabel->setText(pickByLanguage(lang, kOriginal));
    PreviewLabel->setText(pickByLanguage(lang, kPreview));
    SaveBitBtn->setText(pickByLanguage(lang, kOk));
    AbortBitBtn->setText(pickByLanguage(lang, kCancel));
    AutomaticLabel->setText(pickByLanguage(lang, kAutomatic));
    updateLabels();
}

void TBildModulVekEffects::applyGradient()
{
    const bool shown = m_editor && m_editor->showGradients();
    GradientPanel->setVisible(shown);
    if (shown) {
        QLinearGradient gradient(0, 0, 1, 0);
        // Object coordinates run from 0 to 1 across the panel, so the gradient follows its width
        // without being rebuilt on resizing.
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, m_editor->gradientStart());
        gradient.setColorAt(1, m_editor->gradientEnd());
        QPalette palette = GradientPanel->palette();
        palette.setBrush(QPalette::Window, QBrush(gradient));
        GradientPanel->setPalette(palette);
    }
}

void TBildModulVekEffects::PrepareShowing(Panel panel)
{
    {
        // Each of these bars would otherwise call strengthChanged while the dialog is still being
        // prepared. With the starting size of 900 x 520 the centre becomes 450, 260.
        const QSignalBlocker blockX(cxbar);
        const QSignalBlocker blockY(cybar);
        cxbar->setMaximum(width());
        cybar->setMaximum(height());
        cxbar->setValue(cxbar->maximum() / 2);
        cybar->setValue(cybar->maximum() / 2);
    }
    m_panel = panel;
    HelligkeitPanel->setVisible(panel == Panel::Brightness);
    EffectPanel->setVisible(panel == Panel::Effects);
    AutomaticPanel->setVisible(panel == Panel::Automatic);
}

void TBildModulVekEffects::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    // Every opening starts here; activating the window again changes nothing.
    m_finishing = false;
    applyTexts();
    applyGradient();
    if (m_editor) {
        setWindowTitle(m_editor->productName());
    }
    setBusy(false);
    const QImage handed = FDrawImage ? FDrawImage->Picture() : QImage();
    // Both sides start with the same picture; the first operation below then supplies the preview.
    OriginalImage->setPicture(handed);
    Image->setPicture(handed);
    setBrightnessPositions(0, 250, 0);
    readBrightnessValues();
    updateLabels();
    FPending = true;
    // OK stays off until an operation has been started; strengthChanged and applyBrightness switch
    // it on.
    SaveBitBtn->setEnabled(false);
    // The panel was chosen by PrepareShowing, which therefore has to run before the dialog is
    // shown.
    switch (m_panel) {
    case Panel::Brightness:
        applyBrightness();
        break;
    case Panel::Effects: {
        const int index = m_editor ? m_editor->effectIndex() : 0;
        // An index outside the list, such as 25, falls back to the first entry.
        const int row = index >= 0 && index < kEffectItems ? index : 0;
        {
            // The dialog already counts as visible here, so an unblocked row change would start
            // the effect in addition to the call below. That call is needed because a row that is
            // already current sends no signal.
            const QSignalBlocker block(ListBox1);
            ListBox1->setCurrentRow(row);
        }
        ListBox1Click(row);
        break;
    }
    case Panel::Automatic:
        RunAutoEnhance();
        break;
    }
}

void TBildModulVekEffects::ListBox1Click(int index)
{
    if (index < 0 || index >= kEffectItems) {
        return;
    }
    const StrengthRange range = StrengthOfItem(index);
    // This runs the effect too, through strengthChanged, which takes the effect from the list's
    // current row and not from index. The row must therefore be set before this method is called.
    SetStrengthRange(range.max, range.min, range.start);
    if (m_editor) {
        // The editor keeps the index, and showEvent asks for it at the next opening.
        m_editor->setEffectIndex(index);
    }
}

void TBildModulVekEffects::SetStrengthRange(int Max, int Min, int Position)
{
    {
        // Setting the range can already move the value, so both steps are done silently and the
        // effect is run once afterwards. The explicit call also covers an unchanged position:
        // going from "Rot" to "Grün" leaves the bar at 128, which would send no signal.
        const QSignalBlocker block(EBar);
        EBar->setRange(Min, Max);
        EBar->setValue(Position);
    }
    strengthChanged();
}

void TBildModulVekEffects::strengthChanged()
{
    const int row = ListBox1->currentRow();
    // Without a selected row there is no effect to run, and after OK the result being waited for
    // must not be replaced by a new operation.
    if (row < 0 || m_finishing) {
        return;
    }
    SaveBitBtn->setEnabled(true);
    if (FDrawImage) {
        // Only the effect number is passed; the strength, the extra value and the centre are
        // offered through the getters below.
        FDrawImage->RunEffect(EffectNumberOfItem(row));
    }
    Edit1->setText(QString::number(EBar->value()));
}

void TBildModulVekEffects::Edit1Change(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok && value >= EBar->minimum() && value <= EBar->maximum()) {
        // Moving the bar runs the effect and writes the plain number back, so "07" becomes "7". If
        // the bar already stands there, no signal comes and the text stays as typed.
        EBar->setValue(value);
        return;
    }
    // Typing goes on from "1"; the bar takes the nearest position it has.
    EBar->setValue(std::max(1, EBar->minimum()));
    // This must follow the bar's move, because strengthChanged writes the bar's own value into the
    // field. For "Mosaik", with a range of 2 to 30, typing 45 puts the bar at 2 while the field
    // shows 1.
    Edit1->setText(QStringLiteral("1"));
}

void TBildModulVekEffects::trackBarChange(QSlider* bar)
{
    if (bar->isSliderDown()) {
        FPending = true;
        return;
    }
    // FPending is set at every opening and is cleared only by OK on the brightness panel, so a
    // step by key or wheel is applied at once.
    if (FPending) {
        applyBrightness();
    }
}

// Moves the bars only; the caller must then read the values and apply them.
void TBildModulVekEffects::setBrightnessPositions(int brightness, int colour, int contrast)
{
    const QSignalBlocker b(HelligkeitTrackBar);
    const QSignalBlocker f(FarbeTrackBar);
    const QSignalBlocker k(KontrastTrackBar);
    HelligkeitTrackBar->setValue(brightness);
    FarbeTrackBar->setValue(colour);
    KontrastTrackBar->setValue(contrast);
}

void TBildModulVekEffects::readBrightnessValues()
{
    FBrightness = HelligkeitTrackBar->value();
    FColour = FarbeTrackBar->value();
    FContrast = KontrastTrackBar->value();
}

void TBildModulVekEffects::updateLabels()
{
    const QString lang = languageId();
    HelligkeitLabel->setText(pickByLanguage(lang, kBrightness) + QString::number(FBrightness));
    // A bar position of 350 is shown as 100.
    FarbeLabel->setText(pickByLanguage(lang, kColour) + QString::number(FColour - 250));
    KontrastLabel->setText(pickByLanguage(lang, kContrast) + QString::number(FContrast));
}

void TBildModulVekEffects::applyBrightness()
{
    if (m_finishing) {
        return;
    }
    HourglassGuard hourglass;
    // The bars are the source of the values: whatever was in the three fields is overwritten here
    // before the operation starts.
    readBrightnessValues();
    updateLabels();
    if (FDrawImage) {
        FDrawImage->EffectBrightnessColorContrast(FBrightness, FColour, FContrast);
    }
    // Kept so that accept can tell whether the bars have moved since the last operation.
    m_applied[0] = FBrightness;
    m_applied[1] = FColour;
    m_applied[2] = FContrast;
    SaveBitBtn->setEnabled(true);
}

void TBildModulVekEffects::RunAutoEnhance()
{
    // The enhancement is the brightness operation with fixed values: colour at 350, which is 100
    // above neutral, and brightness and contrast at 0. The bars have to be moved because
    // applyBrightness reads them.
    setBrightnessPositions(0, 350, 0);
    readBrightnessValues();
    updateLabels();
    FPending = true;
    applyBrightness();
    SaveBitBtn->setEnabled(true);
}

void TBildModulVekEffects::accept()
{
    // accept can also be reached without a click on the button, so its state is checked here. A
    // second call during the wait for the result does nothing.
    if (m_finishing || !SaveBitBtn->isEnabled()) {
        return;
    }
    // If Enter is pressed while a bar is held at 40 and the last applied value is 0, the new value
    // is applied first. This has to happen before finish, as applyBrightness does nothing once
    // m_finishing is set.
    if (m_panel == Panel::Brightness) {
        readBrightnessValues();
        updateLabels();
        FPending = false;
        // The preview already shows these values unless a bar is still held.
        if (m_applied[0] != FBrightness || m_applied[1] != FColour || m_applied[2] != FContrast) {
            applyBrightness();
        }
    }
    finish();
}

void TBildModulVekEffects::finish()
{
    // The result the preview shows goes to the editor once, when it is there.
    m_finishing = true;
    SaveBitBtn->setEnabled(false);
    if (!FDrawImage) {
        // The base class is called directly; this class's accept would return at once, as
        // m_finishing is set.
        QDialog::accept();
        return;
    }
    // The dialog closes only from this callback, after the editor has received the picture. The
    // dialog, the drawing control and the editor must therefore stay alive until it has run.
    FDrawImage->WhenResultReady([this] {
        if (m_editor) {
            m_editor->takePaintResult(FDrawImage->WorkBitmap());
        }
        QDialog::accept();
    });
}

void TBildModulVekEffects::reject()
{
    // Cancel stays available while OK waits for its result, so pending work is discarded before
    // the dialog closes.
    if (FDrawImage) {
        FDrawImage->DiscardPending();
    }
    m_finishing = false;
    QDialog::reject();
}

int TBildModulVekEffects::strength() const
{
    return EBar->value();
}

int TBildModulVekEffects::extra() const
{
    return extrabar->value();
}

void TBildModulVekEffects::setExtra(int position)
{
    // Without the blocker, a drawing control that sets this value would run the current effect
    // again through strengthChanged.
    const QSignalBlocker block(extrabar);
    extrabar->setValue(position);
}

int TBildModulVekEffects::centreX() const
{
    // Counted on a scale from 0 to the dialog's width at the time of PrepareShowing, not in
    // picture pixels; centreY does the same with the height.
    return cxbar->value();
}

int TBildModulVekEffects::centreY() const
{
    return cybar->value();
}

void TBildModulVekEffects::showPreview(const QImage& picture)
{
    Image->setPicture(picture);
}

void TBildModulVekEffects::setBusy(bool busy)
{
    BusyBar->setVisible(busy);
}

} // namespace vx
