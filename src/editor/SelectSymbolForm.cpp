/*
 * Lets the user compose a drawn symbol from a shape, line and fill settings and up to two shape
 * parameters, with a live preview. The controls themselves hold most of the state; settings()
 * gathers them with m_shape and the two colours into one SymbolSettings, which drawPreview()
 * draws. selectShape() is the centre: it gives TrackBar2 its meaning and range for the shape,
 * hides controls the shape does not use, and redraws. It needs all widgets to exist, so the
 * constructor calls it last.
 */
#include "editor/SelectSymbolForm.h"
#include "editor/EditorTexts.h"

#include "common/LanguageLiterals.h"
#include "platform/Prompter.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;

const L kHeading { .german = "Symbol auswählen",
    .english = "Choose a Symbol",
    .italian = "Scegli un simbolo",
    .spanish = "Elegir un símbolo",
    .french = "Choisir un symbole" };
const L kRoundCorners { .german = "Runde Ecken",
    .english = "Round Corners",
    .italian = "Rotondo Canto",
    .spanish = "Rincones de Ronda",
    .french = "Coins arrondis" };
const L kAspect { .german = "Seitenverhältnis",
    .english = "Aspect Ratio",
    .italian = "Aspect Ratio",
    .spanish = "Relación de aspecto",
    .french = "Largeur/Hauteur" };
const L kSpikes { .german = "Anzahl Spitzen",
    .english = "Number of Spikes",
    .italian = "Numero di Spike",
    .spanish = "Número de Pinchos",
    .french = "Nombre de pointes" };
const L kCorners { .german = "Anzahl Ecken",
    .english = "Number of Corners",
    .italian = "Numero di Corners",
    .spanish = "Número de Esquinas",
    .french = "Nombre de virages" };
const L kSpikeLength { .german = "Spitzenlänge",
    .english = "Spike Length",
    .italian = "Lunghezza delle punte",
    .spanish = "Longitud de las puntas",
    .french = "Longueur des pointes" };
const L kFill { .german = "Symbol mit Farbe füllen",
    .english = "Fill the symbol with colour",
    .italian = "Riempi il simbolo di colore",
    .spanish = "Rellenar el símbolo con color",
    .french = "Remplir le symbole de couleur" };
const L kLineWidth { .german = "Linienstärke",
    .english = "Line Width",
    .italian = "Spessore della linea",
    .spanish = "Grosor de la línea",
    .french = "Épaisseur du trait" };
const L kLineColour { .german = "Linienfarbe",
    .english = "Line Colour",
    .italian = "Colore della linea",
    .spanish = "Color de la línea",
    .french = "Couleur du trait" };
const L kFillColour { .german = "Füllfarbe",
    .english = "Fill Colour",
    .italian = "Colore di riempimento",
    .spanish = "Color de relleno",
    .french = "Couleur de remplissage" };
// The order must match the numeric values of SymbolShape: entry i labels button i, and that button
// selects SymbolShape(i).
const L kShapeNames[6] = {
    { .german = "Rechteck",
        .english = "Rectangle",
        .italian = "Rettangolo",
        .spanish = "Rectángulo",
        .french = "Rectangle" },
    { .german = "Ellipse",
        .english = "Ellipse",
        .italian = "Ellisse",
        .spanish = "Elipse",
        .french = "Ellipse" },
    { .german = "Stern", .english = "Star", .italian = "Stella", .spanish = "Estrella", .french = "Étoile" },
    { .german = "Vieleck",
        .english = "Polygon",
        .italian = "Poligono",
        .spanish = "Polígono",
        .french = "Polygone" },
    { .german = "Linie", .english = "Line", .italian = "Linea", .spanish = "Línea", .french = "Ligne" },
    { .german = "Dreieck",
        .english = "Triangle",
        .italian = "Triangolo",
        .spanish = "Triángulo",
        .french = "Triangle" },
};

QSlider* slider(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    // The range has to come before the value. A new QSlider runs from 0 to 99, so a start value of
    // 120 set first would be cut to 99.
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

} // namespace

