#pragma once

#include <QString>

namespace vx {

// The folder the gallery's pages and pictures are built in before they are
// copied to the output folder: the temporary folder + "gallery/".
QString GalleryWorkFolder(const QString& tempFolder);

} // namespace vx
