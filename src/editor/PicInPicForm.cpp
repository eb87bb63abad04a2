/*
 * Lets the user place pictures, symbols and text over a background picture and writes the merged
 * result back to the file the background came from. The dialog owns the composition, and the view
 * works on the same object: the view changes layer rectangles with the mouse, the dialog adds,
 * turns, reorders and removes layers from its buttons. The view's selected index ties the two
 * together, and its signals bring sliders and buttons up to date. The caller sets the folders,
 * language and exchange file before the first show, because that is when the background is loaded.
 * Closing runs through done(), which asks about changes and saves.
 */
#include "editor/PicInPicForm.h"
#include "editor/EditorTexts.h"

#include "common/FileError.h"
#include "common/LanguageLiterals.h"
#include "editor/PicInPicFontForm.h"
#include "editor/PicInPicRGBALoaderForm.h"
#include "editor/SelectSymbolForm.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"

#include <QBoxLayout>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

using L = LanguageLiterals;
using editorwords::kCancel;

const L kTopLabel { .german = "Objekte einfügen",
    .english = "Insert Object",
    .italian = "Inserisci oggetto",
    .spanish = "Insertar objeto",
    .french = "Insérer un objet" };
const L kHelpPanel { .german = "Ausgewähltes Objekt -->",
    .english = "Selected Object -->",
    .italian = "Oggetto selezionato -->",
    .spanish = "Selección de objetos -->",
    .french = "Sélection d'objets -->" };
// FormShow copies this into FHintText, and showHint displays it over the view after a layer has
// been added.
const L kHint { .german
    = "Ziehen Sie das neue Bild mit gedrückter Maustaste an die richtige Position. Die Größe "
      "des Bildes können Sie an den Ecken des Bildes verändern.",
    .english = "Draw the new picture with pressed mouse button to the correct position. You can change the "
               "size of it at the corners.",
    .italian = "Disegna la nuova immagine con premuto il pulsante del mouse per la corretta posizione. È "
               "possibile modificare le dimensioni di esso agli angoli.",
    .spanish = "Dibuje la nueva imagen con el botón del ratón pulsado a la posición correcta. Puede cambiar "
               "el tamaño de la misma en las esquinas.",
    .french = "Dessinez la nouvelle image avec le bouton de la souris enfoncée à la bonne position. Vous "
              "pouvez changer la taille de celui-ci dans les coins." };
const L kZoom { .german = "Zoom: ", .english = "", .italian = "", .spanish = "", .french = "" };
const L kOpen {
    .german = "Öffnen", .english = "Open", .italian = "Aprire", .spanish = "Abrir", .french = "Ouvrir"
};
const L kSaveChanges { .german = "Änderungen speichern?",
    .english = "Save changes?",
    .italian = "Salvare le modifiche?",
    .spanish = "Guardar cambios?",
    .french = "Enregistrer les modifications?" };

const L kCaption { .german = "Bild in Bild",
    .english = "Picture in Picture",
    .italian = "Immagine nell'immagine",
    .spanish = "Imagen en imagen",
    .french = "Image dans l'image" };
const L kFurtherPicture { .german = "Weiteres Bild",
    .english = "Further Picture",
    .italian = "Altra immagine",
    .spanish = "Otra imagen",
    .french = "Autre image" };
const L kFurtherWithEffect { .german = "Weiteres Bild mit Effekt",
    .english = "Further Picture with effect",
    .italian = "Altra immagine con effetto",
    .spanish = "Otra imagen con efecto",
    .french = "Autre image avec effet" };
const L kSymbols = { .german = "Symbole",
    .english = "Symbols",
    .italian = "Simboli",
    .spanish = "Símbolos",
    .french = "Symboles" };
const L kText
    = { .german = "Text", .english = "Text", .italian = "Testo", .spanish = "Texto", .french = "Texte" };
const L kTransparency { .german = "Transparenz: ",
    .english = "Transparency: ",
    .italian = "Trasparenza: ",
    .spanish = "Transparencia: ",
    .french = "Transparence : " };
const L kRotation { .german = "Rotation: ",
    .english = "Rotation: ",
    .italian = "Rotazione: ",
    .spanish = "Rotación: ",
    .french = "Rotation : " };
const L kFit = {
    .german = "Einpassen", .english = "Fit", .italian = "Adatta", .spanish = "Ajustar", .french = "Ajuster"
};
const L kRot90 { .german = "Bild 90° nach rechts drehen",
    .english = "Rotate Picture 90° CW",
    .italian = "Ruota l'immagine di 90° in senso orario",
    .spanish = "Girar la imagen 90° a la derecha",
    .french = "Tourner l'image de 90° à droite" };
const L kRot180 { .german = "Bild 180° drehen",
    .english = "Rotate Picture 180°",
    .italian = "Ruota l'immagine di 180°",
    .spanish = "Girar la imagen 180°",
    .french = "Tourner l'image de 180°" };
// "Vertical" goes with the upright mirror axis drawn in this button's glyph: the click calls
// mirrorLeftRight. kFlipV is the counterpart, with a level axis and mirrorTopBottom.
const L kFlipH { .german = "Bild vertikal spiegeln",
    .english = "Flip Vertical",
    .italian = "Rifletti verticalmente",
    .spanish = "Reflejar verticalmente",
    .french = "Miroir vertical" };
const L kFlipV { .german = "Bild horizontal spiegeln",
    .english = "Flip Horizontal",
    .italian = "Rifletti orizzontalmente",
    .spanish = "Reflejar horizontalmente",
    .french = "Miroir horizontal" };
const L kBack { .german = "Bild nach hinten setzen",
    .english = "Place Picture to the back",
    .italian = "Sposta l'immagine indietro",
    .spanish = "Enviar la imagen atrás",
    .french = "Mettre l'image en arrière" };
