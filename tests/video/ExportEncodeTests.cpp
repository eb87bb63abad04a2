#include "effects/TransitionNames.h"
#include "platform/JpegIO.h"
#include "support/TestEnv.h"
#include "video/EncodingBackends.h"
#include "video/FrameStream.h"
#include "video/KeyFrames.h"
#include "video/VideoExport.h"
#include "video/VideoProbe.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vx;

namespace {

// A 16-bit stereo 44100 Hz WAV file of a sine tone.
void writeWav(const QString& path, double seconds)
{
    const int rate = 44100;
    const int frames = int(seconds * rate);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataBytes = quint32(frames) * 4;
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4) << quint16(4)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        out << v << v;
    }
}

// A square-pixel photo: dark grey, with a white circle of `diameter` pixels
// in its middle.
QImage circlePhoto(QSize size, int diameter)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(50, 50, 50));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(QPoint(0, 0), QSize(diameter, diameter))
                            .translated((size.width() - diameter) / 2, (size.height() - diameter) / 2));
    painter.end();
    return image;
}

// The bounding box of the bright pixels.
QRect brightBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 150) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

// Disc players show VCD, SVCD and DVD frames at 4:3 on their non-square
// pixels: the written file says so, and a circle in a landscape and in a
// portrait photo stays a circle on the screen, in the key frames and in the
// transition frames into them. DVD sound is AC-3 at 48000 Hz.
TEST(ExportEncode, DiscVideosKeepCirclesRound)
{
    struct Case {
        const char* target;
        bool pal;
        int resolutionIndex; // as the format page sets it for the target
        QSize frame;
        const char* audioCodec;
        int sampleRate;
    };
    const Case cases[] = {
        { "VCD", true, 11, { 352, 288 }, "mp2", 44100 },
        { "VCD", false, 12, { 352, 240 }, "mp2", 44100 },
        { "SVCD", true, 13, { 480, 576 }, "mp2", 44100 },
        { "SVCD", false, 14, { 480, 480 }, "mp2", 44100 },
        { "DVD", true, 4, { 720, 576 }, "ac3", 48000 },
        { "DVD", false, 6, { 720, 480 }, "ac3", 48000 },
    };
    const QString root = test::freshDir(QStringLiteral("export-circles"));
    QDir().mkpath(root + QStringLiteral("show"));
    const QString landscape = root + QStringLiteral("show/landscape.jpg");
    const QString portrait = root + QStringLiteral("show/portrait.jpg");
    writeJpeg(circlePhoto({ 1600, 1200 }, 800), landscape, 92);
    writeJpeg(circlePhoto({ 1200, 1600 }, 800), portrait, 92);
    const QString music = root + QStringLiteral("show/music.wav");
    writeWav(music, 8);

    for (const Case& c : cases) {
        const QString name
            = QLatin1String(c.target) + (c.pal ? QStringLiteral(" PAL") : QStringLiteral(" NTSC"));
        SCOPED_TRACE(name.toStdString());
        ShowModel::Snapshot show;
        for (const QString& path : { landscape, portrait }) {
            PictureRow row;
            row.path = path;
            row.time = QStringLiteral("2 sec");
            row.effect = EnglishEffectName(119); // the fade
            show.pictures.push_back(row);
        }
        AudioRow row;
        row.path = music;
        show.audio.push_back(row);
        const QString folder = root + name + QLatin1Char('/');
        show.folders.dvdFolder = folder + QStringLiteral("dvd/");
        show.folders.encoderFolder = folder + QStringLiteral("dvd/encoder/");
        show.folders.workFolder = folder + QStringLiteral("work/");
        show.showTitle = QStringLiteral("Circles");
        show.settings.branding = false;
        ExportFormat format;
        format.TargetName = QLatin1String(c.target);
        format.pal = c.pal;
        format.resolutionIndex = c.resolutionIndex;
        VideoExport run(show, format);
        ASSERT_EQ(run.MakeVideo(), ExportEnd::Completed) << run.failureText().toStdString();

        // What a player reads from the written file.
        const QString video = run.VideoFile();
        const test::Probe p = test::probe(video);
        ASSERT_TRUE(p.opened) << video.toStdString();
        EXPECT_EQ(QSize(p.width, p.height), c.frame);
        EXPECT_NEAR(test::displayAspect(p), 4.0 / 3.0, 0.01)
            << p.sampleAspect.num << ":" << p.sampleAspect.den;
        EXPECT_EQ(p.audioCodec.toStdString(), c.audioCodec);
        EXPECT_EQ(p.sampleRate, c.sampleRate);

        // Start frame 1 s, fade, landscape 2 s, fade, portrait 2 s.
        const double frameTime = 1000.0 * p.rate.den / p.rate.num;
        const int firstKey = KeyFrameRepeats(1, frameTime) + 20;
        const int secondKey = firstKey + KeyFrameRepeats(2, frameTime) + 20;
        const int middle = KeyFrameRepeats(1, frameTime);
        const struct {
            const char* what;
            int frame;
            double diameter; // of the circle on the screen, in screen heights
        } shots[] = {
            { "landscape", firstKey + middle, 800.0 / 1200 },
            { "fade into the landscape", firstKey - 1, 800.0 / 1200 },
            { "portrait", secondKey + middle, 800.0 / 1600 },
            { "fade into the portrait", secondKey - 1, 800.0 / 1600 },
        };
        for (const auto& shot : shots) {
            SCOPED_TRACE(shot.what);
            const QImage frame = test::decodeVideoFrame(video, shot.frame);
            ASSERT_EQ(frame.size(), c.frame);
            // The frame as the player shows it: the whole frame at 4:3.
            const QImage screen = frame.scaled(int(std::lround(frame.height() * 4.0 / 3.0)), frame.height(),
                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QRect circle = brightBox(screen);
            EXPECT_NEAR(circle.height(), shot.diameter * screen.height(), 0.03 * screen.height());
            EXPECT_NEAR(double(circle.width()) / circle.height(), 1.0, 0.03)
                << circle.width() << " x " << circle.height() << " in " << screen.width() << " x "
                << screen.height();
        }
    }
}

TEST(ExportEncode, DvdPalVideoWithMusicHasTheShowsTiming)
{
    const QString root = test::freshDir(QStringLiteral("export-encode"));
    ShowModel::Snapshot show;
    QDir().mkpath(root + QStringLiteral("show"));
    for (int i = 0; i < 5; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(40 * i, 120, 255 - 40 * i));
        PictureRow row;
        row.path = root + QStringLiteral("show/p%1.jpg").arg(i);
        writeJpeg(image, row.path, 90);
        row.text = QStringLiteral("Picture %1").arg(i + 1);
        row.time = QStringLiteral("4 sec");
        row.effect = QStringLiteral("deactivated");
        show.pictures.push_back(row);
    }
    AudioRow music;
    music.path = root + QStringLiteral("show/music.wav");
    writeWav(music.path, 5);
    show.audio.push_back(music);
    show.folders.dvdFolder = root + QStringLiteral("dvd/");
    show.folders.encoderFolder = root + QStringLiteral("dvd/encoder/");
    show.folders.workFolder = root + QStringLiteral("work/");
    show.showTitle = QStringLiteral("Road Trip");
    show.settings.captionsVisible = true;
    show.settings.fontName = QStringLiteral("DejaVu Sans");
    show.settings.branding = true;

    show.settings.burnMode = 1; // track at once
    show.settings.shutPC = true;
    show.settings.shutdownAction = 2; // standby

    ExportFormat format;
    format.TargetName = QStringLiteral("DVD");
    format.pal = true;
    format.burnEnabled = true;
    VideoExport run(show, format);
    run.BurnAfterMake = true;
    int beeps = 0;
    QStringList actions;
    run.callbacks.beep = [&] { ++beeps; };
    run.callbacks.burn = [&](const QString& file, bool useTao) {
        actions << QStringLiteral("burn %1 %2").arg(QFileInfo(file).fileName()).arg(useTao);
        EXPECT_TRUE(QFileInfo::exists(file));
    };
    run.callbacks.powerAction = [&](int action) { actions << QStringLiteral("power %1").arg(action); };
    // The bar as the window shows it, and the reports made while the encoder writes frames.
    std::vector<int> bars;
    int encodingReports = 0;
    bool encoding = false;
    run.callbacks.status = [&](const QString& text) {
        encoding = encoding || text == QStringLiteral("Add pictures to video")
            || text == QStringLiteral("Bilder zum Video hinzufügen");
    };
    run.callbacks.progress = [&](int bar, const QString&) {
        bars.push_back(bar);
        encodingReports += encoding && bar < 100 ? 1 : 0;
    };
    ASSERT_EQ(run.MakeVideo(), ExportEnd::Completed) << run.failureText().toStdString();
    // The bar keeps moving while the encoder works, never goes back, and reaches
    // the top of the run's share before the end.
    EXPECT_GT(encodingReports, 20);
    EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
    ASSERT_GE(bars.size(), 2u);
    EXPECT_EQ(bars[bars.size() - 2], 90);
    EXPECT_EQ(bars.back(), 100);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(actions,
        QStringList({ QStringLiteral("burn road_trip_DVD-720x576.mpg 1"), QStringLiteral("power 2") }));
    EXPECT_FALSE(run.MakeFailed());

    const QString video = run.VideoFile();
    EXPECT_EQ(QFileInfo(video).fileName(), QStringLiteral("road_trip_DVD-720x576.mpg"));
    const test::Probe p = test::probe(video);
    ASSERT_TRUE(p.opened) << video.toStdString();
    EXPECT_EQ(p.videoCodec, QStringLiteral("mpeg2video"));
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 576);
    EXPECT_EQ(p.rate.num, 25);
    EXPECT_EQ(p.rate.den, 1);
    EXPECT_TRUE(p.hasAudio);
    // Start frame 1 s, five pictures of 4 s, the end picture 4 s and six
    // transitions of 20 frames: 745 frames of 40 ms.
    EXPECT_NEAR(p.videoSeconds, 29.8, 0.3);
    // The work folder is emptied after a completed export.
    EXPECT_TRUE(QDir(show.folders.encoderFolder)
                    .entryList({ QStringLiteral("*.jpg"), QStringLiteral("*.mp3") }, QDir::Files)
                    .isEmpty());
}

