/*
 * Builds a fixed table of encoder settings, one entry per target, and answers from it which entry
 * belongs to a target name and which audio bit rate follows from the user's choice. The builders
 * start from a default TargetPreset and set only what differs, so an untouched field keeps the
 * meaning that zero or nullptr has in the header. The table is made at the first lookup and lives
 * until the program ends, so callers may keep the pointers they get.
 */
#include "video/TargetPresets.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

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
    p.displayAspectNum = 4;
    p.displayAspectDen = 3;
    p.videoBitRate = 1150000;
    p.maxRate = 1150000;
    // With the minimum equal to the maximum and to the target rate, the video runs at a constant
    // bit rate.
    p.minRate = 1150000;
    // The buffer size is given in bits: 40 KiB x 8 = 327680.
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
    p.displayAspectNum = 4;
    p.displayAspectDen = 3;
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

// DVD sound is AC-3 at 48000 Hz, a sound DVD-Video allows (MP3 it does
// not), at the chosen bit rate up to the 448 kbit/s DVD-Video allows AC-3.
TargetPreset makeDvd()
{
    TargetPreset p;
    p.targetName = "DVD";
    p.extension = ".mpg";
    p.muxer = "dvd";
    p.videoCodec = "mpeg2video";
    p.audioCodec = "ac3";
    p.disc = true;
    p.displayAspectNum = 4;
    p.displayAspectDen = 3;
    p.videoBitRate = 6000000;
    p.maxRate = 9000000;
    p.bufferSize = 224 * 1024 * 8;
    p.gopPal = 15;
    p.gopNtsc = 18;
    p.maxAudioBitRate = 448000;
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
    // A fixed rate wins over the chosen list rate in PresetAudioBitRate, so the user's choice has
    // no effect for this target.
    threeGp.audioBitRate = 12200;
    TargetPreset psp = makePlain("PSP", ".mp4", "mpeg4", "aac");
    psp.muxer = "psp";
    psp.sampleRate = 24000;
    psp.pspRate = true;
    // iPod and iPad play AAC up to 160 kbit/s.
    TargetPreset ipod = makePlain("IPOD", ".mp4", "mpeg4", "aac");
    ipod.fixedWidth = 320;
    ipod.fixedHeight = 240;
    ipod.maxAudioBitRate = 160000;
    TargetPreset ipad = makePlain("IPAD", ".mp4", "mpeg4", "aac");
    ipad.fixedWidth = 640;
    ipad.fixedHeight = 480;
    ipad.maxAudioBitRate = 160000;
    return { makeVcd(), makeSvcd(), makeDvd(), divx4,
        // The containers' own codecs in this FFmpeg build, named explicitly.
        makePlain("FLV", ".flv", "flv", "libmp3lame"), makePlain("SWF", ".swf", "flv", "libmp3lame"),
        makePlain("MP4", ".mp4", "libx264", "aac"), makePlain("WMV", ".wmv", "wmv2", "wmav2"), threeGp, psp,
        ipod, ipad };
}

} // namespace

const TargetPreset* FindTargetPreset(const QString& targetName)
{
    // Built once, even when several threads make the first call, and not changed afterwards; the
    // returned pointers stay valid.
    static const std::array<TargetPreset, 12> presets = makePresets();
    for (const TargetPreset& preset : presets) {
        if (targetName == QLatin1String(preset.targetName)) {
            return &preset;
        }
    }
    return nullptr;
}

long long PresetAudioBitRate(const TargetPreset& preset, int chosenKbps)
{
    if (preset.audioBitRate > 0) {
        return preset.audioBitRate;
    }
    // A chosen rate of zero or below counts as 1 kbit/s, so the result is positive for every
    // input.
    long long rate = std::max(chosenKbps, 1) * 1000LL;
    if (preset.maxAudioBitRate > 0) {
        rate = std::min(rate, preset.maxAudioBitRate);
    }
    if (std::strcmp(preset.audioCodec, "ac3") == 0) {
        static const long long ac3Rates[] = { 32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000,
            160000, 192000, 224000, 256000, 320000, 384000, 448000, 512000, 576000, 640000 };
        long long nearest = ac3Rates[0];
        for (const long long allowed : ac3Rates) {
            // The table ascends, so the first rate above the limit ends the search and the result
            // stays within it.
            if (preset.maxAudioBitRate > 0 && allowed > preset.maxAudioBitRate) {
                break;
            }
            // The strict comparison gives a tie to the lower rate: 144000 lies 16000 from both
            // 128000 and 160000, and 128000 stays.
            if (std::llabs(allowed - rate) < std::llabs(nearest - rate)) {
                nearest = allowed;
            }
        }
        rate = nearest;
    }
    return rate;
}

} // namespace vx
