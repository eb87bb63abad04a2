/*
 * Encodes small generated slide shows into real video files and checks what a reader finds in
 * them. Most tests follow one path: a fresh folder gets a job and numbered JPEG frames, the
 * encoder runs on them, and the written file is probed for container, codecs, size, rate, packets
 * and sound. The job is the shared state, since the same object that starts a run also yields the
 * final, temporary and joined-music paths to look for afterwards. Frames must therefore be written
 * into the job's work folder before the encoder starts. Other tests cover failures, cancelling,
 * and the separate AVI writer.
 */
#include "video/EncodingBackends.h"

#include "show/AudioFixtures.h"
#include "support/TestEnv.h"
#include "video/TargetPresets.h"
#include "video/VideoProbe.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vx {
namespace {

using test::Probe;
using test::probe;

// A work folder with key frames 0..keys-1 and `transitions` transition frames
// after every key frame but the last, each a different colour.
void makeFrames(const QString& folder, int width, int height, int keys, int transitions, bool hyphen = false)
{
    // The counter runs on through key and transition frames alike, so neighbouring pictures differ
    // in hue. The step of 47 degrees gives 0, 47, 94 and so on, and the ninth picture wraps to 376
    // % 360 = 16.
    int colour = 0;
    // Returns void because ASSERT_TRUE needs that. A failed save is recorded as a fatal failure
    // but leaves only this lambda, not makeFrames.
    const auto save = [&](const QString& name) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((colour * 47) % 360, 200, 220));
        QPainter painter(&image);
        painter.fillRect(width / 4, height / 4, width / 2, height / 2, Qt::white);
        painter.end();
        ++colour;
        ASSERT_TRUE(image.save(QDir(folder).filePath(name), "JPEG", 90));
    };
    // With 3 keys and 3 transitions this writes 3 + 2 * 3 = 9 files, in the order in which the
    // video shows them.
    for (int k = 0; k < keys; ++k) {
        // Zero padding to four digits keeps name order equal to show order: key 1 becomes
        // inp0001000Key.jpg, and the second transition after key 0 becomes inp0000002.jpg, or
        // inp0000-002.jpg with the hyphen.
        const QString index = QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
        save(QStringLiteral("inp") + index + QStringLiteral("000Key.jpg"));
        if (k + 1 < keys) {
            for (int t = 1; t <= transitions; ++t) {
                save(QStringLiteral("inp") + index + (hyphen ? QStringLiteral("-") : QString())
                    + QStringLiteral("%1.jpg").arg(t, 3, 10, QLatin1Char('0')));
            }
        }
    }
}

// One row of the target table: the job's input first, then what the probe must find. Rows are
// filled by position, so a new field belongs at the end with a default, or every row has to be
// changed.
struct TargetCase {
    const char* target;
    bool ntsc;
    int width; // the rendered frame size
    int height;
    // Only the 3GP rows choose a size here, 2 with 176 x 144 frames and 3 with 128 x 96; the
    // others pass -1.
    int threeGpIndex;
    const char* container; // libavformat's demuxer name
    const char* videoCodec;
    const char* audioCodec;
    // Can differ from the rendered size: the NTSC DVD row renders 704 x 576 and expects 704 x 480,
    // and the iPad row goes from 720 x 576 to 640 x 480.
    int encodedWidth;
    int encodedHeight;
    // The rate is kept as a fraction because 30000/1001 has no exact decimal form.
    int rateNum;
    int rateDen;
    int sampleRate;
    int channels;
    // What players take from the written file: the display aspect (0 =
    // square pixels), the MPEG sequence header's aspect code (-1 = not an
    // MPEG stream), the sound's bit rate at a chosen 320 kbit/s (0 = not
    // checked).
    double displayAspect = 0;
    int mpegAspectCode = -1;
    long long audioBitRate = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TargetCase. Without it, a failing row would be shown as raw bytes.
void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.target << (c.ntsc ? " NTSC" : " PAL");
}

