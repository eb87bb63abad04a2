/*
 * Works out the format, length and tags of MP3, WAV and WMA files and words them for display.
 * Analyse picks a reader by file extension; each reader lets TagLib parse the file and fills an
 * AudioInfo, whose valid flag is set once usable stream properties are found. Two cases need bytes
 * read by hand: the first MPEG frame, for details TagLib does not give, and a WAV header for which
 * TagLib reports no usable properties. ReadAudioTags takes its own path for MP3 and goes through
 * Analyse for the rest. The text methods at the end just format the stored fields and open no
 * file.
 */
#include "show/AudioInfo.h"

#include "common/AtomicFile.h"

#include "common/NumberUtils.h"
#include "common/SysTools.h"

#include <QFile>
#include <QFileInfo>

#include <taglib/asffile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace vx {
namespace {

QString fromTagLib(const TagLib::String& text)
{
    // toCString(true) yields UTF-8 in a buffer owned by the TagLib string; fromUtf8 copies it at
    // once, so the result does not depend on that string's lifetime.
    return QString::fromUtf8(text.toCString(true));
}

QByteArray nativeName(const QString& path)
{
    // Callers take constData() of this temporary inside the constructor call that uses it. The
    // pointer dies at the end of that statement and must not be stored.
    return QFile::encodeName(path);
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    // There is no bounds check: the caller makes sure that at + 3 lies inside the array. The casts
    // through quint8 keep bytes from 0x80 up from being sign-extended into the higher bits.
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

// Bytes an ID3v2 tag at the very start of the file takes, header and footer
// included; 0 when the file does not start with one.
qint64 id3v2Size(QFile& file)
{
    // Reads from the current position, so the file must be freshly opened. The position is left
    // behind these ten bytes.
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("ID3") || quint8(head[3]) == 0xFF || quint8(head[4]) == 0xFF) {
        return 0;
    }
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (quint8(head[i]) & 0x80) {
            return 0; // not a synchsafe size: no tag
        }
        // Each size byte carries seven bits. The bytes 00 00 02 01 give 2 * 128 + 1 = 257, and
        // with the ten header bytes the tag takes 267.
        size = (size << 7) | quint8(head[i]);
    }
    // The stored size counts neither header nor footer; a footer is announced by this flag and
    // takes another ten bytes.
    const bool footer = quint8(head[5]) & 0x10;
    return size + 10 + (footer ? 10 : 0);
}

// The kbit/s of a bit-rate index, by MPEG version and layer.
int headerBitRate(int versionBits, int layer, int index)
{
    static const int table[5][15] = {
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // MPEG 1, layer 1
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 }, // MPEG 1, layer 2
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 }, // MPEG 1, layer 3
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 }, // MPEG 2 and 2.5, layer 1
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 }, // MPEG 2 and 2.5, layers 2 and 3
    };
    // Index 15 and layer 4, which readFirstFrame computes from layer bits of 0, can both come out
    // of a damaged header and would read past the table.
    if (index < 0 || index > 14 || layer < 1 || layer > 3) {
        return 0;
    }
    const bool mpeg1 = versionBits == 3;
    // MPEG 1 layer 3 with index 9 reads row 2 and gives 128; the same index in MPEG 2 layer 3
    // reads row 4 and gives 80.
    const int row = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    return table[row][index];
}

// The printable mark an encoder leaves in the LAME tag after the Xing fields.
QString encoderMark(const QByteArray& frame, qsizetype xingAt)
{
    // The identifier and the flag word take four bytes each; without both the flags cannot be
    // read.
    if (frame.size() < xingAt + 8) {
        return {};
    }
    const quint32 flags = bigEndian32(frame, xingAt + 4);
    // The fields behind the flags are optional, so the place of the mark depends on which are
    // present. With all four flags set it starts 8 + 4 + 4 + 100 + 4 = 120 bytes after the
    // identifier.
    qsizetype at = xingAt + 8;
    at += (flags & 1) ? 4 : 0; // frame count
    at += (flags & 2) ? 4 : 0; // byte count
    at += (flags & 4) ? 100 : 0; // seek table
    at += (flags & 8) ? 4 : 0; // quality
    QString mark;
    // At most nine characters are taken, enough for a mark such as LAME3.100. The test against the
    // frame size covers a frame cut short, where the start may already lie past the end.
    for (qsizetype i = at; i < at + 9 && i < frame.size(); ++i) {
        const char c = frame[i];
        if (c < 0x20 || c > 0x7E) {
            break;
        }
        mark += QLatin1Char(c);
    }
    // A mark needs a name and a version; anything shorter is not one.
    return mark.size() >= 4 ? mark.trimmed() : QString();
}

