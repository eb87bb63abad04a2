/*
 * Prepares text for different uses: HTML output, file names and a plausibility check of e-mail
 * addresses. MakeFileNameSafe builds on RepairUtf8Umlauts, then sends each character through the
 * replacement and spelling helpers and lowers the case at the end. TextToHtmlEntities instead
 * looks up each character in a table indexed by its Windows-1252 code. The address check folds
 * case with the same ASCII-only helper as the file names. Apart from that lookup table, which is
 * built once and then only read, no state is kept between calls.
 */
#include "common/Convert.h"

#include "common/SysTools.h"
#include "common/TextCodec.h"

#include <array>

namespace vx {

namespace {

struct Entity {
    // Unsigned, so that codes from 128 up index the table directly instead of turning negative.
    unsigned char code; // Windows-1252
    const char* name;
};

// clang-format off
constexpr Entity kEntities[] = {
    {223, "&szlig;"}, {220, "&Uuml;"}, {252, "&uuml;"}, {196, "&Auml;"}, {228, "&auml;"},
    {214, "&Ouml;"}, {246, "&ouml;"}, {128, "&euro;"}, {161, "&iexcl;"}, {162, "&cent;"},
    {163, "&pound;"}, {164, "&curren;"}, {165, "&yen;"}, {166, "&brvbar;"}, {167, "&sect;"},
    {168, "&uml;"}, {169, "&copy;"}, {170, "&ordf;"}, {171, "&laquo;"}, {174, "&reg;"},
    {175, "&macr;"}, {176, "&deg;"}, {177, "&plusmn;"}, {178, "&sup2;"}, {179, "&sup3;"},
    {181, "&micro;"}, {183, "&middot;"}, {184, "&cedil;"}, {185, "&sup1;"}, {186, "&ordm;"},
    {187, "&raquo;"}, {188, "&frac14;"}, {189, "&frac12;"}, {190, "&frac34;"}, {191, "&iquest;"},
    {192, "&Agrave;"}, {193, "&Aacute;"}, {194, "&Acirc;"}, {195, "&Atilde;"}, {197, "&Aring;"},
    {198, "&AElig;"}, {199, "&Ccedil;"}, {200, "&Egrave;"}, {201, "&Eacute;"}, {202, "&Ecirc;"},
    {203, "&Euml;"}, {204, "&Igrave;"}, {205, "&Iacute;"}, {206, "&Icirc;"}, {207, "&Iuml;"},
    {208, "&ETH;"}, {209, "&Ntilde;"}, {210, "&Ograve;"}, {211, "&Oacute;"}, {212, "&Ocirc;"},
    {213, "&Otilde;"}, {215, "&times;"}, {216, "&Oslash;"}, {217, "&Ugrave;"}, {218, "&Uacute;"},
    {219, "&Ucirc;"}, {221, "&Yacute;"}, {222, "&THORN;"}, {224, "&agrave;"}, {225, "&aacute;"},
    {226, "&acirc;"}, {227, "&atilde;"}, {229, "&aring;"}, {230, "&aelig;"}, {231, "&ccedil;"},
    {232, "&egrave;"}, {233, "&eacute;"}, {234, "&ecirc;"}, {235, "&euml;"}, {236, "&igrave;"},
    {237, "&iacute;"}, {238, "&icirc;"}, {239, "&iuml;"}, {240, "&eth;"}, {241, "&ntilde;"},
    {242, "&ograve;"}, {243, "&oacute;"}, {244, "&ocirc;"}, {245, "&otilde;"}, {247, "&divide;"},
    {248, "&oslash;"}, {249, "&ugrave;"}, {250, "&uacute;"}, {251, "&ucirc;"}, {253, "&yacute;"},
    {254, "&thorn;"}, {255, "&yuml;"}, {137, "&permil;"}, {149, "&bull;"}, {153, "&trade;"},
    {'"', "&quot;"}, {'<', "&lt;"}, {'>', "&gt;"},
};
// clang-format on

// Entity name per Windows-1252 code; no entity contains a character that is
// itself replaced, so one pass gives the same text as replacing in turn.
const std::array<const char*, 256>& entityByCode()
{
    // A function-local static is initialized once, at the first call, even when several threads
    // arrive together.
    static const std::array<const char*, 256> table = [] {
        // The empty braces set every slot to null; TextToHtmlEntities takes null to mean that the
        // character has no entity.
        std::array<const char*, 256> t {};
        for (const Entity& e : kEntities) {
            t[e.code] = e.name;
        }
        return t;
    }();
    return table;
}

// One row of the repair table. Both strings end at their terminating zero, so neither can hold a
// zero character.
struct Repair {
    const char* bytes; // as they were read, one character per byte
    const char16_t* text;
};

// clang-format off
constexpr Repair kRepairs[] = {
    {"\xC3\x9C", u"\u00DC"}, {"\xC3\xBC", u"\u00FC"}, {"\xC3\x84", u"\u00C4"}, {"\xC3\x22", u"\u00C4"},
    {"\xC3\xA4", u"\u00E4"}, {"\xC3\xFB", u"\u00D6"}, {"\xC3\x96", u"\u00D6"}, {"\xC3\xB6", u"\u00F6"},
    {"\xC3\x9F", u"\u00DF"}, {"\x80", u"Euro"}, {"\xE2\x82", u"Euro"},
};
// clang-format on

// Step 2 of MakeFileNameSafe: blanks, punctuation, the section sign, the
// acute accent, the euro sign and some accented vowels become '_'; characters
// that mean something in paths or to a shell become 'x'.
constexpr QStringView kToUnderscore
    = u" '.-!$%=\"?,`\u00A7\u00B4\u20AC\u00E9\u00E1\u00FA\u00F3\u00EA\u00E2\u00FB\u00F4";
constexpr QStringView kToX = u"*:()\\/><";

// Maps one character to exactly one character. The two sets and '&' do not overlap, so the order
// of the tests does not affect the result: "a:b&c" becomes "axbac".
QChar safeFileNameChar(QChar c)
{
    if (kToUnderscore.contains(c)) {
        return u'_';
    }
    if (c == u'&') {
        return u'a';
    }
    return kToX.contains(c) ? QChar(u'x') : c;
}

// Step 3 of MakeFileNameSafe: German letters spelled out.
const char* spelledOut(QChar c)
{
    // A null result tells the caller to keep the character. Capitals give mixed case such as "Ae",
    // which MakeFileNameSafe lowers afterwards.
    switch (c.unicode()) {
    case u'\u00C4':
        return "Ae";
    case u'\u00D6':
        return "Oe";
    case u'\u00DC':
        return "Ue";
    case u'\u00E4':
        return "ae";
    case u'\u00F6':
        return "oe";
    case u'\u00FC':
        return "ue";
    case u'\u00DF':
        return "ss";
    default:
        return nullptr;
    }
}

// Only A-Z change case; accented capitals keep theirs, so that names stay the
// same as the ones already made by earlier versions.
QString withAsciiCase(QString text, bool upper)
{
    // Upper and lower case lie 32 apart in ASCII, so 'a' (97) minus 32 gives 'A' (65). The 26
    // letters run from this start to start + 25.
    const char16_t from = upper ? u'a' : u'A';
    const int shift = upper ? -32 : 32;
    for (QChar& c : text) {
        if (c.unicode() >= from && c.unicode() <= from + 25) {
            c = QChar(char16_t(c.unicode() + shift));
        }
    }
    return text;
}

// Each part is searched as a whole substring, so "@." only matches the two characters side by
// side. The first hit ends the search.
bool containsAny(const QString& text, std::initializer_list<const char16_t*> parts)
{
    for (const char16_t* part : parts) {
        if (text.contains(QString::fromUtf16(part))) {
            return true;
        }
    }
    return false;
}

} // namespace

// Running this twice does no harm: '&', ';' and the letters and digits of an entity are not in the
// table, so "&lt;" stays "&lt;".
QString TextToHtmlEntities(const QString& text)
{
    const auto& table = entityByCode();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int code = unicodeToCp1252(c);
        // The sign test must come first, because a negative code would index before the table.
        // Characters without a code or without an entity are copied unchanged.
        if (code >= 0 && table[code]) {
            out += QLatin1StringView(table[code]);
        } else {
            out += c;
        }
    }
    return out;
}

