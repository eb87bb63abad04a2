#pragma once

// What a written video holds, read back with libavformat (for the tests).

#include <QImage>
#include <QString>

extern "C" {
#include <libavutil/rational.h>
}

namespace vx::test {

struct Probe {
    bool opened = false;
    QString container;
    QString videoCodec;
    QString audioCodec;
    int width = 0;
    int height = 0;
    AVRational sampleAspect { 0, 1 }; // as a player takes it (0/1: not declared)
    AVRational rate { 0, 1 };
    int videoPackets = 0;
    double videoSeconds = 0; // from the first to the end of the last video packet
    double audioSeconds = 0;
    int sampleRate = 0;
    int channels = 0;
    long long audioBitRate = 0;
    bool hasAudio = false;
    QString videoTag;
};

Probe probe(const QString& path);

// The width : height at which the video is shown (its size and sample aspect).
double displayAspect(const Probe& p);

// Video frame `index` (0 = the first shown), decoded at the stored size;
// null when the file has fewer frames or cannot be read.
QImage decodeVideoFrame(const QString& path, int index);

// The aspect_ratio_information of the file's first MPEG sequence header
// (MPEG-2: 1 square pixels, 2 4:3, 3 16:9; MPEG-1: the pixel shape code);
// -1 when there is none.
int mpegAspectCode(const QString& path);

} // namespace vx::test
