#include "video/TargetPresets.h"

#include <array>

namespace vx {

namespace {

TargetPreset makeVcd()
{
    TargetPreset p;
    p.targetName = "VCD";
    p.extension = ".mpg";
    p.muxer = "vcd";
    p.videoCodec = "mpeg1video";
    p.audioCodec = "mp2";
    p.disc = true;
    p.videoBitRate = 1150000;
    p.maxRate = 1150000;
    p.minRate = 1150000;
    p.bufferSize = 40 * 1024 * 8;
    p.gopPal = 15;
    p.gopNtsc = 18;
    p.audioBitRate = 224000;
    p.sampleRate = 44100;
    p.channels = 2;
    p.packetSize = 2324;
    p.muxRate = 1411200; // 2352 bytes x 75 sectors x 8 bits per second
    p.preloadMicroseconds = 440000;
    return p;
}

TargetPreset makeSvcd()
{
    TargetPreset p;
    p.targetName = "SVCD";
    p.extension = ".mpg";
    p.muxer = "svcd";
    p.videoCodec = "mpeg2video";
    p.audioCodec = "mp2";
    p.disc = true;
    p.videoBitRate = 2040000;
    p.maxRate = 2516000;
    p.bufferSize = 224 * 1024 * 8;
    p.gopPal = 15;
    p.gopNtsc = 18;
    p.scanOffset = true;
    p.audioBitRate = 224000;
    p.sampleRate = 44100;
    p.channels = 2;
    p.packetSize = 2324;
    return p;
}

// The DVD keeps MP3 sound; it takes the preset's 48000 Hz and the highest
// MP3 bit rate, as the preset's 448 kbit/s lies beyond MP3.
TargetPreset makeDvd()
{
    TargetPreset p;
    p.targetName = "DVD";
    p.extension = ".mpg";
    p.muxer = "dvd";
    p.videoCodec = "mpeg2video";
    p.audioCodec = "libmp3lame";
    p.disc = true;
    p.videoBitRate = 6000000;
    p.maxRate = 9000000;
    p.bufferSize = 224 * 1024 * 8;
    p.gopPal = 15;
    p.gopNtsc = 18;
    p.audioBitRate = 320000;
    p.sampleRate = 48000;
    p.channels = 2;
    p.packetSize = 2048;
    p.muxRate = 10080000;
    return p;
}

TargetPreset makePlain(const char* name, const char* extension, const char* video, const char* audio)
{
    TargetPreset p;
    p.targetName = name;
    p.extension = extension;
    p.videoCodec = video;
    p.audioCodec = audio;
    return p;
}

std::array<TargetPreset, 12> makePresets()
{
    TargetPreset divx4 = makePlain("DIVX4", ".avi", "mpeg4", "libmp3lame");
    divx4.videoTag = "DIVX";
    TargetPreset threeGp = makePlain("3GP", ".3gp", "h263", "aac");
    threeGp.channels = 1;
    threeGp.sampleRate = 8000;
    threeGp.audioBitRate = 12200;
    TargetPreset psp = makePlain("PSP", ".mp4", "mpeg4", "aac");
    psp.muxer = "psp";
    psp.sampleRate = 24000;
    psp.pspRate = true;
    TargetPreset ipod = makePlain("IPOD", ".mp4", "mpeg4", "aac");
    ipod.fixedWidth = 320;
    ipod.fixedHeight = 240;
    TargetPreset ipad = makePlain("IPAD", ".mp4", "mpeg4", "aac");
    ipad.fixedWidth = 640;
    ipad.fixedHeight = 480;
    return { makeVcd(), makeSvcd(), makeDvd(), divx4,
        // The containers' own codecs in this FFmpeg build, named explicitly.
        makePlain("FLV", ".flv", "flv", "libmp3lame"), makePlain("SWF", ".swf", "flv", "libmp3lame"),
        makePlain("MP4", ".mp4", "libx264", "aac"), makePlain("WMV", ".wmv", "wmv2", "wmav2"), threeGp, psp,
        ipod, ipad };
}

} // namespace

const TargetPreset* FindTargetPreset(const QString& targetName)
{
    static const std::array<TargetPreset, 12> presets = makePresets();
    for (const TargetPreset& preset : presets) {
        if (targetName == QLatin1String(preset.targetName)) {
            return &preset;
        }
    }
    return nullptr;
}

} // namespace vx
