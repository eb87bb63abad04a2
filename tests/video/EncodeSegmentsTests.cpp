// The DVD video encoded in runs of GOPs side by side, and its sound encoded
// ahead of the frames: the result must be one clean stream.

#include "video/EarlyMusicJoin.h"
#include "video/EncodeWriter.h"

#include "show/AudioFixtures.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vx {
namespace {

// A grey JPEG frame of the given brightness at the DVD size.
QString greyFrame(const QString& folder, const QString& name, int grey)
{
    QImage image(720, 576, QImage::Format_RGB32);
    image.fill(qRgb(grey, grey, grey));
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    return path;
}

// What the written file holds, decoded.
struct Decoded {
    bool opened = false;
    int decodeErrors = 0;
    std::vector<int> centreLuma; // per decoded frame, in presentation order
    std::vector<int64_t> videoPts; // per video packet, in file order
    std::vector<int64_t> videoDts; // per video packet, in file order
    std::vector<int> gopTimeCodes; // the frame number of each GOP header's time code
    std::vector<QByteArray> videoBytes; // per video packet, in file order
    QByteArray audio; // the audio packets' bytes, in file order
    double audioSeconds = 0;
};

// The frame number a GOP header's time code stands for (25 frames/s).
int gopFrame(const uint8_t* gop)
{
    const uint32_t bits
        = (uint32_t(gop[0]) << 24) | (uint32_t(gop[1]) << 16) | (uint32_t(gop[2]) << 8) | gop[3];
    const int hours = int((bits >> 26) & 31);
    const int minutes = int((bits >> 20) & 63);
    const int seconds = int((bits >> 13) & 63);
    const int frames = int((bits >> 7) & 63);
    return ((hours * 60 + minutes) * 60 + seconds) * 25 + frames;
}

Decoded decode(const QString& path)
{
    Decoded d;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return d;
    }
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return d;
    }
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video < 0) {
        avformat_close_input(&input);
        return d;
    }
    const AVCodec* codec = avcodec_find_decoder(input->streams[video]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, input->streams[video]->codecpar);
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
        return d;
    }
    d.opened = true;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t audioSamples = 0;
    const auto receive = [&] {
        for (;;) {
            const int rc = avcodec_receive_frame(decoder, frame);
            if (rc < 0) {
                if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
                    ++d.decodeErrors;
                }
                return;
            }
            if (frame->decode_error_flags != 0) {
                ++d.decodeErrors;
            }
            d.centreLuma.push_back(
                frame->data[0][(frame->height / 2) * frame->linesize[0] + frame->width / 2]);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == video) {
            d.videoPts.push_back(packet->pts);
            d.videoDts.push_back(packet->dts);
            d.videoBytes.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
            for (int i = 0; i + 7 < packet->size; ++i) {
                const uint8_t* p = packet->data + i;
                if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xB8) {
                    d.gopTimeCodes.push_back(gopFrame(p + 4));
                }
            }
            if (avcodec_send_packet(decoder, packet) < 0) {
                ++d.decodeErrors;
            }
            receive();
        } else if (packet->stream_index == audio) {
            d.audio.append(reinterpret_cast<const char*>(packet->data), packet->size);
            audioSamples += packet->duration;
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    receive();
    if (audio >= 0) {
        d.audioSeconds = double(audioSamples) * av_q2d(input->streams[audio]->time_base);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return d;
}

// The brightness a grey level has in the video (limited range).
int lumaOf(int grey)
{
    return 16 + grey * 219 / 255;
}

EncodeJob dvdJob(const QString& folder)
{
    EncodeJob job;
    job.targetName = QStringLiteral("DVD");
    job.frameWidth = 720;
    job.frameHeight = 576;
    job.workFolder = folder;
    job.outputFolder = folder;
    job.showTitle = QStringLiteral("Runs");
    return job;
}

struct BrokenRun {
    const char* name;
    int first; // the frames first .. last - 1 name an unreadable file
    int last;
    int total;
};

class EncodeSegments : public ::testing::TestWithParam<BrokenRun> { };

// A run of unreadable frames at or across the border of two runs of GOPs
// (frame 120 at PAL) shows the picture before it, is logged once, and the
// video keeps every frame in order, each GOP's time code counting on.
TEST_P(EncodeSegments, RunsOfGopsMakeOneStream)
{
    const BrokenRun c = GetParam();
    const QString folder = test::freshDir(QStringLiteral("encode-segments-") + QLatin1String(c.name));
    const QString dark = greyFrame(folder, QStringLiteral("dark.jpg"), 40);
    const QString light = greyFrame(folder, QStringLiteral("light.jpg"), 200);
    const QString broken = QDir(folder).filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture");
    file.close();

    QStringList frames;
    std::vector<int> expected;
    for (int i = 0; i < c.total; ++i) {
        if (i >= c.first && i < c.last) {
            frames << broken;
            expected.push_back(expected.empty() ? 16 : expected.back());
        } else {
            const bool isDark = (i / 7) % 2 == 0; // changes inside and across the runs
            frames << (isDark ? dark : light);
            expected.push_back(lumaOf(isDark ? 40 : 200));
        }
    }
    VideoWriteSettings settings = WriteSettingsFor(dvdJob(folder));
    ASSERT_GT(settings.segmentGops, 0);
    ASSERT_EQ(settings.gop, 15);
    settings.path = QDir(folder).filePath(QStringLiteral("runs.mpg"));
    QStringList errors;
    EncodeCallbacks callbacks;
    callbacks.errorLog = [&](const QString& line) { errors << line; };
    int lastProgress = 0;
    bool inOrder = true;
    callbacks.progress = [&](int done, int total) {
        inOrder = inOrder && done == lastProgress + 1 && total == c.total;
        lastProgress = done;
    };
    QString error;
    bool cancelled = false;
    ASSERT_TRUE(WriteVideoFile(settings, frames, callbacks, {}, &error, &cancelled)) << error.toStdString();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(lastProgress, c.total);
    const QStringList logged = c.last > c.first
        ? QStringList { QStringLiteral("LoadFileException(DVDForm.FIAReadFrameCanvas-0): ") + broken }
        : QStringList {};
    EXPECT_EQ(errors, logged);

    const Decoded d = decode(settings.path);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.decodeErrors, 0);
    ASSERT_EQ(int(d.centreLuma.size()), c.total);
    for (int i = 0; i < c.total; ++i) {
        EXPECT_NEAR(d.centreLuma[size_t(i)], expected[size_t(i)], 6) << "frame " << i;
    }
    // Packets whose time the container carries sit 40 ms (3600 at 90 kHz)
    // apart per frame.
    ASSERT_EQ(int(d.videoPts.size()), c.total);
    ASSERT_NE(d.videoPts.front(), AV_NOPTS_VALUE);
    int timed = 0;
    for (size_t i = 1; i < d.videoPts.size(); ++i) {
        if (d.videoPts[i] != AV_NOPTS_VALUE) {
            ++timed;
            EXPECT_EQ(d.videoPts[i] - d.videoPts.front(), int64_t(i) * 3600) << "packet " << i;
        }
    }
    EXPECT_GT(timed, c.total / 15);
    ASSERT_FALSE(d.gopTimeCodes.empty());
    EXPECT_EQ(d.gopTimeCodes.front(), 0);
    for (size_t g = 1; g < d.gopTimeCodes.size(); ++g) {
        EXPECT_GT(d.gopTimeCodes[g], d.gopTimeCodes[g - 1]);
        EXPECT_LE(d.gopTimeCodes[g] - d.gopTimeCodes[g - 1], 15);
    }
    // Every run starts a GOP where a single encoder would: frame 120, 240, ...
    for (int border = 120; border < c.total; border += 120) {
        EXPECT_NE(std::find(d.gopTimeCodes.begin(), d.gopTimeCodes.end(), border), d.gopTimeCodes.end())
            << "no GOP at frame " << border;
    }
}

