/*
 * Pins down the edge cases of rounding, integer division, scaling and trimming, mostly with tables
 * of input and expected result. The functions are called directly and share no state, so the tests
 * can run in any order. Each number helper answers bad input in its own way: a limit value, an
 * exception or -1.
 */
#include "common/NumberUtils.h"

#include "TextCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(NumberUtils, RoundHalfEvenSendsHalvesToTheEvenNeighbour)
{
    // The last row is a true tie: near 1e15 doubles lie 0.125 apart, so the added half is kept and
    // then goes down to the even number.
    struct Case {
        double value;
        qint64 expected;
    } cases[] = {
        { 0.5, 0 },
        { 1.5, 2 },
        { 2.5, 2 },
        { 3.5, 4 },
        { -0.5, 0 },
        { -1.5, -2 },
        { -2.5, -2 },
        { 2.4999999, 2 },
        { 2.5000001, 3 },
        { -2.5000001, -3 },
        { 7.0, 7 },
        { 1e15 + 0.5, qint64(1e15) },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::roundHalfEven(c.value), c.expected) << c.value;
    }
}

// Converting a double that is out of range to an integer is undefined in C++, so such values end
// at the nearest limit, and NaN gives 0.
TEST(NumberUtils, RoundHalfEvenNeverOverflows)
{
    EXPECT_EQ(vx::roundHalfEven(std::nan("")), 0);
    EXPECT_EQ(vx::roundHalfEven(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(vx::roundHalfEven(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(vx::roundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<qint64>::max());
}

TEST(NumberUtils, DivTruncDropsTheFractionTowardZero)
{
    EXPECT_EQ(vx::divTrunc(7, 2), 3);
    EXPECT_EQ(vx::divTrunc(-7, 2), -3);
    EXPECT_EQ(vx::divTrunc(7, -2), -3);
    EXPECT_EQ(vx::divTrunc(-7, -2), 3);
    EXPECT_EQ(vx::divTrunc(qint64(-9000000000), qint64(4)), qint64(-2250000000));
    EXPECT_THROW(vx::divTrunc(1, 0), std::domain_error);
    // The quotient would be 2147483648, one more than an int can hold.
    EXPECT_THROW(vx::divTrunc(std::numeric_limits<int>::min(), -1), std::overflow_error);
}

TEST(NumberUtils, MulDivRoundsHalvesAwayFromZeroThrough64Bits)
{
    constexpr int maxInt = std::numeric_limits<int>::max();
    // 10 * 3 / 4 is 7.5 and gives 8. A zero divisor or a result too large for an int gives -1,
    // which is also a proper result, as for -1 * 1 / 2, so callers can't tell the two apart by the
    // value.
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        { 10, 3, 4, 8 },
        { -10, 3, 4, -8 },
        { 10, -3, 4, -8 },
        { 10, 3, -4, -8 },
        { -10, 3, -4, 8 },
        { 1, 1, 2, 1 },
        { -1, 1, 2, -1 },
        { 5, 1, 3, 2 },
        { 4, 1, 3, 1 },
        { -4, 1, 3, -1 },
        { 0, 5, -3, 0 },
        { 96, 120, 96, 120 },
        { maxInt, 2, 2, maxInt },
        { maxInt, maxInt, maxInt, maxInt },
        { 7, 7, 0, -1 },
        { maxInt, 2, 1, -1 },
        { 1 << 30, 4, 1, -1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
}

TEST(NumberUtils, TrimRemovesControlCharactersButNotOtherSpaces)
{
    vx::test::expectTextCases(vx::Trim,
        {
            { " \t\r\n a b \x01\x1F ", "a b" },
            { "abc", "abc" },
            { " \t \n", "" },
            { "", "" },
            // A no-break space (code 160) is above 32 and stays.
            { QStringLiteral(u"\u00A0x\u00A0"), QStringLiteral(u"\u00A0x\u00A0") },
        });
}

} // namespace