// The header details of the first frame that TagLib does not give: emphasis,
// the nominal bit rate, and the Xing or VBRI header with its frame count and
// encoder mark. True when the frame is such an information frame.
bool readFirstFrame(QFile& file, qint64 offset, AudioInfo& info)
{
    // The position is set here, so earlier reads from the same file do not matter. The caller must
    // already have stored durationMs and sampleRate in info, since the estimate of the frame count
    // uses them.
    if (!file.seek(offset)) {
        return false;
    }
    // 256 bytes hold the frame header, the longest side information and the Xing fields up to the
    // encoder mark.
    const QByteArray frame = file.read(256);
    if (frame.size() < 4) {
        return false;
    }
    static const char* const emphases[] = { "None", "50/15 ms", "Reserved", "CCIT J.17" };
    // Version bits of 3 mean MPEG 1, and the layer bits count downwards. A second byte of 0xFB
    // gives version bits 3, layer 4 - 1 = 3 and, with its lowest bit set, no checksum.
    const int versionBits = (quint8(frame[1]) >> 3) & 3;
    const int layer = 4 - ((quint8(frame[1]) >> 1) & 3);
    const bool crc = (quint8(frame[1]) & 1) == 0;
    const bool mono = (quint8(frame[3]) >> 6) == 3;
    info.emphasis = QString::fromLatin1(emphases[quint8(frame[3]) & 3]);
    const int nominal = headerBitRate(versionBits, layer, quint8(frame[2]) >> 4);

    qint64 frames = -1;
    bool informationFrame = false;
    if (layer == 3) {
        // The Xing header follows the side information, whose length depends on version and
        // channel mode: 32 bytes for MPEG 1 stereo, which puts the identifier at 36.
        const int sideInfo = versionBits == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        // With a checksum the identifier may stand two bytes later, so both places are tried.
        // Without one the two positions are the same.
        for (const qsizetype at : { qsizetype(4 + sideInfo), qsizetype(4 + sideInfo + (crc ? 2 : 0)) }) {
            const QByteArray id = frame.mid(at, 4);
            if (id == "Xing" || id == "Info") {
                // LAME marks a constant bit rate with "Info".
                info.vbr = id == "Xing";
                informationFrame = true;
                // The frame count is there only if flag bit 0 is set. A frame too short to hold it
                // leaves frames at -1, which leads to the estimate below.
                if (frame.size() >= at + 12 && (bigEndian32(frame, at + 4) & 1)) {
                    frames = bigEndian32(frame, at + 8);
                }
                info.encoder = encoderMark(frame, at);
                break;
            }
        }
        // A VBRI header stands at the fixed offset 36, whatever the side information's length. Its
        // frame count takes bytes 14 to 17, hence the 18 bytes required.
        if (frame.mid(36, 4) == "VBRI" && frame.size() >= 36 + 18) {
            info.vbr = true;
            informationFrame = true;
            frames = bigEndian32(frame, 36 + 14);
        }
    }
    // For a constant rate the header's nominal value replaces the rate the caller stored. A
    // variable-rate file keeps TagLib's figure, because one frame's index says nothing about the
    // average.
    if (!info.vbr && nominal > 0) {
        info.bitRate = nominal;
    }
    // A stored count of 0 is taken as it is; only -1 means that no count was found.
    if (frames >= 0) {
        info.totalFrames = frames;
    } else {
        // Without a stored count the number is estimated from the length. Ten seconds at 44100 Hz
        // in frames of 1152 samples are 441000 / 1152 = 382.8, so 383 frames.
        const int samplesPerFrame = layer == 1 ? 384 : (layer == 3 && versionBits != 3 ? 576 : 1152);
        info.totalFrames
            = std::llround(double(info.durationMs) * info.sampleRate / (1000.0 * samplesPerFrame));
    }
    return informationFrame;
}