const L kFront { .german = "Bild nach vorne setzen",
    .english = "Place Picture to the front",
    .italian = "Sposta l'immagine avanti",
    .spanish = "Traer la imagen adelante",
    .french = "Mettre l'image en avant" };
const L kDelete { .german = "Bild entfernen",
    .english = "Delete Picture",
    .italian = "Rimuovi l'immagine",
    .spanish = "Quitar la imagen",
    .french = "Supprimer l'image" };
const L kUnreadable { .german = "Das Bild kann nicht gelesen werden:",
    .english = "The picture cannot be read:",
    .italian = "Impossibile leggere l'immagine:",
    .spanish = "No se puede leer la imagen:",
    .french = "L'image ne peut pas être lue :" };
const L kNotSaved { .german = "Das Bild konnte nicht gespeichert werden:",
    .english = "The picture could not be saved:",
    .italian = "Impossibile salvare l'immagine:",
    .spanish = "No se pudo guardar la imagen:",
    .french = "L'image n'a pas pu être enregistrée :" };

// Side of a checkerboard square in widget pixels; the board does not grow with the zoom.
constexpr int kSquare = 13;
// Side of a resize handle in widget pixels. handles() applies it after the conversion to view
// coordinates, so the handles stay equally easy to grab at every zoom.
constexpr double kHandle = 8.0;

// The parent owns the button and the layout only places it, so the call order in the constructor
// is the order on screen. The caller supplies the text or icon later.
QToolButton* toolButton(QWidget* parent, const char* name, QBoxLayout* layout)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(button);
    return button;
}

// A small glyph for a tool button, drawn rather than installed.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(24, 24);
    // A new pixmap has undefined content, so it must be cleared before drawing. The pen set below
    // is the default for the glyphs; a draw function may replace it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 60, 120), 2));
    draw(painter);
    return QIcon(pixmap);
}

} // namespace

// ---------------------------------------------------------------------------

PicInPicView::PicInPicView(PicInPicComposition& composition, QWidget* parent)
    : QWidget(parent)
    , m_composition(composition)
{
    setObjectName(QStringLiteral("ImgView"));
    // With tracking on, move events arrive without a pressed button too, which is why
    // mouseMoveEvent checks the buttons itself.
    setMouseTracking(true);
}

// Sets the zoom factor, 1.0 being one widget pixel per picture pixel. The clamp also catches the
// zero or negative factor that EinpassenClick can work out for a very small window, so toPicture
// never divides by zero.
void PicInPicView::setScale(double scale)
{
    m_scale = std::clamp(scale, 0.01, 10.0);
    // Larger than the window, the picture scrolls.
    const QSizeF scaled = QSizeF(m_composition.background().size()) * m_scale;
    // The scroll area stretches the view to fill its viewport but respects this minimum, so scroll
    // bars appear once the scaled picture is larger. Rounding up keeps the last partial pixel: 333
    // pixels at 0.5 give 166.5, hence 167.
    setMinimumSize(int(std::ceil(scaled.width())), int(std::ceil(scaled.height())));
    update();
}

// An index outside the layer list becomes -1, meaning no selection. The signal is sent even if the
// index is unchanged, so the dialog reloads its sliders and buttons after each call.
void PicInPicView::select(int index)
{
    m_selected = index >= 0 && index < m_composition.count() ? index : -1;
    update();
    Q_EMIT selectionChanged();
}

// Top left corner of the picture in widget coordinates. A smaller picture is centred, a larger one
// starts at 0 so that scrolling reaches all of it. Example: a 1000 pixel wide picture at 0.5 takes
// 500 of an 800 pixel wide view and starts at x = 150.
QPointF PicInPicView::origin() const
{
    const QSizeF scaled = QSizeF(m_composition.background().size()) * m_scale;
    return QPointF(
        std::max(0.0, (width() - scaled.width()) / 2), std::max(0.0, (height() - scaled.height()) / 2));
}

// Inverse of the mapping in toView. With the origin at x = 150 and a scale of 0.5, view x = 200 is
// picture x = (200 - 150) / 0.5 = 100.
QPointF PicInPicView::toPicture(const QPointF& viewPoint) const
{
    return (viewPoint - origin()) / m_scale;
}

QRectF PicInPicView::toView(const QRectF& r) const
{
    return QRectF(origin() + r.topLeft() * m_scale, r.size() * m_scale);
}

// The handles run clockwise from the top left corner: 0 top left, 1 top, 2 top right, 3 right, 4
// bottom right, 5 bottom, 6 bottom left, 7 left. mouseMoveEvent decides by these numbers which
// sides move, so the order here and the tests there must change together. Without a selection the
// list is empty.
QList<QRectF> PicInPicView::handles() const
{
    if (m_selected < 0) {
        return {};
    }
    const QRectF f = toView(m_composition.layer(m_selected).rect);
    const double cx = f.center().x();
    const double cy = f.center().y();
    QList<QRectF> result;
    for (const QPointF& p : { f.topLeft(), QPointF(cx, f.top()), f.topRight(), QPointF(f.right(), cy),
             f.bottomRight(), QPointF(cx, f.bottom()), f.bottomLeft(), QPointF(f.left(), cy) }) {
        result << QRectF(p.x() - kHandle / 2, p.y() - kHandle / 2, kHandle, kHandle);
    }
    return result;
}

void PicInPicView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The board covers the whole widget and stays visible around the picture. The loops run until
    // a square would start beyond the edge, so the last one may be cut off: a width of 800 takes x
    // from 0 to 61, as 61 * 13 = 793.
    for (int y = 0; y * kSquare < height(); ++y) {
        for (int x = 0; x * kSquare < width(); ++x) {
            painter.fillRect(x * kSquare, y * kSquare, kSquare, kSquare,
                (x % 2) == (y % 2) ? QColor(176, 176, 176) : QColor(Qt::white));
        }
    }
    if (!m_composition.hasBackground()) {
        return;
    }
    // The composition paints in picture coordinates. Restoring the painter before the frame is
    // drawn keeps the frame and handles in widget coordinates, with lines one pixel wide at any
    // zoom.
    painter.save();
    painter.translate(origin());
    painter.scale(m_scale, m_scale);
    m_composition.paint(painter);
    painter.restore();
    if (m_selected >= 0) {
        // White under black dashes: the frame shows on dark and light pictures.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(toView(m_composition.layer(m_selected).rect));
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(toView(m_composition.layer(m_selected).rect));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        for (const QRectF& h : handles()) {
            painter.drawRect(h);
        }
    }
}

