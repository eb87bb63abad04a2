// The gallery's upload as the program runs it: the gallery dialog opened
// modally for the pictures of a show, the gallery generated (its preview
// shown and closed), the upload window opened by the dialog's button "2." and
// its upload run against a pyftpdlib server on 127.0.0.1 (plain FTP) until
// the window shows its summary. Timed from the upload button to the end;
// reports files per second and the longest pause between two files in the
// server's log. VX_GALLERY_BENCH_PICTURES sets the number of pictures
// (default 24, about 80 files); VX_GALLERY_BENCH_DISPLAY=1 runs on the
// display of $DISPLAY instead of offscreen.

#include "common/Folders.h"
#include "common/Language.h"
#include "composer/FTPForm.h"
#include "composer/HTMLForm.h"
#include "composer/WebbroserForm.h"
#include "gallery/FtpUpload.h"
#include "platform/ScriptedPrompter.h"

#include "../tests/support/FtpTestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "BenchApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

int pictureCount()
{
    const int n = qEnvironmentVariableIntValue("VX_GALLERY_BENCH_PICTURES");
    return n > 0 ? n : 24;
}

bool ensureApplication()
{
    if (QCoreApplication::instance() == nullptr && qEnvironmentVariableIntValue("VX_GALLERY_BENCH_DISPLAY") == 1) {
        static char name[] = "vilmorix_bench";
        static char* argv[] = { name, nullptr };
        static int argc = 1;
        qputenv("QT_QPA_PLATFORM", "xcb");
        new QApplication(argc, argv);
    }
    return vx::bench::ensureWidgetApplication();
}

// Photos of 1600 x 1200 with some shapes, made once per machine.
QStringList galleryPictures(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList list;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path)) {
            QImage image(1600, 1200, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
            QPainter painter(&image);
            painter.setBrush(QColor::fromHsv((i * 71) % 360, 160, 120));
            painter.drawEllipse(QRect(100 + i * 13 % 700, 100, 800, 700));
            painter.end();
            image.save(path, "JPG", 85);
        }
        list << path + QStringLiteral(" | Picture %1").arg(i + 1);
    }
    return list;
}

// The longest time between one STOR and the next in the server's log, whose
// lines start with their time in seconds.
double longestPauseBetweenFiles(const QString& log)
{
    static const QRegularExpression store(QStringLiteral(R"(^(\d+\.\d+) .*<- STOR )"));
    double previous = -1;
    double longest = 0;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (const auto m = store.match(line); m.hasMatch()) {
            const double at = m.captured(1).toDouble();
            if (previous >= 0) {
                longest = std::max(longest, at - previous);
            }
            previous = at;
        }
    }
    return longest;
}

// The bench's folder; the gallery's work folder and the settings stay below it.
QString benchRoot()
{
    const QString root = QDir::tempPath() + QStringLiteral("/vilmorix-gallery-upload-bench/");
    for (const char* variable : { "VILMORIX_WORK_DIR", "VILMORIX_APPDATA_DIR", "VILMORIX_DOCUMENTS_DIR" }) {
        if (!qEnvironmentVariableIsSet(variable)) {
            qputenv(variable, (root + QStringLiteral("home/") + QLatin1String(variable)).toUtf8());
        }
    }
    vx::LoadLanguageFile(QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "Language.ini");
    vx::SetCurrentLanguage(vx::kEnglish);
    QDir(root + QStringLiteral("run")).removeRecursively();
    QDir().mkpath(root + QStringLiteral("run/data"));
    return root;
}

// The gallery request as the main window makes it for a show of photos.
vx::GalleryRequest galleryRequest(const QString& root)
{
    vx::GalleryRequest request;
    request.programFolder = QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR);
    request.title = QStringLiteral("Summer");
    request.settingsFile = root + QStringLiteral("run/data/Gallery_Summer.ini");
    request.sidePicture = QStringLiteral(VILMORIX_SOURCE_RESOURCES_DIR) + "recom_EN/wizard.jpg";
    request.productName = QStringLiteral("Brindelix");
    request.pictureList = galleryPictures(root + QStringLiteral("photos/"), pictureCount());
    request.gradient = true;
    return request;
}

// The figures of the last upload of a benchmark.
struct UploadFigures {
    int files = 0;
    double seconds = 0;
    double longestPause = 0;

    void report(benchmark::State& state) const
    {
        state.counters["files"] = files;
        state.counters["files_per_s"] = seconds > 0 ? files / seconds : 0;
        state.counters["s_per_file"] = files > 0 ? seconds / files : 0;
        state.counters["longest_pause_s"] = longestPause;
    }
};

