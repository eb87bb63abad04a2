#pragma once

#include "common/LanguageLiterals.h"

#include <QString>

namespace vx {

// The image editor's own texts by their number, in the language with the
// identifier `languageId` ("GERMAN", "ENGLISH", "SPAIN", "ITALIAN",
// "FRANCE"); English for an unknown identifier, empty for an unknown number.
QString EditorText(int id, const QString& languageId);

// The language identifier of the editor's language number (1 German,
// 2 English, 3 Spanish, 4 Italian, 5 French); English for anything else.
QString editorLanguageId(int languageIndex);

// Words the editor's dialogs share.
namespace editorwords {
extern const LanguageLiterals kCancel;
extern const LanguageLiterals kOk;
extern const LanguageLiterals kReset;
extern const LanguageLiterals kOriginal;
extern const LanguageLiterals kPreview;
} // namespace editorwords

} // namespace vx