INSTANTIATE_TEST_SUITE_P(Borders, EncodeSegments,
    ::testing::Values(BrokenRun { "none", 0, 0, 250 }, BrokenRun { "at-border", 120, 125, 250 },
        BrokenRun { "across-border", 115, 130, 250 }, BrokenRun { "first-frames", 0, 3, 130 },
        BrokenRun { "short-last-run", 241, 242, 243 }),
    [](const ::testing::TestParamInfo<BrokenRun>& param) {
        QByteArray name(param.param.name);
        name.replace('-', '_');
        return std::string(name.constData());
    });

// The size of each video packet in decoding order (frame i of the stream).
std::vector<int64_t> videoPacketBits(const QString& path)
{
    std::vector<int64_t> bits;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return bits;
    }
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVPacket* packet = av_packet_alloc();
        while (video >= 0 && av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == video) {
                bits.push_back(int64_t(packet->size) * 8);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return bits;
}

// Busy pictures: noise that changes completely from one frame to the next.
QStringList noiseFrames(const QString& folder, int distinct, int total)
{
    QStringList files;
    quint32 seed = 12345;
    for (int n = 0; n < distinct; ++n) {
        QImage image(720, 576, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                line[x] = seed >> 8;
            }
        }
        const QString path = QDir(folder).filePath(QStringLiteral("noise%1.jpg").arg(n));
        EXPECT_TRUE(image.save(path, "JPEG", 90));
        files << path;
    }
    QStringList frames;
    for (int i = 0; i < total; ++i) {
        frames << files[i % distinct];
    }
    return frames;
}

