/*
 * Walks a folder tree by recursion, each level appending to the caller's one list, so entries
 * already in it stay.
 */
#include "platform/FileList.h"

#include "common/PathUtils.h"

namespace vx {

void ListFilesByExtensions(const QString& folder, QStringList& result, const QStringList& extensions)
{
    if (folder.isEmpty()) {
        return;
    }
    const QString base = withTrailingSlash(folder);
    // An extension given twice lists its files twice.
    for (const QString& extension : extensions) {
        for (const QString& name : filesMatchingMask(base, QStringLiteral("*.") + extension)) {
            result << base + name;
        }
    }
    for (const QString& name : entriesMatchingMask(base, QStringLiteral("*"))) {
        if (!name.startsWith('.') && isRealFolder(base + name)) {
            ListFilesByExtensions(base + name, result, extensions);
        }
    }
}

} // namespace vx
