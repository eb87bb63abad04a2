#pragma once

// What a written video holds, read back with libavformat (for the tests).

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
    AVRational rate { 0, 1 };
    int videoPackets = 0;
    double videoSeconds = 0; // from the first to the end of the last video packet
    double audioSeconds = 0;
    int sampleRate = 0;
    int channels = 0;
    bool hasAudio = false;
    QString videoTag;
};

Probe probe(const QString& path);

} // namespace vx::test
