#pragma once

#include <QImage>
#include <QString>

namespace vx {

// The thumbnails of the editor's picture list: 70 pixels high, the width in
// proportion, inside a raised frame (a one-pixel silver border, a light band
// outside and a darker band inside giving the raised look, and a grey shadow
// two pixels deep), with small white squares at the bottom-left and top-right
// corners. Written as JPEG 4:2:2 at quality factor 4.

inline constexpr int kEditorThumbnailHeight = 70;

// The width of a thumbnail of a picture of `size` at `height`: height x
// width / height rounded half to even, at least 1.
int editorThumbnailWidth(const QSize& size, int height = kEditorThumbnailHeight);

// The thumbnail of a picture (Format_RGB32); a null picture gives a null one.
QImage makeEditorThumbnail(const QImage& picture, int height = kEditorThumbnailHeight);

// Reads `source` by its content and writes its thumbnail to `target`
// (replacing it atomically). When force is false and target exists, nothing
// is done and the answer is true. False, with the reason in *error, when the
// source cannot be read or the target cannot be written; no file is left.
bool writeEditorThumbnail(const QString& source, const QString& target, bool force = true,
    int height = kEditorThumbnailHeight, QString* error = nullptr);

} // namespace vx
