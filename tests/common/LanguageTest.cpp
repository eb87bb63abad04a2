/*
 * Checks how numbered texts are read from a language file and how the product placeholder in them
 * is filled in. The fixture writes a small file with a German and an English section; the text
 * tests load it, pick a language and compare what LangText returns. Language, product name, loaded
 * texts and running program are state shared by the whole process, so the fixture and a scope
 * guard put back or clear what a test changes. The language number test needs only the current
 * language, not the file.
 */
#include "common/Language.h"

#include "common/Edition.h"
#include "common/ProgramIdentity.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before a test switches languages, so that TearDown can put it back.
        m_saved = vx::CurrentLanguage();
        m_path = vx::test::freshDir("language") + "Language.ini";
        // A local file object, so it is closed and its bytes are on disk before a test body loads
        // the path. The literal of text 3 is split before the "e" because the hex escape would
        // otherwise take that letter in as another digit.
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // As the Windows installation wrote it: CRLF, Windows-1252.
        f.write("[GERMAN]\r\n"
                "1=Willkommen bei $prg_name$!\r\n"
                "2=$PRG_NAME$ und $PRG_NAME$\r\n"
                "3=Gr\xF6\xDF"
                "e\r\n"
                "[ENGLISH]\r\n"
                "1=Willkommen bei $prg_name$!\r\n"
                "100001=Next picture\r\n");
    }
    void TearDown() override
    {
        vx::SetCurrentLanguage(m_saved);
        vx::SetProductName(QString());
        // A load that fails leaves no texts behind, so this clears the fixture's texts for
        // whatever test runs next.
        vx::LoadLanguageFile(QStringLiteral("/nonexistent/Language.ini"));
    }

    QString m_path;
    QString m_saved;
};

TEST_F(LanguageTest, PlaceholderBecomesTheProductWordOfTheLanguage)
{
    ASSERT_TRUE(vx::LoadLanguageFile(m_path));
    vx::SetCurrentLanguage("GERMAN");
    EXPECT_EQ(vx::LangText(1), QStringLiteral("Willkommen bei Vilmorix!"));
    // Only the first placeholder of a text is replaced. Upper and lower case both count, as text 1
    // spells it in small letters.
    EXPECT_EQ(vx::LangText(2), QStringLiteral("Vilmorix und $PRG_NAME$"));
    EXPECT_EQ(vx::LangText(3), QStringLiteral(u"Größe"));
    vx::SetCurrentLanguage("ENGLISH");
    EXPECT_EQ(vx::LangText(1), QStringLiteral("Willkommen bei Brindelix!"));
    EXPECT_EQ(vx::LangText(100001), QStringLiteral("Next picture"));
}

TEST_F(LanguageTest, PlaceholderBecomesTheRunningEditionsProductName)
{
    ASSERT_TRUE(vx::LoadLanguageFile(m_path));
    const struct {
        const char* language;
        bool archive;
        bool partner;
        const char* expected;
    } cases[] = {
        { "GERMAN", false, true, "Willkommen bei Vilmorix!" },
        { "ENGLISH", false, true, "Willkommen bei Brindelix!" },
        { "GERMAN", true, false, "Willkommen bei Kestrovix!" },
        { "ENGLISH", true, true, "Willkommen bei UBRIN Kestrovix!" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.archive ? " photo archive" : " slide show"));
        vx::SetCurrentLanguage(c.language);
        // Set after the text file was loaded: the name is filled in when a text is asked for, not
        // at loading.
        vx::SetProductName(
            vx::ConfigureEdition(c.language, c.archive, c.partner, "/opt/vx/", "1").productName);
        EXPECT_EQ(vx::LangText(1), QString::fromLatin1(c.expected));
    }
    // Cleared again: the slide-show product of the language.
    vx::SetProductName(QString());
    EXPECT_EQ(vx::LangText(1), QStringLiteral("Willkommen bei Brindelix!"));
    // Unset, as before the main window: the product of the program that runs.
    const vx::ProgramIdentity savedProgram = vx::CurrentProgram();
    const auto restoreProgram = qScopeGuard([&] { vx::SetCurrentProgram(savedProgram); });
    // The language is still ENGLISH and no product name is set, so the changed result comes from
    // the program's name alone.
    vx::SetCurrentProgram(vx::ProgramIdentity::fromInvocation("/opt/ubrinkestrovian"));
    EXPECT_EQ(vx::LangText(1), QStringLiteral("Willkommen bei UBRIN Kestrovix!"));
}

TEST_F(LanguageTest, MissingTextsAreEmpty)
{
    ASSERT_TRUE(vx::LoadLanguageFile(m_path));
    vx::SetCurrentLanguage("GERMAN");
    EXPECT_EQ(vx::LangText(99999), QString());
    vx::SetCurrentLanguage("FRANCE"); // no section
    EXPECT_EQ(vx::LangText(1), QString());
    // The failed load also drops the texts loaded before, which is why German text 1 is empty
    // below.
    EXPECT_FALSE(vx::LoadLanguageFile(vx::test::freshDir("nolang") + "Language.ini"));
    vx::SetCurrentLanguage("GERMAN");
    EXPECT_EQ(vx::LangText(1), QString());
}

TEST_F(LanguageTest, LanguageNumbers)
{
    // An empty or unknown language gets 1, the same number as GERMAN.
    const std::pair<const char*, int> cases[] = {
        { "GERMAN", 1 },
        { "ENGLISH", 2 },
        { "SPAIN", 3 },
        { "ITALIAN", 4 },
        { "FRANCE", 5 },
        { "", 1 },
        { "KLINGON", 1 },
    };
    for (const auto& [id, number] : cases) {
        vx::SetCurrentLanguage(QString::fromLatin1(id));
        EXPECT_EQ(vx::LanguageNumber(), number) << id;
    }
}

} // namespace