// Starts a drag. m_handle holds what is dragged: 0 to 7 for a handle, 8 for the whole layer, -1
// for nothing. Handles are tested before layers, so the selected layer can be resized even where
// another layer lies under the pointer.
void PicInPicView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_handle = -1;
    const QList<QRectF> hs = handles();
    for (int i = 0; i < hs.size(); ++i) {
        if (hs[i].contains(event->position())) {
            // The loop goes on after a match, so where the handles of a very small layer overlap,
            // the one with the highest number wins.
            m_handle = i;
        }
    }
    const QPointF at = toPicture(event->position());
    if (m_handle < 0) {
        const int hit = m_composition.layerAt(at);
        if (hit != m_selected) {
            // A press beside all layers passes a negative index and so clears the selection. A
            // press on a layer selects it and starts moving it at once.
            select(hit);
        }
        if (hit >= 0) {
            m_handle = 8;
        }
    }
    if (m_handle >= 0) {
        // Kept in picture coordinates for the whole drag. Each move is worked out from this
        // starting state, so rounding and limits do not add up. m_selected is valid here, since a
        // handle needs a selection and a hit layer has just been selected.
        m_pressAt = at;
        m_startRect = m_composition.layer(m_selected).rect;
    }
    Q_EMIT clicked();
}

void PicInPicView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_handle < 0 || m_selected < 0 || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPointF at = toPicture(event->position());
    const QPointF delta = at - m_pressAt;
    QRectF r = m_startRect;
    // Moving is not limited to the background; a layer may be pushed partly or wholly beyond its
    // edge.
    if (m_handle == 8) {
        r.translate(delta);
    } else {
        const bool left = m_handle == 0 || m_handle == 6 || m_handle == 7;
        const bool right = m_handle == 2 || m_handle == 3 || m_handle == 4;
        const bool top = m_handle == 0 || m_handle == 1 || m_handle == 2;
        const bool bottom = m_handle == 4 || m_handle == 5 || m_handle == 6;
        // The modifier is read on each move, so Ctrl can be pressed or released during a drag and
        // the rectangle follows from the starting state at once.
        if (event->modifiers() & Qt::ControlModifier) {
            // About the old centre: the dragged side gives the half size.
            const QPointF c = m_startRect.center();
            double halfW = m_startRect.width() / 2;
            double halfH = m_startRect.height() / 2;
            if (left || right) {
                // Example: a layer from x = 100 to 200 has its centre at 150. Dragging its right
                // side to 230 gives a half width of 80, so it spans 70 to 230. The lower limit of
                // 2 keeps it at least 4 picture pixels wide, even when the pointer crosses the
                // centre.
                halfW = std::max(2.0, std::abs(at.x() - c.x()));
            }
            if (top || bottom) {
                halfH = std::max(2.0, std::abs(at.y() - c.y()));
            }
            r = QRectF(c.x() - halfW, c.y() - halfH, 2 * halfW, 2 * halfH);
        } else {
            if (left) {
                // The opposite side stays put and the dragged side stops one picture pixel before
                // it, so the rectangle cannot turn inside out. Example: from 100 to 200, dragging
                // the left side by 150 gives min(199, 250) = 199 and a width of 1.
                r.setLeft(std::min(r.right() - 1, r.left() + delta.x()));
            }
            if (right) {
                r.setRight(std::max(r.left() + 1, r.right() + delta.x()));
            }
            if (top) {
                r.setTop(std::min(r.bottom() - 1, r.top() + delta.y()));
            }
            if (bottom) {
                r.setBottom(std::max(r.top() + 1, r.bottom() + delta.y()));
            }
        }
    }
    // Written straight into the shared composition, so the new rectangle is already in place when
    // the repaint and the listeners of layerChanged read it.
    m_composition.layer(m_selected).rect = r;
    update();
    Q_EMIT layerChanged();
}

void PicInPicView::mouseReleaseEvent(QMouseEvent*)
{
    m_handle = -1;
}

// ---------------------------------------------------------------------------