// The channel mode of the frame at offset, from its header bits; empty when
// there is no frame header there.
std::optional<TagLib::MPEG::Header::ChannelMode> channelModeAt(QFile& file, qint64 offset)
{
    // TagLib's frame search answers with a negative offset when it finds nothing; this turns that
    // into an empty result.
    if (offset < 0 || !file.seek(offset)) {
        return std::nullopt;
    }
    const QByteArray header = file.read(4);
    // A frame header starts with eleven set bits: the whole first byte and the top three bits of
    // the second.
    if (header.size() < 4 || quint8(header[0]) != 0xFF || (quint8(header[1]) & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    // The header's two mode bits count in the order of TagLib's enumeration.
    return static_cast<TagLib::MPEG::Header::ChannelMode>(quint8(header[3]) >> 6);
}

QString mpegVersionText(TagLib::MPEG::Header::Version version)
{
    switch (version) {
    case TagLib::MPEG::Header::Version1:
        return QStringLiteral("MPEG 1");
    case TagLib::MPEG::Header::Version2:
        return QStringLiteral("MPEG 2");
    case TagLib::MPEG::Header::Version2_5:
        return QStringLiteral("MPEG 2.5");
    }
    // A version outside the three cases gives an empty text, which the display methods pass on.
    return {};
}

QString mpegChannelText(TagLib::MPEG::Header::ChannelMode mode)
{
    switch (mode) {
    case TagLib::MPEG::Header::Stereo:
        return QStringLiteral("Stereo");
    case TagLib::MPEG::Header::JointStereo:
        return QStringLiteral("Joint Stereo");
    case TagLib::MPEG::Header::DualChannel:
        return QStringLiteral("Dual Channel");
    case TagLib::MPEG::Header::SingleChannel:
        return QStringLiteral("Mono");
    }
    return {};
}

// Only two channels are stereo: a surround WAV must not pass the stereo test.
QString channelCountText(int channels, const QString& stereoText)
{
    if (channels == 1) {
        return QStringLiteral("Mono");
    }
    if (channels == 2) {
        return stereoText;
    }
    // Also reached with a count of 0. Six channels read "6 Channels", a text in which
    // ChannelModeValue finds no stereo.
    return QString::number(channels) + QStringLiteral(" Channels");
}

QString wavFormatName(int tag)
{
    switch (tag) {
    case 0x0001:
        return QStringLiteral("PCM");
    case 0x0002:
        return QStringLiteral("Microsoft ADPCM");
    case 0x0003:
        return QStringLiteral("IEEE Float");
    case 0x0006:
        return QStringLiteral("A-Law");
    case 0x0007:
        return QStringLiteral("u-Law");
    case 0x0011:
        return QStringLiteral("IMA ADPCM");
    case 0x0055:
        return QStringLiteral("MPEG Layer 3");
    default:
        // An unlisted tag is shown in decimal: 0xFFFE becomes "Format 65534".
        return QStringLiteral("Format %1").arg(tag);
    }
}

quint32 littleEndian32(const QByteArray& bytes, qsizetype at)
{
    // RIFF stores its numbers lowest byte first, the reverse of the MPEG headers. As in
    // bigEndian32, the caller answers for the bounds.
    return quint32(quint8(bytes[at])) | (quint32(quint8(bytes[at + 1])) << 8)
        | (quint32(quint8(bytes[at + 2])) << 16) | (quint32(quint8(bytes[at + 3])) << 24);
}

quint16 littleEndian16(const QByteArray& bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

// The stream properties of a RIFF WAVE header read by hand. TagLib gives none
// for a file without samples, but its header still says what it holds: such
// a file is a song of no length. False when there is no usable format chunk.
bool readWavHeader(QFile& file, AudioInfo& info)
{
    // The file must be at its start. Nothing is written to info until all checks have passed, so a
    // failure leaves it as it was.
    const QByteArray riff = file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        return false;
    }
    std::optional<QByteArray> format;
    qint64 dataBytes = 0;
    // A header has a handful of chunks; a damaged one must not keep us reading.
    for (int chunk = 0; chunk < 64; ++chunk) {
        const QByteArray head = file.read(8);
        if (head.size() < 8) {
            break;
        }
        const QByteArray id = head.left(4);
        const quint32 size = littleEndian32(head, 4);
        if (id == "fmt ") {
            // The 16 bytes are the fields common to all formats. The test also keeps size - 16
            // below from wrapping round.
            if (size < 16) {
                return false;
            }
            format = file.read(16);
            // Skips any extension of the format chunk and the pad byte after an odd size. A chunk
            // of 18 bytes leaves 2 to skip.
            if (format->size() < 16 || !file.seek(file.pos() + (size - 16) + (size & 1))) {
                break;
            }
        } else if (id == "data") {
            // The samples that are there, whatever the header promises.
            dataBytes = std::min<qint64>(size, file.size() - file.pos());
            // The samples end the search, so the format chunk has to come before them.
            break;
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            break;
        }
    }
    // The loop can end without a format chunk or with one cut short; the fields below need all 16
    // bytes.
    if (!format || format->size() < 16) {
        return false;
    }
    const int channels = littleEndian16(*format, 2);
    const quint32 rate = littleEndian32(*format, 4);
    const quint32 byteRate = littleEndian32(*format, 8);
    // The upper limit on the rate also keeps the conversion to int below within range.
    if (channels <= 0 || rate == 0 || rate > 10'000'000) {
        return false;
    }
    info.valid = true;
    info.formatTag = littleEndian16(*format, 0);
    info.formatName = wavFormatName(info.formatTag);
    info.channels = channels;
    info.sampleRate = int(rate);
    info.bitsPerSample = littleEndian16(*format, 14);
    // Widened to 64 bits before the multiplication, as a large byte rate times 8 would overflow
    // 32. 176400 bytes per second give 1411 kbit/s.
    info.bitRate = int(qint64(byteRate) * 8 / 1000);
    info.channelMode = channelCountText(channels, QStringLiteral("Joint Stereo"));
    // 88200 bytes at 176400 per second give 500 ms. A header without samples, or with a byte rate
    // of 0, gives a length of 0 and still counts as valid.
    info.durationMs = byteRate > 0 ? dataBytes * 1000 / byteRate : 0;
    return true;
}

AudioInfo analyseMpeg(const QString& path)
{
    AudioInfo info;
    info.kind = AudioKind::Mp3;
    const QFileInfo fileInfo(path);
    if (!fileInfo.exists()) {
        info.error = QStringLiteral("The file does not exist: ") + path;
        return info;
    }
    const QString cannotRead = QStringLiteral("Can not read data from the file: ") + path;
    // Only a regular file: a named pipe would block, a device never end.
    QFile file(path);
    // The check comes before open, since opening a pipe could already block.
    if (!isReadableRegularFile(path) || !file.open(QIODevice::ReadOnly)) {
        info.error = cannotRead;
        return info;
    }
    try {
        info.fileSize = file.size();
        // Must be the first read after opening, because id3v2Size expects the file at position 0.
        // TagLib opens the file for itself and does not move this position.
        const qint64 audioStart = id3v2Size(file);
        TagLib::MPEG::File mpeg(nativeName(path).constData(), true, TagLib::AudioProperties::Average);
        if (!mpeg.isOpen()) {
            info.error = cannotRead;
            return info;
        }
        const TagLib::MPEG::Properties* props = mpeg.audioProperties();
        const long first = mpeg.firstFrameOffset();
        // Without a usable frame valid is not set and no error text is given; the file size stays
        // filled in.
        if (!props || first < 0 || props->sampleRate() <= 0) {
            return info;
        }
        info.valid = true;
        info.mpegVersion = mpegVersionText(props->version());
        info.mpegLayer = QStringLiteral("Layer ") + QString::number(props->layer());
        info.bitRate = props->bitrate();
        info.sampleRate = props->sampleRate();
        info.channels = props->channels();
        info.channelMode = mpegChannelText(props->channelMode());
        // Length and sample rate have to be stored before readFirstFrame runs, and the bit rate
        // too, as that call may replace it.
        info.durationMs = props->lengthInMilliseconds();
        // Counted from the end of the ID3v2 tag, not from the start of the file: a tag of 267
        // bytes with the first frame at 267 gives 0.
        info.firstFrameAt = first - audioStart;
        info.crcProtected = props->protectionEnabled();
        info.copyrighted = props->isCopyrighted();
        info.original = props->isOriginal();
        if (readFirstFrame(file, first, info)) {
            // An information frame is written before the music and may carry
            // another mode than the music's own frames.
            if (const auto mode = channelModeAt(file, mpeg.nextFrameOffset(first + 1))) {
                info.channelMode = mpegChannelText(*mode);
            }
        }
    } catch (const std::exception&) {
        // Starts afresh so that no half-filled values reach the caller together with the error.
        AudioInfo failed;
        failed.kind = AudioKind::Mp3;
        failed.error = cannotRead;
        return failed;
    }
    return info;
}

AudioInfo analyseWav(const QString& path)
{
    AudioInfo info;
    info.kind = AudioKind::Wav;
    const QFileInfo fileInfo(path);
    // An unreadable file is reported by valid alone; unlike the MP3 reader, this one sets no error
    // text.
    if (!isReadableRegularFile(path)) {
        return info;
    }
    info.fileSize = fileInfo.size();
    try {
        TagLib::RIFF::WAV::File wav(nativeName(path).constData(), true, TagLib::AudioProperties::Average);
        const TagLib::RIFF::WAV::Properties* props = wav.audioProperties();
        // TagLib may give no rate or channels for a file without samples, so the header is then
        // read by hand. If that fails too, info goes back with just its kind and file size.
        if (!wav.isValid() || !props || props->sampleRate() <= 0 || props->channels() <= 0) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                readWavHeader(file, info);
            }
            return info;
        }
        info.valid = true;
        info.sampleRate = props->sampleRate();
        info.channels = props->channels();
        info.bitsPerSample = props->bitsPerSample();
        info.bitRate = props->bitrate();
        info.formatTag = props->format();
        info.formatName = wavFormatName(info.formatTag);
        info.channelMode = channelCountText(info.channels, QStringLiteral("Joint Stereo"));
        // The sample count gives the exact length; TagLib's milliseconds are rounded.
        info.durationMs = props->sampleFrames() > 0
            ? std::llround(props->sampleFrames() * 1000.0 / props->sampleRate())
            : props->lengthInMilliseconds();
    } catch (const std::exception&) {
        // A damaged header leaves the values empty, as a missing one does.
        AudioInfo failed;
        failed.fileSize = info.fileSize;
        return failed;
    }
    return info;
}

} // namespace

