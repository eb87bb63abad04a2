/*
 * Checks the lookup between effect numbers and their English and German names, including the names
 * that stored shows may hold. Numbers go through the name functions and back through
 * TransitionNumberFromName, so an edit to one direction that misses the other fails here. The
 * language setting and the random seed are program-wide state: EffectNameOfStyle follows the
 * first, and looking up a random name moves the second. The fixture therefore saves both before a
 * test and puts them back afterwards. Tests on random names set the seed themselves and compare
 * the results with a separate RandomGen.
 */
#include "effects/TransitionNames.h"

#include "common/Language.h"
#include "common/RandomGen.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Effects are numbered from 1 to 176. Number 0 stands for "deactivated" and is not counted, and
// neither is the random entry, which is why the grid lists further down have 176 + 2 = 178
// entries.
constexpr int kEffectCount = 176;

// Keeps the program language and the program-wide seed as they were.
class TransitionNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TearDown also runs after a failed ASSERT has left the test body early, so a test may
        // change the language or the seed without restoring it on each way out.
        m_savedLanguage = vx::CurrentLanguage();
        m_savedSeed = vx::RandSeed();
    }
    void TearDown() override
    {
        vx::SetCurrentLanguage(m_savedLanguage);
        vx::SetRandSeed(m_savedSeed);
    }

    QString m_savedLanguage;
    quint32 m_savedSeed = 0;
};

TEST_F(TransitionNamesTest, EveryEffectNameLeadsBackToItsNumberInEveryLanguage)
{
    struct Case {
        QString language;
        bool german;
    };
    const Case cases[] = {
        { vx::kGerman, true }, { vx::kEnglish, false }, { vx::kItalian, false }, { vx::kSpain, false },
        { vx::kFrance, false }, { QStringLiteral("KLINGON"), false }, // a hand-edited language file
    };
    // German is the one language with names of its own here. The other languages, and a language
    // text the program does not know, must give the English names.
    for (const Case& c : cases) {
        vx::SetCurrentLanguage(c.language);
        for (int style = 1; style <= kEffectCount; ++style) {
            // A fresh, empty string for each style: EffectNameOfStyle leaves its argument alone
            // for a number it does not know, so a gap in the table shows up as an empty name
            // instead of the name from the previous round.
            QString name;
            vx::EffectNameOfStyle(style, name);
            ASSERT_FALSE(name.isEmpty()) << c.language.toStdString() << " " << style;
            EXPECT_EQ(name, c.german ? vx::GermanEffectName(style) : vx::EnglishEffectName(style))
                << c.language.toStdString() << " " << style;
            EXPECT_EQ(vx::TransitionNumberFromName(name), style)
                << c.language.toStdString() << " " << name.toStdString();
        }
    }
}

TEST_F(TransitionNamesTest, NamesAreUniqueWithinAndAcrossLanguages)
{
    QSet<QString> english;
    QSet<QString> german;
    // A name that occurred twice could lead back to just one of its two effects. The checks inside
    // the loop name the style at fault, and the sizes after it confirm the totals.
    for (int style = 1; style <= kEffectCount; ++style) {
        const QString en = vx::EnglishEffectName(style);
        const QString de = vx::GermanEffectName(style);
        EXPECT_FALSE(english.contains(en)) << style << " " << en.toStdString();
        EXPECT_FALSE(german.contains(de)) << style << " " << de.toStdString();
        english.insert(en);
        german.insert(de);
    }
    EXPECT_EQ(english.size(), kEffectCount);
    EXPECT_EQ(german.size(), kEffectCount);
    // intersect() changes the english set in place, so this line has to stay behind the size
    // checks. A name common to both languages would make the lookup ambiguous, because it is not
    // told which language a name is in.
    EXPECT_TRUE(english.intersect(german).isEmpty());
}