TPicInPicForm::TPicInPicForm(QWidget* parent)
    : QDialog(parent)
{
    // Builds the whole window in code and connects it. No picture is loaded yet: that waits for
    // the first showEvent, when the caller has filled in the F fields.
    setObjectName(QStringLiteral("PicInPicForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_topPanel = new QWidget(this);
    m_topPanel->setObjectName(QStringLiteral("TopPanel"));
    // Without this the strip would not paint its own background, and the gradient that
    // applyColours puts into its palette would not show.
    m_topPanel->setAutoFillBackground(true);
    auto* top = new QVBoxLayout(m_topPanel);
    TopLabel = new QLabel(m_topPanel);
    TopLabel->setObjectName(QStringLiteral("TopLabel"));
    QFont heading = TopLabel->font();
    heading.setPointSize(heading.pointSize() + 4);
    heading.setBold(true);
    TopLabel->setFont(heading);
    top->addWidget(TopLabel);
    auto* bar = new QHBoxLayout;
    top->addLayout(bar);
    WeiteresBildSpeedButton = toolButton(m_topPanel, "WeiteresBildSpeedButton", bar);
    WeiteresBildMitEffektSpeedButton = toolButton(m_topPanel, "WeiteresBildMitEffektSpeedButton", bar);
    SymboleSpeedButton = toolButton(m_topPanel, "SymboleSpeedButton", bar);
    SpeedButton1 = toolButton(m_topPanel, "SpeedButton1", bar);
    bar->addSpacing(16);
    HelpPanel = new QLabel(m_topPanel);
    HelpPanel->setObjectName(QStringLiteral("HelpPanel"));
    bar->addWidget(HelpPanel);
    Rot90ToolButton = toolButton(m_topPanel, "Rot90ToolButton", bar);
    Rot180ToolButton = toolButton(m_topPanel, "Rot180ToolButton", bar);
    FlipHToolButton = toolButton(m_topPanel, "FlipHToolButton", bar);
    FlipVToolButton = toolButton(m_topPanel, "FlipVToolButton", bar);
    BackToolButton = toolButton(m_topPanel, "BackToolButton", bar);
    FrontToolButton = toolButton(m_topPanel, "FrontToolButton", bar);
    DeleteToolButton = toolButton(m_topPanel, "DeleteToolButton", bar);
    // The glyphs draw on a 24 by 24 grid with the pen set up in drawnIcon.
    const std::pair<QToolButton*, std::function<void(QPainter&)>> glyphs[] = {
        { Rot90ToolButton,
            [](QPainter& p) {
                // Qt counts arc angles in sixteenths of a degree, counterclockwise from three
                // o'clock. This arc starts at the top (90) and runs three quarters of a circle
                // clockwise (-270); the two lines put an arrowhead at its upper end.
                p.drawArc(4, 4, 16, 16, 90 * 16, -270 * 16);
                p.drawLine(12, 4, 8, 1);
                p.drawLine(12, 4, 8, 7);
            } },
        { Rot180ToolButton,
            [](QPainter& p) {
                p.drawArc(4, 4, 16, 16, 0, 180 * 16);
                p.drawLine(20, 12, 17, 8);
                p.drawLine(20, 12, 23, 8);
            } },
        { FlipHToolButton,
            [](QPainter& p) {
                p.drawLine(12, 2, 12, 22);
                p.drawPolygon(QPolygon({ QPoint(9, 5), QPoint(2, 19), QPoint(9, 19) }));
                p.drawPolygon(QPolygon({ QPoint(15, 5), QPoint(22, 19), QPoint(15, 19) }));
            } },
        { FlipVToolButton,
            [](QPainter& p) {
                p.drawLine(2, 12, 22, 12);
                p.drawPolygon(QPolygon({ QPoint(5, 9), QPoint(19, 2), QPoint(19, 9) }));
                p.drawPolygon(QPolygon({ QPoint(5, 15), QPoint(19, 22), QPoint(19, 15) }));
            } },
        { BackToolButton,
            [](QPainter& p) {
                p.drawRect(8, 8, 13, 13);
                p.fillRect(3, 3, 12, 12, QColor(30, 60, 120));
            } },
        { FrontToolButton,
            [](QPainter& p) {
                p.fillRect(8, 8, 13, 13, QColor(30, 60, 120));
                p.drawRect(3, 3, 12, 12);
            } },
        { DeleteToolButton,
            [](QPainter& p) {
                p.setPen(QPen(QColor(180, 30, 30), 3));
                p.drawLine(5, 5, 19, 19);
                p.drawLine(19, 5, 5, 19);
            } },
    };
    for (const auto& [button, draw] : glyphs) {
        button->setIcon(drawnIcon(draw));
        // Replaces the text style given by toolButton. These buttons carry no text, and applyTexts
        // gives them a tool tip instead.
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    TransparenzToolBar = new QWidget(m_topPanel);
    TransparenzToolBar->setObjectName(QStringLiteral("TransparenzToolBar"));
    auto* transparency = new QHBoxLayout(TransparenzToolBar);
    TransparenzPanel = new QLabel(TransparenzToolBar);
    TransparenzPanel->setObjectName(QStringLiteral("TransparenzPanel"));
    transparency->addWidget(TransparenzPanel);
    TransparenzTrackBar = new QSlider(Qt::Horizontal, TransparenzToolBar);
    TransparenzTrackBar->setObjectName(QStringLiteral("TransparenzTrackBar"));
    // The slider value is stored as the layer's masterAlpha without conversion, so the range must
    // match that field.
    TransparenzTrackBar->setRange(0, 255);
    TransparenzTrackBar->setMinimumWidth(120);
    transparency->addWidget(TransparenzTrackBar);
    bar->addWidget(TransparenzToolBar);
    RotationToolBar = new QWidget(m_topPanel);
    RotationToolBar->setObjectName(QStringLiteral("RotationToolBar"));
    auto* rotation = new QHBoxLayout(RotationToolBar);
    Panel2 = new QLabel(RotationToolBar);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    rotation->addWidget(Panel2);
    RotationTrackBar = new QSlider(Qt::Horizontal, RotationToolBar);
    RotationTrackBar->setObjectName(QStringLiteral("RotationTrackBar"));
    // Whole degrees, passed on unchanged to the composition's rotate().
    RotationTrackBar->setRange(0, 360);
    RotationTrackBar->setMinimumWidth(120);
    rotation->addWidget(RotationTrackBar);
    bar->addWidget(RotationToolBar);
    bar->addStretch(1);
    outer->addWidget(m_topPanel);

    ViewScrollBox = new QScrollArea(this);
    ViewScrollBox->setObjectName(QStringLiteral("ViewScrollBox"));
    // Lets the view fill the window while the picture is small, which origin() needs for centring
    // and the board for covering the area. The minimum size from setScale takes over when the
    // picture is larger.
    ViewScrollBox->setWidgetResizable(true);
    ViewScrollBox->setFrameShape(QFrame::NoFrame);
    ViewScrollBox->setMinimumSize(200, 150);
    ImgView = new PicInPicView(m_composition);
    // The view is created without a parent; setWidget makes the scroll area its owner.
    ViewScrollBox->setWidget(ImgView);
    outer->addWidget(ViewScrollBox, 1);

    m_bottomPanel = new QWidget(this);
    m_bottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    m_bottomPanel->setAutoFillBackground(true);
    auto* bottom = new QHBoxLayout(m_bottomPanel);
    ZoomLabel = new QLabel(m_bottomPanel);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomLabel->setMinimumWidth(90);
    bottom->addWidget(ZoomLabel);
    ZoomTrackBar = new QSlider(Qt::Horizontal, m_bottomPanel);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    // Percent. The range lies inside the 0.01 to 10.0 that setScale accepts, so a position chosen
    // by the user is never clamped there.
    ZoomTrackBar->setRange(2, 1000);
    ZoomTrackBar->setValue(100);
    ZoomTrackBar->setMinimumWidth(200);
    bottom->addWidget(ZoomTrackBar);
    Prozent100BitBtn = new QPushButton(QStringLiteral("100%"), m_bottomPanel);
    Prozent100BitBtn->setObjectName(QStringLiteral("Prozent100BitBtn"));
    bottom->addWidget(Prozent100BitBtn);
    EinpassenBitBtn = new QPushButton(m_bottomPanel);
    EinpassenBitBtn->setObjectName(QStringLiteral("EinpassenBitBtn"));
    bottom->addWidget(EinpassenBitBtn);
    bottom->addStretch(1);
    SaveBitBtn = new QPushButton(QStringLiteral("OK"), m_bottomPanel);
    SaveBitBtn->setObjectName(QStringLiteral("SaveBitBtn"));
    bottom->addWidget(SaveBitBtn);
    AbortBitBtn = new QPushButton(m_bottomPanel);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    bottom->addWidget(AbortBitBtn);
    outer->addWidget(m_bottomPanel);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    connect(WeiteresBildSpeedButton, &QToolButton::clicked, this, &TPicInPicForm::WeiteresBildClick);
    connect(WeiteresBildMitEffektSpeedButton, &QToolButton::clicked, this,
        &TPicInPicForm::WeiteresBildMitEffektClick);
    connect(SymboleSpeedButton, &QToolButton::clicked, this, &TPicInPicForm::SymboleClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TPicInPicForm::TextClick);
    connect(Rot90ToolButton, &QToolButton::clicked, this, &TPicInPicForm::Rot90Click);
    connect(Rot180ToolButton, &QToolButton::clicked, this, &TPicInPicForm::Rot180Click);
    connect(FlipHToolButton, &QToolButton::clicked, this, &TPicInPicForm::FlipHClick);
    connect(FlipVToolButton, &QToolButton::clicked, this, &TPicInPicForm::FlipVClick);
    connect(BackToolButton, &QToolButton::clicked, this, &TPicInPicForm::BackClick);
    connect(FrontToolButton, &QToolButton::clicked, this, &TPicInPicForm::FrontClick);
    connect(DeleteToolButton, &QToolButton::clicked, this, &TPicInPicForm::DeleteClick);
    // Runs for changes by the user only, as selectionChanged blocks the slider's signals while it
    // loads the value of a newly selected layer.
    connect(TransparenzTrackBar, &QSlider::valueChanged, this, [this](int value) {
        const int index = ImgView->selected();
        if (index >= 0) {
            m_composition.layer(index).masterAlpha = value;
            ImgView->update();
        }
    });
    connect(RotationTrackBar, &QSlider::valueChanged, this, [this](int value) {
        const int index = ImgView->selected();
        if (index >= 0) {
            m_composition.rotate(index, value);
            ImgView->update();
        }
    });
    connect(ZoomTrackBar, &QSlider::valueChanged, this, &TPicInPicForm::zoomChanged);
    connect(Prozent100BitBtn, &QPushButton::clicked, this, &TPicInPicForm::Prozent100Click);
    connect(EinpassenBitBtn, &QPushButton::clicked, this, &TPicInPicForm::EinpassenClick);
    // Both buttons go through done(), where the question about changes and the saving take place.
    connect(SaveBitBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(AbortBitBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ImgView, &PicInPicView::selectionChanged, this, &TPicInPicForm::selectionChanged);
    connect(ImgView, &PicInPicView::clicked, this, &TPicInPicForm::UpdateButtons);

    // Esc, Enter and Del act in every control of the window.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    installEventFilter(this);
    TransparenzToolBar->hide();
    RotationToolBar->hide();
    applyTexts();
    UpdateButtons();
}

// Texts addressed by number; a number not listed gives an empty string. The remaining texts are
// looked up directly in applyTexts and where they are used.
QString TPicInPicForm::text(int id) const
{
    switch (id) {
    case 6:
        return pickByLanguage(FLanguageId, kTopLabel);
    case 7:
        return pickByLanguage(FLanguageId, kHelpPanel);
    case 8:
        return pickByLanguage(FLanguageId, kHint);
    case 9:
        return pickByLanguage(FLanguageId, kZoom);
    case 10:
        return pickByLanguage(FLanguageId, kOpen);
    case 11:
        return pickByLanguage(FLanguageId, kSaveChanges);
    default:
        return {};
    }
}

// Called in the constructor with the initial language and again from FormShow, when the caller has
// set FLanguageId. It reads the zoom slider, so the controls must exist first.
void TPicInPicForm::applyTexts()
{
    const auto t = [this](const L& literals) { return pickByLanguage(FLanguageId, literals); };
    WeiteresBildSpeedButton->setText(t(kFurtherPicture));
    WeiteresBildMitEffektSpeedButton->setText(t(kFurtherWithEffect));
    SymboleSpeedButton->setText(t(kSymbols));
    SpeedButton1->setText(t(kText));
    TransparenzPanel->setText(t(kTransparency));
    Panel2->setText(t(kRotation));
    EinpassenBitBtn->setText(t(kFit));
    AbortBitBtn->setText(t(kCancel));
    Rot90ToolButton->setToolTip(t(kRot90));
    Rot180ToolButton->setToolTip(t(kRot180));
    FlipHToolButton->setToolTip(t(kFlipH));
    FlipVToolButton->setToolTip(t(kFlipV));
    BackToolButton->setToolTip(t(kBack));
    FrontToolButton->setToolTip(t(kFront));
    DeleteToolButton->setToolTip(t(kDelete));
    TopLabel->setText(text(6));
    HelpPanel->setText(text(7));
    ZoomLabel->setText(text(9) + QString::number(ZoomTrackBar->value()) + QLatin1Char('%'));
}

// An invalid start colour falls back to white and an invalid end colour to the start colour, which
// gives a plain area. The gradient is measured in pixels of the strip's height, so resizeEvent has
// to call this again; 80 stands in while the strip has no height.
void TPicInPicForm::applyColours()
{
    const QColor start = FGradientStartColor.isValid() ? FGradientStartColor : QColor(Qt::white);
    const QColor end = FGradientEndColor.isValid() ? FGradientEndColor : start;
    for (QWidget* strip : { m_topPanel, m_bottomPanel }) {
        QPalette palette = strip->palette();
        if (FShowGradients) {
            QLinearGradient gradient(0, 0, 0, strip->height() > 0 ? strip->height() : 80);
            gradient.setColorAt(0, start);
            gradient.setColorAt(1, end);
            palette.setBrush(QPalette::Window, QBrush(gradient));
        } else {
            palette.setBrush(QPalette::Window, this->palette().brush(QPalette::Window));
        }
        strip->setPalette(palette);
    }
}

// Prepares the dialog for a new run and loads the background from FExchangeFile. The folder fields
// are joined to file names without a separator, so they must end with a slash.
void TPicInPicForm::FormShow()
{
    HourglassGuard hourglass;
    const QString cliparts = FProgramFolder + QStringLiteral("cliparts/");
    QDirIterator thumbs(
        cliparts, { QStringLiteral("*-thumb.jpg") }, QDir::Files, QDirIterator::Subdirectories);
    // Missing cliparts bring up a message and nothing more; the dialog carries on and can still be
    // used.
    if (!thumbs.hasNext()) {
        Prompter::current().showMessage(
            QStringLiteral("ERROR: Es wurden bei der Installation nicht alles mitgeliefert! Path: ")
            + cliparts);
    }
    FPadPictures = true;
    FSymbolFile = FWorkFolder + QStringLiteral("actsymbol.bmp");
    FSymbolMaskFile = FWorkFolder + QStringLiteral("actsymbol-mask.bmp");
    FHintText = text(8);
    applyTexts();
    applyColours();
    setWindowTitle(FProductName.isEmpty() ? pickByLanguage(FLanguageId, kCaption) : FProductName);

    // The selection goes first, so that no index points into a composition that is being replaced.
    // The empty background then makes sure that a failed load below leaves no earlier picture
    // behind.
    ImgView->select(-1);
    m_composition.setBackground(QImage());
    ImgView->setScale(1.0);
    try {
        m_composition.setBackground(loadPicture(FExchangeFile));
    } catch (const FileError& error) {
        Prompter::current().messageBox(pickByLanguage(FLanguageId, kUnreadable) + QLatin1Char('\n')
                + error.path() + QStringLiteral(": ") + error.reason(),
            QString(), Ok, PromptIcon::Error);
    }
    TransparenzToolBar->hide();
    RotationToolBar->hide();
    // Does nothing if loading failed. UpdateButtons then disables the insert buttons, OK and
    // Cancel, while Esc still closes the window through eventFilter.
    EinpassenClick();
    UpdateButtons();
    FModified = false;
    SaveBitBtn->setFocus();
}

void TPicInPicForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on the first show only. A later show event, for instance after the window was
    // hidden, must not reload the background over the user's work. The flag is set beforehand so
    // that size changes during FormShow are already handled.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Each resize after the first show fits the picture again, so a zoom chosen by hand does not
// survive it.
void TPicInPicForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_shown) {
        applyColours();
        EinpassenClick();
    }
}

// Takes the smaller of the two ratios so that both sides fit, less 0.02 as a margin. Example: 2000
// x 1000 in a 1000 x 700 viewport gives min(0.5, 0.7) - 0.02 = 0.48, a picture of 960 x 480 and a
// slider at 48.
void TPicInPicForm::EinpassenClick()
{
    if (!m_composition.hasBackground()) {
        return;
    }
    const QSize picture = m_composition.background().size();
    // The viewport size as if no scroll bars were shown; otherwise the result would depend on
    // whether the current zoom happens to need them.
    const QSize view = ViewScrollBox->maximumViewportSize();
    const double scale
        = std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height()) - 0.02;
    ImgView->setScale(scale);
    // The slider holds whole percents. Without the flag, zoomChanged would replace the exact
    // factor by the rounded one, such as 0.4767 by 0.48, or by the slider's limit.
    m_settingZoom = true;
    ZoomTrackBar->setValue(int(std::nearbyint(scale * 100)));
    m_settingZoom = false;
    // Needed although zoomChanged writes the label too: the slider sends no signal when its value
    // stays the same.
    ZoomLabel->setText(text(9) + QString::number(ZoomTrackBar->value()) + QLatin1Char('%'));
}

void TPicInPicForm::Prozent100Click()
{
    ImgView->setScale(1.0);
    m_settingZoom = true;
    ZoomTrackBar->setValue(100);
    m_settingZoom = false;
    ZoomLabel->setText(text(9) + QStringLiteral("100%"));
}

// The label follows each change of the slider, but the view is rescaled only when the change did
// not come from EinpassenClick or Prozent100Click, which have set the scale themselves.
void TPicInPicForm::zoomChanged(int position)
{
    ZoomLabel->setText(text(9) + QString::number(position) + QLatin1Char('%'));
    if (!m_settingZoom) {
        ImgView->setScale(position / 100.0);
    }
}

void TPicInPicForm::selectionChanged()
{
    const int index = ImgView->selected();
    TransparenzToolBar->setVisible(index >= 0);
    RotationToolBar->setVisible(index >= 0);
    if (index >= 0) {
        // Without the blockers, loading the values would run the valueChanged handlers, which
        // write to the layer and call rotate() although the user has merely selected it.
        const QSignalBlocker alpha(TransparenzTrackBar);
        const QSignalBlocker angle(RotationTrackBar);
        TransparenzTrackBar->setValue(m_composition.layer(index).masterAlpha);
        RotationTrackBar->setValue(m_composition.layer(index).angle);
    }
    UpdateButtons();
}

// Index 0 is the rearmost layer and count() - 1 the foremost. With three layers and index 2
// selected, Front is disabled and Back enabled. Without a background nothing can be inserted or
// saved.
void TPicInPicForm::UpdateButtons()
{
    const int index = ImgView->selected();
    const bool any = index >= 0;
    FrontToolButton->setEnabled(any && index < m_composition.count() - 1);
    BackToolButton->setEnabled(any && index > 0);
    DeleteToolButton->setEnabled(any);
    for (QToolButton* b : { Rot90ToolButton, Rot180ToolButton, FlipHToolButton, FlipVToolButton }) {
        b->setEnabled(any);
    }
    const bool background = m_composition.hasBackground();
    SaveBitBtn->setEnabled(background);
    AbortBitBtn->setEnabled(background);
    for (QToolButton* b :
        { WeiteresBildSpeedButton, WeiteresBildMitEffektSpeedButton, SymboleSpeedButton, SpeedButton1 }) {
        b->setEnabled(background);
    }
}

void TPicInPicForm::showHint()
{
    if (!isVisible()) {
        return;
    }
    // Half less a quarter puts the hint a quarter of the way into the view: x = 200 for a width of
    // 800.
    const QPoint anchor(
        ImgView->width() / 2 - ImgView->width() / 4, ImgView->height() / 2 - ImgView->height() / 4);
    // The time is in milliseconds, a good 16 minutes, so in practice the hint stays until one of
    // the click handlers or done() calls hideText.
    QToolTip::showText(ImgView->mapToGlobal(anchor), FHintText, ImgView, QRect(), 999000);
}

// Common end of all insert commands. A null mask means that there is none. FPadPictures chooses
// between padding to a square and only applying the mask. The new layer is selected, and FModified
// makes done() ask before the work is dropped.
void TPicInPicForm::AddLayer(const QImage& picture, const QImage& mask)
{
    // A picture larger than the background is reduced to it first; its mask
    // goes the same way.
    const QImage fitted = fitIntoBackground(picture, m_composition.background().size());
    // The mask must have exactly the size of the reduced picture; scaled() without a mode ignores
    // the proportions and guarantees that.
    const QImage fittedMask = mask.isNull() ? QImage() : mask.scaled(fitted.size());
    const QImage layer = FPadPictures ? padToSquare(fitted, fittedMask) : alphaFromMask(fitted, fittedMask);
    const int index = m_composition.addLayer(layer);
    ImgView->select(index);
    UpdateButtons();
    showHint();
    FModified = true;
}

void TPicInPicForm::WeiteresBildClick()
{
    QToolTip::hideText();
    const QStringList files = Prompter::current().chooseFilesToOpen(
        text(10), FOpenFolder, QStringLiteral("*.jpg *.jpeg *.bmp (*.jpg *.jpeg *.bmp)"), false);
    if (files.isEmpty()) {
        return;
    }
    try {
        // Read by content, whatever the name says.
        AddLayer(loadPicture(files.first()), QImage());
        // Reached only when the picture could be read, so after a failure the next file dialog
        // opens in the previous folder.
        FOpenFolder = QFileInfo(files.first()).absolutePath() + QLatin1Char('/');
    } catch (const FileError& error) {
        Prompter::current().messageBox(pickByLanguage(FLanguageId, kUnreadable) + QLatin1Char('\n')
                + error.path() + QStringLiteral(": ") + error.reason(),
            QString(), Ok, PromptIcon::Error);
    }
}

void TPicInPicForm::WeiteresBildMitEffektClick()
{
    QToolTip::hideText();
    TPicInPicRGBALoaderForm loader(this);
    loader.FProgramFolder = FProgramFolder;
    loader.FOpenFolder = FOpenFolder;
    loader.FLanguageId = FLanguageId;
    if (ExecModal(&loader) != QDialog::Accepted || loader.picturePath().isEmpty()) {
        return;
    }
    try {
        const QImage picture = loadPicture(loader.picturePath());
        QImage mask;
        if (!loader.maskPath().isEmpty()) {
            // Brings the mask to the picture's size before AddLayer reduces both. Both files are
            // read before a layer is made, so an unreadable mask leaves the composition unchanged.
            mask = loadPicture(loader.maskPath()).scaled(picture.size());
        }
        AddLayer(picture, mask.isNull() ? QImage() : mask);
    } catch (const FileError& error) {
        Prompter::current().messageBox(pickByLanguage(FLanguageId, kUnreadable) + QLatin1Char('\n')
                + error.path() + QStringLiteral(": ") + error.reason(),
            QString(), Ok, PromptIcon::Error);
    }
}

void TPicInPicForm::SymboleClick()
{
    QToolTip::hideText();
    TSelectSymbolForm symbols(this);
    symbols.FLanguageId = FLanguageId;
    // The language is set after the dialog has been constructed, so its texts have to be applied
    // again.
    symbols.applyTexts();
    if (ExecModal(&symbols) != QDialog::Accepted) {
        return;
    }
    const SymbolSettings settings = symbols.settings();
    const SymbolPictures drawn = drawSymbol(settings);
    try {
        // The work files keep the last symbol, as the text does.
        savePicture(drawn.picture, FSymbolFile, SaveFormat::Bmp24);
        savePicture(drawn.mask, FSymbolMaskFile, SaveFormat::Bmp24);
    } catch (const FileError&) {
        // Only a record of the last symbol; the layer is made all the same.
    }
    // AddLayer reads the flag, so it must be set before the call. Lines keep their own
    // proportions; other shapes are padded to a square. It is set back afterwards because the
    // other insert commands rely on true.
    FPadPictures = settings.shape != SymbolShape::Line;
    AddLayer(drawn.picture, drawn.mask);
    FPadPictures = true;
}

void TPicInPicForm::TextClick()
{
    QToolTip::hideText();
    TPicInPicFontForm font(this);
    font.FLanguageId = FLanguageId;
    font.FDataFolder = FDataFolder;
    font.FProductName = FProductName;
    font.FHeaderPicture = FHeaderPicture;
    // Reads the stored settings from the data folder into the controls, so the fields above must
    // be set first. FormClose writes them back whatever the result, and settings() can still be
    // read afterwards because the dialog object is alive.
    font.FormShow();
    const int result = ExecModal(&font);
    font.FormClose();
    if (result != QDialog::Accepted) {
        return;
    }
    const SymbolPictures drawn = drawTextLayer(font.settings());
    try {
        savePicture(drawn.picture, FSymbolFile, SaveFormat::Bmp24);
        savePicture(drawn.mask, FSymbolMaskFile, SaveFormat::Bmp24);
    } catch (const FileError&) {
    }
    AddLayer(drawn.picture, drawn.mask);
}

// Like the other turn and mirror handlers, this changes neither the order of the layers nor the
// selection, so a repaint is enough and the buttons keep their state.
void TPicInPicForm::Rot90Click()
{
    QToolTip::hideText();
    if (ImgView->selected() >= 0) {
        m_composition.turn90(ImgView->selected());
        ImgView->update();
    }
}

void TPicInPicForm::Rot180Click()
{
    QToolTip::hideText();
    if (ImgView->selected() >= 0) {
        m_composition.turn180(ImgView->selected());
        ImgView->update();
    }
}

void TPicInPicForm::FlipHClick()
{
    QToolTip::hideText();
    if (ImgView->selected() >= 0) {
        m_composition.mirrorLeftRight(ImgView->selected());
        ImgView->update();
    }
}

void TPicInPicForm::FlipVClick()
{
    QToolTip::hideText();
    if (ImgView->selected() >= 0) {
        m_composition.mirrorTopBottom(ImgView->selected());
        ImgView->update();
    }
}

void TPicInPicForm::FrontClick()
{
    QToolTip::hideText();
    if (ImgView->selected() >= 0) {
        // The composition returns the layer's index after the move. Selecting it keeps the same
        // layer selected and, through the signal, updates the Front and Back buttons. BackClick
        // works the same way.
        ImgView->select(m_composition.bringForward(ImgView->selected()));
    }
}

void TPicInPicForm::BackClick()
{
    QToolTip::hideText();
    if (ImgView->selected() >= 0) {
        ImgView->select(m_composition.sendBackward(ImgView->selected()));
    }
}

// Also reached by the Del key, which ignores the disabled state of the button, so the check for a
// selection is needed here.
void TPicInPicForm::DeleteClick()
{
    QToolTip::hideText();
    const int index = ImgView->selected();
    if (index >= 0) {
        // The selection is cleared before the layer goes, hence the saved index. With three layers
        // and index 2 removed, a selection still at 2 would point past the end in the next paint.
        ImgView->select(-1);
        m_composition.remove(index);
        ImgView->update();
        UpdateButtons();
    }
}

// Writes the merged picture over the exchange file. Only after that succeeded does it become the
// new background; on failure the layers and selection are untouched and false tells done() to keep
// the window open.
bool TPicInPicForm::mergeAndSave()
{
    const QImage merged = m_composition.merged();
    try {
        savePicture(merged, FExchangeFile, SaveFormat::Bmp32);
    } catch (const FileError& error) {
        Prompter::current().messageBox(pickByLanguage(FLanguageId, kNotSaved) + QLatin1Char('\n')
                + error.path() + QStringLiteral(": ") + error.reason(),
            QString(), Ok, PromptIcon::Error);
        return false;
    }
    ImgView->select(-1);
    m_composition.setBackground(merged);
    FMerged = true;
    return true;
}

// Common exit for OK, Cancel, Esc, Enter and the window's close button. Without changes the result
// passes straight through and the file is not written.
void TPicInPicForm::done(int result)
{
    QToolTip::hideText();
    if (FModified) {
        if (result != QDialog::Accepted) {
            const PromptButton answer
                = Prompter::current().messageBox(text(11), QString(), Yes | No, PromptIcon::Question);
            // Answering Yes to the question turns a cancel into an accept, so the caller sees the
            // same result as after OK. Any other answer drops the changes.
            result = answer == Yes ? QDialog::Accepted : QDialog::Rejected;
        }
        if (result == QDialog::Accepted && !mergeAndSave()) {
            return; // the layers stay; the user may try again or cancel
        }
        FModified = false;
    }
    QDialog::done(result);
}

// Sees key presses before the control they are meant for. Returning true stops them there, so
// Enter accepts the dialog even while the Cancel button has the focus, and the key is not handled
// again by a parent. Other keys pass on, so the arrows still move the sliders.
bool TPicInPicForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            done(QDialog::Rejected);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // done() is called directly and would bypass the disabled OK button, so its state is
            // checked here. Enter is swallowed in either case.
            if (SaveBitBtn->isEnabled()) {
                done(QDialog::Accepted);
            }
            return true;
        case Qt::Key_Delete:
            DeleteClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vx
