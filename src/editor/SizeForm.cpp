/*
 * Asks for a new picture size as pixels or as a length at a resolution, and hands back whole
 * pixels. prepare() must run before a showing: it takes the original size, fixes the ratio and
 * resets the unit to pixels. The two spin boxes hold the size in pixels; the length fields are
 * text worked out from them and turned back into pixels when the unit changes or OK is pressed.
 * While the ratio box is ticked, editing one side rewrites the other, and two syncing flags stop
 * that rewrite from coming back. OK judges the size with resizeAllowed() and closes the dialog
 * only when it passes.
 */
#include "editor/SizeForm.h"
#include "editor/EditorTexts.h"

#include "common/LanguageLiterals.h"
#include "common/NumberUtils.h"
#include "imaging/PictureFile.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;

const L kWidthCm { .german = "Breite in cm",
    .english = "Width in cm",
    .italian = "Larghezza in cm",
    .spanish = "Ancho en cm",
    .french = "Largeur en cm" };
const L kHeightCm { .german = "Höhe in cm",
    .english = "Height in cm",
    .italian = "Altezza in cm",
    .spanish = "Alto en cm",
    .french = "Hauteur en cm" };
const L kWidthMm { .german = "Breite in mm",
    .english = "Width in mm",
    .italian = "Larghezza in mm",
    .spanish = "Ancho en mm",
    .french = "Largeur en mm" };
const L kHeightMm { .german = "Höhe in mm",
    .english = "Height in mm",
    .italian = "Altezza in mm",
    .spanish = "Alto en mm",
    .french = "Hauteur en mm" };
const L kWidthPixel { .german = "Breite in Pixel",
    .english = "Width in pixels",
    .italian = "Larghezza in pixel",
    .spanish = "Ancho en píxeles",
    .french = "Largeur en pixels" };
const L kHeightPixel { .german = "Höhe in Pixel",
    .english = "Height in pixels",
    .italian = "Altezza in pixel",
    .spanish = "Alto en píxeles",
    .french = "Hauteur en pixels" };
const L kResolution { .german = "Auflösung",
    .english = "Resolution",
    .italian = "Risoluzione",
    .spanish = "Resolución",
    .french = "Résolution" };
const L kKeepRatio { .german = "Seitenverhältnis beibehalten",
    .english = "Keep aspect ratio",
    .italian = "Mantieni proporzioni",
    .spanish = "Mantener proporción",
    .french = "Conserver les proportions" };
const L kTooLarge { .german = "Ihr Bild überschreitet die Maximal zulässige Bildgröße. Bitte wählen Sie "
                              "kleinere Werte!",
    .english = "Your picture exceeds the largest size allowed. Please choose smaller values!",
    .italian = "L'immagine supera la dimensione massima consentita. Scegliere valori più piccoli!",
    .spanish = "La imagen supera el tamaño máximo permitido. ¡Elija valores más pequeños!",
    .french
    = "Votre image dépasse la taille maximale autorisée. Veuillez choisir des valeurs plus petites !" };
// Shown by OK when typedPixels() yields nothing. The example uses a point, but readLength() takes
// a comma as well.
const L kNoLength { .german = "Bitte geben Sie Breite und Höhe als Zahlen ein (zum Beispiel 10.5)!",
    .english = "Please enter the width and height as numbers (for example 10.5)!",
    .italian = "Inserire larghezza e altezza come numeri (per esempio 10.5)!",
    .spanish = "¡Introduzca el ancho y el alto como números (por ejemplo 10.5)!",
    .french = "Veuillez saisir la largeur et la hauteur en nombres (par exemple 10.5) !" };
const L kUnit {
    .german = "Einheit", .english = "Unit", .italian = "Unità", .spanish = "Unidad", .french = "Unité"
};

// The constructor preselects by position: index 4 is 300, the same as the initial FDpi. An entry
// added in front of it shifts that choice.
constexpr int kDpiChoices[] = { 72, 96, 150, 200, 300, 400, 600 };

} // namespace