// On busy pictures the DVD stream keeps the player's limits across the
// borders of the runs of GOPs, as one encoder's stream does: a decoder's
// buffer (filled at most at the maximum rate, the first picture taken out
// when it is full) never runs empty, and no second of video carries more
// than DVD-Video's maximum video rate.
TEST(EncodeSegmentsRate, BusyPicturesKeepTheMaximumRateAcrossRuns)
{
    const QString folder = test::freshDir(QStringLiteral("encode-segments-rate"));
    const QStringList frames = noiseFrames(folder, 9, 3 * 120 + 30);
    VideoWriteSettings settings = WriteSettingsFor(dvdJob(folder));
    ASSERT_GT(settings.segmentGops, 0);
    settings.path = QDir(folder).filePath(QStringLiteral("busy.mpg"));
    QString error;
    bool cancelled = false;
    ASSERT_TRUE(WriteVideoFile(settings, frames, {}, {}, &error, &cancelled)) << error.toStdString();

    const std::vector<int64_t> bits = videoPacketBits(settings.path);
    ASSERT_EQ(int(bits.size()), frames.size());
    const double fps = 25.0;
    const double rate = double(settings.maxRate);
    const double buffer = double(settings.bufferSize);
    // The buffer model of a variable-rate MPEG-2 stream.
    double fullness = buffer;
    std::vector<size_t> empty;
    for (size_t i = 0; i < bits.size(); ++i) {
        if (double(bits[i]) > fullness) {
            empty.push_back(i);
        }
        fullness = std::min(buffer, std::max(0.0, fullness - double(bits[i])) + rate / fps);
    }
    EXPECT_TRUE(empty.empty()) << "the decoder's buffer runs empty at " << empty.size()
                               << " pictures, the first " << (empty.empty() ? 0 : empty.front());
    // Any second of video carries at most a second at the maximum rate and
    // what the full buffer held before it; the seconds that start on a
    // border of runs no more than a second within one run.
    const size_t second = size_t(fps);
    int64_t window = 0;
    int64_t busiest = 0;
    int64_t busiestAtBorder = 0;
    int64_t busiestInside = 0;
    for (size_t i = 0; i < bits.size(); ++i) {
        window += bits[i];
        if (i >= second) {
            window -= bits[i - second];
        }
        busiest = std::max(busiest, window);
        if (i + 1 >= second) {
            const size_t start = i + 1 - second;
            (start % 120 == 0 && start > 0 ? busiestAtBorder : busiestInside)
                = std::max(start % 120 == 0 && start > 0 ? busiestAtBorder : busiestInside, window);
        }
    }
    EXPECT_LE(double(busiest), rate + buffer);
    EXPECT_LE(busiestAtBorder, busiestInside);
    // The pictures are busy enough to bring the stream to its limit.
    EXPECT_GT(busiest, int64_t(rate * 0.8));
}