namespace {

// A show of solid-colour pictures (no captions, branding off) with the
// given transitions into them, and two pieces of music.
ShowModel::Snapshot colourShow(const QString& root, const std::vector<QColor>& colours, const QString& effect)
{
    ShowModel::Snapshot show;
    QDir().mkpath(root + QStringLiteral("show"));
    for (size_t i = 0; i < colours.size(); ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(colours[i]);
        PictureRow row;
        row.path = root + QStringLiteral("show/c%1.jpg").arg(i);
        writeJpeg(image, row.path, 95);
        row.time = QStringLiteral("4 sec");
        row.effect = effect;
        show.pictures.push_back(row);
    }
    for (int k = 0; k < 2; ++k) {
        AudioRow music;
        music.path = root + QStringLiteral("show/music%1.wav").arg(k);
        writeWav(music.path, 3);
        show.audio.push_back(music);
    }
    show.folders.dvdFolder = root + QStringLiteral("dvd/");
    show.folders.encoderFolder = root + QStringLiteral("dvd/encoder/");
    show.folders.workFolder = root + QStringLiteral("work/");
    show.showTitle = QStringLiteral("Colours");
    show.settings.branding = false;
    return show;
}

} // namespace

// The transition frames reach the encoder in memory, in their place in the
// video, and the music files go straight into the video's sound: while the
// encoder writes, the work folder holds the key frames alone and no joined
// music.
TEST(ExportEncode, TransitionFramesAndMusicPassWithoutWorkFiles)
{
    const QString root = test::freshDir(QStringLiteral("export-in-memory"));
    const QColor red(220, 30, 30);
    const QColor blue(30, 30, 220);
    const ShowModel::Snapshot show = colourShow(root, { red, blue }, QStringLiteral("Fade"));
    VideoExport run(show, ExportFormat());
    QStringList filesWhileEncoding;
    run.callbacks.status = [&](const QString& text) {
        if (text == QStringLiteral("Add pictures to video")) {
            filesWhileEncoding = QDir(show.folders.encoderFolder).entryList(QDir::Files, QDir::Name);
        }
    };
    ASSERT_EQ(run.MakeVideo(), ExportEnd::Completed) << run.failureText().toStdString();
    EXPECT_EQ(
        filesWhileEncoding, QStringList({ KeyFrameFileName(0), KeyFrameFileName(1), KeyFrameFileName(2) }));
    EXPECT_GT(run.mostFramesHeld(), 0);
    EXPECT_LE(run.mostFramesHeld(), FrameStream::windowFor(720, 576));

    const QString video = run.VideoFile();
    const test::Probe p = test::probe(video);
    ASSERT_TRUE(p.opened);
    // Start frame 1 s, two pictures of 4 s, two transitions of 20 frames: 265 frames.
    EXPECT_NEAR(p.videoSeconds, 10.6, 0.1);
    EXPECT_NEAR(p.audioSeconds, 6.0, 0.15); // both pieces, one after the other

    // Frames 0-24 the start frame, 25-44 the fade in, 45-144 red, 145-164
    // the fade to blue, 165-264 blue.
    struct Case {
        int frame;
        QColor expected;
        int tolerance;
    };
    const auto mix = [&](double share) {
        return QColor(int(red.red() + (blue.red() - red.red()) * share), red.green(),
            int(red.blue() + (blue.blue() - red.blue()) * share));
    };
    const Case cases[] = {
        { 100, red, 12 },
        { 154, mix(0.5), 30 }, // the middle of the fade
        { 200, blue, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const QImage frame = test::decodeVideoFrame(video, c.frame);
        ASSERT_FALSE(frame.isNull());
        const QColor got = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        EXPECT_NEAR(got.red(), c.expected.red(), c.tolerance);
        EXPECT_NEAR(got.green(), c.expected.green(), c.tolerance);
        EXPECT_NEAR(got.blue(), c.expected.blue(), c.tolerance);
    }
}

// An encoder that fails while the transitions are still being made ends the
// run with its own reason, and no frame or video is left behind.
TEST(ExportEncode, EncoderFailingBesideTheTransitionsFailsTheRun)
{
    const QString root = test::freshDir(QStringLiteral("export-encoder-fails"));
    std::vector<QColor> colours;
    for (int i = 0; i < 12; ++i) {
        colours.push_back(QColor::fromHsv(30 * i, 200, 200));
    }
    const ShowModel::Snapshot show = colourShow(root, colours, QStringLiteral("Fade"));
    VideoExport run(show, ExportFormat());
    // The file the encoder writes first cannot be made: a folder has its name.
    EncodeJob job;
    job.targetName = QStringLiteral("DVD");
    job.outputFolder = show.folders.dvdFolder;
    job.showTitle = show.showTitle;
    ASSERT_TRUE(QDir().mkpath(TemporaryOutputPath(job)));
    QStringList memo;
    int beeps = 0;
    run.callbacks.memo = [&](const QString& line) { memo << line; };
    run.callbacks.beep = [&] { ++beeps; };
    EXPECT_EQ(run.MakeVideo(), ExportEnd::Failed);
    EXPECT_TRUE(run.MakeFailed());
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(run.failureText().contains(QStringLiteral("cannot create")))
        << run.failureText().toStdString();
    EXPECT_EQ(memo.filter(QStringLiteral("***Cannot convert, error: ")).size(), 1);
    EXPECT_TRUE(QDir(show.folders.encoderFolder).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(OutputFilePath(job)));
}

// The AVI choice takes its transition frames from memory as well, with one
// frame of the video for each frame of the show.
TEST(ExportEncode, AviExportTakesTheTransitionFramesFromMemory)
{
    const QString root = test::freshDir(QStringLiteral("export-avi-memory"));
    const ShowModel::Snapshot show
        = colourShow(root, { QColor(220, 30, 30), QColor(30, 30, 220) }, QStringLiteral("Fade"));
    ExportFormat format;
    format.TargetName = QStringLiteral("DIVX");
    format.resolutionIndex = 10; // 320 x 240
    VideoExport run(show, format);
    QStringList filesWhileEncoding;
    run.callbacks.status = [&](const QString& text) {
        if (text == QStringLiteral("Add pictures to video")) {
            filesWhileEncoding
                = QDir(show.folders.encoderFolder).entryList({ QStringLiteral("*.jpg") }, QDir::Files);
        }
    };
    ASSERT_EQ(run.MakeVideo(), ExportEnd::Completed) << run.failureText().toStdString();
    EXPECT_EQ(filesWhileEncoding.size(), 3); // the key frames alone
    const test::Probe p = test::probe(run.VideoFile());
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.videoPackets, 265);
    const QImage fade = test::decodeVideoFrame(run.VideoFile(), 154);
    ASSERT_FALSE(fade.isNull());
    const QColor middle = fade.pixelColor(fade.width() / 2, fade.height() / 2);
    EXPECT_NEAR(middle.red(), 125, 30);
    EXPECT_NEAR(middle.blue(), 125, 30);
}
