/*
 * Builds two sibling folder paths below a given temporary folder, each ending in a slash; it
 * creates neither.
 */
#include "gallery/GalleryFolders.h"

#include "common/PathUtils.h"

namespace vx {

QString GalleryWorkFolder(const QString& tempFolder)
{
    return withTrailingSlash(tempFolder) + QStringLiteral("gallery/");
}

QString GalleryTemplateFolder(const QString& tempFolder)
{
    return withTrailingSlash(tempFolder) + QStringLiteral("gallery-templates/");
}

} // namespace vx