AudioKind AudioInfo::KindOf(const QString& path)
{
    // Only the name decides, in any letter case; the content is not looked at. Any other
    // extension, or none, counts as WAV, and it is left to that reader to reject the file.
    const QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive)) {
        return AudioKind::Mp3;
    }
    if (name.endsWith(QStringLiteral(".wma"), Qt::CaseInsensitive)) {
        return AudioKind::Wma;
    }
    return AudioKind::Wav;
}

AudioInfo AudioInfo::Analyse(const QString& path)
{
    switch (KindOf(path)) {
    case AudioKind::Mp3:
        return analyseMpeg(path);
    case AudioKind::Wma:
        return ReadWmaInfo(path);
    case AudioKind::Wav:
        break;
    }
    // The WAV case leaves the switch and ends here, so every path returns a value.
    return analyseWav(path);
}

AudioInfo AudioInfo::ReadWmaInfo(const QString& path)
{
    AudioInfo info;
    info.kind = AudioKind::Wma;
    const QFileInfo fileInfo(path);
    if (!isReadableRegularFile(path)) {
        return info;
    }
    info.fileSize = fileInfo.size();
    try {
        TagLib::ASF::File asf(nativeName(path).constData(), true, TagLib::AudioProperties::Average);
        const TagLib::ASF::Properties* props = asf.audioProperties();
        // A file TagLib cannot parse keeps its kind and size but is not marked valid.
        if (!asf.isValid() || !props) {
            return info;
        }
        info.valid = true;
        info.drmProtected = props->isEncrypted();
        info.sampleRate = props->sampleRate();
        info.channels = props->channels();
        info.bitRate = props->bitrate();
        info.bitsPerSample = props->bitsPerSample();
        info.formatName = fromTagLib(props->codecName());
        info.channelMode = channelCountText(info.channels, QStringLiteral("Stereo"));
        info.durationMs = props->lengthInMilliseconds();
        // WMA tags are stored here as TagLib gives them, without CleanTagText. ReadAudioTags
        // passes them on in that form.
        if (const TagLib::Tag* tag = asf.tag()) {
            info.title = fromTagLib(tag->title());
            info.artist = fromTagLib(tag->artist());
            info.album = fromTagLib(tag->album());
            info.genre = fromTagLib(tag->genre());
        }
    } catch (const std::exception&) {
        AudioInfo failed;
        failed.kind = AudioKind::Wma;
        failed.fileSize = info.fileSize;
        return failed;
    }
    return info;
}

