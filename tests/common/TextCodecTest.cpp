/*
 * Checks the choice between UTF-8 and Windows-1252 when bytes are decoded, the code table in both
 * directions, and the splitting of text into lines.
 */
#include "common/TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, ValidUtf8IsTakenAsUtf8)
{
    // The literal is split because a hex escape takes in every hex digit after it, and the letter
    // e is one.
    EXPECT_EQ(vx::decodeText(QByteArray("Gr\xC3\xB6\xC3\x9F"
                                        "e")),
        QStringLiteral(u"Größe"));
    EXPECT_EQ(vx::decodeText(QByteArray("\xEF\xBB\xBFplain")), QStringLiteral("plain"));
}

TEST(TextCodec, OtherBytesAreWindows1252NotLatin1)
{
    // 0x80 is the euro sign and 0x9C the oe ligature in Windows-1252; Latin-1 would give C1 controls.
    EXPECT_EQ(vx::decodeText(QByteArray("Gr\xF6\xDF"
                                        "e \x80 \x9C")),
        QStringLiteral(u"Größe € œ"));
}

TEST(TextCodec, EncodeRoundTripsEveryDefinedCode)
{
    for (int code = 0; code < 256; ++code) {
        const QChar ch = vx::cp1252ToUnicode(static_cast<unsigned char>(code));
        EXPECT_EQ(vx::unicodeToCp1252(ch), code) << code;
    }
    bool ok = true;
    // U+4E00 has no code in Windows-1252, so it becomes a question mark and clears ok; the euro
    // sign becomes 0x80.
    EXPECT_EQ(vx::encodeCp1252(QStringLiteral(u"a€\u4e00"), &ok), QByteArray("a\x80?"));
    EXPECT_FALSE(ok);
}

// A final line end opens no further line, yet a lone one still gives one empty line.
TEST(TextCodec, SplitLinesAcceptsEveryLineEnd)
{
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        { "a\r\nb\r\n", { "a", "b" } },
        { "a\nb", { "a", "b" } },
        { "a\rb\n\nc", { "a", "b", "", "c" } },
        { "", {} },
        { "\n", { "" } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::splitLines(c.text), c.lines) << c.text.toStdString();
    }
}

} // namespace
