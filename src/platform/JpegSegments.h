#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

namespace vx {

// Walks the segments of JPEG data that come before its picture data (its
// metadata and tables), in their order. `visit(marker, payload, end)` gets
// each segment's marker, its bytes after the length field and the offset just
// after it, and returns false to stop. The walk stops at the first scan, at
// the end of the picture and at the first thing that is not a well-formed
// segment; fill bytes and markers without a length are stepped over.
template <typename Visit> void forEachJpegHeaderSegment(const QByteArray& jpeg, Visit visit)
{
    if (jpeg.size() < 2 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8) {
        return;
    }
    qsizetype at = 2;
    while (at + 2 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        qsizetype m = at + 1;
        while (m < jpeg.size() && uchar(jpeg[m]) == 0xFF) {
            ++m; // fill bytes
        }
        if (m >= jpeg.size()) {
            return;
        }
        const uchar marker = uchar(jpeg[m]);
        if (marker == 0xDA || marker == 0xD9) {
            return; // the first scan, or the end of the picture
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at = m + 1; // a marker without length
            continue;
        }
        if (m + 3 > jpeg.size()) {
            return;
        }
        const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + m + 1);
        if (length < 2 || m + 1 + length > jpeg.size()) {
            return;
        }
        if (!visit(marker, QByteArrayView(jpeg.constData() + m + 3, length - 2), m + 1 + length)) {
            return;
        }
        at = m + 1 + length;
    }
}

} // namespace vx
