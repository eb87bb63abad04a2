#include "gallery/GalleryFolders.h"

namespace vx {

QString GalleryWorkFolder(const QString& tempFolder)
{
    QString folder = tempFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + QStringLiteral("gallery/");
}

QString GalleryTemplateFolder(const QString& tempFolder)
{
    QString folder = tempFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + QStringLiteral("gallery-templates/");
}

} // namespace vx
