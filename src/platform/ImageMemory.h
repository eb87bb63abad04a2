#pragma once

#include <QImage>
#include <QSize>

namespace vx {

// A new, uninitialised picture. Large ones (photos) are placed in memory the
// kernel may back with huge pages, so that filling one costs a handful of
// page faults instead of one per 4 KiB; a decoder that writes a whole photo
// spends much of its time in those faults on virtual machines. Smaller
// pictures, and any failure of that placement, get an ordinary QImage.
// A null picture when there is no memory.
QImage allocateLargeImage(const QSize& size, QImage::Format format);

} // namespace vx
