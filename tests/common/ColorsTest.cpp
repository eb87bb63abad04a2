/*
 * Checks the conversions between packed colours and hex text, decimal text and QColor, along with
 * palette lookup, inversion and gradients. A packed colour keeps red in its lowest byte and blue
 * in its third, so hex text lists the bytes in reverse. A flag marks symbolic system colours whose
 * low byte is an index; some routines take those bytes as they are, while others first resolve
 * them through a palette passed in or the application's. Case tables run in a loop cover the edge
 * cases, and a fixture swaps the application palette for the tests that read it.
 */
#include "common/Colors.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using vx::ColorRef;

constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kButtonFace = vx::kSystemColorFlag | 15;

// Base 16 without prefix or padding, so black prints as "0". It serves failure messages, where a
// decimal colour would be hard to read.
std::string hex(ColorRef c)
{
    return QString::number(c, 16).toStdString();
}

// The leading # is optional and letters may have either case. The malformed texts give black, so a
// caller can't tell them from a real black. "#-10000" has six characters after the #, which
// catches a number parser that would accept the sign.
TEST(Colors, HtmlToColorReadsRedGreenBlueOrGivesBlack)
{
    struct Case {
        QString text;
        ColorRef expected;
    } cases[] = {
        { "#FF8000", 0x0080FF },
        { "ff8000", 0x0080FF },
        { "#0000ff", 0xFF0000 },
        { "#123456", 0x563412 },
        { "", kBlack },
        { "#", kBlack },
        { "#12345", kBlack },
        { "#1234567", kBlack },
        { "GG0000", kBlack },
        { "#-10000", kBlack },
        { " 123456", kBlack },
        { "##123456", kBlack },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::HtmlToColor(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(Colors, HexTextIsRedGreenBlueInUpperCase)
{
    EXPECT_EQ(vx::ColorToHtml(0x0080FF), "#FF8000");
    EXPECT_EQ(vx::ColorToHtml(kBlack), "#000000");
    EXPECT_EQ(vx::ColorToHex(0x563412), "123456");
    EXPECT_EQ(vx::ColorToHex(0xABCDEF), "EFCDAB");
    // Not resolved: the bytes of the symbolic value as they are.
    EXPECT_EQ(vx::ColorToHtml(kButtonFace), "#0F0000");
    // A round trip alone would also pass if both directions forgot to swap red and blue; the fixed
    // texts above settle the order.
    for (ColorRef c : { ColorRef(0x010203), ColorRef(0xFEDCBA), kWhite }) {
        EXPECT_EQ(vx::HtmlToColor(vx::ColorToHtml(c)), c) << hex(c);
        EXPECT_EQ(vx::HexToColor(vx::ColorToHex(c)), c) << hex(c);
    }
}

// Stricter than HtmlToColor: a # is refused and failure is an exception instead of black. "+12345"
// has the right length, so checking the length is not enough.
TEST(Colors, HexToColorThrowsOnAnythingButSixDigits)
{
    EXPECT_EQ(vx::HexToColor("abcdef"), ColorRef(0xEFCDAB));
    for (const char* bad : { "#123456", "12345", "12x456", "", "1234567", "+12345" }) {
        EXPECT_THROW(vx::HexToColor(bad), std::invalid_argument) << bad;
    }
}

TEST(Colors, AppendRgbTextWritesDecimalBytes)
{
    // Read from the low byte up: 0x01 is red, 0x02 green and 0x0A blue, written as 10. The two
    // spaces before R belong to the appended part, so they remain with an empty label.
    EXPECT_EQ(vx::AppendRgbText("Farbe", 0x0A0201), "Farbe  R:1  G:2  B:10");
    EXPECT_EQ(vx::AppendRgbText("", kWhite), "  R:255  G:255  B:255");
}

TEST(Colors, QColorConversionSwapsRedAndBlueAndDropsAlpha)
{
    EXPECT_EQ(vx::colorRefToQColor(0x563412), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(vx::qColorToColorRef(QColor(0x12, 0x34, 0x56, 7)), ColorRef(0x563412));
    // Pure red built as HSV: the conversion must read the RGB channels whatever model the QColor
    // was made in.
    EXPECT_EQ(vx::qColorToColorRef(QColor::fromHsv(0, 255, 255)), ColorRef(0x0000FF));
    EXPECT_EQ(vx::qColorToColorRef(vx::colorRefToQColor(0xFEDCBA)), ColorRef(0xFEDCBA));
}

TEST(Colors, ResolveMapsSystemIndexesToThePalette)
{
    // The roles get different colours so that a mixed-up index shows. Grey text comes from the
    // Text role of the Disabled group, the other indexes from the Active group.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(7, 8, 9));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 11, 12));
    struct Case {
        ColorRef color;
        ColorRef expected;
    } cases[] = {
        { kButtonFace, 0x030201 }, { vx::kSystemColorFlag | 8, 0x060504 }, // window text
        { vx::kSystemColorFlag | 13, 0x090807 }, // highlight
        { vx::kSystemColorFlag | 17, 0x0C0B0A }, // grey text
        { 0xFF00000F, 0x030201 }, // only the low byte is the index
        { vx::kSystemColorFlag | 25, kBlack }, // undefined on Windows
        { vx::kSystemColorFlag | 200, kBlack }, { 0x123456, 0x123456 }, // plain colours stay
        { 0x1FFFFFFF, 0x1FFFFFFF }, // "no colour" is no system colour
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::resolveColor(c.color, palette), c.expected) << hex(c.color);
    }
}

// The routines that resolve without being given a palette use the
// application's; the fixture gives it a known button face.
class ColorsWithPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be read before the change below, because the palette is shared by the whole process
        // and TearDown puts this copy back.
        m_saved = QGuiApplication::palette();
        QPalette palette = m_saved;
        // Without a group argument the colour is set for every group, so the result doesn't depend
        // on which one is current.
        palette.setColor(QPalette::Button, QColor(10, 20, 30));
        QGuiApplication::setPalette(palette);
    }
    void TearDown() override { QGuiApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_F(ColorsWithPalette, ResolvingRoutinesUseTheApplicationPalette)
{
    EXPECT_EQ(vx::resolveColor(kButtonFace), ColorRef(0x1E140A));
    EXPECT_EQ(vx::colorRefToQColor(kButtonFace), QColor(10, 20, 30));
    // RgbColorToHex resolves first, whereas ColorToHtml writes the same symbolic value as
    // "#0F0000".
    EXPECT_EQ(vx::RgbColorToHex(kButtonFace), "0A141E");
    // 255 minus 10, 20 and 30 gives 245, 235 and 225, which are 0xF5, 0xEB and 0xE1 from the low
    // byte up.
    EXPECT_EQ(vx::InvertColor(kButtonFace), ColorRef(0xE1EBF5));
    EXPECT_EQ(vx::GradientColorAt({ kButtonFace, kWhite }, 0, 10), ColorRef(0x1E140A));
}

TEST(Colors, InvertColorMirrorsEveryChannel)
{
    EXPECT_EQ(vx::InvertColor(0x102030), ColorRef(0xEFDFCF));
    EXPECT_EQ(vx::InvertColor(kBlack), kWhite);
    EXPECT_EQ(vx::InvertColor(kWhite), kBlack);
}

constexpr ColorRef gray(int v)
{
    return vx::rgbColor(v, v, v);
}

// The total counts positions, so with two stops the last one lies at total - 1. Step 1 of 4 from
// black to white is 255 * 1/3 = 85, and step 1 of 2 is already white.
TEST(Colors, GradientColorAtInterpolatesAndTruncates)
{
    struct Case {
        QList<ColorRef> stops;
        int step, total;
        ColorRef expected;
    } cases[] = {
        { { kBlack, kWhite }, 0, 256, kBlack },
        { { kBlack, kWhite }, 255, 256, kWhite },
        { { kBlack, kWhite }, 128, 256, gray(128) },
        { { kBlack, kWhite }, 1, 4, gray(85) },
        // Falling channels truncate the whole value, not only the change:
        // 200 - 100/3 = 166.7 gives 166, never 167.
        { { gray(200), gray(100) }, 1, 4, gray(166) },
        { { gray(200), gray(100) }, 2, 4, gray(133) },
        { { vx::rgbColor(0, 255, 10), vx::rgbColor(255, 0, 10) }, 1, 3, vx::rgbColor(127, 127, 10) },
        { { kBlack, kWhite }, 1, 2, kWhite },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::GradientColorAt(c.stops, c.step, c.total), c.expected)
            << "step " << c.step << " of " << c.total;
    }
}

TEST(Colors, GradientColorAtOutsideItsRangeNeverDividesByZero)
{
    // Red differs from the black returned for an empty list, so falling back to the first stop can
    // be told from having no stops.
    const ColorRef red = 0x0000FF;
    struct Case {
        QList<ColorRef> stops;
        int step, total;
        ColorRef expected;
    } cases[] = {
        { { kBlack, kWhite }, -5, 256, kBlack }, // clamped to the first position
        { { kBlack, kWhite }, 1000, 256, kWhite }, // clamped to the last position
        { { red, kWhite }, 0, 1, red },
        { { red, kWhite }, 3, 0, red },
        { { red, kWhite }, 0, -3, red },
        { { red }, 5, 10, red },
        { {}, 5, 10, kBlack },
        // More stops than positions: segments of length 0 must not divide.
        { { red, kBlack, kWhite, kBlack, kWhite }, 0, 2, red },
        { { red, kBlack, kWhite, kBlack, kWhite }, 1, 2, kWhite },
        { { red, kBlack, kWhite, kBlack, kWhite }, 3, 4, kBlack },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::GradientColorAt(c.stops, c.step, c.total), c.expected)
            << c.stops.size() << " stops, step " << c.step << " of " << c.total;
    }
}

TEST(Colors, GradientColorAtWithThreeStopsTakesTheSegmentOfTheStep)
{
    // Total 5 over two segments: 2.5 rounds to 2 (half to even), so the
    // middle stop sits at position 2 and the second segment spans 2 .. 4.
    const QList<ColorRef> stops = { kBlack, kWhite, kBlack };
    // Steps 1 and 3 lie halfway along their segments: 127.5 truncates to 127 whether the channel
    // rises or falls.
    const ColorRef expected[] = { kBlack, gray(127), kWhite, gray(127), kBlack };
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(vx::GradientColorAt(stops, step, 5), expected[step]) << step;
    }
}

} // namespace

namespace {

TEST(ColorsDecimalText, SettingsFilesHoldSignedDecimals)
{
    // The 7 passed below is the fallback, returned for empty text, for words and for 4294967296,
    // which is one more than 32 bits hold. Signed and unsigned spellings of a value read alike.
    struct Case {
        const char* text;
        vx::ColorRef expected;
    } cases[] = {
        { "0", 0 },
        { "16777215", 16777215 },
        { "-2147483643", 0x80000005u }, // a system colour as Windows wrote it
        { "2147483653", 0x80000005u },
        { " 255 ", 255 },
        { "", 7 },
        { "red", 7 },
        { "4294967296", 7 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::ColorFromDecimalText(QString::fromLatin1(c.text), 7), c.expected) << c.text;
    }
    // Values with the top bit set are written as negative numbers: 2147483653 - 4294967296 =
    // -2147483643.
    EXPECT_EQ(vx::ColorToDecimalText(0x80000005u), "-2147483643");
    EXPECT_EQ(vx::ColorToDecimalText(16777215), "16777215");
}

} // namespace
