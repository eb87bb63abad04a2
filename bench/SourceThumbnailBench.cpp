#include "common/CpuCores.h"
#include "platform/JpegIO.h"
#include "show/SourceScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

namespace {

constexpr int kPictures = 200;

// Both thumbnailers get one core: while one of these benchmarks runs, the
// benchmark process, and so the vips process it starts, is held to the
// processor it runs on. The other benchmarks of the program keep every core.
class OneCore {
public:
    OneCore()
    {
        const int cpu = sched_getcpu();
        if (cpu < 0 || sched_getaffinity(0, sizeof(m_before), &m_before) != 0) {
            return;
        }
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        m_pinned = sched_setaffinity(0, sizeof(set), &set) == 0;
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;
    ~OneCore()
    {
        if (m_pinned) {
            sched_setaffinity(0, sizeof(m_before), &m_before);
        }
    }
    bool pinned() const { return m_pinned; }

private:
    cpu_set_t m_before {};
    bool m_pinned = false;
};

// Processor seconds used by the finished child processes so far.
double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// kPictures camera-sized JPEGs of 3000 x 2000 with shading and grain, made
// once for the whole run: the folder the source grid is asked to show.
const QString& pictureFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        QImage image(3000, 2000, QImage::Format_RGB32);
        {
            QLinearGradient shading(0, 0, image.width(), image.height());
            shading.setColorAt(0, QColor(40, 90, 160));
            shading.setColorAt(1, QColor(230, 190, 90));
            QPainter(&image).fillRect(image.rect(), shading);
        }
        // Grain, so that the file is as large as a camera's.
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* bytes = image.scanLine(y);
            for (int x = 0; x < image.width() * 4; ++x) {
                bytes[x] = uchar(std::clamp(int(bytes[x]) + int(random.bounded(25u)) - 12, 0, 255));
            }
        }
        const QByteArray jpeg = vx::encodeJpeg(image, 92, vx::JpegSubsampling::S420);
        const QString path = dir.path() + QStringLiteral("/pictures/");
        QDir().mkpath(path);
        for (int i = 0; i < kPictures; ++i) {
            QFile file(path + QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QChar(u'0')));
            file.open(QIODevice::WriteOnly);
            file.write(jpeg);
        }
        return path;
    }();
    return folder;
}

// Processor time of the whole process: the scan's thumbnailers are threads
// of their own (one while the process is held to one core).
double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// pictures_per_s is per second of wall time on the one core, which other
// work on the machine slows down; pictures_per_cpu_s is per second of
// processor time spent by the thumbnailer itself, the steadier comparison
// on a busy machine.
void reportPictures(benchmark::State& state, double cpuSeconds, const OneCore& core)
{
    const double pictures = double(state.iterations() * kPictures);
    state.SetItemsProcessed(state.iterations() * kPictures);
    state.counters["pictures_per_s"] = benchmark::Counter(pictures, benchmark::Counter::kIsRate);
    if (cpuSeconds > 0) {
        state.counters["pictures_per_cpu_s"] = pictures / cpuSeconds;
    }
    state.counters["one_core"] = core.pinned() ? 1 : 0;
}

