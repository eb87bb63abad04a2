#include "common/Colors.h"

#include <limits>

#include "common/NumberUtils.h"

#include <QGuiApplication>

#include <array>
#include <optional>
#include <stdexcept>

namespace vx {

namespace {

struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Windows system-colour indexes 0 .. 30 and the palette entry that plays the
// same part; the 3-D shades follow Qt's order light > midlight > button >
// dark > shadow. Index 25 is undefined on Windows.
constexpr std::optional<SystemColor> kSystemColors[] = {
    SystemColor { QPalette::Active, QPalette::Button }, // scroll bar
    SystemColor { QPalette::Active, QPalette::Dark }, // desktop
    SystemColor { QPalette::Active, QPalette::Highlight }, // active caption
    SystemColor { QPalette::Inactive, QPalette::Highlight }, // inactive caption
    SystemColor { QPalette::Active, QPalette::Window }, // menu
    SystemColor { QPalette::Active, QPalette::Base }, // window
    SystemColor { QPalette::Active, QPalette::Shadow }, // window frame
    SystemColor { QPalette::Active, QPalette::WindowText }, // menu text
    SystemColor { QPalette::Active, QPalette::Text }, // window text
    SystemColor { QPalette::Active, QPalette::HighlightedText }, // caption text
    SystemColor { QPalette::Active, QPalette::Window }, // active border
    SystemColor { QPalette::Inactive, QPalette::Window }, // inactive border
    SystemColor { QPalette::Active, QPalette::Mid }, // application workspace
    SystemColor { QPalette::Active, QPalette::Highlight }, // highlight
    SystemColor { QPalette::Active, QPalette::HighlightedText }, // highlight text
    SystemColor { QPalette::Active, QPalette::Button }, // button face
    SystemColor { QPalette::Active, QPalette::Dark }, // button shadow
    SystemColor { QPalette::Disabled, QPalette::Text }, // grey text
    SystemColor { QPalette::Active, QPalette::ButtonText }, // button text
    SystemColor { QPalette::Inactive, QPalette::HighlightedText }, // inactive caption text
    SystemColor { QPalette::Active, QPalette::Light }, // button highlight
    SystemColor { QPalette::Active, QPalette::Shadow }, // 3-D dark shadow
    SystemColor { QPalette::Active, QPalette::Midlight }, // 3-D light
    SystemColor { QPalette::Active, QPalette::ToolTipText }, // info text
    SystemColor { QPalette::Active, QPalette::ToolTipBase }, // info background
    std::nullopt, // not defined
    SystemColor { QPalette::Active, QPalette::Link }, // hot-tracked item
    SystemColor { QPalette::Active, QPalette::Highlight }, // gradient of the active caption
    SystemColor { QPalette::Inactive, QPalette::Highlight }, // gradient of the inactive caption
    SystemColor { QPalette::Active, QPalette::Highlight }, // menu highlight
    SystemColor { QPalette::Active, QPalette::Window }, // menu bar
};

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

// Exactly six hexadecimal digits RRGGBB.
std::optional<ColorRef> parseRrGgBb(QStringView text)
{
    if (text.size() != 6) {
        return std::nullopt;
    }
    int bytes[3] = {};
    for (int i = 0; i < 6; ++i) {
        const int digit = hexDigitValue(text.at(i));
        if (digit < 0) {
            return std::nullopt;
        }
        bytes[i / 2] = bytes[i / 2] * 16 + digit;
    }
    return rgbColor(bytes[0], bytes[1], bytes[2]);
}

} // namespace

ColorRef resolveColor(ColorRef color, const QPalette& palette)
{
    if ((color & kSystemColorFlag) == 0) {
        return color;
    }
    const std::size_t index = color & 0xFF;
    if (index >= std::size(kSystemColors) || !kSystemColors[index]) {
        return 0;
    }
    return qColorToColorRef(palette.color(kSystemColors[index]->group, kSystemColors[index]->role));
}

ColorRef resolveColor(ColorRef color)
{
    if ((color & kSystemColorFlag) == 0) {
        return color;
    }
    return resolveColor(color, QGuiApplication::palette());
}

QColor colorRefToQColor(ColorRef color)
{
    const ColorRef rgb = resolveColor(color);
    return QColor(redOf(rgb), greenOf(rgb), blueOf(rgb));
}

ColorRef qColorToColorRef(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return rgbColor(rgb.red(), rgb.green(), rgb.blue());
}

ColorRef HtmlToColor(const QString& text)
{
    QStringView digits(text);
    if (digits.startsWith(u'#')) {
        digits = digits.mid(1);
    }
    return parseRrGgBb(digits).value_or(0);
}

QString ColorToHtml(ColorRef color)
{
    return QStringLiteral("#") + ColorToHex(color);
}

QString ColorToHex(ColorRef color)
{
    return QStringLiteral("%1%2%3")
        .arg(redOf(color), 2, 16, QChar(u'0'))
        .arg(greenOf(color), 2, 16, QChar(u'0'))
        .arg(blueOf(color), 2, 16, QChar(u'0'))
        .toUpper();
}

QString RgbColorToHex(ColorRef color)
{
    return ColorToHex(resolveColor(color));
}

ColorRef HexToColor(const QString& text)
{
    const std::optional<ColorRef> color = parseRrGgBb(text);
    if (!color) {
        throw std::invalid_argument("'" + text.toStdString() + "' is not a colour of six hexadecimal digits");
    }
    return *color;
}

QString AppendRgbText(const QString& text, ColorRef color)
{
    return text
        + QStringLiteral("  R:%1  G:%2  B:%3").arg(redOf(color)).arg(greenOf(color)).arg(blueOf(color));
}

ColorRef InvertColor(ColorRef color)
{
    const ColorRef rgb = resolveColor(color);
    return rgbColor(255 - redOf(rgb), 255 - greenOf(rgb), 255 - blueOf(rgb));
}

ColorRef GradientColorAt(const QList<ColorRef>& stops, int step, int total)
{
    if (stops.isEmpty()) {
        return 0;
    }
    if (stops.size() < 2 || total < 2) {
        return resolveColor(stops.first());
    }
    step = qBound(0, step, total - 1);
    const int segments = int(stops.size() - 1);
    const int length = int(roundHalfEven(double(total) / segments));
    // Segment i starts at i * length and spans length positions (the last one
    // runs to total - 1), its ends sharing the stops' colours. The step is
    // measured along the whole gradient, so that with more than two stops the
    // colour comes from the segment the step lies in.
    for (int i = 0; i < segments; ++i) {
        const int start = i * length;
        const int span = (i == segments - 1) ? total - start - 1 : length;
        if (step > start + span) {
            continue;
        }
        const ColorRef from = resolveColor(stops.at(i));
        if (span <= 0) {
            return from;
        }
        const ColorRef to = resolveColor(stops.at(i + 1));
        const int r = step - start;
        // c + (d - c) * r / span truncated, computed without a fraction:
        // the numerator is never negative since the value lies between c and
        // d, so integer division truncates it. Truncating only the delta
        // would round negative deltas the wrong way.
        const auto channel = [&](int c, int d) { return int((qint64(c) * span + qint64(d - c) * r) / span); };
        return rgbColor(channel(redOf(from), redOf(to)), channel(greenOf(from), greenOf(to)),
            channel(blueOf(from), blueOf(to)));
    }
    return resolveColor(stops.last());
}

QString ColorToDecimalText(ColorRef color)
{
    return QString::number(qint32(color));
}

ColorRef ColorFromDecimalText(const QString& text, ColorRef fallback)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<quint32>::max()) {
        return fallback;
    }
    return ColorRef(quint32(number));
}

} // namespace vx