// Holds no state; it only ties the test below to its table of rows.
class EncodeTargets : public ::testing::TestWithParam<TargetCase> { };

// Key frame 0 (1 s), two pictures of 1 s, three transition frames between
// neighbours (3.24 s at PAL), and 5 s of music, cut at the video's end.
TEST_P(EncodeTargets, WritesTheTargetsStreams)
{
    VX_REQUIRE_FFMPEG();
    const TargetCase& c = GetParam();
    // The norm is part of the name, so the PAL and NTSC rows of one target do not share a folder.
    const QString root = test::freshDir(QStringLiteral("encode-") + QLatin1String(c.target)
        + (c.ntsc ? QStringLiteral("-ntsc") : QStringLiteral("-pal")));
    EncodeJob job;
    job.targetName = QLatin1String(c.target);
    job.ntsc = c.ntsc;
    job.frameWidth = c.width;
    job.frameHeight = c.height;
    job.threeGpSizeIndex = c.threeGpIndex;
    job.outputFolder = root;
    // The work folder lies inside the output folder. Checks that list only files there do not see
    // it.
    job.workFolder = root + QStringLiteral("/encoder");
    QDir().mkpath(job.workFolder);
    job.showTitle = QStringLiteral("Test Show");
    // Two cells serve three key frames: the start frame has no cell of its own and stands for 1 s.
    job.pictureTimeCells = { QStringLiteral("1 sec"), QStringLiteral("1 sec") };
    job.audioBitrateKbps = 320;
    // Longer than every video in the table, so the sound has to be cut for the length checks at
    // the end to hold.
    const QString music = test::tone(QStringLiteral("encode-5s.mp3"), 5.0, test::mp3Options(2, 44100));
    ASSERT_FALSE(music.isEmpty());
    job.audioFiles = { music };
    makeFrames(job.workFolder, c.width, c.height, 3, 3);

    // Built here as well to know the expected frame count. At 25 frames per second it is 3 * 25
    // held frames plus 2 * 3 transitions, 81 in all.
    const QStringList frames = BuildFrameList(job);
    QStringList memo;
    int lastDone = 0;
    int lastTotal = 0;
    EncodeCallbacks callbacks;
    callbacks.memo = [&](const QString& line) { memo << line; };
    // Keeps only the latest report, so the checks below cover the final state and not the steps
    // before it.
    callbacks.progress = [&](int done, int total) {
        lastDone = done;
        lastTotal = total;
    };
    const EncodeResult result = BuildFrameListAndEncodeSync(job, callbacks);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.outputPath, OutputFilePath(job));
    EXPECT_EQ(lastDone, frames.size());
    EXPECT_EQ(lastTotal, frames.size());
    EXPECT_TRUE(memo.contains(QStringLiteral("Video Finalized!")));
    // Both intermediate files must be gone after a success too, not just after a failure.
    EXPECT_FALSE(QFileInfo::exists(JoinedMusicPath(job)));
    EXPECT_FALSE(QFileInfo::exists(TemporaryOutputPath(job)));

    const Probe p = probe(result.outputPath);
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.container.toStdString(), c.container);
    EXPECT_EQ(p.videoCodec.toStdString(), c.videoCodec);
    EXPECT_EQ(p.width, c.encodedWidth);
    EXPECT_EQ(p.height, c.encodedHeight);
    // Compares the values of the fractions, so an unreduced 50/2 would still match 25/1.
    EXPECT_EQ(av_cmp_q(p.rate, AVRational { c.rateNum, c.rateDen }), 0) << p.rate.num << "/" << p.rate.den;
    const double frameSeconds = static_cast<double>(c.rateDen) / c.rateNum;
    const double expected = frames.size() * frameSeconds;
    // One frame of slack, plus a little for floating-point rounding. For 81 frames at 25 per
    // second that is 3.24 s, give or take 0.04 s.
    EXPECT_NEAR(p.videoSeconds, expected, frameSeconds + 1e-6);
    ASSERT_TRUE(p.hasAudio);
    EXPECT_EQ(p.audioCodec.toStdString(), c.audioCodec);
    EXPECT_EQ(p.sampleRate, c.sampleRate);
    EXPECT_EQ(p.channels, c.channels);
    // The allowed 3 % is 4800 bit/s at the 160000 expected of the iPod.
    if (c.audioBitRate > 0) {
        // AAC's measured average may stray a little from its nominal rate.
        EXPECT_NEAR(double(p.audioBitRate), double(c.audioBitRate), c.audioBitRate * 0.03);
    }
    // A 720 x 576 frame reaches 4:3 with 16:15 pixels: 720 * 16 / 15 = 768, and 768 / 576 = 1.333.
    if (c.displayAspect > 0) {
        // Disc players show the whole frame at 4:3 on their non-square pixels.
        EXPECT_NEAR(test::displayAspect(p), c.displayAspect, 0.01)
            << p.sampleAspect.num << ":" << p.sampleAspect.den;
    } else {
        // A numerator of 0 is FFmpeg's way of saying that the pixel shape is unknown. It counts as
        // square here and needs its own test, since it does not compare equal to 1:1.
        EXPECT_TRUE(p.sampleAspect.num == 0 || av_cmp_q(p.sampleAspect, AVRational { 1, 1 }) == 0)
            << p.sampleAspect.num << ":" << p.sampleAspect.den;
    }
    if (c.mpegAspectCode >= 0) {
        EXPECT_EQ(test::mpegAspectCode(result.outputPath), c.mpegAspectCode);
    }
    // The music is cut at the video's end (within one audio frame of ~0.13 s at 8000 Hz).
    EXPECT_GT(p.audioSeconds, expected - 0.2);
    // This upper bound proves the cut: for a video of 3.24 s the 5 s tone must end before 3.44 s.
    EXPECT_LT(p.audioSeconds, expected + 0.2);
}

