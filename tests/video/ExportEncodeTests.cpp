#include "platform/JpegIO.h"
#include "support/TestEnv.h"
#include "video/VideoExport.h"
#include "video/VideoProbe.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace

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
