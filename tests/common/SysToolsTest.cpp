/*
 * Checks the text, path and number helpers of common/SysTools.h against fixed inputs and results.
 * Routines that turn one text into another go through expectTextCases, those that return a found
 * flag with a position through expectPosition, and the others loop over a local table or compare
 * directly. Positions count from 1. The tests share nothing but the constant kLongFolder, so they
 * can run in any order.
 */
#include "common/SysTools.h"

#include "TextCases.h"

#include <gtest/gtest.h>

namespace {

using vx::TextPosition;

// Uses EXPECT for both fields, so one failure still reports the other. The text in what names the
// input, since the reported line is in this helper and not in the test.
void expectPosition(const TextPosition& actual, bool found, int pos, const QString& what)
{
    EXPECT_EQ(actual.found, found) << what.toStdString();
    EXPECT_EQ(actual.pos, pos) << what.toStdString();
}

// Longer than 256 characters: no routine may cut it.
const QString kLongFolder = "/data/" + QString(300, u'x');

// The length is a minimum: "7" padded to 4 gives "0007", while "12345" stays whole. A length of
// zero or below leaves the text as it is, so a caller need not clamp a computed width.
TEST(SysTools, PaddingFillsUpToTheLengthAndNeverCuts)
{
    struct Case {
        // True picks PadLeftWith, false PadRightWith.
        bool left;
        QString text;
        QChar ch;
        int len;
        QString expected;
    } cases[] = {
        { true, "7", u'0', 4, "0007" },
        { true, "12345", u'0', 4, "12345" },
        { true, "1234", u'0', 4, "1234" },
        { true, "", u'0', 3, "000" },
        { true, "5", u'0', 0, "5" },
        { true, "5", u'0', -2, "5" },
        { false, "ab", u'.', 4, "ab.." },
        { false, "abcde", u'.', 4, "abcde" },
        { false, "", u' ', 2, "  " },
    };
    for (const auto& c : cases) {
        const QString padded
            = c.left ? vx::PadLeftWith(c.text, c.ch, c.len) : vx::PadRightWith(c.text, c.ch, c.len);
        EXPECT_EQ(padded, c.expected) << c.text.toStdString() << " to " << c.len;
    }
}

// Slash, backslash, colon and the NUL character each count as a delimiter, and the last one of any
// kind wins: the slash in "mixed\dir/b.png" comes after the backslash, so "b.png" remains. A path
// that ends in a delimiter has an empty name.
TEST(SysTools, FileNameOfPathTakesThePartAfterTheLastDelimiter)
{
    vx::test::expectTextCases(vx::FileNameOfPath,
        {
            { "C:\\Shows\\0001\\a.jpg", "a.jpg" },
            { "/home/anna/Shows/0001/a.jpg", "a.jpg" },
            { "C:a.jpg", "a.jpg" },
            { "mixed\\dir/b.png", "b.png" },
            { QStringLiteral("x") + QChar(u'\0') + "tail", "tail" },
            { "a.jpg", "a.jpg" },
            { "/home/anna/", "" },
            { "", "" },
            { kLongFolder + "/" + QString(270, u'n'), QString(270, u'n') },
        });
}

TEST(SysTools, HasFileExtensionFindsTheLastDotOutsideFolders)
{
    // Of two dots the last one counts, at position 4 of "a.b.jpg".
    expectPosition(vx::HasFileExtension("a.b.jpg"), true, 4, "a.b.jpg");
    // A leading dot is enough: the whole of ".hidden" after position 1 is taken as the extension.
    expectPosition(vx::HasFileExtension(".hidden"), true, 1, ".hidden");
    expectPosition(vx::HasFileExtension("noext"), false, 0, "noext");
    // A dot in a folder name is no extension, but its position is still told.
    expectPosition(vx::HasFileExtension("dir.d/file"), false, 4, "dir.d/file");
    // The backslash closes a folder name just as the slash does, whatever platform the test runs
    // on.
    expectPosition(vx::HasFileExtension("dir.d\\file"), false, 4, "dir.d\\file");
}

// Only the last extension goes, so "archive.tar.gz" keeps "archive.tar". The dot in
// "C:\dir.d\file" belongs to the folder and must not shorten "file". A bare drive root leaves an
// empty name.
TEST(SysTools, FileBaseNameDropsFolderAndExtension)
{
    vx::test::expectTextCases(vx::FileBaseName,
        {
            { "/x/photo.jpg", "photo" },
            { "C:\\dir.d\\file", "file" },
            { "archive.tar.gz", "archive.tar" },
            { "noext", "noext" },
            { "C:\\", "" },
        });
}

// A character that occurs twice is reported at its first place: b in "abcb" gives 2, not 4. A miss
// gives position 0, which no real match can have.
TEST(SysTools, CharPositionIsOneBasedAndFirst)
{
    expectPosition(vx::CharPosition("abcb", u'b'), true, 2, "abcb");
    expectPosition(vx::CharPosition("abc", u'x'), false, 0, "abc");
    expectPosition(vx::CharPosition("", u'a'), false, 0, "empty");
    EXPECT_TRUE(vx::HasChar("a|b", u'|'));
    EXPECT_FALSE(vx::HasChar("", u'a'));
}

// The two routines differ in what they cut and where. TrimBlanks takes spaces from both ends and
// stops at a tab or line feed, so the text with a leading tab comes back unchanged. TrimTrailing
// cuts spaces and control characters such as 0x01, but from the end only, so the leading space of
// " a" stays.
TEST(SysTools, TrimBlanksOnlySpacesTrimTrailingAllControls)
{
    EXPECT_EQ(vx::TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(vx::TrimBlanks("\ta \n"), "\ta \n");
    EXPECT_EQ(vx::TrimBlanks("   "), "");
    EXPECT_EQ(vx::TrimTrailing(" a \t\r\n\x01"), " a");
    EXPECT_EQ(vx::TrimTrailing("\t \n"), "");
    EXPECT_EQ(vx::TrimTrailing(""), "");
}

// Only the first separator becomes a point, so "1,2,3" turns into "1.2,3" and stays invalid as a
// number. A point left at the end is then dropped: "2," gives "2", and a lone "," gives an empty
// text. Empty or blank text gives "0" instead.
TEST(SysTools, PrepareNumberTextMakesTheLocaleSeparatorAPoint)
{
    struct Case {
        QChar separator;
        QString text;
        QString expected;
    } cases[] = {
        { u',', " 3,5 ", "3.5" },
        { u',', "2,", "2" },
        { u',', "1,2,3", "1.2,3" },
        { u',', "   ", "0" },
        { u',', "", "0" },
        { u',', ",", "" },
        { u',', "1.5", "1.5" },
        { u'.', "2.", "2" },
        { u'.', "2.5", "2.5" },
        { u'.', "2,5", "2,5" },
    };
    for (const auto& c : cases) {
        // The label narrows the separator to a char, which loses nothing for the comma and the
        // point used here.
        EXPECT_EQ(vx::PrepareNumberText(c.text, c.separator), c.expected)
            << c.text.toStdString() << " with " << char(c.separator.unicode());
    }
}

// The position is 0 both on success and for blank text, so ok has to be looked at first. In "
// 12a" the two blanks count and the failure is at 5; "1e" fails at 3, one past its end. With a
// comma as separator "1.000,5" reads the point as the decimal one and fails at the comma, position
// 6. A tab is accepted at the end but not at the start, and a value too large for a double fails
// at 1.
TEST(SysTools, TextToFloatReadsEitherSeparatorAndTellsWhereItFailed)
{
    // A failure's position counts in the caller's text, leading blanks too;
    // one past the end means the text stopped where a digit was due.
    struct Case {
        QChar separator;
        QString text;
        vx::FloatParse expected;
    } cases[] = {
        { u',', "3,5", { true, 3.5, 0 } },
        { u',', "2,", { true, 2.0, 0 } },
        { u',', "2, ", { true, 2.0, 0 } },
        { u',', "  -1,25e2 \t", { true, -125.0, 0 } },
        { u',', "1.5", { true, 1.5, 0 } },
        { u'.', "1.5", { true, 1.5, 0 } },
        { u'.', "+.5", { true, 0.5, 0 } },
        { u'.', "5.", { true, 5.0, 0 } },
        { u'.', "-0", { true, 0.0, 0 } },
        { u'.', "1E-3", { true, 0.001, 0 } },
        { u'.', "007", { true, 7.0, 0 } },
        { u',', "", { false, 0.0, 0 } },
        { u',', "  \t ", { false, 0.0, 0 } },
        { u',', "12a", { false, 0.0, 3 } },
        { u',', "  12a", { false, 0.0, 5 } },
        { u'.', "abc", { false, 0.0, 1 } },
        { u'.', "1e", { false, 0.0, 3 } },
        { u'.', "1e+", { false, 0.0, 4 } },
        { u'.', "-", { false, 0.0, 2 } },
        { u'.', ".", { false, 0.0, 1 } },
        { u'.', "1 000", { false, 0.0, 2 } },
        { u',', "1.000,5", { false, 0.0, 6 } },
        { u',', ",", { false, 0.0, 1 } },
        { u'.', "\t5", { false, 0.0, 1 } },
        { u'.', "1e999", { false, 0.0, 1 } },
        { u'.', "nan", { false, 0.0, 1 } },
        { u'.', "0x10", { false, 0.0, 2 } },
    };
    for (const auto& c : cases) {
        const vx::FloatParse r = vx::TextToFloat(c.text, c.separator);
        EXPECT_EQ(r.ok, c.expected.ok) << c.text.toStdString();
        // Tolerates rounding in the last places and treats -0.0 as equal to 0.0, which the "-0"
        // row relies on.
        EXPECT_DOUBLE_EQ(r.value, c.expected.value) << c.text.toStdString();
        EXPECT_EQ(r.errorPos, c.expected.errorPos) << c.text.toStdString();
    }
}

// Each character of delims is a delimiter by itself, so ",; " splits "a, b;c" into three words.
// Neighbouring delimiters make no empty word between them: "a||b" has two words and "|||" none.
TEST(SysTools, WordsAreRunsBetweenDelimiters)
{
    struct Case {
        QString text;
        QString delims;
        int count;
    } cases[] = {
        { "a|b", "|", 2 },
        { "a||b", "|", 2 },
        { "|a|", "|", 1 },
        { "", "|", 0 },
        { "|||", "|", 0 },
        { "a, b;c", ",; ", 3 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::CountWords(c.text, c.delims), c.count) << c.text.toStdString();
    }
}

// Words are numbered from 1. Zero, a negative number or one beyond the last word gives an empty
// text, not an error. Delimiters before the first word are skipped, so word 1 of "||x|y" is "x".
TEST(SysTools, NthWordSkipsRunsOfDelimiters)
{
    struct Case {
        int n;
        QString text;
        QString delims;
        QString expected;
    } cases[] = {
        { 2, "a|b", "|", "b" },
        { 2, "a||b", "|", "b" },
        { 3, "a|b", "|", "" },
        { 1, "||x|y", "|", "x" },
        { 2, "||x|y||", "|", "y" },
        { 0, "a", "|", "" },
        { -1, "a", "|", "" },
        { 2, "anna@club.de", "@", "club.de" },
        { 3, "one, two;three", ",; ", "three" },
        { 2, "picture.jpg|My caption", "|", "My caption" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::NthWord(c.n, c.text, c.delims), c.expected) << c.n << " of " << c.text.toStdString();
    }
    // WordStart tells where the word begins, counted in the whole text: the second word of "a||b"
    // starts at 4, after both bars.
    expectPosition(vx::WordStart(2, "a||b", "|"), true, 4, "a||b");
    expectPosition(vx::WordStart(1, "  x", " "), true, 3, "  x");
    expectPosition(vx::WordStart(3, "a|b", "|"), false, 0, "a|b");
}

// The width is a minimum and counts sign and point: -2.26 with one decimal is "-2.3", four
// characters, so width 7 adds three blanks in front. A longer number is not cut: 12345.678 needs
// eight characters despite width 4. With no decimals the point is left out as well.
TEST(SysTools, FloatToFixedTextPadsToTheWidth)
{
    struct Case {
        double value;
        int width, decimals;
        QString expected;
    } cases[] = {
        { 1.5, 4, 4, "1.5000" },
        { 1.5, 4, 2, "1.50" },
        { 3, 6, 2, "  3.00" },
        { 0.3, 4, 2, "0.30" },
        { -2.26, 7, 1, "   -2.3" },
        { 12345.678, 4, 2, "12345.68" },
        { 2.6, 3, 0, "  3" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::FloatToFixedText(c.value, c.width, c.decimals), c.expected) << c.value;
    }
}

// Two characters are a drive only when a letter comes before the colon, so "C:" gains a slash
// while "1:" and "ab" do not. Longer text gets one unless it already ends in a slash or backslash.
// What is appended is a forward slash, also after a drive.
TEST(SysTools, AddTrailingBackslashKeepsTheDriveAndShortTextRules)
{
    vx::test::expectTextCases(vx::AddTrailingBackslash,
        {
            { "C:", "C:/" },
            { "c:", "c:/" },
            { "ab", "ab" },
            { "1:", "1:" },
            { "a", "a" },
            { "", "" },
            { "/", "/" },
            { "abc", "abc/" },
            { "/home/u", "/home/u/" },
            { "/home/u/", "/home/u/" },
            { "C:\\dir\\", "C:\\dir\\" },
            { kLongFolder, kLongFolder + "/" },
        });
}

// The delimiter before the name is dropped, except where it is the root: "C:\dir\file" gives
// "C:\dir", but "C:\file" keeps "C:\", since "C:" alone would mean the current folder of that
// drive. Without any delimiter the folder is empty.
TEST(SysTools, FolderOfPathKeepsTheDriveRoot)
{
    vx::test::expectTextCases(vx::FolderOfPath,
        {
            { "file.jpg", "" },
            { "/file", "/" },
            { "\\file", "\\" },
            { "C:\\file", "C:\\" },
            { "C:/file", "C:/" },
            { "C:\\dir\\file", "C:\\dir" },
            { "C:file", "C:" },
            { "/home/anna/a.jpg", "/home/anna" },
            { "dir/", "dir" },
            { kLongFolder + "/a.jpg", kLongFolder },
        });
}

// IsNumericText looks at the characters only, not at their order, so ",." passes although it is no
// number. A sign, a blank and a digit outside ASCII are refused, and so is empty text.
TEST(SysTools, SmallChecks)
{
    EXPECT_EQ(vx::SpaceString(3), "   ");
    EXPECT_EQ(vx::SpaceString(0), "");
    EXPECT_EQ(vx::SpaceString(-2), "");
    struct Case {
        QString text;
        bool numeric;
    } cases[] = {
        { "123", true },
        { "1,5", true },
        { "1.5", true },
        { ",.", true },
        { "", false },
        { "-1", false },
        { "1 2", false },
        { QStringLiteral(u"\u0661"), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::IsNumericText(c.text), c.numeric) << c.text.toStdString();
    }
    EXPECT_FALSE(vx::IsVistaOrLater());
}

} // namespace
