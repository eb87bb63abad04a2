/*
 * Carries one print job from its picture list to the preview. Preview checks the sizes and calls
 * Prepare, which has the report make its pages. The report calls back into BeforePrint, where
 * startRun resolves the job lines and sets up the picture workers, and into OnNeedData, where a
 * layout can fetch pictures through takePicture. The workers are handed paths in the run's copy
 * folder, so the pipeline has to end before that folder is removed. Pictures that failed are
 * collected on the way and named to the user before the preview opens.
 */
#include "printing/PrintLayout.h"

#include "common/CpuCores.h"
#include "common/ErrorLog.h"
#include "common/FileError.h"
#include "imaging/PictureFile.h"
#include "imaging/WorkCopies.h"
#include "platform/JpegIO.h"
#include "platform/Prompter.h"
#include "printing/PrintPicture.h"
#include "printing/PrintTexts.h"
#include "printing/TQRStandardPreview.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <map>

namespace vx {

// Prepares the pictures of a run on worker threads, a bounded stretch ahead
// of the report, so that reading and scaling run on every core while the
// report takes them one by one and only a few prepared pictures wait in memory.
class PicturePipeline {
public:
    PicturePipeline(QStringList paths, QStringList copies, PrintLayout::PictureWorkFn work)
        : m_paths(std::move(paths))
        , m_copies(std::move(copies))
        , m_work(std::move(work))
    {
        // Four usable cores give four threads and a lead of eight: take(0) starts pictures 0 to 7,
        // and take(1) adds picture 8.
        m_pool.setMaxThreadCount(usableCoreCount());
        m_ahead = 2 * usableCoreCount();
    }
    ~PicturePipeline()
    {
        // Pictures started but not taken are waited for, so no worker is left running when the
        // owner goes on to remove the copy folder.
        for (auto& [index, future] : m_running) {
            future.waitForFinished();
        }
    }

    // Tops up the started work to index + m_ahead, then blocks until picture index is done. m_next
    // only moves forward and a result is erased once handed out, so a second request for the same
    // index gives an empty picture.
    PreparedPicture take(int index)
    {
        const int last = std::min<int>(int(m_paths.size()), index + m_ahead);
        for (; m_next < last; ++m_next) {
            const QString path = m_paths[m_next];
            const QString copy = m_copies[m_next];
            // The worker gets its own copies of the function and both paths and does not touch the
            // pipeline's members.
            PrintLayout::PictureWorkFn work = m_work;
            m_running.emplace(m_next, QtConcurrent::run(&m_pool, [work, path, copy]() -> PreparedPicture {
                try {
                    return work(path, copy);
                } catch (const FileError& e) {
                    // The exception becomes an error text in the result, so one bad picture does
                    // not end the run.
                    return { {}, {}, e.reason() };
                } catch (const std::exception& e) {
                    return { {}, {}, QString::fromLocal8Bit(e.what()) };
                }
            }));
        }
        auto it = m_running.find(index);
        if (it == m_running.end()) {
            return {};
        }
        PreparedPicture result = it->second.result();
        m_running.erase(it);
        return result;
    }

private:
    QStringList m_paths;
    QStringList m_copies;
    PrintLayout::PictureWorkFn m_work;
    QThreadPool m_pool;
    std::map<int, QFuture<PreparedPicture>> m_running;
    int m_next = 0;
    int m_ahead = 2;
};

QSize printPictureSize(const QString& path)
{
    const QSize size = readPictureFileInfo(path).size;
    refuseOversizedPicture(size, path);
    return size;
}

QImage loadPrintPicture(const QString& path, QSize cover)
{
    // Working copies may hold other formats under a ".jpg" name: the bytes decide.
    if (sniffPictureFormat(path) == PictureFormat::Jpeg) {
        return decodeJpegToCover(path, cover.width(), cover.height());
    }
    return loadPicture(path);
}

QImage writePrintCopy(const QImage& picture, const QString& copyPath)
{
    const QByteArray jpeg
        = encodeJpeg(picture, jpegQuality(JpegQualityFactor::Factor4), JpegSubsampling::S422);
    QFile file(copyPath);
    // A short write or a failed flush counts as a failure too, so an incomplete copy is not taken
    // for a finished one.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.flush()) {
        throw FileError(copyPath, file.errorString());
    }
    file.close();
    return decodeJpeg(jpeg);
}

PrintLayout::PrintLayout(const QPageSize& paper, const QMarginsF& marginsMm)
    : m_report(paper, marginsMm)
{
    m_report.BeforePrint = [this] { BeforePrint(); };
    m_report.OnNeedData = [this](bool& more) { OnNeedData(more); };
}

PrintLayout::~PrintLayout()
{
    m_pipeline.reset();
    CleanupPrintFiles();
}

