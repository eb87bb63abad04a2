#pragma once

#include <QString>

namespace vx {

// The folder the gallery's pages and pictures are built in before they are
// copied to the output folder: the temporary folder + "gallery/".
QString GalleryWorkFolder(const QString& tempFolder);

// The writable folder the page templates are written to and read from
// during a generation: the temporary folder + "gallery-templates/" (a
// sibling of the work folder, so the templates are never published).
QString GalleryTemplateFolder(const QString& tempFolder);

} // namespace vx
