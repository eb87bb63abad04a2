#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

namespace vx {

// The picture-in-picture composer's objects without widgets: how pictures,
// symbols and texts become layers, what the layer tools do to them and how
// everything is merged into one picture.

// A picture with its alpha taken from the intensity of a mask of the same
// size (black transparent, white opaque). A null mask keeps the picture
// opaque. The result is ARGB32 premultiplied.
QImage alphaFromMask(const QImage& picture, const QImage& mask);

// A picture and its mask placed, centred, on a square canvas whose side is
// the picture's diagonal, so that turning it never cuts a corner; the canvas
// is transparent outside the picture's rectangle. A null mask counts as all
// white (the whole picture opaque).
QImage padToSquare(const QImage& picture, const QImage& mask = QImage());

// The picture reduced, proportions kept, to fit into the background; a
// picture that already fits is returned as it is. A camera photo would
// otherwise become a layer of hundreds of megabytes.
QImage fitIntoBackground(const QImage& picture, const QSize& background);

enum class SymbolShape { Rectangle, Ellipse, Star, Polygon, Line, Triangle };

// What the symbol dialog chose.
struct SymbolSettings {
    SymbolShape shape = SymbolShape::Rectangle;
    int lineWidth = 5; // 1 to 250
    QColor lineColor = Qt::black;
    QColor fillColor = Qt::red;
    bool filled = true;
    int aspectPosition = 1; // 1 to 120; the aspect is position / 15 + 1
    int cornerSize = 0; // rounded corners of the rectangle, 0 to 500
    int corners = 5; // corners of the polygon or spikes of the star, 3 to 100
    int spikeLength = 120; // 1 to 200
};

// The side of a symbol's pictures.
inline constexpr int kSymbolSide = 500;

// A symbol's picture (drawn on white) and its mask (black, the outline near
// white and, when filled, the inside white). Both are kSymbolSide square.
struct SymbolPictures {
    QImage picture;
    QImage mask;
};
SymbolPictures drawSymbol(const SymbolSettings& settings);
// The symbol on a white square as the dialog previews it.
QImage drawSymbolPreview(const SymbolSettings& settings);

// The font size of a text layer: 3000 divided by the text's length, 500 for
// the shortest texts, never below 1.
int textLayerFontSize(int textLength);

// What the text dialog chose.
struct TextSettings {
    QString text;
    QString fontName = QStringLiteral("Arial Black");
    QColor color = Qt::red;
    QColor shadowColor = Qt::black;
    int shadow = 8; // distance of the shadow in pixels
};
// The text in its colour over its shadow on white, and the mask of both.
SymbolPictures drawTextLayer(const TextSettings& settings);

// One object above the background.
struct PicLayer {
    QImage original; // the layer's picture before any free rotation
    QImage image; // what is drawn: the original turned by `angle`
    QRectF rect; // where it lies, in background pixels
    int masterAlpha = 255; // 0 transparent to 255 opaque
    int angle = 0; // free rotation in degrees
};

// The background and its layers, the first layer lowest.
class PicInPicComposition {
public:
    void setBackground(const QImage& background);
    const QImage& background() const { return m_background; }
    bool hasBackground() const { return !m_background.isNull(); }

    // Adds a layer of the picture (with alpha) at the top. It first lies
    // centred at its own size, then in the square from (10, 10) to
    // (m div 2, m div 2), m being the background's smaller side. Returns
    // its index.
    int addLayer(const QImage& picture);
    // Where a new layer is placed.
    QRectF placementSquare() const;

    int count() const { return int(m_layers.size()); }
    PicLayer& layer(int index) { return m_layers[size_t(index)]; }
    const PicLayer& layer(int index) const { return m_layers[size_t(index)]; }

    // The topmost layer at a point of the background, -1 when none.
    int layerAt(const QPointF& point) const;

    // Stacking order; each returns the layer's new index.
    int bringForward(int index);
    int sendBackward(int index);
    void remove(int index);

    // Turning and mirroring: 90 degrees clockwise also exchanges the width
    // and height of the layer's rectangle about its centre.
    void turn90(int index);
    void turn180(int index);
    void mirrorLeftRight(int index);
    void mirrorTopBottom(int index);
    // Turns the layer freely about its centre (on a canvas of its size).
    void rotate(int index, int degrees);

    // Everything painted into one picture of the background's size.
    QImage merged() const;
    // Paints the background and the layers (for the view and the merge).
    void paint(class QPainter& painter) const;

private:
    void applyAngle(PicLayer& layer);

    QImage m_background;
    std::vector<PicLayer> m_layers;
};

} // namespace vx