AudioTags AudioInfo::ReadAudioTags(const QString& path)
{
    AudioTags tags;
    const AudioKind kind = KindOf(path);
    // The general analysis supplies length and tags here. The WAV reader fills no tag fields, so
    // for a WAV file the length is what this yields.
    if (kind != AudioKind::Mp3) {
        const AudioInfo info = Analyse(path);
        if (info.valid) {
            tags.seconds = int(roundHalfEven(double(info.durationMs) / 1000.0));
            tags.title = info.title;
            tags.artist = info.artist;
            tags.album = info.album;
            tags.genre = info.genre;
        }
        return tags;
    }
    if (!QFileInfo(path).isFile()) {
        return tags;
    }
    try {
        TagLib::MPEG::File mpeg(nativeName(path).constData(), true, TagLib::AudioProperties::Average);
        const TagLib::MPEG::Properties* props = mpeg.audioProperties();
        if (!mpeg.isOpen()) {
            return tags;
        }
        // Whole seconds, cut off and not rounded as in the branch above: 2999 ms count as 2.
        tags.seconds = props && props->sampleRate() > 0 ? props->lengthInMilliseconds() / 1000 : 0;
        // The tags are asked for only if the file really has them, so a null pointer below means
        // that there is no such tag.
        const TagLib::Tag* v2 = mpeg.hasID3v2Tag() ? mpeg.ID3v2Tag() : nullptr;
        const TagLib::Tag* v1 = mpeg.hasID3v1Tag() ? mpeg.ID3v1Tag() : nullptr;
        if (v2) {
            tags.artist = CleanTagText(Trim(CleanTagText(fromTagLib(v2->artist()))));
            tags.album = Trim(fromTagLib(v2->album()));
            tags.genre = CleanTagText(fromTagLib(v2->genre()));
        }
        // ID3v1 fills gaps field by field: it is used where ID3v2 is missing or its text came out
        // empty.
        if (v1 && tags.artist.isEmpty()) {
            tags.artist = CleanTagText(fromTagLib(v1->artist()));
        }
        if (v1 && tags.album.isEmpty()) {
            tags.album = CleanTagText(fromTagLib(v1->album()));
        }
    } catch (const std::exception&) {
        // Drops whatever was already collected, the length included.
        return {};
    }
    return tags;
}