TEST_F(TransitionNamesTest, NameLookup)
{
    struct Case {
        QString name;
        int number;
    };
    // The lookup strips control characters and spaces from both ends, then needs an exact match,
    // including case, inner spaces and umlauts. The results fall into three groups: an effect
    // number, 0 for the deactivated entry in either language, and -1 for an unknown or empty name.
    // 119 is reached by two German names, "Überblenden" and "Übergang".
    const Case cases[] = {
        { QStringLiteral("  Fade  "), 119 },
        { QStringLiteral("\t\r\nFade\x01\x1f"), 119 }, // every code up to the space is stripped
        { QStringLiteral("Fade\u00a0"), -1 }, // a no-break space is not
        { QStringLiteral("fade"), -1 },
        { QStringLiteral("FADE"), -1 },
        { QStringLiteral("Fa de"), -1 },
        { QStringLiteral("Überblenden"), 119 },
        { QStringLiteral("Übergang"), 119 },
        { QStringLiteral("deactivated"), 0 },
        { QStringLiteral(" deaktiviert\n"), 0 },
        { QStringLiteral("Deactivated"), -1 },
        { QStringLiteral("random"), -1 },
        { QString(), -1 },
        { QStringLiteral("   "), -1 },
        { QStringLiteral("Expand from right"), 1 },
        { QStringLiteral("Ausklappen von rechts"), 1 },
        { QStringLiteral("Slide out from top"), 176 },
        { QStringLiteral("Aussliden von oben"), 176 },
        // Misspellings are the stored names and stay as they are.
        { QStringLiteral("Push and sqeeze down"), 135 },
        { QStringLiteral("Push and squeeze down"), -1 },
        { QStringLiteral("Zur Mitte hin aufecken"), 54 },
        { QStringLiteral("Rectangles apear from left and disapear to right"), 146 },
        { QStringLiteral("Kreisförmiges Zersplittern"), 153 },
        { QStringLiteral("Ungleichmäßige Schnipsel von rechts"), 65 },
        { QStringLiteral("Ungleichmässige Schnipsel von rechts"), -1 }, // no spelling folding
        { QStringLiteral("Expand in to middle (horizontal)"), -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::TransitionNumberFromName(c.name), c.number) << c.name.toStdString();
    }
}

// 33, 34 and the German 77, 108 and 109 have names of their own; the names
// that older shows stored for them are still those of the effects they have
// always resolved to.
TEST_F(TransitionNamesTest, OwnNamesAndNamesOfOlderShows)
{
    struct Case {
        int style;
        QString english;
        QString german;
    };
    const Case own[] = {
        { 33, QStringLiteral("Build up from bottom"), QStringLiteral("Von unten aufbauen") },
        { 34, QStringLiteral("Build up from top"), QStringLiteral("Von oben aufbauen") },
        { 77, QStringLiteral("Uneven shred from top"),
            QStringLiteral("Ungleichmässiges Zersplittern von oben") },
        { 108, QStringLiteral("Uneven shred from centre"),
            QStringLiteral("Ungleichmässiges Zersplittern aus dem Zentrum") },
        { 109, QStringLiteral("Uneven shred to centre"),
            QStringLiteral("Ungleichmässiges Zersplittern ins Zentrum") },
        { 119, QStringLiteral("Fade"), QStringLiteral("Überblenden") },
    };
    // Both directions are checked for each language, so a name added for an effect must be entered
    // for the number as well as for the lookup.
    for (const Case& c : own) {
        EXPECT_EQ(vx::EnglishEffectName(c.style), c.english) << c.style;
        EXPECT_EQ(vx::GermanEffectName(c.style), c.german) << c.style;
        EXPECT_EQ(vx::TransitionNumberFromName(c.english), c.style) << c.english.toStdString();
        EXPECT_EQ(vx::TransitionNumberFromName(c.german), c.style) << c.german.toStdString();
    }

    struct Legacy {
        QString name;
        int number;
    };
    // Just the way from name to number is checked for these. "Expand from bottom", for example,
    // must give 18 and not 33, whose own name is "Build up from bottom"; a changed result would
    // make an older show play a different effect.
    const Legacy legacy[] = {
        { QStringLiteral("Expand from bottom"), 18 },
        { QStringLiteral("Expand in from top"), 25 },
        { QStringLiteral("Von oben ausdehnen"), 19 },
        { QStringLiteral("Von unten ausdehnen"), 18 },
        { QStringLiteral("Von oben zusammenschieben"), 25 },
        { QStringLiteral("Schieben und nach links drücken"), 132 },
        { QStringLiteral("Ungleichmässiges Zersplittern von der Mitte"), 78 },
        { QStringLiteral("Ungleichmässiges Zersplittern zur Mitte"), 79 },
    };
    for (const Legacy& c : legacy) {
        EXPECT_EQ(vx::TransitionNumberFromName(c.name), c.number) << c.name.toStdString();
    }
}

