#pragma once

#include <QString>
#include <QtGlobal>

#include <concepts>
#include <limits>
#include <stdexcept>

namespace vx {

// The program's "round": to the nearest whole number, halves to the even
// neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Never std::round or qRound,
// which send halves away from zero. NaN gives 0; values beyond the range of
// qint64 give its nearest limit.
qint64 roundHalfEven(double value);

// The program's "div": integer division that drops the fraction toward zero.
// A zero divisor throws std::domain_error; the one quotient that does not fit
// (the smallest value divided by -1) throws std::overflow_error.
template <std::integral T> constexpr T divTrunc(T a, T b)
{
    if (b == 0) {
        throw std::domain_error("integer division by zero");
    }
    if constexpr (std::is_signed_v<T>) {
        if (a == std::numeric_limits<T>::min() && b == -1) {
            throw std::overflow_error("integer division overflows");
        }
    }
    return a / b;
}

// a * b / c through a 64-bit intermediate, rounded to the nearest integer with
// halves away from zero, as the Windows routine of the same name does; -1 when
// c is 0 or the result does not fit into 32 bits.
int MulDiv(int a, int b, int c);

// Removes every character of code 32 or less at both ends (spaces, tabs, line
// breaks and the other control characters); unlike QString::trimmed() it
// removes every control character and keeps Unicode spaces such as U+00A0.
QString Trim(const QString& text);

} // namespace vx