// The demuxer name lists a whole family of formats, so the MP4, 3GP, PSP, iPod and iPad rows share
// it and are told apart by their streams. MPEG-1 aspect codes describe the pixel shape, hence 8
// for PAL and 12 for NTSC, while MPEG-2 code 2 means a 4:3 picture under both norms. The iPod and
// iPad rows spell out 0 and -1 only to reach the bit rate behind them.
INSTANTIATE_TEST_SUITE_P(AllTargets, EncodeTargets,
    ::testing::Values(TargetCase { "VCD", false, 352, 288, -1, "mpeg", "mpeg1video", "mp2", 352, 288, 25, 1,
                          44100, 2, 4.0 / 3, 8, 224000 },
        TargetCase { "VCD", true, 352, 240, -1, "mpeg", "mpeg1video", "mp2", 352, 240, 30000, 1001, 44100, 2,
            4.0 / 3, 12, 224000 },
        TargetCase { "SVCD", false, 480, 576, -1, "mpeg", "mpeg2video", "mp2", 480, 576, 25, 1, 44100, 2,
            4.0 / 3, 2, 224000 },
        TargetCase { "DVD", false, 720, 576, -1, "mpeg", "mpeg2video", "ac3", 720, 576, 25, 1, 48000, 2,
            4.0 / 3, 2, 320000 },
        TargetCase { "DVD", true, 704, 576, -1, "mpeg", "mpeg2video", "ac3", 704, 480, 30000, 1001, 48000, 2,
            4.0 / 3, 2, 320000 },
        TargetCase { "DIVX4", false, 320, 240, -1, "avi", "mpeg4", "mp3", 320, 240, 25, 1, 44100, 2 },
        TargetCase { "FLV", false, 320, 240, -1, "flv", "flv1", "mp3", 320, 240, 25, 1, 44100, 2 },
        TargetCase { "SWF", false, 320, 240, -1, "swf", "flv1", "mp3", 320, 240, 25, 1, 44100, 2 },
        TargetCase {
            "MP4", false, 320, 240, -1, "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 320, 240, 25, 1, 44100, 2 },
        TargetCase {
            "MP4", true, 320, 240, -1, "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 320, 240, 30, 1, 44100, 2 },
        TargetCase { "WMV", false, 320, 240, -1, "asf", "wmv2", "wmav2", 320, 240, 25, 1, 44100, 2 },
        TargetCase {
            "3GP", false, 176, 144, 2, "mov,mp4,m4a,3gp,3g2,mj2", "h263", "aac", 176, 144, 25, 1, 8000, 1 },
        TargetCase {
            "3GP", false, 128, 96, 3, "mov,mp4,m4a,3gp,3g2,mj2", "h263", "aac", 128, 96, 15, 1, 8000, 1 },
        TargetCase { "PSP", false, 480, 272, -1, "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac", 480, 272, 15000,
            1001, 24000, 2 },
        TargetCase { "IPOD", false, 320, 240, -1, "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac", 320, 240, 25, 1,
            44100, 2, 0, -1, 160000 },
        TargetCase { "IPAD", false, 720, 576, -1, "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac", 640, 480, 25, 1,
            44100, 2, 0, -1, 160000 }));

// The sound's bit rate for the chosen list rate: DVD sound takes the
// nearest AC-3 rate up to the 448 kbit/s of DVD-Video, iPod and iPad sound
// stays within their 160 kbit/s, the video CDs keep their fixed rate.
TEST(EncodeSound, BitRateWithinWhatThePlayerTakes)
{
    // The odd DVD choices show the rounding: 100 lies nearer to 96 than to 112, and 150 nearer to
    // 160 than to 128. A choice of 8 rises to the lowest AC-3 rate of 32, and 640 stops at 448.
    // The 3GP row ignores the chosen 320.
    struct Case {
        const char* target;
        int chosenKbps;
        long long bitRate;
    } cases[] = {
        { "DVD", 96, 96000 },
        { "DVD", 128, 128000 },
        { "DVD", 320, 320000 },
        { "DVD", 100, 96000 },
        { "DVD", 150, 160000 },
        { "DVD", 8, 32000 },
        { "DVD", 640, 448000 },
        { "IPOD", 128, 128000 },
        { "IPOD", 192, 160000 },
        { "IPAD", 320, 160000 },
        { "MP4", 320, 320000 },
        { "VCD", 96, 224000 },
        { "SVCD", 320, 224000 },
        { "3GP", 320, 12200 },
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows run inside one test.
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.chosenKbps));
        const TargetPreset* preset = FindTargetPreset(QLatin1String(c.target));
        // Stops the test here, because the next line dereferences the pointer.
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(PresetAudioBitRate(*preset, c.chosenKbps), c.bitRate);
    }
}

