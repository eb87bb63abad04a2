#include "common/Convert.h"

#include "common/TextCodec.h"

#include "TextCases.h"

#include <gtest/gtest.h>

namespace {

// What a UTF-8 text looks like after it was read as Windows-1252.
QString misread(const QString& text)
{
    return vx::decodeCp1252(text.toUtf8());
}

TEST(Convert, TextToHtmlEntitiesKeepsTheAmpersand)
{
    vx::test::expectTextCases(vx::TextToHtmlEntities,
        {
            { QStringLiteral(u"<b>±1&ä</b>"), "&lt;b&gt;&plusmn;1&&auml;&lt;/b&gt;" },
            { QStringLiteral(u"Größe"), "Gr&ouml;&szlig;e" },
            { QStringLiteral(u"\"Zitat\""), "&quot;Zitat&quot;" },
            // Existing entities pass untouched, since '&' is never replaced.
            { "&amp; &auml;", "&amp; &auml;" },
            { QStringLiteral(u"€ ‰ • ™"), "&euro; &permil; &bull; &trade;" },
            { QStringLiteral(u"ÀÿÐþ×÷"), "&Agrave;&yuml;&ETH;&thorn;&times;&divide;" },
            // Codes 172, 173, 180, 182, other codes 128..159, the apostrophe and
            // characters outside the code page stay as they are.
            { QStringLiteral(u"¬\u00AD´¶ ‚ƒ„ ' 中"), QStringLiteral(u"¬\u00AD´¶ ‚ƒ„ ' 中") },
        });
}

TEST(Convert, RepairUtf8UmlautsFixesMisreadGermanLetters)
{
    vx::test::expectTextCases(vx::RepairUtf8Umlauts,
        {
            { misread(QStringLiteral(u"Größe Übel äÄöÖüß")), QStringLiteral(u"Größe Übel äÄöÖüß") },
            { QStringLiteral(u"Ã\"rger Ãûl"), QStringLiteral(u"Ärger Öl") },
            { vx::decodeCp1252("5 \x80"), "5 Euro" },
            // The euro sign's third UTF-8 byte stays behind.
            { misread(QStringLiteral(u"5 €")), QStringLiteral(u"5 Euro¬") },
            { QStringLiteral(u"Größe"), QStringLiteral(u"Größe") },
            { "", "" },
        });
}

TEST(Convert, MakeFileNameSafe)
{
    vx::test::expectTextCases(vx::MakeFileNameSafe,
        {
            { QStringLiteral(u"Größe (1).JPG"), "groesse_x1x_jpg" },
            { misread(QStringLiteral(u"Größe.jpg")), "groesse_jpg" },
            { "Tom & Jerry", "tom_a_jerry" },
            { "a*b:c\\d/e<f>g", "axbxcxdxexfxg" },
            { "../../etc/passwd", "__x__xetcxpasswd" },
            { "it's!$%=\"?,`", "it_s________" },
            { QStringLiteral(u"Café-Crème"), QStringLiteral(u"caf__crème") },
            { QStringLiteral(u"ÄÖÜ§´"), "aeoeue__" },
            // Only A-Z are lowered; other capitals keep their case.
            { QStringLiteral(u"ÉCOLE"), QStringLiteral(u"École") },
        });
}

TEST(Convert, IsValidEmailAddressRules)
{
    struct Case {
        QString address;
        bool valid;
    } cases[] = {
        { "anna.muster@photo-club.de", true },
        { "Anna@Photo.DE", true },
        { "a_b@club.de", true },
        { "x-y@mail.co.uk", true },
        // forbidden characters and pairs
        { "anna[1]@club.de", false },
        { "an..na@club.de", false },
        { "anna.@club.de", false },
        { "anna@.club.de", false },
        { "anna@-club.de", false },
        { "a+b@club.de", false },
        { "o'neil@club.de", false },
        { QStringLiteral(u"jürgen@club.de"), false },
        { QStringLiteral(u"JÜRGEN@club.de"), false },
        // more forbidden characters, no dot, no at sign
        { "an na@club.de", false },
        { "anna!@club.de", false },
        { "anna@club.de;", false },
        { "annaclub.de", false },
        { "anna@clubde", false },
        { "", false },
        // a second at sign
        { "a@b@club.de", false },
        // first and last characters
        { ".anna@club.de", false },
        { "@club.de", false },
        { "anna@club.de.", false },
        { "anna@club.de-", false },
        { "anna@club.de_", false },
        // the domain part
        { "anna@my_club.de", false },
        { "first.last@localhost", false },
        // blocked domains, in any case
        { "anna@example.com", false },
        { "anna@mail.EXAMPLE.NET", false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vx::IsValidEmailAddress(c.address), c.valid) << c.address.toStdString();
    }
}

TEST(Convert, BlockedEmailDomainsAreASetting)
{
    EXPECT_FALSE(vx::IsValidEmailAddress("anna@club.de", { "Club.DE" }));
    EXPECT_TRUE(vx::IsValidEmailAddress("anna@example.com", {}));
    EXPECT_TRUE(vx::IsValidEmailAddress("anna@club.de", { "" }));
}

} // namespace