// A textured DVD frame (costly to encode) of the given brightness.
QString texturedFrame(const QString& folder, const QString& name, int grey)
{
    QImage image(720, 576, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int v = std::clamp(grey + ((x * 13 + y * 7) % 31) - 15 + ((x ^ y) & 7), 0, 255);
            line[x] = qRgb(v, v, v);
        }
    }
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    return path;
}

// A GOP's packets with the time code of its GOP header blanked.
QByteArray gopWithoutTimeCode(const Decoded& d, int gop)
{
    QByteArray bytes;
    for (int k = gop * 15; k < gop * 15 + 15; ++k) {
        bytes += d.videoBytes[size_t(k)];
    }
    const qsizetype header = bytes.indexOf(QByteArray("\x00\x00\x01\xB8", 4));
    if (header >= 0) {
        bytes.replace(header + 4, 4, QByteArray(4, '\0'));
    }
    return bytes;
}

} // namespace

// A GOP that shows one picture throughout is encoded once per picture and
// copied wherever it comes again: the video keeps every frame, its time
// stamps and its GOP time codes, and shows the same pictures as when every
// GOP is encoded anew.
TEST(EncodeSegmentsStills, StillGopsAreEncodedOncePerPicture)
{
    const QString folder = test::freshDir(QStringLiteral("encode-still-gops"));
    const QString dark = texturedFrame(folder, QStringLiteral("dark.jpg"), 60);
    const QString light = texturedFrame(folder, QStringLiteral("light.jpg"), 190);
    // 100 frames dark, 20 changing every other frame, 100 light: runs of 120
    // frames, GOPs of 15.
    QStringList frames;
    std::vector<int> expected;
    for (int i = 0; i < 220; ++i) {
        const bool isDark = i < 100 || (i < 120 && i % 2 == 0);
        frames << (isDark ? dark : light);
        expected.push_back(isDark ? 60 : 190);
    }
    Decoded results[2];
    double seconds[2] = {};
    for (const bool reuse : { false, true }) {
        VideoWriteSettings settings = WriteSettingsFor(dvdJob(folder));
        settings.path
            = QDir(folder).filePath(reuse ? QStringLiteral("reused.mpg") : QStringLiteral("anew.mpg"));
        settings.reuseStillGops = reuse;
        QString error;
        bool cancelled = false;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(WriteVideoFile(settings, frames, {}, {}, &error, &cancelled)) << error.toStdString();
        seconds[reuse] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        results[reuse] = decode(settings.path);
    }
    std::printf("220 frames: %.3f s every GOP encoded, %.3f s still GOPs copied\n", seconds[0], seconds[1]);
    const Decoded& d = results[1];
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.decodeErrors, 0);
    ASSERT_EQ(int(d.centreLuma.size()), 220);
    for (int i = 0; i < 220; ++i) {
        EXPECT_NEAR(d.centreLuma[size_t(i)], results[0].centreLuma[size_t(i)], 8) << "frame " << i;
        EXPECT_NEAR(d.centreLuma[size_t(i)], lumaOf(expected[size_t(i)]), 24) << "frame " << i;
    }
    ASSERT_EQ(int(d.videoPts.size()), 220);
    for (size_t i = 1; i < d.videoPts.size(); ++i) {
        if (d.videoPts[i] != AV_NOPTS_VALUE) {
            EXPECT_EQ(d.videoPts[i] - d.videoPts.front(), int64_t(i) * 3600) << "packet " << i;
        }
    }
    // Each GOP's time code counts on; the still GOPs keep their places.
    EXPECT_TRUE(std::is_sorted(d.gopTimeCodes.begin(), d.gopTimeCodes.end()));
    EXPECT_TRUE(std::adjacent_find(d.gopTimeCodes.begin(), d.gopTimeCodes.end()) == d.gopTimeCodes.end());
    for (const int code : { 0, 15, 30, 45, 60, 75, 120, 135, 150, 165, 180, 195 }) {
        EXPECT_TRUE(std::count(d.gopTimeCodes.begin(), d.gopTimeCodes.end(), code) == 1) << code;
    }
    // The still GOPs of each picture are copies of one another.
    EXPECT_EQ(gopWithoutTimeCode(d, 1), gopWithoutTimeCode(d, 2));
    EXPECT_EQ(gopWithoutTimeCode(d, 9), gopWithoutTimeCode(d, 12));
}

