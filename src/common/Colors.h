#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QtGlobal>

namespace vx {

// A colour as the show files and settings store it: the Windows colour
// number, red in the lowest byte, then green, then blue (0x00BBGGRR). A value
// with the high bit set is a symbolic system colour whose low byte is the
// Windows system-colour index (button face, window text, ...); it only
// becomes a red-green-blue value when resolved.
using ColorRef = quint32;

inline constexpr ColorRef kSystemColorFlag = 0x80000000u;

constexpr int redOf(ColorRef color)
{
    return int(color & 0xFF);
}
constexpr int greenOf(ColorRef color)
{
    return int((color >> 8) & 0xFF);
}
constexpr int blueOf(ColorRef color)
{
    return int((color >> 16) & 0xFF);
}
constexpr ColorRef rgbColor(int red, int green, int blue)
{
    return ColorRef(red & 0xFF) | (ColorRef(green & 0xFF) << 8) | (ColorRef(blue & 0xFF) << 16);
}

// Turns a system colour into the matching colour of the palette (the
// application's palette when none is given); every other value is returned
// unchanged. An index Windows does not define gives black, as Windows does.
ColorRef resolveColor(ColorRef color, const QPalette& palette);
ColorRef resolveColor(ColorRef color);

// The one conversion between stored colours and Qt's: system colours are
// resolved first, and the alpha channel is not stored.
QColor colorRefToQColor(ColorRef color);
ColorRef qColorToColorRef(const QColor& color);

// "RRGGBB" or "#RRGGBB" to a colour; anything else gives black.
ColorRef HtmlToColor(const QString& text);
// "#RRGGBB" in upper-case digits from the colour's bytes as they are (a
// system colour is not resolved).
QString ColorToHtml(ColorRef color);
// "RRGGBB" from the colour's bytes as they are.
QString ColorToHex(ColorRef color);
// "RRGGBB" of the resolved colour.
QString RgbColorToHex(ColorRef color);
// "RRGGBB" (exactly six hexadecimal digits, no '#') to a colour. Throws
// std::invalid_argument for any other text, which callers must catch.
ColorRef HexToColor(const QString& text);
// text + "  R:<red>  G:<green>  B:<blue>" with the bytes in decimal.
QString AppendRgbText(const QString& text, ColorRef color);
// The resolved colour with every channel replaced by 255 minus its value.
ColorRef InvertColor(ColorRef color);

// The colour at position step of a gradient of total positions running
// through the stops in equal segments, each channel interpolated and then
// truncated; windows use it to paint a control in the colour of the gradient
// background behind it. The position is clamped into 0 .. total - 1; a total
// below 2 or a single stop gives the first stop, no stops give black.
ColorRef GradientColorAt(const QList<ColorRef>& stops, int step, int total);

// A colour as the settings files hold it: a decimal number, written signed
// as the Windows versions wrote it, read signed or unsigned. A text that is
// no such number gives the fallback.
QString ColorToDecimalText(ColorRef color);
ColorRef ColorFromDecimalText(const QString& text, ColorRef fallback);

} // namespace vx