QString PrintLayout::sizeProblem() const
{
    if (FPictureSize <= 0) {
        return PrintTexts::message(m_report.Language, PrintTexts::SizeNotPositive);
    }
    return {};
}

// For "a.jpg|Sea|x" the name is "a.jpg" and the text "Sea"; a line without a bar is all name. When
// neither file exists, path is the working copy's, and a failure is then reported under that name.
void PrintLayout::ResolvePrintPicture(int i, QString& path, QString& text) const
{
    const QString line = FPictureList.value(i);
    const int bar = line.indexOf(QLatin1Char('|'));
    const QString name = (bar < 0 ? line : line.left(bar)).trimmed();
    text = bar < 0 ? QString() : line.mid(bar + 1).section(QLatin1Char('|'), 0, 0).trimmed();
    // The editor passes the names of its pictures and finds their working
    // copies here; a show folder holds the pictures under their own names.
    const QString copy = FPrintWorkFolder + workingCopyName(name);
    const QString literal = FPrintWorkFolder + name;
    path = (!QFileInfo::exists(copy) && QFileInfo::exists(literal)) ? literal : copy;
}

void PrintLayout::WritePrintProgress(int percent)
{
    emit printProgress(percent);
}

QString PrintLayout::printCopyFolder() const
{
    return m_copies ? m_copies->path() : QString();
}

void PrintLayout::CleanupPrintFiles()
{
    // Ending the pipeline waits for workers that may still be writing into the folder removed
    // next.
    m_pipeline.reset();
    m_copies.reset(); // removes the folder and every copy in it
}

QString PrintLayout::footerText() const
{
    const QDate date = FPrintDate.isValid() ? FPrintDate : QDate::currentDate();
    return FProductName + QStringLiteral(": ") + QLocale::system().toString(date, QLocale::ShortFormat);
}

void PrintLayout::startRun()
{
    // The workers of an earlier run end before its failures are cleared and its folder is used
    // again.
    m_pipeline.reset();
    m_failures.clear();
    if (!m_copies) {
        m_copies = std::make_unique<WorkFolder>(QStringLiteral("print"));
    }
    QStringList paths;
    QStringList copies;
    for (int i = 0; i < lineCount(); ++i) {
        QString path;
        QString text;
        ResolvePrintPicture(i, path, text);
        paths << path;
        copies << printCopyFolder() + QStringLiteral("_PRINT_") + QFileInfo(path).fileName();
    }
    m_pipeline = std::make_unique<PicturePipeline>(paths, copies, pictureWork());
}

void PrintLayout::BeforePrint()
{
    m_report.ReportTitle = QStringLiteral(" ");
    FIndex = 0;
    startRun();
}

PreparedPicture PrintLayout::takePicture(int i)
{
    // Without a pipeline the picture is empty and takes the same failure path as one that could
    // not be read.
    PreparedPicture picture = m_pipeline ? m_pipeline->take(i) : PreparedPicture {};
    if (picture.image.isNull()) {
        QString path;
        QString text;
        ResolvePrintPicture(i, path, text);
        const QString reason = picture.error.isEmpty() ? QStringLiteral("no picture") : picture.error;
        ProgramErrorLog().add(
            ProgramErrorLog().category(), QStringLiteral("Print: ") + path + QStringLiteral(": ") + reason);
        m_failures << QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
        emit pictureFailed(path, reason);
    }
    return picture;
}

void PrintLayout::Prepare()
{
    try {
        m_report.Prepare();
    } catch (...) {
        // The workers are ended on a failure as well, before the exception reaches the caller.
        m_pipeline.reset();
        throw;
    }
    m_pipeline.reset();
}

bool PrintLayout::Preview(QWidget* parent, PrinterDialogs* dialogs)
{
    const int language = m_report.Language;
    if (const QString problem = sizeProblem(); !problem.isEmpty()) {
        Prompter::current().showMessage(problem);
        return false;
    }
    try {
        Prepare();
    } catch (const std::exception& e) {
        CleanupPrintFiles();
        Prompter::current().showMessage(
            PrintTexts::message(language, PrintTexts::CannotPrepare) + QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (!m_failures.isEmpty()) {
        Prompter::current().showMessage(PrintTexts::message(language, PrintTexts::PicturesLeftOut)
            + QLatin1Char('\n') + m_failures.join(QLatin1Char('\n')));
    }
    {
        TQRStandardPreview preview(m_report, parent, dialogs);
        preview.showMaximized();
        preview.exec();
    }
    // The preview was given the report, so its scope ends before the report's pages are cleared.
    m_report.clearPages();
    CleanupPrintFiles();
    return true;
}

} // namespace vx