// The H.264 video is encoded in closed runs too: a second of one picture is
// encoded once and copied wherever it comes again. The video keeps every
// frame and its timing, decodes cleanly and shows what encoding every frame
// anew shows.
TEST(EncodeSegmentsStills, H264StillsAreEncodedOncePerPicture)
{
    const QString folder = test::freshDir(QStringLiteral("encode-h264-stills"));
    const QString dark = texturedFrame(folder, QStringLiteral("dark.jpg"), 60);
    const QString light = texturedFrame(folder, QStringLiteral("light.jpg"), 190);
    // 100 frames dark, 20 changing every other frame, 101 light: GOPs of 25
    // (a second), runs of 8 GOPs (the light frames cross from one to the next).
    const int total = 221;
    QStringList frames;
    std::vector<int> expected;
    for (int i = 0; i < total; ++i) {
        const bool isDark = i < 100 || (i < 120 && i % 2 == 0);
        frames << (isDark ? dark : light);
        expected.push_back(isDark ? 60 : 190);
    }
    EncodeJob job = dvdJob(folder);
    job.targetName = QStringLiteral("MP4");
    Decoded results[2];
    QString paths[2];
    for (const bool reuse : { false, true }) {
        VideoWriteSettings settings = WriteSettingsFor(job);
        ASSERT_EQ(settings.gop, 25);
        ASSERT_GT(settings.segmentGops, 0);
        settings.path
            = QDir(folder).filePath(reuse ? QStringLiteral("reused.mp4") : QStringLiteral("anew.mp4"));
        settings.reuseStillGops = reuse;
        QString error;
        bool cancelled = false;
        ASSERT_TRUE(WriteVideoFile(settings, frames, {}, {}, &error, &cancelled)) << error.toStdString();
        results[reuse] = decode(settings.path);
        paths[reuse] = settings.path;
    }
    const Decoded& d = results[1];
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.decodeErrors, 0);
    ASSERT_EQ(int(d.centreLuma.size()), total);
    for (int i = 0; i < total; ++i) {
        EXPECT_NEAR(d.centreLuma[size_t(i)], results[0].centreLuma[size_t(i)], 6) << "frame " << i;
        EXPECT_NEAR(d.centreLuma[size_t(i)], lumaOf(expected[size_t(i)]), 24) << "frame " << i;
    }
    // One packet per frame, every frame a step of 1/25 s, decoding times
    // rising and never after their frame's time.
    ASSERT_EQ(int(d.videoPts.size()), total);
    std::vector<int64_t> pts = d.videoPts;
    std::sort(pts.begin(), pts.end());
    const int64_t step = pts[1] - pts[0];
    EXPECT_GT(step, 0);
    for (size_t i = 1; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i] - pts[0], int64_t(i) * step) << "frame " << i;
    }
    for (size_t i = 0; i < d.videoDts.size(); ++i) {
        EXPECT_LE(d.videoDts[i], d.videoPts[i]) << "packet " << i;
        if (i > 0) {
            EXPECT_LT(d.videoDts[i - 1], d.videoDts[i]) << "packet " << i;
        }
    }
    // The still seconds of each picture are copies of one another (packets
    // in decoding order: one run after the other, one packet per frame). A
    // still second starts where the picture does, not on a fixed grid.
    const auto second = [&](int start) {
        QByteArray bytes;
        for (int k = start; k < start + 25; ++k) {
            bytes += d.videoBytes[size_t(k)];
        }
        return bytes;
    };
    EXPECT_EQ(second(0), second(25));
    EXPECT_EQ(second(0), second(75));
    // The light picture stays from frame 119 on.
    EXPECT_EQ(second(119), second(144));
    EXPECT_EQ(second(119), second(169));
    EXPECT_NE(second(0), second(119));
    // The ffmpeg program reads it without a word.
    VX_REQUIRE_FFMPEG();
    for (const QString& path : paths) {
        QProcess ffmpeg;
        ffmpeg.start(test::ffmpegProgram(),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                QStringLiteral("null"), QStringLiteral("-") });
        ASSERT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0);
        EXPECT_EQ(ffmpeg.readAllStandardError() + ffmpeg.readAllStandardOutput(), QByteArray())
            << path.toStdString();
    }
}

