/*
 * Paints text into a picture as filled outlines, with optional shadows, raised or inset edges, or
 * a frame. The text is first laid out around the origin at one fixed size, and a single transform
 * then brings that path to its final size, angle and position. The effects are shifted copies of
 * this one path, painted from back to front, so the order of the fills decides what stays visible.
 * The picture is changed in place and may also change its format.
 */
#include "imaging/EffectText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// The outlines are laid out at this size and scaled to the wanted one, so
// that sizes between whole pixels scale smoothly.
constexpr double kLayoutPixels = 100.0;

// The edge of the raised and inset looks as a share of the font height.
double edgeShare(TextLook look)
{
    switch (look) {
    case TextLook::InsetExtraLight:
    case TextLook::RaisedExtraLight:
        return 0.015;
    case TextLook::InsetLight:
    case TextLook::RaisedLight:
        return 0.03;
    case TextLook::InsetBold:
    case TextLook::RaisedBold:
        return 0.05;
    case TextLook::InsetExtraBold:
    case TextLook::RaisedExtraBold:
        return 0.075;
    default:
        return 0.0;
    }
}

bool isInset(TextLook look)
{
    return look == TextLook::InsetLight || look == TextLook::InsetExtraLight || look == TextLook::InsetBold
        || look == TextLook::InsetExtraBold;
}

// Centres each line on x = 0 and the whole block on y = 0, so the caller's rotation and scaling
// turn about the text's middle. With two lines and a spacing of 120, top is -120 and the baselines
// lie at -120 and 0, each plus the ascent.
QPainterPath layoutPath(const EffectText& text)
{
    QFont font(text.fontName);
    font.setPixelSize(int(kLayoutPixels));
    const QFontMetricsF metrics(font);
    QString joined = text.text;
    // Without this, text with CR LF line ends would keep a CR in each line and have it measured
    // with the width.
    joined.remove(QLatin1Char('\r'));
    const QStringList lines = joined.split(QLatin1Char('\n'));
    const double spacing = metrics.lineSpacing();
    const double top = -spacing * double(lines.size()) / 2.0;
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        const double x = -metrics.horizontalAdvance(lines[i]) / 2.0;
        const double baseline = top + double(i) * spacing + metrics.ascent();
        path.addText(QPointF(x, baseline), font, lines[i]);
    }
    return path;
}

} // namespace

TextLook textLookOfEntry(int entry)
{
    // The position in this table is the entry number, and the raised looks run in a different
    // order from the inset ones: 2 is InsetExtraLight, but 6 is RaisedBold and RaisedExtraLight is
    // 8.
    static const TextLook looks[] = { TextLook::Plain, TextLook::InsetLight, TextLook::InsetExtraLight,
        TextLook::InsetBold, TextLook::InsetExtraBold, TextLook::RaisedLight, TextLook::RaisedBold,
        TextLook::RaisedExtraBold, TextLook::RaisedExtraLight, TextLook::DropShadow, TextLook::BlockShadow,
        TextLook::ShadowAndFrame };
    return entry >= 0 && entry < int(std::size(looks)) ? looks[entry] : TextLook::Plain;
}

bool textLookHasShadow(TextLook look)
{
    return look == TextLook::DropShadow || look == TextLook::BlockShadow || look == TextLook::ShadowAndFrame;
}

void drawEffectText(QImage& picture, const EffectText& text, const QPointF& centre, double scale)
{
    const double size = text.pixelSize * scale;
    // The negated comparisons also turn away NaN, which a plain `scale <= 0` would let through.
    if (picture.isNull() || text.text.isEmpty() || !(scale > 0) || !(text.pixelSize > 0)
        || !(size <= kMostTextPixels) || !std::isfinite(centre.x()) || !std::isfinite(centre.y())) {
        return;
    }
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    QTransform place;
    // Points pass through these calls in reverse: scaled, then rotated, then moved. The minus
    // makes positive degrees turn counter-clockwise, as y runs downwards.
    place.translate(centre.x(), centre.y());
    place.rotate(-double(text.degrees));
    place.scale(size / kLayoutPixels, size / kLayoutPixels);
    const QPainterPath face = place.map(layoutPath(text));

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    auto fillAt = [&](double dx, double dy, const QColor& colour) {
        painter.fillPath(face.translated(dx, dy), colour);
    };
    // Shadows and edges are drawn in whole steps, so their reach is held
    // to the picture; NaN counts as 0.
    const double reach = double(picture.width()) + double(picture.height());
    // The 0.0 must stay the first argument: std::max returns it when the comparison with NaN
    // fails.
    const double shadow = std::clamp(std::max(0.0, text.shadowDistance * scale), 0.0, reach);
    const double edge = std::clamp(edgeShare(text.look) * size, 1.0, std::max(1.0, reach));
    switch (text.look) {
    case TextLook::Plain:
        break;
    case TextLook::DropShadow:
        fillAt(shadow, shadow, text.shadow);
        break;
    case TextLook::BlockShadow: {
        // A solid block: the shadow at every whole step up to the distance.
        const int steps = int(std::ceil(shadow));
        // A distance of 2.5 gives three copies, at 1, 2 and 2.5.
        for (int i = 1; i <= steps; ++i) {
            const double d = std::min(double(i), shadow);
            fillAt(d, d, text.shadow);
        }
        break;
    }
    case TextLook::ShadowAndFrame:
        fillAt(shadow, shadow, text.shadow);
        break;
    default: {
        // A solid edge of whole steps. Inset: dark above left, lit below
        // right; raised the other way round.
        const QColor& upperLeft = isInset(text.look) ? text.shadow : text.light;
        const QColor& lowerRight = isInset(text.look) ? text.light : text.shadow;
        const int steps = int(std::ceil(edge));
        for (int i = 1; i <= steps; ++i) {
            const double d = std::min(double(i), edge);
            fillAt(-d, -d, upperLeft);
        }
        // Painted second, so this side wins where the two edges overlap.
        for (int i = 1; i <= steps; ++i) {
            const double d = std::min(double(i), edge);
            fillAt(d, d, lowerRight);
        }
        break;
    }
    }
    fillAt(0, 0, text.colour);
    if (text.look == TextLook::ShadowAndFrame) {
        // The stroke straddles the outline, so it must follow the face or lose its inner half. At
        // size 90 it is 3 pixels wide.
        QPen frame(text.light, std::max(1.0, size / 30.0));
        frame.setJoinStyle(Qt::RoundJoin);
        painter.strokePath(face, frame);
    }
}

} // namespace vx