TSelectSymbolForm::TSelectSymbolForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectSymbolForm"));
    auto* outer = new QHBoxLayout(this);
    auto* controls = new QVBoxLayout;
    outer->addLayout(controls);
    HeadingLabel = new QLabel(this);
    HeadingLabel->setObjectName(QStringLiteral("HeadingLabel"));
    QFont heading = HeadingLabel->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 2);
    HeadingLabel->setFont(heading);
    controls->addWidget(HeadingLabel);
    auto* shapes = new QGridLayout;
    controls->addLayout(shapes);
    // Two rows of three: button 4 lands in row 1, column 1. The index also serves as the shape's
    // value, both in the icon and in the click handler.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("ShapeSpeedButton%1").arg(i + 1));
        button->setCheckable(true);
        // Buttons with the same parent then exclude each other, so checking one in selectShape()
        // releases the previous one.
        button->setAutoExclusive(true);
        button->setIconSize(QSize(40, 40));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        SymbolSettings icon;
        icon.shape = SymbolShape(i);
        // Much thicker than the dialog's starting width of 5, since the drawing is shrunk to a 40
        // pixel icon where a thin line would fade.
        icon.lineWidth = 30;
        icon.spikeLength = 120;
        button->setIcon(QIcon(QPixmap::fromImage(
            drawSymbolPreview(icon).scaled(40, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
        ShapeButtons[size_t(i)] = button;
        shapes->addWidget(button, i / 3, i % 3);
        connect(button, &QToolButton::clicked, this, [this, i] { selectShape(SymbolShape(i)); });
    }
    LineWidthLabel = new QLabel(this);
    controls->addWidget(LineWidthLabel);
    // The start values are passed in before any signal is connected, so building the dialog
    // triggers no drawing from half-made controls.
    TrackBar3 = slider(this, "TrackBar3", 1, 250, 5);
    controls->addWidget(TrackBar3);
    auto* colours = new QHBoxLayout;
    LineColorBitBtn = new QPushButton(this);
    LineColorBitBtn->setObjectName(QStringLiteral("LineColorBitBtn"));
    BrushColorBitBtn = new QPushButton(this);
    BrushColorBitBtn->setObjectName(QStringLiteral("BrushColorBitBtn"));
    colours->addWidget(LineColorBitBtn);
    colours->addWidget(BrushColorBitBtn);
    controls->addLayout(colours);
    FillCheckBox = new QCheckBox(this);
    FillCheckBox->setObjectName(QStringLiteral("FillCheckBox"));
    FillCheckBox->setChecked(true);
    controls->addWidget(FillCheckBox);
    Param1Label = new QLabel(this);
    controls->addWidget(Param1Label);
    TrackBar2 = slider(this, "TrackBar2", 0, 500, 0);
    controls->addWidget(TrackBar2);
    Param2Label = new QLabel(this);
    controls->addWidget(Param2Label);
    TrackBar1 = slider(this, "TrackBar1", 1, 120, 1);
    controls->addWidget(TrackBar1);
    SpikeLabel = new QLabel(this);
    controls->addWidget(SpikeLabel);
    TrackBar4 = slider(this, "TrackBar4", 1, 200, 120);
    controls->addWidget(TrackBar4);
    controls->addStretch(1);
    auto* buttons = new QHBoxLayout;
    OkBitBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBitBtn->setObjectName(QStringLiteral("OkBitBtn"));
    OkBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(CancelBitBtn);
    controls->addLayout(buttons);
    PreviewLabel = new QLabel(this);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    // The label has the fixed side length kSymbolSide, so hiding and showing controls beside it
    // does not resize the preview.
    PreviewLabel->setFixedSize(kSymbolSide, kSymbolSide);
    outer->addWidget(PreviewLabel, 0, Qt::AlignTop);

    for (QSlider* s : { TrackBar1, TrackBar2, TrackBar3, TrackBar4 }) {
        // The slot takes no argument and simply drops the slider's value, because drawPreview()
        // reads all controls anew.
        connect(s, &QSlider::valueChanged, this, &TSelectSymbolForm::drawPreview);
    }
    connect(FillCheckBox, &QCheckBox::toggled, this, &TSelectSymbolForm::drawPreview);
    connect(LineColorBitBtn, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(BrushColorBitBtn, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(OkBitBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    applyTexts();
    // Sets a defined starting shape, whatever applyTexts() selected just before.
    selectShape(SymbolShape::Rectangle);
}

void TSelectSymbolForm::applyTexts()
{
    // Reads FLanguageId at the time of the call. The constructor has already run this once, so a
    // language set afterwards shows only after another call.
    const auto t = [this](const L& literals) { return pickByLanguage(FLanguageId, literals); };
    setWindowTitle(t(kHeading));
    HeadingLabel->setText(t(kHeading));
    for (int i = 0; i < 6; ++i) {
        ShapeButtons[size_t(i)]->setText(t(kShapeNames[i]));
    }
    LineWidthLabel->setText(t(kLineWidth));
    LineColorBitBtn->setText(t(kLineColour));
    BrushColorBitBtn->setText(t(kFillColour));
    FillCheckBox->setText(t(kFill));
    Param2Label->setText(t(kAspect));
    SpikeLabel->setText(t(kSpikeLength));
    CancelBitBtn->setText(t(kCancel));
    // The label above TrackBar2 depends on the shape, so the shape is selected again to translate
    // it. This also puts TrackBar2 back to its start value: a star set to 8 spikes returns to 5.
    selectShape(m_shape);
}

void TSelectSymbolForm::selectShape(SymbolShape shape)
{
    m_shape = shape;
    // Needed when the shape is set from code and not by a click. It does not lead back here, as
    // the buttons are connected through clicked, which setChecked() does not send.
    ShapeButtons[size_t(shape)]->setChecked(true);
    // Changing the range can move the value and send valueChanged, and the preview would be drawn
    // with the new shape and a leftover parameter. With the signals held back, the single
    // drawPreview() at the end sees the finished state.
    const QSignalBlocker block(TrackBar2);
    const auto t = [this](const L& literals) { return pickByLanguage(FLanguageId, literals); };
    bool first = true;
    switch (shape) {
    case SymbolShape::Rectangle:
        // One slider serves as corner size for a rectangle and as a count for star and polygon.
        // The range is set first so that the start value is not cut to the old one. Each selection
        // starts afresh, even a click on the shape already chosen.
        TrackBar2->setRange(0, 500);
        TrackBar2->setValue(0);
        Param1Label->setText(t(kRoundCorners));
        break;
    case SymbolShape::Star:
        TrackBar2->setRange(3, 100);
        TrackBar2->setValue(5);
        Param1Label->setText(t(kSpikes));
        break;
    case SymbolShape::Polygon:
        TrackBar2->setRange(3, 100);
        TrackBar2->setValue(5);
        Param1Label->setText(t(kCorners));
        break;
    // Ellipse, line and triangle have no such parameter. The slider is hidden below but keeps its
    // last range and value, which settings() has to allow for.
    default:
        first = false;
        break;
    }
    Param1Label->setVisible(first);
    TrackBar2->setVisible(first);
    const bool aspect = shape == SymbolShape::Rectangle || shape == SymbolShape::Ellipse;
    Param2Label->setVisible(aspect);
    TrackBar1->setVisible(aspect);
    SpikeLabel->setVisible(shape == SymbolShape::Star);
    TrackBar4->setVisible(shape == SymbolShape::Star);
    // A line has no area, so both fill controls disappear; the stored fill colour and the tick
    // remain for the next shape.
    const bool fill = shape != SymbolShape::Line;
    BrushColorBitBtn->setVisible(fill);
    FillCheckBox->setVisible(fill);
    // Also gives the colour buttons their first icons, since the constructor reaches it through
    // here.
    paintColourButtons();
    drawPreview();
}

SymbolSettings TSelectSymbolForm::settings() const
{
    // Fills each setting regardless of the shape, including those of hidden controls; for
    // instance, the spike length is passed on for an ellipse too.
    SymbolSettings s;
    s.shape = m_shape;
    s.lineWidth = TrackBar3->value();
    s.lineColor = m_lineColor;
    s.fillColor = m_fillColor;
    s.filled = FillCheckBox->isChecked();
    s.aspectPosition = TrackBar1->value();
    // TrackBar2 means a corner size for the rectangle alone, so a star with 7 spikes must not pass
    // its 7 on as rounding.
    s.cornerSize = m_shape == SymbolShape::Rectangle ? TrackBar2->value() : 0;
    // Stays at 3 or more whatever the slider last stood for: a rectangle with the slider at 0
    // gives 3, a polygon at 7 gives 7, and a triangle gives 3 even if the slider still holds 7.
    s.corners = m_shape == SymbolShape::Triangle ? 3 : (TrackBar2->value() < 3 ? 3 : TrackBar2->value());
    s.spikeLength = TrackBar4->value();
    return s;
}

void TSelectSymbolForm::drawPreview()
{
    PreviewLabel->setPixmap(QPixmap::fromImage(drawSymbolPreview(settings())));
}

void TSelectSymbolForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Draws once more 200 ms after each showing. With the dialog as context object, the call is
    // dropped if the dialog is destroyed before then.
    QTimer::singleShot(200, this, &TSelectSymbolForm::drawPreview);
}

void TSelectSymbolForm::chooseColour(bool line)
{
    // The current colour goes in as the starting choice: the line colour for true, the fill colour
    // for false. If none is returned, colours and preview stay as they are.
    const std::optional<QColor> chosen
        = Prompter::current().chooseColor(line ? m_lineColor : m_fillColor, QString());
    if (!chosen) {
        return;
    }
    (line ? m_lineColor : m_fillColor) = *chosen;
    // The icons are plain copies of the colours, so they have to be remade after each change,
    // separately from the preview.
    paintColourButtons();
    drawPreview();
}

void TSelectSymbolForm::paintColourButtons()
{
    // Makes a 16 x 16 square of the plain colour, so each button shows what it is set to beside
    // its text.
    const auto swatch = [](const QColor& colour) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    };
    LineColorBitBtn->setIcon(swatch(m_lineColor));
    BrushColorBitBtn->setIcon(swatch(m_fillColor));
}

} // namespace vx