namespace {

// `count` frames, each picture 0 or 1 in turn: no still second among them.
std::vector<std::pair<int, int>> changingFrames(int count)
{
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < count; ++i) {
        runs.emplace_back(i % 2, 1);
    }
    return runs;
}

std::vector<std::pair<int, int>> concatenated(std::initializer_list<std::vector<std::pair<int, int>>> parts)
{
    std::vector<std::pair<int, int>> runs;
    for (const auto& part : parts) {
        runs.insert(runs.end(), part.begin(), part.end());
    }
    return runs;
}

} // namespace

// Runs shorter than the encoder's picture delay, between still seconds, at
// a run border or alone, and stretches of changing frames longer than a run
// (encoded in several runs side by side), still make one stream with rising
// decoding times that shows every frame in order.
TEST(EncodeSegmentsStills, H264ShortRunsMakeOneStream)
{
    const QString folder = test::freshDir(QStringLiteral("encode-h264-short-runs"));
    QStringList pictures;
    for (const int grey : { 40, 120, 200 }) {
        QImage image(160, 128, QImage::Format_RGB32);
        image.fill(qRgb(grey, grey, grey));
        pictures << QDir(folder).filePath(QStringLiteral("grey%1.jpg").arg(grey));
        ASSERT_TRUE(image.save(pictures.back(), "JPEG", 95));
    }
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> runs; // (picture, frames)
    };
    const Case cases[] = {
        { "one frame between stills", { { 0, 30 }, { 1, 1 }, { 0, 30 } } },
        { "two frames between stills", { { 0, 25 }, { 1, 2 }, { 2, 25 } } },
        { "single frames", { { 0, 1 }, { 1, 1 }, { 2, 1 } } },
        { "still across a run border", { { 0, 190 }, { 1, 30 }, { 2, 1 } } },
        { "one frame after a still", { { 0, 50 }, { 1, 1 } } },
        { "frames changing for longer than a run", changingFrames(450) },
        { "stills between long changing stretches",
            concatenated({ changingFrames(230), { { 2, 60 } }, changingFrames(410), { { 0, 25 } } }) },
    };
    EncodeJob job = dvdJob(folder);
    job.targetName = QStringLiteral("MP4");
    job.frameWidth = 160;
    job.frameHeight = 128;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList frames;
        std::vector<int> expected;
        for (const auto& [picture, count] : c.runs) {
            for (int k = 0; k < count; ++k) {
                frames << pictures[picture];
                expected.push_back(picture);
            }
        }
        VideoWriteSettings settings = WriteSettingsFor(job);
        settings.path = QDir(folder).filePath(QStringLiteral("short.mp4"));
        QString error;
        bool cancelled = false;
        ASSERT_TRUE(WriteVideoFile(settings, frames, {}, {}, &error, &cancelled)) << error.toStdString();
        const Decoded d = decode(settings.path);
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.decodeErrors, 0);
        ASSERT_EQ(d.centreLuma.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(d.centreLuma[i], lumaOf(std::array { 40, 120, 200 }[size_t(expected[i])]), 6)
                << "frame " << i;
        }
        for (size_t i = 0; i < d.videoDts.size(); ++i) {
            EXPECT_LE(d.videoDts[i], d.videoPts[i]) << "packet " << i;
            if (i > 0) {
                EXPECT_LT(d.videoDts[i - 1], d.videoDts[i]) << "packet " << i;
            }
        }
    }
}