QString AudioInfo::CleanTagText(const QString& text)
{
    if (text.isEmpty()) {
        return text;
    }
    QString result;
    // Just a starting size: each replaced umlaut or sharp s adds a character, and the string grows
    // as needed.
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'?':
        // Question and exclamation marks become blanks, so that the words on either side stay
        // apart.
        case u'!':
            result += QLatin1Char(' ');
            break;
        case u'Ö':
        // Capital and small umlauts both give small letters: "Öl" becomes "oel".
        case u'ö':
            result += QStringLiteral("oe");
            break;
        case u'Ä':
        case u'ä':
            result += QStringLiteral("ae");
            break;
        case u'Ü':
        case u'ü':
            result += QStringLiteral("ue");
            break;
        case u'ß':
            result += QStringLiteral("ss");
            break;
        default:
            result += c;
        }
    }
    // Trimming comes last because marks at either end have just been turned into blanks.
    return Trim(result);
}

QString AudioInfo::SampleRateValue() const
{
    // An unknown rate gives an empty text here, while SampleRateText would show "0 Hz".
    return sampleRate > 0 ? QString::number(sampleRate) : QString();
}

QString AudioInfo::ChannelModeValue() const
{
    // Reduces the display text to a plain yes or no: "Stereo" and "Joint Stereo" both give STEREO,
    // while "Mono", "Dual Channel" and "6 Channels" give an empty text.
    return channelMode.toUpper().contains(QStringLiteral("STEREO")) ? QStringLiteral("STEREO") : QString();
}

