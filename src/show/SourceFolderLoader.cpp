/*
 * Runs a folder scan on a worker thread and passes its rows, progress and status texts on through
 * Synchronize(). start() first ends an earlier run, because the worker uses the folder, the cancel
 * flag and the result that are set afresh there.
 */
#include "show/SourceFolderLoader.h"

#include "common/Language.h"
#include "common/NumberUtils.h"
#include "common/ThreadEx.h"
#include "show/ShowTables.h"

namespace vx {

namespace {

QString scanStatusText(int done, int total)
{
    // An empty folder counts as 0 percent, which avoids dividing by zero; 1 of 3 files gives 33.
    const qint64 percent = total > 0 ? roundHalfEven(100.0 * done / total) : 0;
    return LangText(14000) + u' ' + QString::number(percent) + u' ' + LangText(14001);
}

} // namespace

SourceFolderLoader::SourceFolderLoader(
    SourceTable& table, const QString& workFolder, const QString& tempFolder, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_scanner(workFolder, tempFolder)
    , m_thread(std::make_unique<TThreadEx>())
{
    m_thread->setOnExecute([this](TThreadEx*) { runScan(); });
    m_thread->setOnTerminate([this](TThreadEx*) { scanEnded(); });
}

SourceFolderLoader::~SourceFolderLoader()
{
    // The flag is set before the thread is released, so that the scan ends early. The release
    // happens here, while the members the worker uses still exist.
    m_cancel = true;
    m_thread->setOwnerDestroying(true);
    m_thread.reset();
}

void SourceFolderLoader::start(const QString& folder)
{
    stop();
    m_table.clear();
    m_folder = folder;
    m_cancel = false;
    m_result = {};
    m_thread->Execute();
}

void SourceFolderLoader::cancel()
{
    m_cancel = true;
}

void SourceFolderLoader::stop()
{
    m_cancel = true;
    m_thread->Terminate(true);
    m_cancel = false;
}

bool SourceFolderLoader::running() const
{
    return m_thread->Running();
}

void SourceFolderLoader::runScan()
{
    TThreadEx& thread = *m_thread;
    // The row is captured by reference, so it must outlive the call that Synchronize() runs.
    m_result = m_scanner.scan(
        m_folder, m_cancel,
        [this, &thread](SourceRow row) { thread.Synchronize([this, &row] { m_table.appendRow(row); }); },
        [this, &thread](int done, int total, bool makingThumbnail) {
            thread.Synchronize([this, done, total, makingThumbnail] {
                emit progress(done, total);
                if (makingThumbnail) {
                    emit statusText(scanStatusText(done, total));
                }
            });
        });
}

void SourceFolderLoader::scanEnded()
{
    m_cancel = false;
    emit statusText(QString());
    emit finished(m_result.cancelled);
}

} // namespace vx
