#include "common/NumberUtils.h"

#include "common/SysTools.h"

#include <cmath>
#include <cstdlib>

namespace vx {

qint64 roundHalfEven(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // nearbyint follows the current rounding mode, which the program never
    // changes from its default of round-half-to-even.
    const double rounded = std::nearbyint(value);
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (rounded < -limit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(rounded);
}

int MulDiv(int a, int b, int c)
{
    if (c == 0) {
        return -1;
    }
    const qint64 product = qint64(a) * qint64(b);
    const qint64 magnitude = std::llabs(product);
    const qint64 divisor = std::llabs(qint64(c));
    qint64 quotient = magnitude / divisor;
    if (2 * (magnitude % divisor) >= divisor) {
        ++quotient;
    }
    const bool negative = (product < 0) != (c < 0);
    const qint64 result = negative ? -quotient : quotient;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) {
        return -1;
    }
    return int(result);
}

QString Trim(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).unicode() <= 32) {
        ++first;
    }
    return TrimTrailing(text.mid(first));
}

} // namespace vx
