#pragma once

// What the metadata code shares about Exiv2; used inside the platform layer only.

#include <QByteArray>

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

// Everything an Exiv2 stream holds; empty when it cannot be read.
QByteArray ioBytes(Exiv2::BasicIo& io);

} // namespace vx
