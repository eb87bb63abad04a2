#pragma once

// What the metadata code shares about Exiv2; used by the platform layer and
// by the picture information of the imaging layer.

#include "common/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <exiv2/exiv2.hpp>

namespace vx {

// The XMP toolkit inside Exiv2 must be set up once before any thread parses
// a file that carries XMP; its lazy set-up is not thread-safe.
void ensureExiv2Ready();

// The EXIF block of a picture made for another file of upright pixels: the
// embedded preview goes (a small picture never carries a larger one inside),
// and the orientation becomes 1, as a tag saying otherwise would make every
// viewer turn the picture a second time.
void prepareForUprightCopy(Exiv2::ExifData& exif);

// The picture at path opened for Exiv2 and its metadata read. Opened as a
// plain file: Exiv2's path-based open would treat "-", "data:" or "http://"
// names as stdin, inline data or a download. Only a regular file is opened,
// without blocking (a named pipe would wait for a writer); `fd` keeps it open
// for as long as the picture is read. Throws what Exiv2 throws, and
// std::runtime_error for a file that is no regular file or of no format
// Exiv2 knows.
Exiv2::Image::AutoPtr openPictureMetadata(const QString& path, FileDescriptor& fd);

// Everything an Exiv2 stream holds; empty when it cannot be read.
QByteArray ioBytes(Exiv2::BasicIo& io);

} // namespace vx
