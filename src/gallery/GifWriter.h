#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vx {

// A GIF89a file of one picture with a global palette of at most 256 colours
// and LZW-compressed data; alpha is ignored. A picture of more than 256
// colours is mapped to a fixed palette (a 6x6x6 colour cube and 40 greys).
// A null picture gives an empty result.
QByteArray EncodeGif(const QImage& image);

// Writes EncodeGif(image) to path, replacing an existing file. False with the
// reason in *error.
bool WriteGif(const QImage& image, const QString& path, QString* error = nullptr);

} // namespace vx
