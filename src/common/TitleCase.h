#pragma once

#include <QString>

namespace vx {

// Upper-cases the first letter and every letter after a carriage return,
// blank, '!', ',', '-', '.', ';' or '?', and lower-cases all other letters;
// only the letters A to Z are touched. Texts shorter than two characters are
// returned as they are.
QString TitleCaseText(const QString& text);

} // namespace vx