namespace {

// Every second of a picture is a copy of its first, wherever in the video
// the picture starts and however long the video is before it: the still
// seconds are never split into frames encoded anew. Each picture below
// lasts four seconds and starts off the one-second grid.
TEST(EncodeSegmentsStills, H264StillSecondsAreCopiedWhereverThePictureStarts)
{
    const QString folder = test::freshDir(QStringLiteral("encode-h264-still-starts"));
    QStringList pictures;
    for (const int grey : { 50, 110, 170, 230 }) {
        QImage image(160, 128, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int v = std::clamp(grey + ((x * 13 + y * 7) % 31) - 15 + ((x ^ y) & 7), 0, 255);
                image.setPixel(x, y, qRgb(v, v, v));
            }
        }
        pictures << QDir(folder).filePath(QStringLiteral("textured%1.jpg").arg(grey));
        ASSERT_TRUE(image.save(pictures.back(), "JPEG", 95));
    }
    // 15 changing frames, then each picture for 100 frames after 7 frames
    // changing between it and the one before.
    QStringList frames;
    std::vector<int> starts;
    for (int i = 0; i < 15; ++i) {
        frames << pictures[i % 2];
    }
    for (int p = 0; p < 8; ++p) {
        for (int i = 0; i < 7; ++i) {
            frames << pictures[(p + i) % 4];
        }
        starts.push_back(int(frames.size()));
        for (int i = 0; i < 100; ++i) {
            frames << pictures[p % 4];
        }
    }
    EncodeJob job = dvdJob(folder);
    job.targetName = QStringLiteral("MP4");
    job.frameWidth = 160;
    job.frameHeight = 128;
    VideoWriteSettings settings = WriteSettingsFor(job);
    ASSERT_EQ(settings.gop, 25);
    settings.path = QDir(folder).filePath(QStringLiteral("starts.mp4"));
    QString error;
    bool cancelled = false;
    ASSERT_TRUE(WriteVideoFile(settings, frames, {}, {}, &error, &cancelled)) << error.toStdString();
    const Decoded d = decode(settings.path);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.decodeErrors, 0);
    ASSERT_EQ(int(d.videoBytes.size()), int(frames.size()));
    ASSERT_EQ(int(d.centreLuma.size()), int(frames.size()));
    const auto second = [&](int start) {
        QByteArray bytes;
        for (int k = start; k < start + 25; ++k) {
            bytes += d.videoBytes[size_t(k)];
        }
        return bytes;
    };
    for (const int start : starts) {
        SCOPED_TRACE(start);
        for (int s = 1; s < 4; ++s) {
            EXPECT_EQ(second(start), second(start + 25 * s)) << "second " << s;
        }
    }
    // The same picture later in the video is the same copy.
    EXPECT_EQ(second(starts[0]), second(starts[4]));
    // The ffmpeg program reads it without a word.
    VX_REQUIRE_FFMPEG();
    QProcess ffmpeg;
    ffmpeg.start(test::ffmpegProgram(),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), settings.path,
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") });
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0);
    EXPECT_EQ(ffmpeg.readAllStandardError() + ffmpeg.readAllStandardOutput(), QByteArray());
}

