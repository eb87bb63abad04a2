#pragma once

#include <QString>

#include <optional>

namespace vx {

// The three kinds of music file a show takes, told apart by the extension
// (any case): ".mp3", ".wma", and everything else is read as a WAV file.
enum class AudioKind { Wav, Mp3, Wma };

// Duration and tags of one music file, as the music grid shows them.
struct AudioTags {
    std::optional<int> seconds; // none when the file could not be read
    QString title;
    QString artist;
    QString album;
    QString genre;
};

// What one music file holds: the stream properties, the extra MPEG header
// details the information dialog lists, the tags of a WMA file and its DRM
// flag. Everything is read through TagLib, except the few MPEG header bits
// TagLib does not report (emphasis, the encoder mark, VBR or CBR), which come
// from the first frame itself.
class AudioInfo {
public:
    // Reads a file with the reader of its kind. Never throws: a file that is
    // not what its extension says gives valid = false.
    static AudioInfo Analyse(const QString& path);
    // Analyse for a WMA file whatever its name: properties, tags and DRM flag.
    static AudioInfo ReadWmaInfo(const QString& path);

    // The grid's duration and tags: an MP3 has its MPEG duration cut to whole
    // seconds, artist, album and genre from ID3v2 (artist and album from
    // ID3v1 when the ID3v2 value is empty) and never a title; a WMA has its
    // duration rounded and the four tags; a WAV has its duration rounded
    // (halves to even) and no tags.
    static AudioTags ReadAudioTags(const QString& path);

    // Tag text made safe for the player's font and file lists: '?' and '!'
    // become blanks, German umlauts and 'ß' are spelled out ("Grüße!" ->
    // "Gruesse"), and the ends are trimmed.
    static QString CleanTagText(const QString& text);

    static AudioKind KindOf(const QString& path);

    AudioKind kind = AudioKind::Wav;
    bool valid = false;
    // MP3 only: why the file could not be read at all (missing, unreadable).
    QString error;

    qint64 fileSize = 0;
    qint64 durationMs = 0;
    int bitRate = 0; // kbit/s; the average for VBR
    bool vbr = false;
    int sampleRate = 0;
    int channels = 0;
    QString channelMode; // "Stereo", "Joint Stereo", "Dual Channel", "Mono", "6 Channels"

    // MPEG details.
    QString mpegVersion; // "MPEG 1", "MPEG 2", "MPEG 2.5"
    QString mpegLayer; // "Layer 1" .. "Layer 3"
    qint64 firstFrameAt = -1; // bytes from the end of the ID3v2 tag (or the file start)
    qint64 totalFrames = 0;
    bool crcProtected = false;
    bool copyrighted = false;
    bool original = false;
    QString emphasis; // "None", "50/15 ms", "Reserved", "CCIT J.17"
    QString encoder; // the encoder's mark in the LAME tag, e.g. "LAME3.100"

    // WAV and WMA details.
    int formatTag = 0; // WAV format tag, 1 = PCM
    QString formatName; // "PCM", "IEEE Float", ... or the WMA codec name
    int bitsPerSample = 0;

    // WMA only.
    bool drmProtected = false;
    QString title;
    QString artist;
    QString album;
    QString genre;

    // FSampleRate of the information dialog: the rate as decimal text, empty
    // when unknown.
    QString SampleRateValue() const;
    // FChannelMode: "STEREO" when the channel mode names stereo, else empty.
    QString ChannelModeValue() const;
    // 44100 Hz stereo, the only format the player and the disc outputs take.
    bool IsCdQuality() const;

    // The value fields of the information dialog.
    QString FileSizeText() const; // "48945 bytes"
    QString MpegTypeText() const; // "MPEG 1 Layer 3"
    QString BitRateText() const; // "CBR 128 kbit/s", "VBR 112 kbit/s"
    QString SampleRateText() const; // "44100 Hz"
    // MP3: seconds with one decimal and no leading zero, "3.0 sec." / ".5 sec.";
    // WAV and WMA: "h:nn:ss".
    QString DurationText() const;
    QString FirstFrameText() const; // "0 bytes"; empty when no frame was found
    // The two format texts: MPEG version and layer, or the WAV format (the
    // WMA codec) and the bits per sample followed by " Bit".
    QString FormatText() const;
    QString FormatDetailText() const;
};

} // namespace vx
