// An A4 list of 100 photos of 12 megapixels printed to a PDF file: the time
// from the first picture read to the file written, and the peak memory of
// that run (the process's high-water mark, reset after the photos are made).

#include "platform/JpegIO.h"
#include "printing/PrintLayouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentMap>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// The number of photo files made and of list lines printed, so each line has its file.
constexpr int kPhotos = 100;

// An application that already exists is kept with its platform. Otherwise the platform must be set
// first, because Qt chooses it while the application is constructed. argc and argv are static
// since Qt refers to them for as long as the application lives.
void ensureGuiApplication()
{
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vilmorix_bench";
        static char* argv[] = { name, nullptr };
        new QGuiApplication(argc, argv);
    }
}

// 4000 x 3000 photos (every fifth one upright) with shapes and noise, so
// that they compress like photos; made once per machine.
QString photoFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/vilmorix-print-bench-photos/");
    QDir().mkpath(folder);
    // Numbers of the photos not yet on disk. A later run finds them all and goes straight on.
    QList<int> missing;
    for (int i = 0; i < kPhotos; ++i) {
        if (!QFileInfo::exists(folder + QStringLiteral("photo%1.jpg").arg(i))) {
            missing << i;
        }
    }
    // Blocks until every missing photo is written. The calls run on several threads, and each has
    // its own image, painter and generator; they share just the folder name, which they read.
    QtConcurrent::blockingMap(missing, [&folder](int i) {
        // Numbers 4, 9, 14 and so on up to 99 are upright, 20 of the 100.
        const bool upright = i % 5 == 4;
        QImage image(upright ? QSize(3000, 4000) : QSize(4000, 3000), QImage::Format_RGB32);
        // Seeded by the photo's number, so its content doesn't depend on which thread makes it or
        // in what order.
        QRandomGenerator random(quint32(i + 1));
        image.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
        QPainter painter(&image);
        for (int s = 0; s < 40; ++s) {
            painter.setBrush(QColor::fromHsv(random.bounded(360), 150, 80 + random.bounded(170)));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRect(random.bounded(image.width()), random.bounded(image.height()),
                200 + random.bounded(1200), 200 + random.bounded(1200)));
        }
        painter.end();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // n runs from -8 to 7 and is added to all three channels, which changes brightness
                // more than hue. The bounds keep a channel in its byte: 252 + 7 gives 255, not
                // 259.
                const int n = int(random.bounded(16)) - 8;
                const QRgb p = line[x];
                line[x] = qRgb(
                    qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
            }
        }
        vx::writeJpeg(image, folder + QStringLiteral("photo%1.jpg").arg(i), 92);
    });
    return folder;
}

// The kernel's high-water mark of this process in MB; resetPeak() starts it anew.
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // The line gives kilobytes after its six-character label. stod skips the blanks before
            // the number and stops at the unit, so "VmHWM: 204800 kB" gives 200.
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    // Reached when the status file can't be read or has no such line, so a counter of 0 means not
    // measured.
    return 0;
}

void resetPeak()
{
    // Writing 5 sets the mark back to the memory resident now. The temporary stream is closed at
    // the end of the statement, so the write is done before the mark is next read.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_PrintA4ListToPdf(benchmark::State& state)
{
    ensureGuiApplication();
    const QString folder = photoFolder();
    QStringList lines;
    for (int i = 0; i < kPhotos; ++i) {
        // arg() fills both places with the same number: 7 gives "photo7.jpg|Photo number 7". The
        // name must match the one photoFolder() writes.
        lines << QStringLiteral("photo%1.jpg|Photo number %1").arg(i);
    }
    const QString pdf = QDir::tempPath() + QStringLiteral("/vilmorix-print-bench.pdf");
    for (auto _ : state) {
        resetPeak();
        // Read right after the reset, this is about what the process holds before printing. Set
        // beside peak_MB, it shows how much the run added.
        const double before = peakMegabytes();
        QElapsedTimer timer;
        timer.start();
        vx::TQRListA4Form a4;
        a4.FPictureList = lines;
        a4.FPrintWorkFolder = folder;
        a4.FProductName = QStringLiteral("Vilmorix");
        a4.FPictureSize = 495;
        a4.FPrintTexts = true;
        a4.FPrintFileNames = true;
        a4.Prepare();
        // Splits the time in two: up to here the pages are prepared, and the rest, total -
        // prepared, goes to printToPdf().
        const qint64 prepared = timer.elapsed();
        const QString error = a4.QuickRep().printToPdf(pdf);
        const qint64 total = timer.elapsed();
        // Failures collected by the form count as well as a printing error, so a list with
        // pictures left out is not reported as a good time.
        if (!error.isEmpty() || !a4.failures().isEmpty()) {
            state.SkipWithError((error + a4.failures().join(QLatin1Char(' '))).toStdString().c_str());
            return;
        }
        state.counters["seconds"] = double(total) / 1000.0;
        state.counters["pages_s"] = double(prepared) / 1000.0;
        state.counters["pdf_s"] = double(total - prepared) / 1000.0;
        state.counters["pages"] = a4.QuickRep().pageCount();
        // The mark doesn't fall when memory is freed, so this one reading covers both the
        // preparing and the printing.
        state.counters["peak_MB"] = peakMegabytes();
        state.counters["start_MB"] = before;
        state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
    }
    QFile::remove(pdf);
}
// Wall time, so that work on other threads and waiting for the disk count too. With one iteration
// the counters belong to that single run.
BENCHMARK(BM_PrintA4ListToPdf)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