QString RepairUtf8Umlauts(const QString& text)
{
    QString result = text;
    for (const Repair& r : kRepairs) {
        // The search text is decoded with the same code page as the misread text, so both hold the
        // same characters: bytes C3 BC become the two characters U+00C3 U+00BC, which are replaced
        // by U+00FC. Rows run in table order over the result of the rows before.
        result.replace(decodeCp1252(QByteArray(r.bytes)), QString::fromUtf16(r.text));
    }
    return result;
}

// "Tür & Tor.png" gives "tuer_a_tor_png". The dot before an extension is replaced too, so a caller
// that needs a real extension has to append it to the result.
QString MakeFileNameSafe(const QString& text)
{
    QString out;
    // The repair has to run first: the loop sees one character at a time and could not recognize a
    // misread pair.
    for (const QChar original : RepairUtf8Umlauts(text)) {
        const QChar c = safeFileNameChar(original);
        if (const char* spelled = spelledOut(c)) {
            out += QLatin1StringView(spelled);
        } else {
            out += c;
        }
    }
    // Lowering comes last so that it also covers the spelled-out capitals: "Ä" becomes "Ae" and
    // then "ae".
    return withAsciiCase(out, false);
}

// Serves as the default argument of IsValidEmailAddress; a list passed by the caller replaces
// these entries and is not added to them.
QStringList defaultBlockedEmailDomains()
{
    return { QStringLiteral("example.com"), QStringLiteral("example.net") };
}

