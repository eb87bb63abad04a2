// Open, save and open again a show of 10 000 pictures (VX_SHOW_BENCH_PICTURES) through the show store,
// as the main window does. The pictures are one small photo under 10 000 names
// (hard links), each with its thumbnail, so that the show is made in a moment
// and the time goes to the show's files and its rows.

#include "common/Language.h"
#include "platform/JpegIO.h"
#include "show/ShowFiles.h"
#include "show/ShowModel.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// VX_SHOW_BENCH_PICTURES sets another size, for a look at how the time grows.
int showPictures()
{
    // Read once and kept, so the show that is made and the count checked after loading agree.
    // Unset, "abc", 0 and -5 all give 10000.
    static const int count = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("VX_SHOW_BENCH_PICTURES", &ok);
        return ok && value > 0 ? value : 10000;
    }();
    return count;
}

// Does nothing when an application exists. The platform is set before construction, when Qt reads
// it, and the static argc and argv outlive the application as Qt requires.
void ensureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "vilmorix_bench";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv);
    }
}

// Reports failure as false instead of throwing. It fails when the target already exists or lies on
// another file system.
bool link(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::create_hard_link(from.toStdString(), to.toStdString(), ec);
    return !ec;
}

// The show folder inside showsRoot, made with the program's own writers.
QString makeShow(const QString& showsRoot)
{
    const QString folder = showsRoot + QStringLiteral("Vilmorix_0001");
    QDir().mkpath(folder);
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 160));
    // The temporary painter ends with this statement, so the photo is finished before it is
    // encoded below.
    QPainter(&photo).fillRect(100, 100, 300, 200, QColor(230, 190, 90));
    const QString first = folder + QStringLiteral("/p00000.jpg");
    vx::writeJpeg(photo, first, 90);
    const QString firstThumb = vx::ShowThumbnailName(first);
    vx::writeJpeg(photo.scaled(93, 70), firstThumb, 90);

    vx::PicturesFile list;
    vx::OptionsFile options;
    for (int i = 0; i < showPictures(); ++i) {
        // Padded to five digits: 0 gives p00000.jpg, the file already written above, and 9999
        // gives p09999.jpg.
        const QString name = QStringLiteral("p%1.jpg").arg(i, 5, 10, QChar(u'0'));
        // Picture 0 and its thumbnail are the real files, and linking them to themselves would
        // fail.
        if (i > 0) {
            const QString path = folder + u'/' + name;
            if (!link(first, path) || !link(firstThumb, vx::ShowThumbnailName(path))) {
                // An empty path tells the caller that a link failed; the show's files are not
                // written then.
                return {};
            }
        }
        list.lines.push_back({ name, QStringLiteral("Picture %1 of the big show").arg(i + 1) });
        // Row i belongs to picture i, as both lists grow in the same pass. Every third row, from 0
        // on, is Random, and the times go round from 3 to 7: row 4 is Fade with 7, row 6 Random
        // with 4.
        options.rows.push_back(
            { i % 3 ? QStringLiteral("Fade") : QStringLiteral("Random"), QString::number(3 + i % 5) });
    }
    list.save(folder);
    options.save(folder);
    vx::VilmoraFile { QStringLiteral("Big show"), QStringLiteral("4") }.save(folder);
    vx::ShowSettingsFile {}.save(folder);
    return folder;
}

// Seconds of one step, for the counters.
template <typename Step> double timed(Step step)
{
    // The step's result is dropped, so a caller that needs it stores it through the lambda's
    // captures.
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_ShowOpenSaveReopen(benchmark::State& state)
{
    ensureApplication();
    // Removed with all its content when the function ends, so each call makes its show in an empty
    // folder and no link finds its target taken.
    QTemporaryDir root;
    const QString showsRoot = root.path() + QStringLiteral("/shows/");
    const QString folder = makeShow(showsRoot);
    if (folder.isEmpty()) {
        state.SkipWithError("the show could not be made (hard links)");
        return;
    }
    vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + QStringLiteral("Language.ini"));
    vx::SetCurrentLanguage(vx::kEnglish);
    double open = 0;
    double save = 0;
    double reopen = 0;
    for (auto _ : state) {
        // A new model and store for each iteration: the first load fills an empty model, the
        // second one that already holds the show. The folder is kept, so from the second iteration
        // on, the first load reads files that SaveShow() has been over.
        vx::ShowModel model;
        model.folders.showsRoot = showsRoot;
        model.folders.tempFolder = root.path() + QStringLiteral("/temp/");
        model.folders.workFolder = root.path() + QStringLiteral("/work/");
        vx::ShowStore store(model);
        store.hooks.fontFamilies = [] { return QStringList { QStringLiteral("Arial") }; };
        bool ok = true;
        // The call stands left of &&, so it runs even after an earlier step failed, while ok stays
        // false once it has been false.
        open += timed([&] { ok = store.LoadShow(folder) && ok; });
        save += timed([&] { ok = store.SaveShow(false) && ok; });
        reopen += timed([&] { ok = store.LoadShow(folder) && ok; });
        // Success alone isn't enough: a show loaded with fewer rows would look fast, so the count
        // must match too.
        if (!ok || model.pictures().count() != showPictures()) {
            state.SkipWithError("the show did not open or save whole");
            return;
        }
    }
    // The sums become means per iteration: 1.5 seconds of opening over 3 iterations gives 0.5.
    // Making the model and store is outside these counters but inside the benchmark's own time.
    const double n = double(state.iterations());
    state.counters["open_s"] = open / n;
    state.counters["save_s"] = save / n;
    state.counters["reopen_s"] = reopen / n;
    state.counters["total_s"] = (open + save + reopen) / n;
}
BENCHMARK(BM_ShowOpenSaveReopen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