TEST_F(TransitionNamesTest, NameOfStyleOutsideTheTableLeavesTheNameAlone)
{
    for (const QString& language : { vx::kGerman, vx::kEnglish }) {
        vx::SetCurrentLanguage(language);
        // The values lie just outside both ends of 1 to 176 and far beyond them. The two functions
        // that return a name answer with an empty string, while EffectNameOfStyle keeps what the
        // caller passed in, so a caller can fill in a default beforehand.
        for (int style : { 0, -1, 177, 1000 }) {
            QString name = QStringLiteral("as passed");
            vx::EffectNameOfStyle(style, name);
            EXPECT_EQ(name, QStringLiteral("as passed")) << language.toStdString() << " " << style;
            EXPECT_TRUE(vx::EnglishEffectName(style).isEmpty()) << style;
            EXPECT_TRUE(vx::GermanEffectName(style).isEmpty()) << style;
        }
    }
}

TEST_F(TransitionNamesTest, NameOfStyleFollowsTheLanguage)
{
    struct Case {
        QString language;
        int style;
        QString name;
    };
    const Case cases[] = {
        { vx::kFrance, 5, QStringLiteral("Reveal from left") },
        { vx::kGerman, 5, QStringLiteral("Aufdecken von links") },
        { vx::kGerman, 119, QStringLiteral("Überblenden") },
        { vx::kSpain, 119, QStringLiteral("Fade") },
        { vx::kGerman, 33, QStringLiteral("Von unten aufbauen") },
        { vx::kItalian, 34, QStringLiteral("Build up from top") },
    };
    for (const Case& c : cases) {
        vx::SetCurrentLanguage(c.language);
        QString name;
        vx::EffectNameOfStyle(c.style, name);
        EXPECT_EQ(name, c.name) << c.language.toStdString() << " " << c.style;
    }
}

// The top and bottom ends of the generator's range, reached by choosing the
// seed that the draw turns into 0xFFFFFFFF or 0.
quint32 seedBefore(quint32 next)
{
    // Inverse of the multiplier modulo 2^32 by Newton's iteration.
    const quint32 a = 134775813u;
    // An odd number is its own inverse modulo 8, so the start value is right in its lowest 3 bits.
    // Each round doubles the number of right bits: 6, 12, 24, 48. Four rounds would cover the 32
    // bits, and the fifth does no harm. Unsigned arithmetic supplies the modulo 2^32 by wrapping
    // around.
    quint32 inverse = a;
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - a * inverse;
    }
    return (next - 1u) * inverse;
}

TEST_F(TransitionNamesTest, RandomTakesOneDrawFromTheProgramGenerator)
{
    const quint32 seeds[] = { 0u, 1u, 0x12345678u, 0xdeadbeefu, seedBefore(0xffffffffu), seedBefore(0u) };
    for (const QString& name :
        { QStringLiteral("Random"), QStringLiteral("Zufall"), QStringLiteral(" Random\t") }) {
        for (quint32 seed : seeds) {
            vx::SetRandSeed(seed);
            // The reference starts from the same seed but is a separate generator. Equal numbers
            // show that the same range of 175 is used, and equal seeds afterwards show that the
            // lookup drew exactly once, which keeps later random values of the program in step.
            vx::RandomGen reference(seed);
            const int expected = 1 + reference.draw(175);
            EXPECT_EQ(vx::TransitionNumberFromName(name), expected) << name.toStdString() << " " << seed;
            EXPECT_EQ(vx::RandSeed(), reference.seed()) << name.toStdString() << " " << seed;
        }
    }
    // At the top end draw(175) gives 174, so the number is 1 + 174 = 175; at the bottom end it
    // gives 0, so the number is 1.
    vx::SetRandSeed(seedBefore(0xffffffffu));
    EXPECT_EQ(vx::TransitionNumberFromName(QStringLiteral("Random")), 175); // 176 is never drawn
    vx::SetRandSeed(seedBefore(0u));
    EXPECT_EQ(vx::TransitionNumberFromName(QStringLiteral("Random")), 1);

    // Names that are no random name do not draw.
    vx::SetRandSeed(42u);
    for (const QString& name :
        { QStringLiteral("Fade"), QStringLiteral("deactivated"), QStringLiteral("nonsense") }) {
        vx::TransitionNumberFromName(name);
    }
    EXPECT_EQ(vx::RandSeed(), 42u);
}

