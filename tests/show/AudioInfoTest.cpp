/*
 * Runs AudioInfo against MP3, WAV and WMA files and checks the values and texts it gives for them.
 * The files are either encoded by ffmpeg with chosen options or written byte by byte, so that
 * truncated, renamed and header-only files can be tried as well. Analyse supplies the rates,
 * modes, formats and errors, ReadAudioTags the tags and whole seconds, and ReadWmaInfo the DRM
 * flag. A parameterised test covers the stream properties in one table; the single tests after it
 * cover frame details, duration texts, bad files, tag cleaning and tag sources.
 */
#include "show/AudioInfo.h"

#include "common/SysTools.h"
#include "show/AudioFixtures.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cctype>

namespace vx {
namespace {

using test::tone;

// Puts more behind options, so a case can take a shared base set and change one encoder switch:
// -joint_stereo 0 for the plain stereo MP3, -id3v2_version 0 for the MP3 without a tag.
QStringList withOptions(QStringList options, const QStringList& more)
{
    return options + more;
}

// ---------------------------------------------------------------------------
// Stream properties of files made by ffmpeg

struct FormatCase {
    // Serves as the name of the generated file and, with its punctuation replaced, as the name of
    // the test. Two rows must therefore still differ once '-' and '.' have both become '_'.
    const char* file;
    // The length asked of the encoder. It may be a fraction, which is how the rows for 2.9, 2.5
    // and 3.5 seconds test the way gridSeconds is made whole.
    double seconds;
    QStringList options;
    AudioKind kind;
    const char* sampleRateText;
    const char* channelMode; // the channel mode text shown
    const char* fChannelMode; // "STEREO" or ""
    // True in the rows with 44100 Hz and two channels, whatever the format. The sample size does
    // not count: the 8 bit WAV row expects true, while 48000 Hz stereo and 44100 Hz mono expect
    // false.
    bool cdQuality;
    // The MPEG version for MP3, "PCM" for WAV and the codec's name for WMA. The detail text below
    // it is the layer for MP3 and the sample size for the other two.
    const char* formatText;
    const char* formatDetailText;
    int gridSeconds; // ReadAudioTags
};

// Holds no state; it only binds the table rows to the test body, which fetches its row with
// GetParam().
class AudioFormatTest : public ::testing::TestWithParam<FormatCase> { };

TEST_P(AudioFormatTest, ShowsTheRatesAndModesOfTheFile)
{
    VX_REQUIRE_FFMPEG();
    const FormatCase& c = GetParam();
    const QString path = tone(QString::fromLatin1(c.file), c.seconds, c.options);
    // Without a file the checks below would all fail for a reason that has nothing to do with
    // AudioInfo, so the test ends here.
    ASSERT_FALSE(path.isEmpty());

    const AudioInfo info = AudioInfo::Analyse(path);
    EXPECT_TRUE(info.valid);
    EXPECT_TRUE(info.error.isEmpty());
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.SampleRateText(), QString::fromLatin1(c.sampleRateText));
    EXPECT_EQ(info.channelMode, QString::fromLatin1(c.channelMode));
    EXPECT_EQ(info.ChannelModeValue(), QString::fromLatin1(c.fChannelMode));
    // Ties the two accessors together: the value is the bare number, such as "44100", and the text
    // is that number with the unit.
    EXPECT_EQ(info.SampleRateValue() + QStringLiteral(" Hz"), info.SampleRateText());
    EXPECT_EQ(info.IsCdQuality(), c.cdQuality);
    EXPECT_EQ(info.FormatText(), QString::fromLatin1(c.formatText));
    EXPECT_EQ(info.FormatDetailText(), QString::fromLatin1(c.formatDetailText));
    // The expected size is taken from the disk because it depends on the encoder. QString::number
    // ignores the locale, so the text must hold plain digits without group separators.
    EXPECT_EQ(info.FileSizeText(), QString::number(QFileInfo(path).size()) + QStringLiteral(" bytes"));
    // The seconds are optional, and an empty optional equals no number, so this also fails when no
    // duration was read at all.
    EXPECT_EQ(AudioInfo::ReadAudioTags(path).seconds, c.gridSeconds);
}

// The rows mostly change one property against 44100 Hz stereo. Note the mode texts: two-channel
// WAV is expected as "Joint Stereo", WMA as "Stereo", and an MP3 as whatever its encoder options
// gave. Mono and six channels both leave ChannelModeValue empty. The 22050 Hz MP3 expects "MPEG
// 2", since that version carries the lower sample rates.
INSTANTIATE_TEST_SUITE_P(FfmpegFiles, AudioFormatTest,
    ::testing::Values(FormatCase { "cbr-44100-stereo.mp3", 3, test::mp3Options(2, 44100), AudioKind::Mp3,
                          "44100 Hz", "Joint Stereo", "STEREO", true, "MPEG 1", "Layer 3", 3 },
        FormatCase { "vbr-44100-stereo.mp3", 3, test::vbrMp3Options(), AudioKind::Mp3, "44100 Hz",
            "Joint Stereo", "STEREO", true, "MPEG 1", "Layer 3", 3 },
        FormatCase { "plain-stereo-44100.mp3", 3,
            withOptions(test::mp3Options(2, 44100), { QStringLiteral("-joint_stereo"), QStringLiteral("0") }),
            AudioKind::Mp3, "44100 Hz", "Stereo", "STEREO", true, "MPEG 1", "Layer 3", 3 },
        FormatCase { "cbr-48000-stereo.mp3", 3, test::mp3Options(2, 48000), AudioKind::Mp3, "48000 Hz",
            "Joint Stereo", "STEREO", false, "MPEG 1", "Layer 3", 3 },
        FormatCase { "cbr-22050-stereo.mp3", 3, test::mp3Options(2, 22050, QStringLiteral("64k")),
            AudioKind::Mp3, "22050 Hz", "Joint Stereo", "STEREO", false, "MPEG 2", "Layer 3", 3 },
        FormatCase { "cbr-44100-mono.mp3", 3, test::mp3Options(1, 44100, QStringLiteral("64k")),
            AudioKind::Mp3, "44100 Hz", "Mono", "", false, "MPEG 1", "Layer 3", 3 },
        // The MPEG duration is cut to whole seconds.
        FormatCase { "short.mp3", 2.9, test::mp3Options(2, 44100), AudioKind::Mp3, "44100 Hz", "Joint Stereo",
            "STEREO", true, "MPEG 1", "Layer 3", 2 },
        FormatCase { "pcm-44100-stereo.wav", 3, test::wavOptions(2, 44100), AudioKind::Wav, "44100 Hz",
            "Joint Stereo", "STEREO", true, "PCM", "16 Bit", 3 },
        FormatCase { "pcm-22050-mono.wav", 3, test::wavOptions(1, 22050), AudioKind::Wav, "22050 Hz", "Mono",
            "", false, "PCM", "16 Bit", 3 },
        FormatCase { "pcm-22050-stereo.wav", 3, test::wavOptions(2, 22050), AudioKind::Wav, "22050 Hz",
            "Joint Stereo", "STEREO", false, "PCM", "16 Bit", 3 },
        // Six channels are no stereo, however the header is laid out.
        FormatCase { "pcm-44100-6ch.wav", 3, test::wavOptions(6, 44100), AudioKind::Wav, "44100 Hz",
            "6 Channels", "", false, "PCM", "16 Bit", 3 },
        FormatCase { "u8-44100-stereo.wav", 3,
            { QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("44100"),
                QStringLiteral("-c:a"), QStringLiteral("pcm_u8") },
            AudioKind::Wav, "44100 Hz", "Joint Stereo", "STEREO", true, "PCM", "8 Bit", 3 },
        // The WAV duration is rounded, halves to the even second.
        FormatCase { "half-even-2.wav", 2.5, test::wavOptions(2, 44100), AudioKind::Wav, "44100 Hz",
            "Joint Stereo", "STEREO", true, "PCM", "16 Bit", 2 },
        FormatCase { "half-even-4.wav", 3.5, test::wavOptions(2, 44100), AudioKind::Wav, "44100 Hz",
            "Joint Stereo", "STEREO", true, "PCM", "16 Bit", 4 },
        FormatCase { "wmav2-44100-stereo.wma", 3, test::wmaOptions(), AudioKind::Wma, "44100 Hz", "Stereo",
            "STEREO", true, "Windows Media Audio V8", "16 Bit", 3 }),
    [](const ::testing::TestParamInfo<FormatCase>& param) {
        // GoogleTest takes only letters, digits and underscores in a parameterised test's name, so
        // "short.mp3" becomes "short_mp3".
        std::string name;
        for (const char* c = param.param.file; *c; ++c) {
            // isalnum is undefined for negative values, which a plain char can hold; the cast
            // keeps the argument in range.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

TEST(AudioInfoTest, TellsConstantFromVariableBitRateAndReadsTheFrameDetails)
{
    VX_REQUIRE_FFMPEG();
    const AudioInfo cbr = AudioInfo::Analyse(test::goodMp3());
    EXPECT_EQ(cbr.BitRateText(), QStringLiteral("CBR 128 kbit/s"));
    EXPECT_EQ(cbr.MpegTypeText(), QStringLiteral("MPEG 1 Layer 3"));
    // The offset is counted from the end of the ID3v2 tag, so it is 0 even though this file starts
    // with one.
    EXPECT_EQ(cbr.FirstFrameText(), QStringLiteral("0 bytes"));
    EXPECT_EQ(cbr.emphasis, QStringLiteral("None"));
    EXPECT_FALSE(cbr.crcProtected);
    // libavcodec signs its streams with "Lavc" and a version; only the part that does not change
    // with the installed ffmpeg is compared.
    EXPECT_TRUE(cbr.encoder.startsWith(QStringLiteral("Lavc"))) << cbr.encoder.toStdString();
    // 3 seconds are 115 frames of 1152 samples and a bit; the encoder's count is kept.
    EXPECT_GE(cbr.totalFrames, 115);
    EXPECT_LE(cbr.totalFrames, 118);
    // Only the whole second and the unit are fixed here. 115 frames last 3.0 seconds and 118 last
    // 3.1, and the separator between the digits depends on the system.
    EXPECT_EQ(cbr.DurationText().left(1), QStringLiteral("3"));
    EXPECT_TRUE(cbr.DurationText().endsWith(QStringLiteral(" sec.")));

    const AudioInfo vbr
        = AudioInfo::Analyse(tone(QStringLiteral("vbr-44100-stereo.mp3"), 3, test::vbrMp3Options()));
    EXPECT_TRUE(vbr.vbr);
    // The average rate of a VBR file is up to the encoder, so the test asks for the prefix and a
    // positive rate rather than a number.
    EXPECT_TRUE(vbr.BitRateText().startsWith(QStringLiteral("VBR "))) << vbr.BitRateText().toStdString();
    EXPECT_GT(vbr.bitRate, 0);
    EXPECT_EQ(vbr.FirstFrameText(), QStringLiteral("0 bytes"));

    const AudioInfo wav = AudioInfo::Analyse(test::goodWav());
    EXPECT_EQ(wav.DurationText(), QStringLiteral("0:00:03"));
    // Format tag 1 in a WAV header means uncompressed PCM.
    EXPECT_EQ(wav.formatTag, 1);
}

// Needs no files: kind and durationMs are set by hand. MP3 shows seconds with one decimal and
// never turns to minutes, so 125000 ms stays 125 seconds. A half tenth goes up: 3050 ms gives 3.1,
// although 3.05 as a double lies just below the half and plain formatting would give 3.0. WAV and
// WMA show h:mm:ss with the rest cut, so 3999 ms is still 0:00:03.
TEST(AudioInfoTest, DurationTexts)
{
    struct Case {
        AudioKind kind;
        qint64 ms;
        QString text;
    };
    // DurationText uses the system's decimal separator, so the expected texts are built with it
    // and hold under a comma locale as well as a point locale.
    const QChar sep = systemDecimalSeparator();
    const Case cases[] = {
        { AudioKind::Mp3, 3030, QStringLiteral("3") + sep + QStringLiteral("0 sec.") },
        { AudioKind::Mp3, 3050, QStringLiteral("3") + sep + QStringLiteral("1 sec.") },
        { AudioKind::Mp3, 500, sep + QStringLiteral("5 sec.") }, // no leading zero
        { AudioKind::Mp3, 125000, QStringLiteral("125") + sep + QStringLiteral("0 sec.") },
        { AudioKind::Wav, 3999, QStringLiteral("0:00:03") },
        { AudioKind::Wav, 3661000, QStringLiteral("1:01:01") },
        { AudioKind::Wma, 600000, QStringLiteral("0:10:00") },
    };
    for (const Case& c : cases) {
        AudioInfo info;
        info.kind = c.kind;
        info.durationMs = c.ms;
        EXPECT_EQ(info.DurationText(), c.text) << c.ms;
    }
}

// ---------------------------------------------------------------------------
// Files that are not what their name says

TEST(AudioInfoTest, MissingAndUnreadableFiles)
{
    // File names are appended straight to dir here and in the tests below, which relies on
    // freshDir returning a path that ends in a slash.
    const QString dir = test::freshDir(QStringLiteral("audio-missing"));
    const AudioInfo mp3 = AudioInfo::Analyse(dir + QStringLiteral("gone.mp3"));
    EXPECT_FALSE(mp3.valid);
    EXPECT_EQ(mp3.error, QStringLiteral("The file does not exist: ") + dir + QStringLiteral("gone.mp3"));
    // Empty means that no frame was found, which differs from "0 bytes", a frame right at the
    // start.
    EXPECT_TRUE(mp3.FirstFrameText().isEmpty());

    // A folder named like a music file cannot be read.
    QDir().mkpath(dir + QStringLiteral("folder.mp3"));
    // The folder passes the check for existence and fails only at reading, so it gets the second
    // message instead of "does not exist".
    EXPECT_EQ(AudioInfo::Analyse(dir + QStringLiteral("folder.mp3")).error,
        QStringLiteral("Can not read data from the file: ") + dir + QStringLiteral("folder.mp3"));

    // The WAV reader says nothing; its values simply stay empty.
    const AudioInfo wav = AudioInfo::Analyse(dir + QStringLiteral("gone.wav"));
    EXPECT_FALSE(wav.valid);
    EXPECT_TRUE(wav.error.isEmpty());
    EXPECT_TRUE(wav.SampleRateValue().isEmpty());
    // No value means the length is unknown. A WAV that holds only its header gives 0 instead, so
    // callers can tell the two apart.
    EXPECT_FALSE(AudioInfo::ReadAudioTags(dir + QStringLiteral("gone.wav")).seconds.has_value());
}

TEST(AudioInfoTest, RenamedAndTruncatedFilesAreNoAudio)
{
    VX_REQUIRE_FFMPEG();
    const QString dir = test::freshDir(QStringLiteral("audio-bad"));
    QByteArray text;
    // Makes 200 * 30 = 6000 bytes, so the letter is not turned down merely for being shorter than
    // a header.
    for (int i = 0; i < 200; ++i) {
        text += "This is a letter, not a song.\n";
    }
    // Intact files are the raw material for the cut and renamed cases. cut.mp3 keeps the tag and
    // 100 bytes, less than one frame: at 128 kbit/s and 44100 Hz a frame takes 144 * 128000 /
    // 44100 = 417 bytes. cut.wav ends inside its format chunk. The last two cases are whole audio
    // files under the wrong extension, and being playable under another name does not make them
    // valid.
    const QByteArray mp3 = test::fileBytes(test::goodMp3());
    const QByteArray wav = test::fileBytes(test::goodWav());
    const QByteArray wma = test::fileBytes(test::goodWma());
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "letter.mp3", text },
        { "letter.wav", text },
        { "letter.wma", text },
        { "cut.mp3", mp3.left(test::id3v2Length(mp3) + 100) },
        { "cut.wav", wav.left(30) },
        { "cut.wma", wma.left(200) },
        { "empty.mp3", QByteArray() },
        { "wave-as.mp3", wav },
        { "mpeg-as.wav", mp3 },
    };
    for (const auto& c : cases) {
        const QString path = dir + QString::fromLatin1(c.name);
        test::writeBytes(path, c.bytes);
        const AudioInfo info = AudioInfo::Analyse(path);
        EXPECT_FALSE(info.valid) << c.name;
        // These files exist and can be read, so no error text is set; valid alone says that they
        // are no audio.
        EXPECT_TRUE(info.error.isEmpty()) << c.name;
        // The 30 bytes of cut.wav still include the channel count and the sample rate, but values
        // from a broken header must not add up to CD quality.
        EXPECT_FALSE(info.IsCdQuality()) << c.name;
        EXPECT_TRUE(info.FirstFrameText().isEmpty()) << c.name;
    }
}

// A WAV file that holds its header but not one sample is a song of no
// length: its header says what it is, and the dialog and the grid say so.
TEST(AudioInfoTest, AWavHoldingOnlyItsHeaderIsASongOfNoLength)
{
    const QString dir = test::freshDir(QStringLiteral("audio-header-only"));
    const struct {
        const char* name;
        int channels;
        int rate;
        const char* sampleRateText;
        const char* channelMode;
        bool cdQuality;
    } cases[] = {
        { "stereo.wav", 2, 44100, "44100 Hz", "Joint Stereo", true },
        { "mono.wav", 1, 44100, "44100 Hz", "Mono", false },
        { "low.wav", 2, 22050, "22050 Hz", "Joint Stereo", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QString::fromLatin1(c.name);
        // The header is built in memory, which is why this test does not ask for ffmpeg.
        test::writeBytes(path, test::headerOnlyWav(c.channels, c.rate));
        const AudioInfo info = AudioInfo::Analyse(path);
        EXPECT_TRUE(info.valid);
        EXPECT_EQ(info.kind, AudioKind::Wav);
        EXPECT_EQ(info.SampleRateText(), QString::fromLatin1(c.sampleRateText));
        EXPECT_EQ(info.channelMode, QString::fromLatin1(c.channelMode));
        EXPECT_EQ(info.IsCdQuality(), c.cdQuality);
        EXPECT_EQ(info.DurationText(), QStringLiteral("0:00:00"));
        EXPECT_EQ(info.FormatText(), QStringLiteral("PCM"));
        EXPECT_EQ(info.FormatDetailText(), QStringLiteral("16 Bit"));
        // 12 bytes of RIFF header, 24 of format chunk and 8 for the head of the empty data chunk.
        EXPECT_EQ(info.FileSizeText(), QStringLiteral("44 bytes"));
        EXPECT_EQ(AudioInfo::ReadAudioTags(path).seconds, 0);
    }
}

TEST(AudioInfoTest, FirstFrameIsCountedFromTheEndOfTheTag)
{
    VX_REQUIRE_FFMPEG();
    const QString dir = test::freshDir(QStringLiteral("audio-offset"));
    const QByteArray mp3 = test::fileBytes(test::goodMp3());
    // With no tag in front, an offset counted from the start of the file would pass too, and the
    // test would prove nothing.
    ASSERT_GT(test::id3v2Length(mp3), 0);

    // The first frame now lies at the tag's length plus 100 in the file, yet the text must say
    // 100.
    test::writeBytes(dir + QStringLiteral("gap.mp3"), test::withGapBeforeFirstFrame(mp3, 100));
    EXPECT_EQ(
        AudioInfo::Analyse(dir + QStringLiteral("gap.mp3")).FirstFrameText(), QStringLiteral("100 bytes"));

    // Without an ID3v2 tag the first frame starts the file.
    const QString bare = tone(QStringLiteral("no-id3.mp3"), 3,
        withOptions(test::mp3Options(2, 44100), { QStringLiteral("-id3v2_version"), QStringLiteral("0") }));
    // Makes sure that ffmpeg really left the tag out; otherwise the next check would only repeat
    // the case of a tagged file.
    ASSERT_FALSE(test::fileBytes(bare).startsWith("ID3"));
    EXPECT_EQ(AudioInfo::Analyse(bare).FirstFrameText(), QStringLiteral("0 bytes"));
}

// ---------------------------------------------------------------------------
// Tags and DRM

TEST(AudioInfoTest, CleanTagText)
{
    // Umlauts and ß become two letters, always in lower case, so "Ä" gives "ae" and not "Ae". '?'
    // and '!' each turn into a space and then the ends are trimmed: "Who? Me!" becomes "Who  Me"
    // with two spaces inside, and "?!" becomes empty. Other accented letters, as in "Café", stay.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        { QString(), QString() },
        { QStringLiteral("Grüße!"), QStringLiteral("Gruesse") },
        { QStringLiteral("ÄÖÜäöüß"), QStringLiteral("aeoeueaeoeuess") },
        { QStringLiteral("  Who? Me!  "), QStringLiteral("Who  Me") },
        { QStringLiteral("?!"), QString() },
        { QStringLiteral("Café"), QStringLiteral("Café") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AudioInfo::CleanTagText(c.in), c.out) << c.in.toStdString();
    }
}

TEST(AudioInfoTest, Mp3TagsComeFromId3v2ThenId3v1AndNeverGiveATitle)
{
    VX_REQUIRE_FFMPEG();
    // Gives the two arguments ffmpeg expects for one tag, for example "-metadata" and "artist=Who?
    // Me!". No shell is quoted for here, so spaces and marks go in as they are.
    auto metadata = [](const QString& key, const QString& value) {
        return QStringList { QStringLiteral("-metadata"), key + QLatin1Char('=') + value };
    };
    const QString tagged = tone(QStringLiteral("tagged-v2.mp3"), 1,
        test::mp3Options(2, 44100) + metadata(QStringLiteral("title"), QStringLiteral("The Song"))
            + metadata(QStringLiteral("artist"), QStringLiteral("Grüße!"))
            + metadata(QStringLiteral("album"), QStringLiteral("  Best Of  "))
            + metadata(QStringLiteral("genre"), QStringLiteral("Rock?")));
    const AudioTags v2 = AudioInfo::ReadAudioTags(tagged);
    EXPECT_EQ(v2.artist, QStringLiteral("Gruesse"));
    EXPECT_EQ(v2.album, QStringLiteral("Best Of"));
    EXPECT_EQ(v2.genre, QStringLiteral("Rock"));
    // A title was written to this file, so an empty one shows that it is passed over on purpose
    // and not just missing.
    EXPECT_TRUE(v2.title.isEmpty());
    EXPECT_EQ(v2.seconds, 1);

    // Both tags, then the ID3v2 tag cut off.
    const QByteArray both = test::fileBytes(tone(QStringLiteral("tagged-v1.mp3"), 1,
        test::mp3Options(2, 44100) + QStringList { QStringLiteral("-write_id3v1"), QStringLiteral("1") }
            + metadata(QStringLiteral("artist"), QStringLiteral("Who? Me!"))
            + metadata(QStringLiteral("album"), QStringLiteral("Live!"))
            + metadata(QStringLiteral("genre"), QStringLiteral("Pop"))));
    const QString v1Only = test::freshDir(QStringLiteral("audio-v1")) + QStringLiteral("v1.mp3");
    // Dropping the leading ID3v2 tag leaves the audio and the ID3v1 tag, so the values read next
    // can only come from the latter.
    test::writeBytes(v1Only, both.mid(test::id3v2Length(both)));
    // An ID3v1 tag is the last 128 bytes of a file and starts with "TAG". Checking for it keeps a
    // missing tag from looking like a reading error.
    ASSERT_TRUE(test::fileBytes(v1Only).right(128).startsWith("TAG"));
    const AudioTags v1 = AudioInfo::ReadAudioTags(v1Only);
    // ID3v1 text goes through the same cleaning as ID3v2 text, hence the two spaces.
    EXPECT_EQ(v1.artist, QStringLiteral("Who  Me"));
    EXPECT_EQ(v1.album, QStringLiteral("Live"));
    EXPECT_TRUE(v1.genre.isEmpty()); // the genre is only taken from ID3v2
    EXPECT_TRUE(v1.title.isEmpty());
}

TEST(AudioInfoTest, WmaTagsAndDrm)
{
    VX_REQUIRE_FFMPEG();
    const QString tagged = tone(QStringLiteral("tagged.wma"), 2,
        test::wmaOptions()
            + QStringList { QStringLiteral("-metadata"), QStringLiteral("title=Night Song"),
                QStringLiteral("-metadata"), QStringLiteral("artist=Ärzte"), QStringLiteral("-metadata"),
                QStringLiteral("album=Nights"), QStringLiteral("-metadata"), QStringLiteral("genre=Jazz") });
    const AudioTags tags = AudioInfo::ReadAudioTags(tagged);
    // Unlike MP3, WMA does supply a title.
    EXPECT_EQ(tags.title, QStringLiteral("Night Song"));
    EXPECT_EQ(tags.artist, QStringLiteral("Ärzte")); // WMA tags are taken as they are
    EXPECT_EQ(tags.album, QStringLiteral("Nights"));
    EXPECT_EQ(tags.genre, QStringLiteral("Jazz"));
    EXPECT_EQ(tags.seconds, 2);
    // The same file before it is altered, so that the flag found below can only come from the
    // encryption entry.
    EXPECT_FALSE(AudioInfo::ReadWmaInfo(tagged).drmProtected);

    const QString dir = test::freshDir(QStringLiteral("audio-drm"));
    test::writeBytes(
        dir + QStringLiteral("locked.wma"), test::withContentEncryption(test::fileBytes(tagged)));
    const AudioInfo locked = AudioInfo::ReadWmaInfo(dir + QStringLiteral("locked.wma"));
    // A protected file still counts as valid; whoever wants to turn it down has to ask
    // drmProtected as well.
    EXPECT_TRUE(locked.valid);
    EXPECT_TRUE(locked.drmProtected);
}

} // namespace
} // namespace vx
