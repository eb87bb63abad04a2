/*
 * Checks how the name a program is started under selects its mode, and how that mode selects its
 * texts. ProgramIdentity derives the archive, partner and menu flags from the last part of the
 * path; ConfigureEdition takes a language and two such flags and returns the matching names,
 * folders and pages. The tests pass the flags to ConfigureEdition directly, so the two steps fail
 * independently.
 */
#include "common/Edition.h"
#include "common/ProgramIdentity.h"

#include <gtest/gtest.h>

namespace {

// The archive name is compared as a whole, ignoring case and an .exe ending: a prefix such as "My"
// or another ending such as .bin breaks the match. The name that hides the language menu must
// match in letter case too.
TEST(ProgramIdentity, ModeAndEditionComeFromTheExecutableName)
{
    struct Case {
        const char* name;
        bool photoArchive;
        bool partner;
        bool hideLanguageMenu;
    } cases[] = {
        { "vilmorix", false, false, false }, { "kestrovian", true, false, false },
        { "Kestrovian.EXE", true, false, false }, { "KESTROVIAN", true, false, false },
        { "MyKestrovian.exe", false, false, false }, { "kestrovian.bin", false, false, false },
        { "ubrinkestrovian", true, true, false }, { "ubrin-show.exe", false, true, false },
        { "Vilmora-Generator", false, false, true }, { "Vilmora-Generator.exe", false, false, true },
        { "vilmora-generator", false, false, false }, // compared with letter case
    };
    for (const Case& c : cases) {
        const auto id = vx::ProgramIdentity::fromInvocation(QStringLiteral("/opt/x/") + c.name);
        EXPECT_EQ(id.photoArchiveMode, c.photoArchive) << c.name;
        EXPECT_EQ(id.partnerEdition, c.partner) << c.name;
        EXPECT_EQ(id.hideLanguageMenu, c.hideLanguageMenu) << c.name;
        EXPECT_EQ(id.exePath, QStringLiteral("/opt/x/") + c.name);
    }
}

TEST(ProgramIdentity, RelativeInvocationBecomesAbsoluteWithoutResolvingLinks)
{
    // Just the two ends of the path are checked, since what lies between depends on the working
    // directory.
    const auto id = vx::ProgramIdentity::fromInvocation(QStringLiteral("./bin/../kestrovian"));
    EXPECT_TRUE(id.exePath.startsWith('/'));
    EXPECT_TRUE(id.exePath.endsWith(QStringLiteral("/kestrovian")));
    EXPECT_TRUE(id.photoArchiveMode);
}

// In archive mode the language no longer matters for the known ones: FRANCE and SPAIN get the same
// GR folders as GERMAN. Outside it, the partner flag changes the German row but not the English
// one. Language keys are case sensitive, and an unknown key gives empty names.
TEST(Edition, TableRowsByLanguageModeAndPartner)
{
    const QString program = QStringLiteral("/opt/vilmorix/");
    struct Case {
        const char* language;
        bool archive;
        bool partner;
        const char* product;
        const char* help;
        const char* resources;
        const char* company;
    } cases[] = {
        { "GERMAN", false, false, "Vilmorix", "help_GR/", "recom_GR/", "ORBANIX" },
        { "GERMAN", false, true, "Vilmorix", "help_GR/", "recom_GR/", "UBRIN" },
        { "GERMAN", true, false, "Kestrovix", "help_GR/", "recom_GR/", "ORBANIX" },
        { "GERMAN", true, true, "UBRIN Kestrovix", "help_GR/", "recom_GR/", "UBRIN Software" },
        { "FRANCE", false, false, "Brindelix", "help_EN/", "recom_EN/", "ORBANIX" },
        { "ENGLISH", false, true, "Brindelix", "help_EN/", "recom_EN/", "ORBANIX" },
        { "FRANCE", true, false, "Kestrovix", "help_GR/", "recom_GR/", "ORBANIX" },
        { "SPAIN", true, true, "UBRIN Kestrovix", "help_GR/", "recom_GR/", "UBRIN Software" },
        { "KLINGON", false, false, "", "", "", "" },
        { "german", false, false, "", "", "", "" },
    };
    for (const Case& c : cases) {
        const vx::EditionValues v
            = vx::ConfigureEdition(QString::fromLatin1(c.language), c.archive, c.partner, program, "3.1");
        EXPECT_EQ(v.productName, QString::fromLatin1(c.product)) << c.language << c.archive << c.partner;
        EXPECT_EQ(v.helpFolder, QString::fromLatin1(c.help)) << c.language;
        // Unlike the help folder, this one carries the program folder in front, so an unknown
        // language leaves the bare program folder.
        EXPECT_EQ(v.resourcesFolder, program + QString::fromLatin1(c.resources)) << c.language;
        EXPECT_EQ(v.companyName, QString::fromLatin1(c.company)) << c.language;
        // The version and the two file names below don't depend on the row; they are filled in
        // even for an unknown language.
        EXPECT_EQ(v.version, QStringLiteral("3.1"));
        EXPECT_EQ(v.helpFileName, QStringLiteral("help.html"));
        EXPECT_EQ(v.wizardPicture, QStringLiteral("wizard.jpg"));
    }
}

TEST(Edition, PartnerRowsUseThePartnersAddresses)
{
    const QString program = QStringLiteral("/nonexistent/");
    const auto maker = vx::ConfigureEdition("GERMAN", false, false, program, {});
    const auto partner = vx::ConfigureEdition("GERMAN", false, true, program, {});
    const auto englishPartner = vx::ConfigureEdition("ENGLISH", false, true, program, {});
    // Without this check the equality below would also hold for two empty pages.
    EXPECT_FALSE(maker.productPage.isEmpty());
    EXPECT_NE(maker.productPage, partner.productPage);
    EXPECT_EQ(englishPartner.productPage, maker.productPage);
}

} // namespace