// Prepares a job with fresh folders but without frames, picture times or music. Callers add those,
// and must write the frames with the job's own width and height before encoding.
EncodeJob smallJob(const QString& name, const QString& target)
{
    const QString root = test::freshDir(name);
    EncodeJob job;
    job.targetName = target;
    job.frameWidth = 160;
    job.frameHeight = 128;
    job.outputFolder = root;
    job.workFolder = root + QStringLiteral("/encoder");
    QDir().mkpath(job.workFolder);
    job.showTitle = QStringLiteral("Small");
    return job;
}

// Without music: no temp.mp3, no sound stream. Two music files of other
// formats are joined in order into the sound.
TEST(EncodeMusic, SilentShowAndJoinedMusic)
{
    VX_REQUIRE_FFMPEG();
    EncodeJob job = smallJob(QStringLiteral("encode-silent"), QStringLiteral("MP4"));
    job.pictureTimeCells = { QStringLiteral("1 sec") };
    makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 2);
    // Runs with no callbacks set, so the encoder has to work without a listener.
    EncodeResult result = BuildFrameListAndEncodeSync(job, {});
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    Probe p = probe(result.outputPath);
    EXPECT_FALSE(p.hasAudio);
    // Two key frames of 25 pictures each and two transitions: 25 + 2 + 25 = 52.
    EXPECT_EQ(p.videoPackets, 52);

    // The inputs differ in format, channels and sample rate, and neither has the 44100 Hz expected
    // of the joined file, so both must be converted.
    const QString wav = test::tone(QStringLiteral("encode-1s-mono.wav"), 1.0, test::wavOptions(1, 22050));
    const QString mp3 = test::tone(QStringLiteral("encode-1.5s.mp3"), 1.5, test::mp3Options(2, 48000));
    ASSERT_FALSE(wav.isEmpty());
    ASSERT_FALSE(mp3.isEmpty());
    const QString joined = job.workFolder + QStringLiteral("/joined.mp3");
    QString error;
    QList<int> started;
    ASSERT_TRUE(JoinMusicToMp3({ wav, mp3 }, joined, 128, &error, [&](int i) { started << i; }))
        << error.toStdString();
    // Each input is announced by its index, once and in list order.
    EXPECT_EQ(started, (QList<int> { 0, 1 }));
    p = probe(joined);
    EXPECT_EQ(p.audioCodec, QStringLiteral("mp3"));
    EXPECT_EQ(p.sampleRate, 44100);
    EXPECT_EQ(p.channels, 2);
    // 1.0 s and 1.5 s played one after the other; the slack leaves room for the padding of MP3
    // frames.
    EXPECT_NEAR(p.audioSeconds, 2.5, 0.1);

    // An unreadable music file fails the join and leaves nothing behind.
    QFile bad(job.workFolder + QStringLiteral("/bad.mp3"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not music at all");
    bad.close();
    // The readable WAV comes first, so the failure lies in the second input. The target path still
    // holds the result of the successful join, and the failed one must not leave that behind
    // either.
    EXPECT_FALSE(JoinMusicToMp3({ wav, bad.fileName() }, joined, 128, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(joined));
}

// A frame file that cannot be read is logged and the previous picture is
// shown in its place; the video keeps its length. An older video of the same
// name is replaced.
TEST(EncodeFrames, UnreadableFrameKeepsThePreviousPicture)
{
    EncodeJob job = smallJob(QStringLiteral("encode-unreadable"), QStringLiteral("DIVX4"));
    job.pictureTimeCells = { QStringLiteral("1 sec") };
    makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 3);
    // The second of the three transitions after key frame 0, so there is a good picture before it
    // to repeat.
    const QString broken = job.workFolder + QStringLiteral("/inp0000002.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("no picture");
    file.close();
    // Occupies the final name beforehand. The packet count at the end can only come from a new
    // video.
    QFile older(OutputFilePath(job));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older video");
    older.close();
    QStringList errors;
    EncodeCallbacks callbacks;
    callbacks.errorLog = [&](const QString& line) { errors << line; };
    const EncodeResult result = BuildFrameListAndEncodeSync(job, callbacks);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Comparing the whole list also proves that no other frame was logged.
    EXPECT_EQ(
        errors, QStringList { QStringLiteral("LoadFileException(DVDForm.FIAReadFrameCanvas-0): ") + broken });
    const Probe p = probe(result.outputPath);
    // The broken frame still counts as one of the three transitions, which gives 53.
    EXPECT_EQ(p.videoPackets, 25 + 3 + 25);
}

// Failures are reported as failures and leave no video (neither under the
// final nor the temporary name) and no joined music.
TEST(EncodeErrors, FailuresLeaveNoFiles)
{
    VX_REQUIRE_FFMPEG();
    const QString music = test::tone(QStringLiteral("encode-3s.mp3"), 3.0, test::mp3Options(2, 44100));
    {
        // The output folder is a file: nothing can be written there.
        EncodeJob job = smallJob(QStringLiteral("encode-unwritable"), QStringLiteral("MP4"));
        makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 1);
        job.audioFiles = { music };
        // A plain file in the folder's place stops writing for every user, whereas a
        // write-protected folder would not hold back an administrator account.
        QFile blocker(job.outputFolder + QStringLiteral("/blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        job.outputFolder = blocker.fileName();
        QStringList memo;
        EncodeCallbacks callbacks;
        callbacks.memo = [&](const QString& line) { memo << line; };
        const EncodeResult result = BuildFrameListAndEncodeSync(job, callbacks);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.cancelled);
        EXPECT_FALSE(result.message.isEmpty());
        // The failure must be announced exactly once, however many steps notice it.
        EXPECT_TRUE(memo.filter(QStringLiteral("***Cannot convert, error: ")).size() == 1);
        EXPECT_FALSE(QFileInfo::exists(JoinedMusicPath(job)));
    }
    {
        // H.263 refuses a frame size outside its five: the encoder's error ends the run.
        EncodeJob job = smallJob(QStringLiteral("encode-badsize"), QStringLiteral("3GP"));
        // This index goes with 176 x 144 in the target table, but the frames here are 160 x 128.
        job.threeGpSizeIndex = 2;
        makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 1);
        job.audioFiles = { music };
        const EncodeResult result = BuildFrameListAndEncodeSync(job, {});
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(OutputFilePath(job)));
        EXPECT_FALSE(QFileInfo::exists(TemporaryOutputPath(job)));
        EXPECT_FALSE(QFileInfo::exists(JoinedMusicPath(job)));
        // Lists files only, so the encoder subfolder does not count; no file under any other name
        // may remain either.
        EXPECT_TRUE(QDir(job.outputFolder).entryList(QDir::Files).isEmpty());
    }
    {
        // No frames at all, and an unreadable music file.
        EncodeJob job = smallJob(QStringLiteral("encode-empty"), QStringLiteral("MP4"));
        // Must run before makeFrames, while the work folder is still empty. The second run then
        // has frames, which leaves the missing music as its only reason to fail.
        EXPECT_FALSE(BuildFrameListAndEncodeSync(job, {}).ok);
        makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 1);
        job.audioFiles = { job.workFolder + QStringLiteral("/missing.mp3") };
        QStringList memo;
        EncodeCallbacks callbacks;
        callbacks.memo = [&](const QString& line) { memo << line; };
        EXPECT_FALSE(BuildFrameListAndEncodeSync(job, callbacks).ok);
        EXPECT_EQ(memo.filter(QStringLiteral("***Audio open error: ")).size(), 1);
        EXPECT_TRUE(QDir(job.outputFolder).entryList(QDir::Files).isEmpty());
    }
}

