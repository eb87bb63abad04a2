#pragma once

#include "common/LanguageLiterals.h"

#include <QString>

namespace vx {

// The report's language number: 1 German, 2 English, 3 Spanish, 4 Italian,
// 5 French. Any other number gives an empty text, as the preview's captions do.
QString textForLanguage(int language, const LanguageLiterals& literals);

// Messages of the print run. A message must never be empty, so a language
// number outside 1..5 gets the English one.
namespace PrintTexts {
QString message(int language, const LanguageLiterals& literals);

extern const LanguageLiterals SizeNotPositive;
extern const LanguageLiterals PicturesLeftOut; // followed by one picture per line
extern const LanguageLiterals CannotPrepare; // followed by the reason
extern const LanguageLiterals CannotPrint; // followed by the reason
extern const LanguageLiterals PrinterNotStarted;
extern const LanguageLiterals PrinterNoNewPage;
extern const LanguageLiterals PrintNotFinished;
extern const LanguageLiterals FileNotWritten; // %1 the file, %2 the cause
} // namespace PrintTexts

} // namespace vx