// A first visit of the folder: every thumbnail is made and written to the cache.
void BM_SourceScanNewThumbnails(benchmark::State& state)
{
    const OneCore core;
    const QString folder = pictureFolder();
    QTemporaryDir work;
    const vx::SourceScanner scanner(work.path(), work.path() + QStringLiteral("/temp"));
    const std::atomic<bool> cancel { false };
    int rows = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(scanner.cacheFolder()).removeRecursively();
        state.ResumeTiming();
        const double start = processCpuSeconds();
        scanner.scan(folder, cancel, [&rows](vx::SourceRow) { ++rows; });
        cpu += processCpuSeconds() - start;
    }
    if (rows != state.iterations() * kPictures) {
        state.SkipWithError("a picture gave no row");
    }
    reportPictures(state, cpu, core);
}
BENCHMARK(BM_SourceScanNewThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The folder shown again: every thumbnail comes from the cache.
void BM_SourceScanCachedThumbnails(benchmark::State& state)
{
    const OneCore core;
    const QString folder = pictureFolder();
    QTemporaryDir work;
    const vx::SourceScanner scanner(work.path(), work.path() + QStringLiteral("/temp"));
    const std::atomic<bool> cancel { false };
    scanner.scan(folder, cancel, {});
    const double start = processCpuSeconds();
    for (auto _ : state) {
        scanner.scan(folder, cancel, [](vx::SourceRow row) { benchmark::DoNotOptimize(row); });
    }
    reportPictures(state, processCpuSeconds() - start, core);
}
BENCHMARK(BM_SourceScanCachedThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

// libvips' thumbnailer on the same files, one process for the whole folder,
// held to one worker thread: a yardstick for the first visit above.
void BM_VipsThumbnailAnchor(benchmark::State& state)
{
    const OneCore core;
    const QString program = QStringLiteral("/usr/bin/vipsthumbnail");
    if (!QFileInfo::exists(program)) {
        state.SkipWithError("vipsthumbnail is not installed (package libvips-tools)");
        return;
    }
    const QString folder = pictureFolder();
    QStringList arguments;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        arguments << folder + name;
    }
    QTemporaryDir out;
    arguments << QStringLiteral("--size") << QStringLiteral("x70") << QStringLiteral("-o")
              << out.path() + QStringLiteral("/%s.jpg");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        QProcess vips;
        vips.setProcessEnvironment(environment);
        vips.start(program, arguments);
        if (!vips.waitForFinished(-1) || vips.exitStatus() != QProcess::NormalExit || vips.exitCode() != 0) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
    }
    const double cpu = childCpuSeconds() - cpuBefore;
    if (QDir(out.path()).entryList(QDir::Files).size() != kPictures) {
        state.SkipWithError("vipsthumbnail did not write every thumbnail");
    }
    reportPictures(state, cpu, core);
}
BENCHMARK(BM_VipsThumbnailAnchor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The same first visit with every core the process may use: the pool of the
// scan sizes itself by the affinity mask.
void BM_SourceScanNewThumbnailsAllCores(benchmark::State& state)
{
    const QString folder = pictureFolder();
    QTemporaryDir work;
    const vx::SourceScanner scanner(work.path(), work.path() + QStringLiteral("/temp"));
    const std::atomic<bool> cancel { false };
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(scanner.cacheFolder()).removeRecursively();
        state.ResumeTiming();
        scanner.scan(folder, cancel, [&rows](vx::SourceRow) { ++rows; });
    }
    if (rows != state.iterations() * kPictures) {
        state.SkipWithError("a picture gave no row");
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
    state.counters["pictures_per_s"]
        = benchmark::Counter(double(state.iterations() * kPictures), benchmark::Counter::kIsRate);
    state.counters["cores"] = vx::usableCoreCount();
}
BENCHMARK(BM_SourceScanNewThumbnailsAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// N vipsthumbnail processes on N cores (N = the cores the process may use),
// each with one worker thread and its share of the folder: the yardstick for
// the scan above.
void BM_VipsThumbnailAnchorAllCores(benchmark::State& state)
{
    const QString program = QStringLiteral("/usr/bin/vipsthumbnail");
    if (!QFileInfo::exists(program)) {
        state.SkipWithError("vipsthumbnail is not installed (package libvips-tools)");
        return;
    }
    const int cores = vx::usableCoreCount();
    const QString folder = pictureFolder();
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    QTemporaryDir out;
    std::vector<QStringList> shares(static_cast<std::size_t>(cores));
    for (qsizetype i = 0; i < names.size(); ++i) {
        shares[std::size_t(i % cores)] << folder + names[i];
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QStringList& share : shares) {
            if (share.isEmpty()) {
                continue;
            }
            auto vips = std::make_unique<QProcess>();
            vips->setProcessEnvironment(environment);
            vips->start(program,
                share
                    + QStringList { QStringLiteral("--size"), QStringLiteral("x70"), QStringLiteral("-o"),
                        out.path() + QStringLiteral("/%s.jpg") });
            processes.push_back(std::move(vips));
        }
        for (const auto& vips : processes) {
            if (!vips->waitForFinished(-1) || vips->exitStatus() != QProcess::NormalExit
                || vips->exitCode() != 0) {
                state.SkipWithError("vipsthumbnail failed");
                return;
            }
        }
    }
    if (QDir(out.path()).entryList(QDir::Files).size() != kPictures) {
        state.SkipWithError("vipsthumbnail did not write every thumbnail");
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
    state.counters["pictures_per_s"]
        = benchmark::Counter(double(state.iterations() * kPictures), benchmark::Counter::kIsRate);
    state.counters["cores"] = cores;
}
BENCHMARK(BM_VipsThumbnailAnchorAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