// The threaded encoder: a run that ends normally, and one cancelled midway
// that leaves no file behind.
TEST(EncodeWorker, FinishesAndCancels)
{
    VX_REQUIRE_FFMPEG();
    EncodeJob job = smallJob(QStringLiteral("encode-worker"), QStringLiteral("DIVX4"));
    job.pictureTimeCells = { QStringLiteral("1 sec") };
    makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 1);
    VideoEncoder encoder;
    // The spies are attached before the start so that no early signal is missed. The arguments of
    // finished are read below as success, cancelled, message and output path.
    QSignalSpy finished(&encoder, &VideoEncoder::finished);
    QSignalSpy progress(&encoder, &VideoEncoder::progress);
    ASSERT_TRUE(encoder.BuildFrameListAndEncode(job));
    // Runs an event loop for up to 30 seconds and returns false if the signal does not come.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished[0][0].toBool()) << finished[0][2].toString().toStdString();
    EXPECT_EQ(finished[0][3].toString(), OutputFilePath(job));
    EXPECT_FALSE(encoder.isBusy());
    // The last report covers all frames: 25 + 1 + 25.
    EXPECT_EQ(progress.last()[0].toInt(), 51);

    // A long show, cancelled after its first frames.
    QFile::remove(OutputFilePath(job));
    // 600 s at 25 frames per second make 15000 pictures for this key frame alone, enough for the
    // run to be still busy when it is cancelled. The first run's video is removed above, as it
    // would otherwise fail the check that no file is left.
    job.pictureTimeCells = { QStringLiteral("600 sec") };
    job.audioFiles = { test::tone(QStringLiteral("encode-3s.mp3"), 3.0, test::mp3Options(2, 44100)) };
    // Atomic because the encoder's thread writes it while the test thread polls it.
    std::atomic<int> done { 0 };
    // The direct connection runs the lambda in the emitting thread. The polling loop below does
    // not process events, so a queued call would not arrive and the loop would not end.
    QObject::connect(
        &encoder, &VideoEncoder::progress, &encoder, [&](int n, int) { done = n; }, Qt::DirectConnection);
    // Drops the first run's signal, so that index 0 means the second run from here on.
    finished.clear();
    ASSERT_TRUE(encoder.BuildFrameListAndEncode(job));
    QString busyError;
    // A start during a run is refused with a reason, and the run in progress goes on undisturbed.
    EXPECT_FALSE(encoder.BuildFrameListAndEncode(job, &busyError));
    EXPECT_FALSE(busyError.isEmpty());
    // Waits for ten frames so that the cancel strikes while the video is being written, not before
    // it has begun.
    while (done.load() < 10) {
        QThread::msleep(5);
    }
    encoder.cancel();
    // Cancelling still ends with the finished signal, so a caller waits for it just as after a
    // normal run.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(finished[0][1].toBool());
    // Fewer frames than the long picture alone needs, so the run was really cut short.
    EXPECT_LT(done.load(), 15000);
    EXPECT_FALSE(QFileInfo::exists(OutputFilePath(job)));
    EXPECT_FALSE(QFileInfo::exists(TemporaryOutputPath(job)));
    EXPECT_FALSE(QFileInfo::exists(JoinedMusicPath(job)));

    QString unknown;
    // The encoder is idle again, so this refusal is due to the target name and not to a running
    // job.
    job.targetName = QStringLiteral("MOV");
    EXPECT_FALSE(encoder.BuildFrameListAndEncode(job, &unknown));
    EXPECT_FALSE(unknown.isEmpty());
}