TEST_F(TransitionNamesTest, RandomStaysInRangeAndVaries)
{
    // The fixed seed makes the 2000 numbers the same in each run, so the limits below cannot fail
    // by chance.
    vx::SetRandSeed(0x0badf00du);
    QSet<int> seen;
    int repeats = 0;
    // No effect has the number -1, so the first number is not counted as a repeat.
    int previous = -1;
    for (int i = 0; i < 2000; ++i) {
        const int number = vx::TransitionNumberFromName(QStringLiteral("Random"));
        ASSERT_GE(number, 1);
        ASSERT_LE(number, 175);
        seen.insert(number);
        repeats += number == previous ? 1 : 0;
        previous = number;
    }
    // With 175 possible numbers, about 2000 / 175, or 11, direct repeats are to be expected. The
    // limits are wide: they catch a generator that sticks or covers a small part of the range, not
    // a slight bias.
    EXPECT_GT(seen.size(), 150);
    EXPECT_LT(repeats, 50);
}

TEST_F(TransitionNamesTest, GridListsHoldEveryEffectOnceInTheGridOrder)
{
    // Four effects lead the list and the others follow in blocks. The sizes add up to 4 + 17 + 118
    // + 9 + 22 + 2 + 4 = 176, so a range changed here without its counterpart fails the size check
    // before any name is compared.
    QList<int> expectedOrder { 172, 168, 169, 119 };
    const int ranges[][2]
        = { { 129, 145 }, { 1, 118 }, { 120, 128 }, { 146, 167 }, { 170, 171 }, { 173, 176 } };
    for (const auto& range : ranges) {
        for (int style = range[0]; style <= range[1]; ++style) {
            expectedOrder.append(style);
        }
    }
    ASSERT_EQ(expectedOrder.size(), kEffectCount);

    const QStringList english = vx::EffectGridList();
    const QStringList german = vx::EffectGridListGerman();
    ASSERT_EQ(english.size(), 178);
    ASSERT_EQ(german.size(), 178);
    EXPECT_EQ(english[0], QStringLiteral("deactivated"));
    EXPECT_EQ(english[1], QStringLiteral("Random"));
    EXPECT_EQ(german[0], QStringLiteral("deaktiviert"));
    EXPECT_EQ(german[1], QStringLiteral("Zufall"));
    // Entry 0 must resolve to 0. Entry 1 draws a number, so only its range can be checked.
    for (const QStringList* list : { &english, &german }) {
        EXPECT_EQ(vx::TransitionNumberFromName(list->at(0)), 0);
        const int random = vx::TransitionNumberFromName(list->at(1));
        EXPECT_GE(random, 1);
        EXPECT_LE(random, 175);
    }

    QSet<int> seen;
    for (int i = 0; i < kEffectCount; ++i) {
        const int style = expectedOrder[i];
        // The lists have two entries in front of the effects, hence the offset of 2 between a
        // position in expectedOrder and one in a list.
        EXPECT_EQ(english[i + 2], vx::EnglishEffectName(style)) << i;
        EXPECT_EQ(german[i + 2], vx::GermanEffectName(style)) << i;
        EXPECT_EQ(vx::TransitionNumberFromName(english[i + 2]), style) << english[i + 2].toStdString();
        EXPECT_EQ(vx::TransitionNumberFromName(german[i + 2]), style) << german[i + 2].toStdString();
        seen.insert(vx::TransitionNumberFromName(english[i + 2]));
    }
    EXPECT_EQ(seen.size(), kEffectCount);
    EXPECT_EQ(english.mid(2, 4),
        QStringList({ QStringLiteral("Channel Mix"), QStringLiteral("Pixelate"), QStringLiteral("Dissolve"),
            QStringLiteral("Fade") }));
    EXPECT_EQ(german.last(), QStringLiteral("Aussliden von oben"));
}

TEST_F(TransitionNamesTest, StoredNamesInTheOtherLanguage)
{
    // Two of the stored names are random names, and TransitionNumberFromName would draw for them.
    // Translating a name for display must not do that, so the seed is compared at the end.
    const quint32 seed = vx::RandSeed();
    struct Case {
        const char* stored;
        bool german;
        QString shown;
    };
    // A stored name may be in either language, whatever the target is. "Übergang" becomes "Fade"
    // because it resolves to 119, and a name that is not known comes back unchanged.
    const Case cases[] = {
        { "Zufall", false, "Random" },
        { "Random", true, "Zufall" },
        { "deaktiviert", false, "deactivated" },
        { "Fade", true, vx::GermanEffectName(119) },
        { "Übergang", false, "Fade" },
        { "Ausklappen von rechts", false, "Expand from right" },
        { "no such effect", true, "no such effect" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vx::EffectNameInLanguage(QString::fromUtf8(c.stored), c.german), c.shown) << c.stored;
    }
    EXPECT_EQ(vx::RandSeed(), seed); // no random number was drawn
}

} // namespace
