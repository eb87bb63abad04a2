#pragma once

#include "common/LanguageLiterals.h"

#include <QString>

#include <vector>

namespace vx {

// The print module's numbered texts in the report's language numbering (1
// German to 5 French); empty for an unknown number and for an empty cell.
QString PrintModulText(int language, int id);

// The caption of a control of the print module, found by its object name; an
// empty cell keeps the German caption.
struct PrintModulCaption {
    const char* name;
    LanguageLiterals texts;
};
const std::vector<PrintModulCaption>& PrintModulCaptions();

} // namespace vx
