#include "platform/FileList.h"

#include "common/PathUtils.h"

#include <QFileInfo>

namespace vx {

void ListFilesByExtensions(const QString& folder, QStringList& result, const QStringList& extensions)
{
    if (folder.isEmpty()) {
        return;
    }
    const QString base = withTrailingSlash(folder);
    for (const QString& extension : extensions) {
        for (const QString& name : filesMatchingMask(base, QStringLiteral("*.") + extension)) {
            result << base + name;
        }
    }
    for (const QString& name : entriesMatchingMask(base, QStringLiteral("*"))) {
        const QFileInfo info(base + name);
        if (!name.startsWith('.') && info.isDir() && !info.isSymLink()) {
            ListFilesByExtensions(base + name, result, extensions);
        }
    }
}

} // namespace vx