bool AudioInfo::IsCdQuality() const
{
    // Sample rate and channel mode alone decide. Bit depth and bit rate play no part, so an MP3
    // file can pass as well.
    return SampleRateValue() == QStringLiteral("44100") && ChannelModeValue() == QStringLiteral("STEREO");
}

QString AudioInfo::FileSizeText() const
{
    return QString::number(fileSize) + QStringLiteral(" bytes");
}

QString AudioInfo::MpegTypeText() const
{
    return mpegVersion + QLatin1Char(' ') + mpegLayer;
}

QString AudioInfo::BitRateText() const
{
    const QString rate = QString::number(bitRate) + QStringLiteral(" kbit/s");
    // The mark for variable or constant rate is shown for MP3 alone, as in "VBR 192 kbit/s".
    if (kind != AudioKind::Mp3) {
        return rate;
    }
    return (vbr ? QStringLiteral("VBR ") : QStringLiteral("CBR ")) + rate;
}

QString AudioInfo::SampleRateText() const
{
    return QString::number(sampleRate) + QStringLiteral(" Hz");
}

QString AudioInfo::DurationText() const
{
    if (kind == AudioKind::Mp3) {
        // One decimal, rounded; a duration below one second has no leading zero.
        const qint64 tenths = (durationMs + 50) / 100;
        // 440 ms make 4 tenths, shown as the separator and "4"; 950 ms round up to 10 tenths and
        // show "1", the separator and "0".
        const QString whole = tenths >= 10 ? QString::number(tenths / 10) : QString();
        return whole + systemDecimalSeparator() + QString::number(tenths % 10) + QStringLiteral(" sec.");
    }
    // The other kinds show hours, minutes and seconds, with fractions cut off: 3725000 ms become
    // 1:02:05.
    const qint64 seconds = durationMs / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString AudioInfo::FirstFrameText() const
{
    // A negative value means that no frame position is known. 0 is a real position, directly
    // behind the tag, and is shown.
    return firstFrameAt >= 0 ? QString::number(firstFrameAt) + QStringLiteral(" bytes") : QString();
}

QString AudioInfo::FormatText() const
{
    return kind == AudioKind::Mp3 ? mpegVersion : formatName;
}

QString AudioInfo::FormatDetailText() const
{
    if (kind == AudioKind::Mp3) {
        return mpegLayer;
    }
    // A depth of 0 means that none is known and gives an empty text, not "0 Bit".
    return bitsPerSample > 0 ? QString::number(bitsPerSample) + QStringLiteral(" Bit") : QString();
}

} // namespace vx
