#include "platform/JpegIO.h"
#include "support/TestEnv.h"
#include "video/EarlyMusicJoin.h"
#include "video/EncodeAudio.h"
#include "video/EncodeWriter.h"
#include "video/EncodingBackends.h"
#include "video/FrameStream.h"
#include "video/VideoProbe.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

using namespace vx;
using namespace std::chrono_literals;

namespace {

QImage frameOf(int grey)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor(grey, grey, grey));
    return image;
}

int greyOf(const QImage& image)
{
    return qGray(image.pixel(0, 0));
}

// A 16-bit WAV file of a tone at the rate and channel count.
QString writeWav(const QString& path, double seconds, int rate, int channels)
{
    const int frames = int(seconds * rate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 bytes = quint32(frames) * 2 * quint32(channels);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate) << quint32(rate * 2 * channels)
        << quint16(2 * channels) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        for (int c = 0; c < channels; ++c) {
            out << v;
        }
    }
    return path;
}

} // namespace

// Frames come out by name whatever order they were put in.
TEST(FrameStream, FramesComeOutByNameInAnyOrderOfPutting)
{
    FrameStream stream({ "a", "b", "c" }, 3);
    EXPECT_TRUE(stream.contains(QStringLiteral("b")));
    EXPECT_FALSE(stream.contains(QStringLiteral("key")));
    ASSERT_TRUE(stream.put(QStringLiteral("c"), frameOf(30)));
    ASSERT_TRUE(stream.put(QStringLiteral("a"), frameOf(10)));
    ASSERT_TRUE(stream.put(QStringLiteral("b"), frameOf(20)));
    for (const auto& [name, grey] : { std::pair { "a", 10 }, { "b", 20 }, { "c", 30 } }) {
        const FrameStream::Taken taken = stream.take(QString::fromLatin1(name));
        ASSERT_TRUE(taken.image.has_value()) << name;
        EXPECT_EQ(greyOf(*taken.image), grey) << name;
    }
    EXPECT_EQ(stream.mostHeld(), 3);
    // A frame taken before, or one the stream does not hold, comes back empty
    // without the stream being closed.
    for (const char* name : { "a", "key" }) {
        const FrameStream::Taken again = stream.take(QString::fromLatin1(name));
        EXPECT_FALSE(again.image.has_value()) << name;
        EXPECT_FALSE(again.closed) << name;
    }
    EXPECT_TRUE(stream.put(QStringLiteral("key"), frameOf(0))); // not in the stream: let through
}