bool serverStarted(benchmark::State& state, const vx::test::FtpTestServer& server)
{
    if (!server.ok()) {
        state.SkipWithError(server.error().toStdString().c_str());
    }
    return server.ok();
}

// The gallery dialog with its templates and output below the bench's folder.
void prepareDialog(vx::THTMLForm& dialog, const QString& root)
{
    dialog.TemplateFolder = root + QStringLiteral("run/templates/");
    dialog.Settings.OutputPath = root + QStringLiteral("run/output/");
}

void BM_GalleryUploadThroughTheWindow(benchmark::State& state)
{
    if (!ensureApplication()) {
        state.SkipWithError("another benchmark made a non-widget application");
        return;
    }
    const QString root = benchRoot();
    vx::ScriptedPrompter prompter; // the warning about plain FTP is answered OK
    const vx::GalleryRequest request = galleryRequest(root);

    UploadFigures figures;
    for (auto _ : state) {
        vx::test::FtpTestServer server(root + QStringLiteral("run/"), {});
        if (!serverStarted(state, server)) {
            return;
        }
        vx::THTMLForm dialog;
        prepareDialog(dialog, root);
        // The user looks at the preview and closes it.
        dialog.Preview->execModal = [](QDialog* preview) {
            QTimer::singleShot(0, preview, [preview] { preview->reject(); });
            return preview->exec();
        };
        QElapsedTimer clock;
        dialog.execModal = [&](QDialog* shown) {
            QTimer::singleShot(0, shown, [&] {
                dialog.BitBtn1->click(); // 1. generate
                dialog.BitBtn2->click(); // 2. upload: the window opens
                vx::TFTPForm* ftp = dialog.FtpWindow;
                ftp->Edit1->setText(QStringLiteral("127.0.0.1"));
                ftp->Edit4->setText(QString::number(server.port()));
                ftp->Edit2->setText(server.options().user);
                ftp->Edit3->setText(server.options().password);
                ftp->Edit5->setText(QStringLiteral("gallery"));
                ftp->SecurityComboBox->setCurrentIndex(1);
                QObject::connect(ftp, &vx::TFTPForm::uploadFinished, &dialog, [&, ftp] {
                    figures.seconds = clock.nsecsElapsed() / 1e9;
                    figures.files = ftp->CurrentUpload()->summary().sent;
                    ftp->close();
                    dialog.BitBtn3->click(); // close: the work folder is emptied
                });
                clock.start();
                ftp->UploadBtn->click();
            });
            return shown->exec();
        };
        dialog.Execute(request);
        state.SetIterationTime(figures.seconds);
        figures.longestPause = longestPauseBetweenFiles(server.log());
    }
    figures.report(state);
}
BENCHMARK(BM_GalleryUploadThroughTheWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same gallery sent by the upload engine alone, without any window.
void BM_GalleryUploadEngineAlone(benchmark::State& state)
{
    if (!ensureApplication()) {
        state.SkipWithError("another benchmark made a non-widget application");
        return;
    }
    const QString root = benchRoot();
    vx::ScriptedPrompter prompter;
    const vx::GalleryRequest request = galleryRequest(root);
    vx::THTMLForm dialog;
    prepareDialog(dialog, root);
    dialog.Preview->execModal = [](QDialog*) { return int(QDialog::Rejected); };
    dialog.execModal = [&](QDialog*) {
        dialog.BitBtn1->click();
        return int(QDialog::Rejected);
    };
    dialog.Execute(request); // the gallery is left in the work folder

    UploadFigures figures;
    for (auto _ : state) {
        vx::test::FtpTestServer server(root + QStringLiteral("run/"), {});
        if (!serverStarted(state, server)) {
            return;
        }
        vx::FtpServer access;
        access.host = QStringLiteral("127.0.0.1");
        access.port = server.port();
        access.user = server.options().user;
        access.password = server.options().password;
        access.security = vx::FtpSecurity::Plain;
        vx::FtpUpload upload(access, vx::BuildUploadList(dialog.WorkFolder, QStringLiteral("gallery")));
        QElapsedTimer clock;
        clock.start();
        figures.files = upload.Run().sent;
        figures.seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(figures.seconds);
        figures.longestPause = longestPauseBetweenFiles(server.log());
    }
    dialog.BitBtn3->click();
    figures.report(state);
}
BENCHMARK(BM_GalleryUploadEngineAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
