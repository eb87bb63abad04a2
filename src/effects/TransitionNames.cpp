/*
 * Translates between transition numbers and the English or German names that users see and saved
 * shows contain. A table row holds both names of an effect and its position gives the number, so
 * number to name is an index and name to number a linear search over both columns. The two
 * drop-down lists are built from one shared order that differs from the numbering. The words for a
 * random effect and for no transition stand outside the table and are tested before it is
 * searched. Resolving a random word advances the program-wide generator.
 */
#include "effects/TransitionNames.h"

#include "common/Language.h"
#include "common/NumberUtils.h"
#include "common/RandomGen.h"

#include <QStringView>

namespace vx {

namespace {

// Fixes the length of kNames and bounds validStyle(), the search and the random draw. A row too
// many fails to compile; a row too few compiles and leaves the last row with empty names.
// TransEffect.h has a constant of the same name in vx, and including it here would make the name
// ambiguous in the functions below the unnamed namespace.
constexpr int kEffectCount = 176;
// Needed by number in two places: the search accepts a third name for this effect, and gridOrder()
// moves it to the head of the list.
constexpr int kFade = 119;

// Views of string literals, which live as long as the program. Both strings are lookup keys as
// well as display text: after a change to a letter, a capital or an inner blank, shows that stored
// the old text no longer resolve unless it is kept as an alias, as for 119.
struct EffectNames {
    QStringView english;
    QStringView german;
};

// Row n - 1 holds effect n. Every name occurs once in the whole table (both
// languages together), so a name always leads back to its own effect. The
// names that older shows stored for 33, 34 (German also 77, 108 and 109)
// are still the names of 18, 19, 25, 132, 78 and 79 and keep resolving to
// those numbers.
constexpr EffectNames kNames[kEffectCount] = {
    /*   1 */ { u"Expand from right", u"Ausklappen von rechts" },
    /*   2 */ { u"Expand from left", u"Ausklappen von links" },
    /*   3 */ { u"Slide in from right", u"Sliden von rechts" },
    /*   4 */ { u"Slide in from left", u"Sliden von links" },
    /*   5 */ { u"Reveal from left", u"Aufdecken von links" },
    /*   6 */ { u"Reveal from right", u"Aufdecken von rechts" },
    /*   7 */ { u"Expand in from right", u"Von rechts zusammenschieben" },
    /*   8 */ { u"Expand in from left", u"Von links zusammenschieben" },
    /*   9 */ { u"Expand in to middle", u"Zur Mitte zusammenschieben" },
    /*  10 */ { u"Expand out from middle", u"Aus der Mitte herausdehnen" },
    /*  11 */ { u"Reveal out from middle", u"Aus der Mitte aufdecken" },
    /*  12 */ { u"Reveal in from sides", u"Von den Seiten aufdecken" },
    /*  13 */ { u"Expand in from sides", u"Von den Seiten her ausdehnen" },
    /*  14 */ { u"Unroll from left", u"Von links abrollen" },
    /*  15 */ { u"Unroll from right", u"Von rechts abrollen" },
    /*  16 */ { u"Build up from right", u"Von rechts aufbauen" },
    /*  17 */ { u"Build up from left", u"Von links aufbauen" },
    /*  18 */ { u"Expand from bottom", u"Von unten ausdehnen" },
    /*  19 */ { u"Expand from top", u"Von oben ausdehnen" },
    /*  20 */ { u"Slide in from bottom", u"Von unten sliden" },
    /*  21 */ { u"Slide in from top", u"Von oben sliden" },
    /*  22 */ { u"Reveal from top", u"Von oben aufdecken" },
    /*  23 */ { u"Reveal from bottom", u"Von unten aufdecken" },
    /*  24 */ { u"Expand in from bottom", u"Von unten zusammenschieben" },
    /*  25 */ { u"Expand in from top", u"Von oben zusammenschieben" },
    /*  26 */ { u"Expand in to middle (horiz)", u"Horizontal in der Mitte zusammenschieben" },
    /*  27 */ { u"Expand out from middle (horiz)", u"Horizontal von der Mitte ausdehnen" },
    /*  28 */ { u"Reveal from middle (horiz)", u"Horizontal aus der Mitte aufdecken" },
    /*  29 */ { u"Slide in from top / bottom", u"Slide von oben und unten" },
    /*  30 */ { u"Expand in from top / bottom", u"Von oben und unten zusammenschieben" },
    /*  31 */ { u"Unroll from top", u"Von oben ausrollen" },
    /*  32 */ { u"Unroll from bottom", u"Von unten ausrollen" },
    /*  33 */ { u"Build up from bottom", u"Von unten aufbauen" },
    /*  34 */ { u"Build up from top", u"Von oben aufbauen" },
    /*  35 */ { u"Expand from bottom right", u"Ausdehnung von der rechten unteren Ecke" },
    /*  36 */ { u"Expand from top right", u"Ausdehnung von der rechten oberen Ecke" },
    /*  37 */ { u"Expand from top left", u"Ausdehnung von der oberen linken Ecke" },
    /*  38 */ { u"Expand from bottom left", u"Ausdehnung von der unteren linken Ecke" },
    /*  39 */ { u"Slide in from bottom right", u"Slide beginnend unten rechts" },
    /*  40 */ { u"Slide in from top right", u"Slide beginnend oben rechts" },
    /*  41 */ { u"Slide in from top left", u"Slide beginnend oben links" },
    /*  42 */ { u"Slide in from bottom left", u"Slide beginnend unten links" },
    /*  43 */ { u"Reveal from top left", u"Aufklappen von der Ecke links oben" },
    /*  44 */ { u"Reveal from bottom left", u"Aufklappen von der Ecke links unten" },
    /*  45 */ { u"Reveal from bottom right", u"Aufklappen von der Ecke rechts unten" },
    /*  46 */ { u"Reveal from top right", u"Aufklappen von der Ecke rechts oben" },
    /*  47 */ { u"Appear and Contract to top left", u"Auftauchen und nach links oben zusammenziehen" },
    /*  48 */ { u"Appear and Contract to bottom left", u"Auftauchen und nach links unten zusammenziehen" },
    /*  49 */ { u"Appear and Contract to bottom right", u"Auftauchen und nach rechts unten zusammenziehen" },
    /*  50 */ { u"Appear and Contract to top right", u"Auftauchen und nach rechts oben zusammenziehen" },
    /*  51 */ { u"Appear and Contract to middle", u"Auftauchen und zur Mitte hin zusammenziehen" },
    /*  52 */ { u"Expand out from centre", u"von der Mitte aus expandieren" },
    /*  53 */ { u"Reveal out from centre", u"Von der Mitte her aufdecken" },
    /*  54 */ { u"Reveal in to centre", u"Zur Mitte hin aufecken" },
    /*  55 */ { u"Quarters Reveal in to middle", u"Gevierteltes Aufdecken zur Mitte" },
    /*  56 */ { u"Quarters Expand to middle", u"Gevierteltes expandiertes Aufdecken zur Mitte" },
    /*  57 */ { u"Quarters Slide in to middle", u"Geviertelt in die Mitte Sliden" },
    /*  58 */ { u"Curved Reveal from left", u"Aufdecken von links als Ellipse" },
    /*  59 */ { u"Curved Reveal from right", u"Aufdecken von rechts als Ellipse" },
    /*  60 */ { u"Bars in from right", u"Gitter von rechts" },
    /*  61 */ { u"Bars in from left", u"Gitter von links" },
    /*  62 */ { u"Bars left then right", u"Gitter von links dann rechtsfüllend" },
    /*  63 */ { u"Bars right then left", u"Gitter von rechts dann linksfüllend" },
    /*  64 */ { u"Bars from both sides", u"Gitter von beiden Seiten" },
    /*  65 */ { u"Uneven shred from right", u"Ungleichmäßige Schnipsel von rechts" },
    /*  66 */ { u"Uneven shred from left", u"Ungleichmäßige Schnipsel von links" },
    /*  67 */
    { u"Uneven shred out from middle (horiz)", u"Ungleichmäßige Schnipsel von der Mitte nach außen" },
    /*  68 */ { u"Uneven shred in to middle (horiz)", u"Ungleichmäßige Schnipsel von außen zur Mitte hin" },
    /*  69 */ { u"Curved Reveal from top", u"Aufdecken von oben als Ellipse" },
    /*  70 */ { u"Curved Reveal from bottom", u"Aufdecken von unten als Ellipse" },
    /*  71 */ { u"Bars from bottom", u"Gitter von unten" },
    /*  72 */ { u"Bars from top", u"Gitter von oben" },
    /*  73 */ { u"Bars top then bottom", u"Gitter von oben dann nach unten füllend" },
    /*  74 */ { u"Bars bottom then top", u"Gitter von unten dann nach oben füllend" },
    /*  75 */ { u"Bars from top and bottom", u"Balken von oben und unten" },
    /*  76 */ { u"Uneven shred from bottom", u"Ungleichmässiges Zersplittern von unten" },
    /*  77 */ { u"Uneven shred from top", u"Ungleichmässiges Zersplittern von oben" },
    /*  78 */ { u"Uneven shred from horizon", u"Ungleichmässiges Zersplittern von der Mitte" },
    /*  79 */ { u"Uneven shred in to horizon", u"Ungleichmässiges Zersplittern zur Mitte" },
    /*  80 */ { u"Curved reveal from top left", u"Kurviges Aufdecken von oben links" },
    /*  81 */ { u"Curved reveal from top right", u"Kurviges Aufdecken von oben rechts" },
    /*  82 */ { u"Curved reveal from bottom left", u"Kurviges Aufdecken von unten links" },
    /*  83 */ { u"Curved reveal from bottom right", u"Kurviges Aufdecken von unten rechts" },
    /*  84 */ { u"Elliptic reveal out from centre", u"Elliptisches Aufdecken aus der Mitte" },
    /*  85 */ { u"Elliptic reveal in to centre", u"Elliptisches Aufdecken in die Mitte" },
    /*  86 */ { u"Criss Cross reveal from bottom right", u"Gekreuztes Aufdecken von unten rechts" },
    /*  87 */ { u"Criss Cross reveal from top right", u"Gekreuztes Aufdecken von oben rechts" },
    /*  88 */ { u"Criss Cross reveal from bottom left", u"Gekreuztes Aufdecken von unten links" },
    /*  89 */ { u"Criss Cross reveal from top left", u"Gekreuztes Aufdecken von oben links" },
    /*  90 */
    { u"Criss Cross reveal bounce from top left", u"Gekreuztes abprallendes Aufdecken von oben links" },
    /*  91 */
    { u"Criss Cross reveal bounce from bottom left", u"Gekreuztes abprallendes Aufdecken von unten links" },
    /*  92 */
    { u"Criss Cross reveal bounce from top right", u"Gekreuztes abprallendes Aufdecken von oben rechts" },
    /*  93 */
    { u"Criss Cross reveal bounce from bottom right", u"Gekreuztes abprallendes Aufdecken von unten rechts" },
    /*  94 */
    { u"Criss Cross reveal from right top and bottom", u"Gekreuztes Aufdecken von oben rechts und unten" },
    /*  95 */
    { u"Criss Cross reveal from left top and bottom", u"Gekreuztes Aufdecken von oben links und unten" },
    /*  96 */
    { u"Criss Cross reveal from left right and bottom", u"Gekreuztes Aufdecken von links rechts und unten" },
    /*  97 */
    { u"Criss Cross reveal from left right and top", u"Gekreuztes Aufdecken von links rechts und oben" },
    /*  98 */
    { u"Criss Cross reveal from top left right and bottom",
        u"Gekreuztes Aufdecken von oben links rechts und unten" },
    /*  99 */
    { u"Criss Cross reveal from bottom left top right",
        u"Gekreuztes Aufdecken von unten links oben und rechts" },
    /* 100 */
    { u"Uneven shred from bottom and right", u"Ungleichmässiges Zersplittern von unten und rechts" },
    /* 101 */ { u"Uneven shred from top and right", u"Ungleichmässiges Zersplittern von oben und rechts" },
    /* 102 */ { u"Uneven shred from bottom and left", u"Ungleichmässiges Zersplittern von unten und links" },
    /* 103 */ { u"Uneven shred from top and left", u"Ungleichmässiges Zersplittern von oben und links" },
    /* 104 */ { u"Uneven shred from horiz and right", u"Ungleichmässiges Zersplittern von Mitte und rechts" },
    /* 105 */ { u"Uneven shred from horiz and left", u"Ungleichmässiges Zersplittern von Mitte und links" },
    /* 106 */
    { u"Uneven shred from bottom and vert middle",
        u"Ungleichmässiges Zersplittern von unten und vertik Mitte" },
    /* 107 */
    { u"Uneven shred from top and vert middle", u"Ungleichmässiges Zersplittern von oben und vertik Mitte" },
    /* 108 */ { u"Uneven shred from centre", u"Ungleichmässiges Zersplittern aus dem Zentrum" },
    /* 109 */ { u"Uneven shred to centre", u"Ungleichmässiges Zersplittern ins Zentrum" },
    /* 110 */ { u"Reveal diagonal from top left", u"Diagonales Aufdecken von oben links" },
    /* 111 */ { u"Reveal diagonal from top right", u"Diagonales Aufdecken von oben rechts" },
    /* 112 */ { u"Reveal diagonal from bottom left", u"Diagonales Aufdecken von unten links" },
    /* 113 */ { u"Reveal diagonal from bottom right", u"Diagonales Aufdecken von unten rechts" },
    /* 114 */
    { u"Diagonal sweep from top left bottom right anticlockwise",
        u"Diagonales Wischen von oben links unten rechts" },
    /* 115 */
    { u"Diagonal sweep from top left bottom right clockwise",
        u"Diagonales Wischen von oben links unten rechts entgegen" },
    /* 116 */ { u"Starburst clockwise from center", u"Starburst im Uhrzeigersinn von der Mitte" },
    /* 117 */ { u"Starburst anticlockwise from center", u"Starburst gegen den Uhrzeigersinn von der Mitte" },
    /* 118 */ { u"Triangular shred", u"Dreieckige Zersplittern" },
    /* 119 */ { u"Fade", u"Überblenden" },
    /* 120 */ { u"Pivot from top left", u"Einwurf von oben links" },
    /* 121 */ { u"Pivot from bottom left", u"Einwurf von unten links" },
    /* 122 */ { u"Pivot from top right", u"Einwurf von oben rechts" },
    /* 123 */ { u"Pivot from bottom right", u"Einwurf von unten rechts" },
    /* 124 */ { u"Speckle appear from right", u"Fleckiges Erscheinen von rechts" },
    /* 125 */ { u"Speckle appear from left", u"Fleckiges Erscheinen von links" },
    /* 126 */ { u"Speckle appear from bottom", u"Fleckiges Erscheinen von unten" },
    /* 127 */ { u"Speckle appear from top", u"Fleckiges Erscheinen von oben" },
    /* 128 */ { u"Random squares appear", u"Zufallsquadrate" },
    /* 129 */ { u"Push right", u"Nach rechts schieben" },
    /* 130 */ { u"Push left", u"Nach links schieben" },
    /* 131 */ { u"Push and squeeze right", u"Schieben und nach rechts drücken" },
    /* 132 */ { u"Push and squeeze left", u"Schieben und nach links drücken" },
    /* 133 */ { u"Push down", u"Nach unten schieben" },
    /* 134 */ { u"Push up", u"Nach oben schieben" },
    /* 135 */ { u"Push and sqeeze down", u"Schieben und nach unten drücken" },
    /* 136 */ { u"Push and sqeeze up", u"Schieben und nach oben drücken" },
    /* 137 */ { u"Blind vertically", u"Vorhänge vertikal" },
    /* 138 */ { u"Blind horizontally", u"Vorhänge horizontal" },
    /* 139 */ { u"Uneven blind from left", u"Ungleiche Vorhänge von links" },
    /* 140 */ { u"Uneven blind from right", u"Ungleiche Vorhänge von rechts" },
    /* 141 */ { u"Uneven blind from top", u"Ungleiche Vorhänge von oben" },
    /* 142 */ { u"Uneven blind from bottom", u"Ungleiche Vorhänge von unten" },
    /* 143 */ { u"Rectangular shred", u"Rechteckige Schnipsel" },
    /* 144 */ { u"Sweep clockwise", u"Schleife im Uhrzeigersinn" },
    /* 145 */ { u"Sweep anticlockwise", u"Schleife gegen den Uhrzeigersinn" },
    /* 146 */ { u"Rectangles apear from left and disapear to right", u"Rechtecke von links nach rechts" },
    /* 147 */ { u"Rectangles apear from right and disapear to left", u"Rechtecke von rechts nach links" },
    /* 148 */ { u"Rectangles apear from up and disapear to bottom", u"Rechtecke von oben nach unten" },
    /* 149 */ { u"Rectangles apear from bottom and disapear to up", u"Rechtecke von unten nach oben" },
    /* 150 */ { u"Rotational rectangle in center", u"Wachsendes Rechteck von der Mitte" },
    /* 151 */ { u"Rotational star in center", u"Wachsender Stern von der Mitte" },
    /* 152 */ { u"Spiral rectangle", u"Wachsendes Rechteck spiral von der Mitte" },
    /* 153 */ { u"Circular shred", u"Kreisförmiges Zersplittern" },
    /* 154 */ { u"Reveal V from left", u"V-Förmiges Aufdecken von links" },
    /* 155 */ { u"Reveal V from right", u"V-Förmiges Aufdecken von rechts" },
    /* 156 */ { u"Reveal V from top", u"V-Förmiges Aufdecken von oben" },
    /* 157 */ { u"Reveal V from bottom", u"V-Förmiges Aufdecken von unten" },
    /* 158 */ { u"Bow Tie Horizontal", u"V-Förmiges Aufdecken von links und rechts" },
    /* 159 */ { u"Bow Tie Vertical", u"V-Förmiges Aufdecken von oben und unten" },
    /* 160 */ { u"Diagonal Cross In", u"Diagonales Kreuz zur Mitte" },
    /* 161 */ { u"Diagonal Cross Out", u"Diagonales Kreuz von der Mitte" },
    /* 162 */ { u"Zigzag Horizontal", u"Horizontales Zickzack" },
    /* 163 */ { u"Zigzag Vertical", u"Vertikales Zickzack" },
    /* 164 */ { u"Diamond shred", u"Rautenförmiges Zersplittern" },
    /* 165 */ { u"Reveal diamond out from centre", u"Wachsende Raute von der Mitte" },
    /* 166 */ { u"Reveal diamond in to centre", u"Wachsende Raute zur Mitte" },
    /* 167 */ { u"Diagonal Box Out", u"Raute zur Mitte und von der Mitte" },
    /* 168 */ { u"Pixelate", u"Gepixelt" },
    /* 169 */ { u"Dissolve", u"Auflösen" },
    /* 170 */ { u"Random Bars Horizontal", u"Zufallsbalken Horizontal" },
    /* 171 */ { u"Random Bars Vertical", u"Zufallsbalken Vertikal" },
    /* 172 */ { u"Channel Mix", u"Kanal-Mischung" },
    /* 173 */ { u"Slide out from right", u"Aussliden von rechts" },
    /* 174 */ { u"Slide out from left", u"Aussliden von links" },
    /* 175 */ { u"Slide out from bottom", u"Aussliden von unten" },
    /* 176 */ { u"Slide out from top", u"Aussliden von oben" },
};

// The German word for 119 that older shows may have stored.
constexpr QStringView kFadeGermanAlias = u"Übergang";

// These four words have no row in kNames, since they stand for 0 or a draw and not for one effect.
// EffectNameInLanguage() repeats them as its own literals, so change both together: a new random
// word missing there would come back as the name of a randomly drawn effect.
constexpr QStringView kDeactivated = u"deactivated";
constexpr QStringView kDeactivatedGerman = u"deaktiviert";
constexpr QStringView kRandom = u"Random";
constexpr QStringView kRandomGerman = u"Zufall";

// Guards the table index in the name functions: 0 would read before the first row and 177 past the
// last. It also rejects 0 and -1, the results of TransitionNumberFromName() that are not effects.
bool validStyle(int style)
{
    return style >= 1 && style <= kEffectCount;
}

// The effects in the order of the picture grid's drop-down list, after
// "deactivated" and "Random".
QList<int> gridOrder()
{
    // These four lead the list, so the ranges below leave their numbers out. Together they give
    // each effect once: 4 + 17 + 118 + 9 + 22 + 2 + 4 = 176. An effect left out here would still
    // resolve by name but be missing from both lists.
    QList<int> order { 172, 168, 169, kFade };
    // Both ends are included: addRange(170, 171) appends two numbers.
    const auto addRange = [&order](int first, int last) {
        for (int style = first; style <= last; ++style) {
            order.append(style);
        }
    };
    addRange(129, 145);
    // Stops at 118 and the next range resumes at 120, because 119 already stands at the head.
    addRange(1, 118);
    addRange(120, 128);
    // Stops at 167 because 168 and 169 are at the head; the gap at 172 between the next two ranges
    // has the same reason.
    addRange(146, 167);
    addRange(170, 171);
    addRange(173, 176);
    return order;
}

} // namespace

// Accepts both languages whatever the program language is, so a show made in one resolves in the
// other. A random word is drawn anew at each call, so a caller that needs the same effect again
// has to keep the number.
int TransitionNumberFromName(const QString& name)
{
    // Nothing but the ends is normalised: " Fade " gives 119, but "fade" gives -1.
    const QString trimmed = Trim(name);
    if (trimmed == kRandomGerman || trimmed == kRandom) {
        // 176 is never drawn.
        return 1 + Random(kEffectCount - 1);
    }
    // Answered before the search, which has no row for these words and would return -1. The
    // separate 0 lets a caller tell a chosen "no transition" from an unknown name.
    if (trimmed == kDeactivatedGerman || trimmed == kDeactivated) {
        return 0;
    }
    // Because no name occurs in two rows, the first hit is the only one. A new name that repeated
    // an old one would resolve to the lower number, and the higher effect could not be reached by
    // it.
    for (int style = 1; style <= kEffectCount; ++style) {
        const EffectNames& names = kNames[style - 1];
        // Row 119 takes a third spelling, so "Fade", "Überblenden" and the alias all give 119. The
        // alias is accepted as input only; the name functions answer with the table's text.
        if (trimmed == names.english || trimmed == names.german
            || (style == kFade && trimmed == kFadeGermanAlias)) {
            return style;
        }
    }
    return -1;
}

// The number is checked here although the name functions check it too: they answer an invalid
// number with an empty string, and assigning that would wipe out the text the caller had put in
// `name`.
void EffectNameOfStyle(int style, QString& name)
{
    if (!validStyle(style)) {
        return;
    }
    // The language is asked at each call, so after a language switch the same number can give the
    // other name.
    name = IsGerman() ? GermanEffectName(style) : EnglishEffectName(style);
}

// Effect n is in row n - 1: style 1 reads kNames[0], "Expand from right", and 176 reads
// kNames[175], "Slide out from top". The check has to come first because the array access makes
// none. toString() copies the text into a QString of its own.
QString EnglishEffectName(int style)
{
    return validStyle(style) ? kNames[style - 1].english.toString() : QString();
}

// Reads the same row as EnglishEffectName(), so the two results for one number belong to the same
// effect.
QString GermanEffectName(int style)
{
    return validStyle(style) ? kNames[style - 1].german.toString() : QString();
}

// The index in this list is not the effect number: two fixed entries come first and gridOrder()
// rearranges the rest. Counted from 0, entry 2 is effect 172, "Channel Mix", entry 6 is 129, "Push
// right", and entry 23 is 1, "Expand from right". To get an entry's number, resolve its text with
// TransitionNumberFromName().
QStringList EffectGridList()
{
    QStringList list { kDeactivated.toString(), kRandom.toString() };
    for (int style : gridOrder()) {
        list.append(EnglishEffectName(style));
    }
    return list;
}

// Uses the same gridOrder() and the same two leading entries as EffectGridList(), so an index
// means the same choice in both: entry 5 is "Fade" there and "Überblenden" here. A change to the
// leading entries has to be made in both functions to keep this.
QStringList EffectGridListGerman()
{
    QStringList list { kDeactivatedGerman.toString(), kRandomGerman.toString() };
    for (int style : gridOrder()) {
        list.append(GermanEffectName(style));
    }
    return list;
}

// Goes from name to number and back to a name, in the language of the argument and not that of
// IsGerman(). "Expand in from top" gives 25 and then "Von oben zusammenschieben". A known name
// comes back as the table's text, so outer blanks disappear and the old German word for 119
// becomes "Überblenden" or "Fade".
QString EffectNameInLanguage(const QString& name, bool german)
{
    const QString trimmed = Trim(name);
    // Has to be tested before the lookup, which would draw a number: the random entry would turn
    // into the name of one arbitrary effect, and the generator would move on.
    if (trimmed == QStringLiteral("Zufall") || trimmed == QStringLiteral("Random")) {
        return german ? QStringLiteral("Zufall") : QStringLiteral("Random");
    }
    // Needs its own case because the lookup gives 0 for it, and the test for numbers below 1 would
    // return the word untranslated.
    if (trimmed == QStringLiteral("deaktiviert") || trimmed == QStringLiteral("deactivated")) {
        return german ? QStringLiteral("deaktiviert") : QStringLiteral("deactivated");
    }
    const int number = TransitionNumberFromName(trimmed);
    // With the cases above handled, this is the unknown name, -1. The caller's `name` is returned
    // and not the trimmed copy, so unknown text keeps its blanks.
    if (number < 1) {
        return name;
    }
    return german ? GermanEffectName(number) : EnglishEffectName(number);
}

} // namespace vx