// Sound encoded ahead is taken over only for the same sound and a video at
// least as long as it assumed, and gives exactly the sound the writer makes
// on its own.
TEST(EncodeSoundAhead, TakenOverOnlyWhenItFits)
{
    VX_REQUIRE_FFMPEG();
    const QString folder = test::freshDir(QStringLiteral("encode-sound-ahead"));
    const QString music = test::tone(QStringLiteral("ahead-8s.mp3"), 8.0, test::mp3Options(2, 44100));
    const QString other = test::tone(QStringLiteral("ahead-other-8s.mp3"), 8.0, test::mp3Options(1, 22050));
    ASSERT_FALSE(music.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const QString grey = greyFrame(folder, QStringLiteral("grey.jpg"), 128);
    QStringList frames;
    for (int i = 0; i < 150; ++i) { // 6 s
        frames << grey;
    }
    EncodeJob job = dvdJob(folder);
    job.audioFiles = { music };
    VideoWriteSettings settings = WriteSettingsFor(job);
    settings.audioSource = music;

    const auto write = [&](const QString& name, SoundAhead* ahead) {
        VideoWriteSettings s = settings;
        s.path = QDir(folder).filePath(name);
        s.soundAhead = ahead;
        QString error;
        bool cancelled = false;
        EXPECT_TRUE(WriteVideoFile(s, frames, {}, {}, &error, &cancelled)) << error.toStdString();
        return decode(s.path);
    };
    const Decoded alone = write(QStringLiteral("alone.mpg"), nullptr);
    ASSERT_TRUE(alone.opened);
    EXPECT_NEAR(alone.audioSeconds, 6.0, 0.1);

    struct Case {
        const char* name;
        QString source;
        int leastFrames;
        bool taken;
    };
    const Case cases[] = {
        { "same sound, shorter least length", music, 125, true },
        { "same sound, exact length", music, 150, true },
        { "longer least length", music, 151, false },
        { "other sound", other, 125, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoWriteSettings aheadSettings = settings;
        aheadSettings.audioSource = c.source;
        SoundAhead ahead(aheadSettings, c.leastFrames);
        // Up to a second before the least length is encoded ahead.
        EXPECT_EQ(ahead.preparedFrames(), c.leastFrames - 25);
        const Decoded d = write(QStringLiteral("ahead.mpg"), &ahead);
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.decodeErrors, 0);
        EXPECT_EQ(int(d.centreLuma.size()), 150);
        EXPECT_EQ(d.audio, alone.audio);
        EXPECT_EQ(ahead.preparedFrames() == 0, c.taken);
    }

    // A sound that cannot be read keeps nothing; the writer reports it.
    VideoWriteSettings missing = settings;
    missing.audioSource = QDir(folder).filePath(QStringLiteral("missing.mp3"));
    SoundAhead nothing(missing, 125);
    EXPECT_EQ(nothing.preparedFrames(), 0);
}

// The least frame count of a job: the key frames' repeats alone.
TEST(EncodeSoundAhead, LeastFrameCountCountsTheKeyFrames)
{
    EncodeJob job = dvdJob(QStringLiteral("/nonexistent"));
    job.pictureTimeCells = { QStringLiteral("4 sec"), QStringLiteral(""), QStringLiteral("x") };
    // Start frame 1 s, 4 s, an empty cell one frame, an unreadable cell 4 s.
    EXPECT_EQ(LeastFrameCount(job, false), 25 + 100 + 1 + 100);
    EXPECT_EQ(LeastFrameCount(job, true), 25 + 100 + 1 + 100 + 100);
    job.ntsc = true; // 30000/1001 frames/s
    EXPECT_EQ(LeastFrameCount(job, false), 29 + 119 + 1 + 119);
}

} // namespace
} // namespace vx
