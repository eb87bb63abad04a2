// Start to first picture of the show player on a show of 200 twelve-megapixel
// photos: the show's files read, the first picture decoded at screen size
// and its transition started. The photos are one picture under 200 names
// (hard links), so the show is made in a moment and takes no room.

#include "PlayerEngine.h"
#include "PlayerShow.h"
#include "PlayerStart.h"
#include "PlayerWindow.h"
#include "SlideComposer.h"

#include "effects/view/TransitionView.h"
#include "platform/JpegIO.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

constexpr int kShowPictures = 200;

// The shows root with one show of 200 photos of 4000 x 3000, made once per machine.
QString showsRoot()
{
    const QString root = QDir::tempPath() + QStringLiteral("/vilmorix-player-bench/");
    const QString show = root + QStringLiteral("Brindelux_0001/");
    if (QFileInfo::exists(show + QStringLiteral("Pictures.ini"))) {
        return root;
    }
    QDir().mkpath(show);
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, QColor(30, 60, 140));
    gradient.setColorAt(1, QColor(230, 160, 60));
    painter.fillRect(photo.rect(), gradient);
    painter.end();
    QRandomGenerator noise(7);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int d = int(noise.bounded(24)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(
                qBound(0, qRed(p) + d, 255), qBound(0, qGreen(p) + d, 255), qBound(0, qBlue(p) + d, 255));
        }
    }
    const QString first = show + QStringLiteral("photo0000.jpg");
    vx::writeJpeg(photo, first, 92);
    QByteArray pictures;
    QByteArray options("[Brindelux]\n");
    for (int i = 0; i < kShowPictures; ++i) {
        const QString name = QStringLiteral("photo%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (i > 0) {
            std::error_code ec;
            std::filesystem::create_hard_link(first.toStdString(), (show + name).toStdString(), ec);
            if (ec) {
                QFile::copy(first, show + name);
            }
        }
        pictures += (name + QStringLiteral("|Caption %1\n").arg(i)).toUtf8();
        options += QStringLiteral("Effect%1=Fade\nTime%1=4\n").arg(i).toUtf8();
    }
    QFile file(show + QStringLiteral("Options.ini"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(options);
    }
    QFile list(show + QStringLiteral("Pictures.ini"));
    if (list.open(QIODevice::WriteOnly)) {
        list.write(pictures);
    }
    QFile vilmora(show + QStringLiteral("Vilmora.ini"));
    if (vilmora.open(QIODevice::WriteOnly)) {
        vilmora.write("[VILMORA]\nTitel=Bench\nTime=4\n");
    }
    QFile settings(show + QStringLiteral("Settings.ini"));
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write("[SETTINGS]\nPictureTextVisible=TRUE\n");
    }
    return root;
}

// Without a window, at 1920 x 1080: read the show, make the first picture
// on a worker and ask for its transition.
void BM_PlayerFirstPictureFullHd(benchmark::State& state)
{
    vx::bench::ensureWidgetApplication();
    const QString root = showsRoot();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const vx::PlayerShow show
            = vx::PlayerShow::load(root + QStringLiteral("Brindelux_0001/"), root, "ENGLISH");
        const auto composer = std::make_shared<vx::SlideComposer>(show, QSize(1920, 1080), false, false);
        const std::vector<vx::PlayerSlide> slides = show.slides;
        vx::PlayerEngine engine(
            slides,
            [composer, slides](
                int i, QString* error) { return composer->compose(slides[std::size_t(i)], error); },
            false);
        QEventLoop loop;
        QObject::connect(&engine, &vx::PlayerEngine::showPicture, &loop, &QEventLoop::quit);
        engine.start();
        loop.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["pictures"] = double(slides.size());
    }
}
BENCHMARK(BM_PlayerFirstPictureFullHd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The player's window on the screen there is (offscreen here): from its
// start to the first frame of the first transition on screen, and to the
// picture shown whole.
void BM_PlayerWindowFirstPicture(benchmark::State& state)
{
    if (!vx::bench::ensureWidgetApplication()) {
        state.SkipWithError("another benchmark made a GUI application without widgets");
        return;
    }
    const QString root = showsRoot();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        vx::PlayerWindow window(
            vx::PlayerStart::resolve({ QStringLiteral("0") }, root + QStringLiteral("player"), root, root));
        window.begin();
        qint64 firstFrame = -1;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (firstFrame < 0 && window.view()->Busy()) {
                firstFrame = clock.nsecsElapsed();
            }
            if (firstFrame >= 0 && !window.view()->Busy()) {
                loop.quit();
            }
        });
        poll.start(1);
        loop.exec();
        state.SetIterationTime(double(firstFrame) / 1e9);
        state.counters["whole_ms"] = double(clock.elapsed());
        state.counters["screen_w"] = window.width();
        state.counters["screen_h"] = window.height();
    }
}
BENCHMARK(BM_PlayerWindowFirstPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
