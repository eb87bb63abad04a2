#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

namespace vx {

// The looks of the editor's text tool, by the number its effect list stores.
enum class TextLook {
    Plain = 0,
    InsetLight = 1,
    InsetExtraLight = 2,
    InsetBold = 3,
    InsetExtraBold = 4,
    RaisedLight = 5,
    RaisedBold = 6,
    DropShadow = 7,
    BlockShadow = 8,
    ShadowAndFrame = 9,
    RaisedExtraBold = 10,
    RaisedExtraLight = 11,
};

// The look of an entry of the text tool's effect list (0..11); the list's
// order is not the order of the looks.
TextLook textLookOfEntry(int entry);
// Whether a look uses the shadow distance.
bool textLookHasShadow(TextLook look);

struct EffectText {
    QString text; // lines separated by "\n" (or "\r\n")
    QString fontName;
    double pixelSize = 32.0; // height of the font in pixels of the picture it is drawn on
    int degrees = 0; // turned anticlockwise about the text's centre
    TextLook look = TextLook::Plain;
    QColor colour = QColor(200, 0, 0);
    QColor light = Qt::white; // the lit edges of the raised and inset looks, the frame
    QColor shadow = Qt::black;
    double shadowDistance = 2.0; // pixels, for the shadow looks
};

// Draws the text onto the picture with every line centred on `centre`
// (picture pixels), each length of the text multiplied by `scale` (the
// picture's size over the size it was laid out at). The outlines come from
// QPainterPath, so the same text drawn at another scale looks the same.
// Nothing is drawn for a scale or pixel size of 0 or less or NaN, a drawn
// size (pixelSize x scale) beyond kMostTextPixels, or a centre that is not
// finite. The shadow distance (NaN and below 0 count as 0) and the edge of
// the raised and inset looks reach at most the picture's width plus height.
constexpr double kMostTextPixels = 1.0e5;
void drawEffectText(QImage& picture, const EffectText& text, const QPointF& centre, double scale = 1.0);

} // namespace vx
