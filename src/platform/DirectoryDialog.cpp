/*
 * Passes one question to the installed Prompter and applies the same slash rule to the start
 * folder and to the answer.
 */
#include "platform/DirectoryDialog.h"

#include "common/PathUtils.h"
#include "platform/Prompter.h"

namespace vx {

bool TDirectoryDialog_TQV::Execute(
    bool newStyle, bool includeFiles, const QString& initialDir, const QString& title)
{
    // Cleared first, so that a cancel leaves no folder from an earlier call.
    m_directory.clear();
    const QString chosen
        = Prompter::current().chooseFolder(title, IncludeBackslash(initialDir), newStyle, includeFiles);
    if (chosen.isEmpty()) {
        return false;
    }
    m_directory = IncludeBackslash(chosen);
    return true;
}

QString IncludeBackslash(const QString& text)
{
    return withTrailingSlash(text);
}

} // namespace vx