// A renderer ahead of the encoder by the window waits until the first frame
// not yet taken is taken; the frame the encoder waits for always gets in.
TEST(FrameStream, RenderersAheadOfTheWindowWait)
{
    FrameStream stream({ "f0", "f1", "f2", "f3" }, 2);
    std::atomic<int> put { 0 };
    std::thread ahead([&] {
        EXPECT_TRUE(stream.put(QStringLiteral("f3"), frameOf(3)));
        put = 3;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(put.load(), 0); // f3 lies two frames beyond f0, the first not taken
    ASSERT_TRUE(stream.put(QStringLiteral("f0"), frameOf(0)));
    ASSERT_TRUE(stream.put(QStringLiteral("f1"), frameOf(1)));
    EXPECT_EQ(stream.take(QStringLiteral("f0")).image.has_value(), true);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(put.load(), 0); // f1 is now the first not taken: f3 still too far
    std::thread inWindow([&] { EXPECT_TRUE(stream.put(QStringLiteral("f2"), frameOf(2))); });
    EXPECT_TRUE(stream.take(QStringLiteral("f1")).image.has_value());
    inWindow.join();
    ahead.join();
    EXPECT_EQ(put.load(), 3);
    EXPECT_LE(stream.mostHeld(), 2);
    EXPECT_EQ(greyOf(*stream.take(QStringLiteral("f2")).image), 2);
    EXPECT_EQ(greyOf(*stream.take(QStringLiteral("f3")).image), 3);
}

// Closing wakes both sides: a waiting renderer learns that nobody takes
// more, a waiting encoder that the frame will not come.
TEST(FrameStream, ClosingWakesWaitingRenderersAndEncoder)
{
    FrameStream stream({ "f0", "f1", "f2" }, 1);
    bool putResult = true;
    FrameStream::Taken taken;
    std::thread renderer([&] { putResult = stream.put(QStringLiteral("f2"), frameOf(2)); });
    std::thread encoder([&] { taken = stream.take(QStringLiteral("f0")); });
    std::this_thread::sleep_for(50ms);
    stream.close();
    renderer.join();
    encoder.join();
    EXPECT_FALSE(putResult);
    EXPECT_FALSE(taken.image.has_value());
    EXPECT_TRUE(taken.closed);
    EXPECT_TRUE(stream.isClosed());
    EXPECT_FALSE(stream.put(QStringLiteral("f0"), frameOf(0)));
}

// The window holds about a quarter of a gigabyte of frames, never fewer than
// 16 frames nor more than 1024.
TEST(FrameStream, WindowFollowsTheFrameSize)
{
    struct Case {
        int width;
        int height;
        int frames;
    };
    for (const Case c : { Case { 720, 576, 161 }, Case { 1920, 1080, 32 }, Case { 7680, 4320, 16 },
             Case { 160, 128, 1024 } }) {
        EXPECT_EQ(FrameStream::windowFor(c.width, c.height), c.frames) << c.width << "x" << c.height;
    }
}

// The music list is read as one stream: file after file, without a gap,
// each converted to the encoder's rate and channels, the index of the file
// being read known as it goes.
TEST(MusicReader, ReadsTheFilesOneAfterTheOther)
{
    const QString folder = test::freshDir(QStringLiteral("music-reader"));
    const QStringList files { writeWav(folder + QStringLiteral("one.wav"), 1.0, 44100, 2),
        writeWav(folder + QStringLiteral("two.wav"), 2.0, 22050, 1) };
    AVChannelLayout stereo {};
    av_channel_layout_default(&stereo, 2);
    MusicReader reader;
    QString error;
    ASSERT_TRUE(reader.open(files, AV_SAMPLE_FMT_FLTP, 48000, stereo, &error)) << error.toStdString();
    AVAudioFifo* fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4096);
    ASSERT_NE(fifo, nullptr);
    std::vector<int> started;
    int got = 1;
    while (got > 0) {
        got = reader.readInto(fifo, &error);
        if (started.empty() || started.back() != reader.fileStarted()) {
            started.push_back(reader.fileStarted());
        }
    }
    EXPECT_EQ(got, 0) << error.toStdString();
    EXPECT_EQ(started, (std::vector<int> { 0, 1 }));
    EXPECT_NEAR(av_audio_fifo_size(fifo) / 48000.0, 3.0, 0.01);
    av_audio_fifo_free(fifo);
}

// Every music file is checked before any work: the first that cannot be
// read stops the check with its name.
TEST(MusicReader, CheckNamesTheFileThatCannotBeRead)
{
    const QString folder = test::freshDir(QStringLiteral("music-check"));
    const QString good = writeWav(folder + QStringLiteral("good.wav"), 0.5, 44100, 2);
    QFile bad(folder + QStringLiteral("bad.mp3"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no music");
    bad.close();
    struct Case {
        QStringList files;
        bool ok;
        std::vector<int> started;
    };
    const Case cases[] = {
        { { good, good }, true, { 0, 1 } },
        { { good, bad.fileName(), good }, false, { 0, 1 } },
        { { folder + QStringLiteral("missing.wav") }, false, { 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(' ')).toStdString());
        std::vector<int> started;
        QString error;
        EXPECT_EQ(CheckMusicFiles(c.files, &error, [&](int i) { started.push_back(i); }), c.ok);
        EXPECT_EQ(started, c.started);
        if (!c.ok) {
            EXPECT_TRUE(error.startsWith(c.files[int(c.started.back())])) << error.toStdString();
        }
    }
}
