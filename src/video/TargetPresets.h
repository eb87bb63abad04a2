#pragma once

// Encoder settings of the FFmpeg targets. The disc targets carry the values
// of the usual VCD, SVCD and DVD authoring presets; every codec is named
// explicitly so that the result does not depend on the muxer's defaults.

#include <QString>

namespace vx {

struct TargetPreset {
    const char* targetName = "";
    const char* extension = ""; // of the output file, with the dot
    const char* muxer = nullptr; // muxer by name; nullptr = by the file's extension
    const char* videoCodec = "";
    const char* audioCodec = "";
    const char* videoTag = nullptr; // four-character code of the video stream, nullptr = the muxer's
    bool disc = false; // VCD, SVCD, DVD: NTSC runs at 30000/1001 with 480 lines
    // The disc players show the whole frame at this display aspect (4:3),
    // whatever its size, so its pixels are not square; 0 = square pixels.
    int displayAspectNum = 0;
    int displayAspectDen = 0;
    int fixedWidth = 0; // 0 = the job's frame size
    int fixedHeight = 0;
    // Video rate control; 0 = frame width x 3000 bit/s, no limits.
    long long videoBitRate = 0;
    long long maxRate = 0;
    long long minRate = 0;
    int bufferSize = 0;
    int gopPal = 0; // 0 = the encoder's default
    int gopNtsc = 0;
    bool scanOffset = false;
    // Audio; 0 = the chosen list bit rate / 44100 Hz / stereo.
    long long audioBitRate = 0;
    long long maxAudioBitRate = 0; // the most the player takes; 0 = no limit
    int sampleRate = 0;
    int channels = 0;
    // Program-stream muxer settings, 0 = the muxer's default.
    int packetSize = 0;
    int muxRate = 0;
    int preloadMicroseconds = 0;
    // PSP plays at 15000/1001 frames/s whatever the norm.
    bool pspRate = false;
};

// The preset of an FFmpeg target, nullptr for "DIVX" and unknown names.
const TargetPreset* FindTargetPreset(const QString& targetName);

// The sound's bit rate in bit/s for the chosen list bit rate (kbit/s): the
// preset's own rate where it has one, else the chosen rate, kept within the
// preset's limit; AC-3 takes the nearest of its own rates (32 .. 640 kbit/s).
long long PresetAudioBitRate(const TargetPreset& preset, int chosenKbps);

} // namespace vx