// The AVI back end: uncompressed and through compressors, at the norm's
// rate, silent without "Input.wav".
TEST(EncodeAvi, WritesAviFiles)
{
    const std::vector<AviCompressor> compressors = AviCompressors();
    ASSERT_FALSE(compressors.empty());
    // DIVX and XVID give the same codec and differ only in the tag, so both are checked. NTSC
    // means a whole 30 frames per second here, not the 30000/1001 of the disc targets.
    struct Case {
        const char* compressor;
        bool ntsc;
        const char* codec;
        const char* tag;
        int rate;
    } cases[] = {
        { "", false, "rawvideo", "[0][0][0][0]", 25 },
        { "", true, "rawvideo", "[0][0][0][0]", 30 },
        { "MJPG - Motion JPEG", false, "mjpeg", "MJPG", 25 },
        { "DIVX", false, "mpeg4", "DIVX", 25 },
        { "XVID", true, "mpeg4", "XVID", 30 },
        { "H264", false, "h264", "H264", 25 },
        { "FFV1", false, "ffv1", "FFV1", 25 },
        { "HFYU", false, "huffyuv", "HFYU", 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressor);
        EncodeJob job = smallJob(QStringLiteral("encode-avi"), QStringLiteral("DIVX"));
        job.ntsc = c.ntsc;
        job.compressor = QString::fromUtf8(c.compressor);
        job.pictureTimeCells = { QStringLiteral("1 sec") };
        // Uses the hyphenated transition names; the run with sound further down uses the plain
        // ones, so the AVI writer is tried with both.
        makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 2, true);
        QStringList log;
        EncodeCallbacks callbacks;
        callbacks.log = [&](const QString& line) { log << line; };
        QString error;
        ASSERT_TRUE(WriteAviWithCodec(job, callbacks, &error)) << error.toStdString();
        EXPECT_TRUE(log.contains(
            QStringLiteral("     AviWriter: File not exist Input.wav --> creating AVI without Audio")));
        EXPECT_TRUE(log.contains(QStringLiteral("Completed: AVI")));
        const Probe p = probe(OutputFilePath(job));
        ASSERT_TRUE(p.opened) << OutputFilePath(job).toStdString();
        EXPECT_EQ(p.container, QStringLiteral("avi"));
        EXPECT_EQ(p.videoCodec.toStdString(), c.codec);
        EXPECT_EQ(p.videoTag.toStdString(), c.tag);
        EXPECT_EQ(p.width, 160);
        EXPECT_EQ(p.height, 128);
        EXPECT_EQ(av_cmp_q(p.rate, AVRational { c.rate, 1 }), 0);
        // The second argument is the frame time in milliseconds. At 25 frames per second it is 40,
        // so two key frames of 25 pictures and two transitions make 52.
        const int frames = KeyFrameRepeats(1, 1000.0 / c.rate) * 2 + 2;
        EXPECT_EQ(p.videoPackets, frames);
        EXPECT_FALSE(p.hasAudio);
        EXPECT_FALSE(QFileInfo::exists(TemporaryOutputPath(job)));
    }
    // A sound file left in the work folder becomes the AVI's sound.
    {
        VX_REQUIRE_FFMPEG();
        EncodeJob job = smallJob(QStringLiteral("encode-avi-wav"), QStringLiteral("DIVX"));
        job.pictureTimeCells = { QStringLiteral("2 sec") };
        makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 1);
        const QString wav = test::tone(QStringLiteral("encode-5s.wav"), 5.0, test::wavOptions(1, 22050));
        // The AVI writer finds its sound by this fixed name in the work folder; the job's list of
        // audio files stays empty.
        ASSERT_TRUE(QFile::copy(wav, job.workFolder + QStringLiteral("/Input.wav")));
        QStringList log;
        EncodeCallbacks callbacks;
        callbacks.log = [&](const QString& line) { log << line; };
        QString error;
        ASSERT_TRUE(WriteAviWithCodec(job, callbacks, &error)) << error.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("     AviWriter: Audiodatei=Input.wav")));
        EXPECT_TRUE(log.contains(QStringLiteral("     AviWriter1.Bitmaps.Add: inp0001000Key.jpg")));
        const Probe p = probe(OutputFilePath(job));
        // The start frame takes 1 s, one transition follows, and the 2 s picture fills 50 frames:
        // 76 in all.
        EXPECT_EQ(p.videoPackets, 25 + 1 + 50);
        EXPECT_EQ(p.audioCodec, QStringLiteral("pcm_s16le"));
        // 76 frames of 40 ms are 3.04 s, so the 5 s tone must have been cut at the video's end.
        EXPECT_NEAR(p.audioSeconds, 76 * 0.04, 0.05);
    }
    EncodeJob job = smallJob(QStringLiteral("encode-avi-bad"), QStringLiteral("DIVX"));
    // A compressor name that cannot be used must end in an error text and an empty output folder,
    // not in a video made some other way.
    job.compressor = QStringLiteral("NONE");
    makeFrames(job.workFolder, job.frameWidth, job.frameHeight, 2, 1);
    QString error;
    EXPECT_FALSE(WriteAviWithCodec(job, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(job.outputFolder).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace vx
