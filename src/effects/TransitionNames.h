#pragma once

// The names of the transition effects as the user sees and shows store
// them (English and German), and the translation between names and numbers.
// 0 is "no transition", 1..176 the effects of the table, -1 an unknown name.

#include <QString>
#include <QStringList>

namespace vx {

// Leading and trailing blanks and control characters are ignored; otherwise
// the comparison is exact. "Random"/"Zufall" give 1 + Random(175) from the
// program-wide generator at each call, "deactivated"/"deaktiviert" give 0,
// an unknown name -1.
int TransitionNumberFromName(const QString& name);

// The name of effect `style` in the program language (German when it is
// German, English otherwise). 0 and numbers outside 1..176 leave `name` as
// it is.
void EffectNameOfStyle(int style, QString& name);

// English / German name of effect 1..176 (an empty string outside).
QString EnglishEffectName(int style);
QString GermanEffectName(int style);

// The drop-down list of the picture grid's effect column: "deactivated",
// "Random", then the effects in the grid's order (178 entries). The German
// variant holds the German names in the same order.
QStringList EffectGridList();
QStringList EffectGridListGerman();

// A stored effect name as the effect list of the given language shows it
// ("Zufall" -> "Random", "Fade" -> "Überblenden", ...): shows keep the
// names of the language they were made in. A name of neither language is
// returned as it is. Never draws a random number.
QString EffectNameInLanguage(const QString& name, bool german);

} // namespace vx