bool IsValidEmailAddress(const QString& address, const QStringList& blockedDomains)
{
    // ASCII letters are compared in upper case, but umlauts keep their case, which is why the list
    // below names both forms of each.
    const QString a = withAsciiCase(address, true);
    if (containsAny(a,
            { u"[", u"]", u"{", u"}", u"'", u"\u00DF", u"~", u"@.", u"@-", u".@", u"\"", u",", u"..", u"+",
                u"*", u"/", u"\\", u"\u00FC", u"\u00F6", u"\u00E4", u"\u00DC", u"\u00D6", u"\u00C4",
                u"\u00E9", u"\u00E1", u"\u00FA", u"\u00F3", u"\u00ED" })) {
        return false;
    }
    // Requiring a dot and an '@' also rules out an empty address, on which front() and back()
    // below must not be called.
    if (containsAny(a,
            { u"\u00B4", u":", u";", u"=", u"?", u"%", u"\u00A7", u"\"", u"!", u"(", u")", u"^", u"\u00B0",
                u" " })
        || !a.contains(u'.') || !a.contains(u'@')) {
        return false;
    }
    if (a.count(u'@') >= 2) {
        return false;
    }
    const QChar first = a.front();
    const QChar last = a.back();
    if (first == u'.' || first == u'@' || last == u'.' || last == u'@' || last == u'_' || last == u'-') {
        return false;
    }
    // Exactly one '@' is left at this point. The dot found earlier may stand before it, so the
    // domain is tested for its own: "a.b@host" is refused here.
    const QString domain = NthWord(2, a, QStringLiteral("@"));
    if (domain.contains(u'_') || !domain.contains(u'.')) {
        return false;
    }
    for (const QString& blocked : blockedDomains) {
        const QString b = withAsciiCase(blocked, true);
        if (!b.isEmpty() && a.contains(b)) {
            return false;
        }
    }
    return true;
}

} // namespace vx