// The casts keep the division from dropping its fraction: 1000 pixels at 300 dpi are 3.333 inches,
// so 8.47 cm with factor 1 and 84.67 mm with factor 10.
double lengthOfPixels(int pixels, int dpi, int unitFactor)
{
    return double(pixels) / double(dpi) * 2.54 * double(unitFactor);
}

// Undoes lengthOfPixels(): 10.5 cm at 300 dpi is 1240.16, so 1240 pixels, and 105 with factor 10
// gives the same. The result is not limited here; typedPixels() does that.
qint64 pixelsOfLength(double length, int dpi, int unitFactor)
{
    return roundHalfEven(length / 2.54 * double(dpi) / double(unitFactor));
}

// QString::number writes a point whatever the system's locale, which is the form readLength()
// parses. Two decimals can be coarser than a pixel: at 600 dpi, 0.01 cm is 2.36 pixels.
QString lengthText(double length)
{
    return QString::number(length, 'f', 2);
}

// The result is finite and never negative. "10,5" and " 10.5 " both give 10.5, while "1,000.5"
// ends up with two points and is refused.
std::optional<double> readLength(const QString& text)
{
    QString typed = text.trimmed();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    bool ok = false;
    const double value = typed.toDouble(&ok);
    if (!ok || !number.match(typed).hasMatch() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

TSizeForm::TSizeForm(QWidget* parent)
    : TEditorDialog(parent)
{
    setObjectName(QStringLiteral("SizeForm"));
    auto* outer = new QHBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    outer->addWidget(Image1);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout, 1);
    TopLabel = new QLabel(this);
    TopLabel->setObjectName(QStringLiteral("TopLabel"));
    QFont big = TopLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    TopLabel->setFont(big);
    layout->addWidget(TopLabel);

    auto* unitRow = new QHBoxLayout;
    auto* unitLabel = new QLabel(this);
    unitLabel->setObjectName(QStringLiteral("UnitLabel"));
    unitRow->addWidget(unitLabel);
    EinheitComboBox = new QComboBox(this);
    EinheitComboBox->setObjectName(QStringLiteral("EinheitComboBox"));
    // The order must follow the Unit enum, because unitChange() stores the row index as the unit.
    EinheitComboBox->addItems({ QStringLiteral("Pixel"), QStringLiteral("cm"), QStringLiteral("mm") });
    unitRow->addWidget(EinheitComboBox, 1);
    layout->addLayout(unitRow);

    PixelGroupBox = new QGroupBox(this);
    PixelGroupBox->setObjectName(QStringLiteral("PixelGroupBox"));
    auto* pixels = new QGridLayout(PixelGroupBox);
    WidthPixelLabel = new QLabel(PixelGroupBox);
    HeightPixelLabel = new QLabel(PixelGroupBox);
    SpinEditW = new QSpinBox(PixelGroupBox);
    SpinEditW->setObjectName(QStringLiteral("SpinEditW"));
    SpinEditH = new QSpinBox(PixelGroupBox);
    SpinEditH->setObjectName(QStringLiteral("SpinEditH"));
    for (QSpinBox* spin : { SpinEditW, SpinEditH }) {
        spin->setRange(1, kMaxResizeSide);
    }
    pixels->addWidget(WidthPixelLabel, 0, 0);
    pixels->addWidget(SpinEditW, 0, 1);
    pixels->addWidget(HeightPixelLabel, 1, 0);
    pixels->addWidget(SpinEditH, 1, 1);
    layout->addWidget(PixelGroupBox);

    cmGroupBox = new QGroupBox(this);
    cmGroupBox->setObjectName(QStringLiteral("cmGroupBox"));
    auto* lengths = new QGridLayout(cmGroupBox);
    WidthLengthLabel = new QLabel(cmGroupBox);
    HeightLengthLabel = new QLabel(cmGroupBox);
    BreitEdit = new QLineEdit(cmGroupBox);
    BreitEdit->setObjectName(QStringLiteral("BreitEdit"));
    HochEdit = new QLineEdit(cmGroupBox);
    HochEdit->setObjectName(QStringLiteral("HochEdit"));
    DpiLabel = new QLabel(cmGroupBox);
    DPIComboBox = new QComboBox(cmGroupBox);
    DPIComboBox->setObjectName(QStringLiteral("DPIComboBox"));
    for (int dpi : kDpiChoices) {
        // The number travels as item data, so FDpi is read from there and not parsed out of the
        // label.
        DPIComboBox->addItem(QString::number(dpi) + QStringLiteral(" dpi"), dpi);
    }
    DPIComboBox->setCurrentIndex(4);
    lengths->addWidget(WidthLengthLabel, 0, 0);
    lengths->addWidget(BreitEdit, 0, 1);
    lengths->addWidget(HeightLengthLabel, 1, 0);
    lengths->addWidget(HochEdit, 1, 1);
    lengths->addWidget(DpiLabel, 2, 0);
    lengths->addWidget(DPIComboBox, 2, 1);
    layout->addWidget(cmGroupBox);
    cmGroupBox->hide();

    SeitenCheckBox = new QCheckBox(this);
    SeitenCheckBox->setObjectName(QStringLiteral("SeitenCheckBox"));
    SeitenCheckBox->setChecked(true);
    layout->addWidget(SeitenCheckBox);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKBitBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
    OKBitBtn->setDefault(true);
    buttons->addWidget(OKBitBtn);
    AbortBitBtn = new QPushButton(this);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    buttons->addWidget(AbortBitBtn);
    layout->addLayout(buttons);

    // The connections come after the initial values are set, so building the dialog runs none of
    // these slots.
    connect(EinheitComboBox, &QComboBox::currentIndexChanged, this, &TSizeForm::unitChange);
    connect(SpinEditW, &QSpinBox::valueChanged, this, &TSizeForm::widthChange);
    connect(SpinEditH, &QSpinBox::valueChanged, this, &TSizeForm::heightChange);
    // textEdited fires for the user's typing and not for setText(), so the two length fields can
    // fill each other without a loop.
    connect(BreitEdit, &QLineEdit::textEdited, this, &TSizeForm::lengthWidthChange);
    connect(HochEdit, &QLineEdit::textEdited, this, &TSizeForm::lengthHeightChange);
    // A new resolution leaves the typed lengths alone and changes what they are worth: 10 cm is
    // 1181 pixels at 300 dpi and 591 at 150.
    connect(DPIComboBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { FDpi = DPIComboBox->itemData(index).toInt(); });
    connect(OKBitBtn, &QPushButton::clicked, this, &TSizeForm::OKBitBtnClick);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    m_unitLabel = unitLabel;
    applyTexts();
}

void TSizeForm::applyTexts()
{
    if (!SeitenCheckBox) {
        return; // still being built
    }
    const QString lang = languageId();
    WidthPixelLabel->setText(pickByLanguage(lang, kWidthPixel));
    HeightPixelLabel->setText(pickByLanguage(lang, kHeightPixel));
    // The length labels depend on m_unit, so prepare() and unitChange() set it before they call
    // this method.
    const bool mm = m_unit == Millimetre;
    WidthLengthLabel->setText(pickByLanguage(lang, mm ? kWidthMm : kWidthCm));
    HeightLengthLabel->setText(pickByLanguage(lang, mm ? kHeightMm : kHeightCm));
    DpiLabel->setText(pickByLanguage(lang, kResolution));
    SeitenCheckBox->setText(pickByLanguage(lang, kKeepRatio));
    AbortBitBtn->setText(pickByLanguage(lang, kCancel));
    if (m_unitLabel) {
        m_unitLabel->setText(pickByLanguage(lang, kUnit));
    }
}

void TSizeForm::prepare(int width, int height, const QString& sidePicture)
{
    // With both sides at least 1 the ratio is neither zero nor infinite, and heightChange() can
    // divide by it.
    FOrigWidth = std::max(1, width);
    FOrigHeight = std::max(1, height);
    FRatio = double(FOrigHeight) / double(FOrigWidth);
    FDpi = DPIComboBox->currentData().toInt();
    QPixmap side;
    if (!sidePicture.isEmpty()) {
        try {
            // The side picture is decoration: one that fails to load leaves a null pixmap, which
            // hides the label below.
            side = QPixmap::fromImage(loadPicture(sidePicture));
        } catch (const std::exception&) {
            side = QPixmap();
        }
    }
    Image1->setPixmap(side);
    Image1->setVisible(!side.isNull());
    // Both flags are up so that neither box recalculates the other while the original size goes
    // in. The boxes stop at 32767, but FRatio still comes from the full original size.
    m_syncingWidth = m_syncingHeight = true;
    SpinEditW->setValue(std::min(FOrigWidth, kMaxResizeSide));
    SpinEditH->setValue(std::min(FOrigHeight, kMaxResizeSide));
    m_syncingWidth = m_syncingHeight = false;
    // setValue() emits nothing when the value stays the same, so the result fields are read back
    // and not left to the slots.
    FNewWidth = SpinEditW->value();
    FNewHeight = SpinEditH->value();
    {
        // Without the blocker, a unit left over from the last showing would send unitChange()
        // through lengthsToPixels(), and the old lengths would overwrite the size just set.
        const QSignalBlocker block(EinheitComboBox);
        EinheitComboBox->setCurrentIndex(Pixel);
    }
    m_unit = Pixel;
    FUnitFactor = 1;
    cmGroupBox->hide();
    PixelGroupBox->show();
    pixelsToLengths();
    applyTexts();
}

void TSizeForm::unitChange(int index)
{
    // What was typed as a length counts before the unit changes.
    if (m_unit != Pixel) {
        // This must run while FUnitFactor still belongs to the old unit. A text that is no number
        // changes nothing, and the spin boxes keep their last size.
        lengthsToPixels();
    }
    m_unit = index;
    if (index == Pixel) {
        FUnitFactor = 1;
        cmGroupBox->hide();
        PixelGroupBox->show();
    } else {
        FUnitFactor = index == Millimetre ? 10 : 1;
        PixelGroupBox->hide();
        cmGroupBox->show();
        // The lengths are rewritten from whole pixels, so they can shift a little: 10.50 cm at 300
        // dpi becomes 1240 pixels and then 104.99 mm.
        pixelsToLengths();
    }
    applyTexts();
}

// m_syncingWidth means that code, not the user, is setting the width. Without the flags a 1000 x
// 333 picture would fight the typing: width 100 gives height 33, and 33 would turn the width into
// 99.
void TSizeForm::widthChange(int value)
{
    FNewWidth = value;
    if (SeitenCheckBox->isChecked() && !m_syncingWidth) {
        m_syncingHeight = true;
        // Clamping happens in 64 bits before the cast to int. The lower bound matters for flat
        // pictures: at a ratio of 0.01 a width of 20 gives 0.2, which becomes 1.
        SpinEditH->setValue(int(std::clamp<qint64>(roundHalfEven(value * FRatio), 1, kMaxResizeSide)));
        FNewHeight = SpinEditH->value();
        m_syncingHeight = false;
    }
}

// The mirror of widthChange(), dividing by the ratio where that one multiplies.
void TSizeForm::heightChange(int value)
{
    FNewHeight = value;
    if (SeitenCheckBox->isChecked() && !m_syncingHeight) {
        m_syncingWidth = true;
        SpinEditW->setValue(int(std::clamp<qint64>(roundHalfEven(value / FRatio), 1, kMaxResizeSide)));
        FNewWidth = SpinEditW->value();
        m_syncingWidth = false;
    }
}

// A text that is no number yet, such as an empty field, leaves the other side as it was.
void TSizeForm::lengthWidthChange()
{
    if (!SeitenCheckBox->isChecked()) {
        return;
    }
    if (const auto width = readLength(BreitEdit->text())) {
        HochEdit->setText(lengthText(*width * FRatio));
    }
}

// The width written here is more than display: with the ratio kept, typedPixels() starts from the
// width text and not from the height typed.
void TSizeForm::lengthHeightChange()
{
    if (!SeitenCheckBox->isChecked()) {
        return;
    }
    if (const auto height = readLength(HochEdit->text())) {
        BreitEdit->setText(lengthText(*height / FRatio));
    }
}

void TSizeForm::pixelsToLengths()
{
    BreitEdit->setText(lengthText(lengthOfPixels(SpinEditW->value(), FDpi, FUnitFactor)));
    HochEdit->setText(lengthText(lengthOfPixels(SpinEditH->value(), FDpi, FUnitFactor)));
}

std::optional<QSize> TSizeForm::typedPixels() const
{
    const auto width = readLength(BreitEdit->text());
    const auto height = readLength(HochEdit->text());
    // With the ratio kept the height text is not used, so it may be unreadable. Without it both
    // must be numbers, which is what allows *height to be read below.
    if (!width || (!height && !SeitenCheckBox->isChecked())) {
        return std::nullopt;
    }
    const qint64 w = pixelsOfLength(*width, FDpi, FUnitFactor);
    // The height follows from the rounded pixel width, not from the height text, so the decimals
    // lost in that text do not count.
    const qint64 h = SeitenCheckBox->isChecked() ? roundHalfEven(double(w) * FRatio)
                                                 : pixelsOfLength(*height, FDpi, FUnitFactor);
    // Limits to 0..32768, one step outside the allowed range at both ends, so that the value fits
    // an int and resizeAllowed() still refuses it. 1000 cm at 300 dpi is 118110 pixels and becomes
    // 32768.
    const auto side = [](qint64 v) { return int(std::clamp<qint64>(v, 0, qint64(kMaxResizeSide) + 1)); };
    return QSize(side(w), side(h));
}

bool TSizeForm::lengthsToPixels()
{
    const auto size = typedPixels();
    if (!size) {
        return false;
    }
    // Both sides are already settled, so the flags keep the slots from deriving one from the other
    // again.
    m_syncingWidth = m_syncingHeight = true;
    SpinEditW->setValue(std::max(1, size->width()));
    SpinEditH->setValue(std::max(1, size->height()));
    m_syncingWidth = m_syncingHeight = false;
    FNewWidth = SpinEditW->value();
    FNewHeight = SpinEditH->value();
    return true;
}

void TSizeForm::OKBitBtnClick()
{
    QSize size(SpinEditW->value(), SpinEditH->value());
    if (m_unit != Pixel) {
        // Lengths become pixels before the size is judged.
        const auto typed = typedPixels();
        if (!typed) {
            Prompter::current().showMessage(pickByLanguage(languageId(), kNoLength));
            return;
        }
        // The typed size is judged directly and not through the spin boxes, whose range would turn
        // 32768 into 32767 and let an oversized length pass.
        size = *typed;
    }
    if (!resizeAllowed(size)) {
        Prompter::current().showMessage(pickByLanguage(languageId(), kTooLarge));
        return;
    }
    m_syncingWidth = m_syncingHeight = true;
    SpinEditW->setValue(size.width());
    SpinEditH->setValue(size.height());
    m_syncingWidth = m_syncingHeight = false;
    // What the boxes show is the answer, whatever their change events did.
    FNewWidth = SpinEditW->value();
    FNewHeight = SpinEditH->value();
    accept();
}

// The sides are tested first, so the product is at most 32767 * 32767. 5000 x 5000 is exactly 25
// 000 000 and passes; 6000 x 5000 does not, though both sides are in range.
bool resizeAllowed(const QSize& size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxResizeSide
        && size.height() <= kMaxResizeSide && qint64(size.width()) * size.height() <= kMaxResizePixels;
}

} // namespace vx
