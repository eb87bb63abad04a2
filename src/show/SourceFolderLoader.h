#pragma once

#include "show/SourceScanner.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace vx {

class SourceTable;
class TThreadEx;

// Fills the source grid with the pictures of one folder while the window stays
// usable: the scan runs on a worker thread of its own, and every row and every
// progress step is handed to the main thread, which alone touches the table
// and emits the signals. A cancelled scan keeps the rows made so far.
//
// Do not call start() or stop() from a handler of finished(): that handler runs
// while the worker waits for it, so the run could not be waited for there.
class SourceFolderLoader : public QObject {
    Q_OBJECT
public:
    SourceFolderLoader(
        SourceTable& table, const QString& workFolder, const QString& tempFolder, QObject* parent = nullptr);
    // Cancels a scan under way and waits for it; rows and signals it still
    // had on the way are dropped.
    ~SourceFolderLoader() override;

    // Stops a scan under way, empties the table and scans folder.
    void start(const QString& folder);
    // The scan ends after the file it is working on (Esc).
    void cancel();
    // Cancels and returns once the worker has ended; the rows it finished
    // meanwhile still reach the table and finished() is emitted before this
    // returns. For a new folder and for closing the window.
    void stop();
    // True while the worker's body runs.
    bool running() const;

    const SourceScanner& scanner() const { return m_scanner; }

signals:
    // Files begun of total: (0, total) once the folder is listed, then one
    // step before each file.
    void progress(int done, int total);
    // The status line while a picture without a cached thumbnail is being
    // thumbnailed: numbered text 14000, the percentage of the scan, text
    // 14001. Empty when the scan has ended.
    void statusText(const QString& text);
    // The run has ended; cancelled when it stopped before its last file.
    void finished(bool cancelled);

private:
    void runScan();
    void scanEnded();

    SourceTable& m_table;
    const SourceScanner m_scanner;
    QString m_folder; // written before the run starts, read by the worker
    std::atomic<bool> m_cancel { false };
    SourceScanResult m_result; // written by the worker, read when it has ended
    std::unique_ptr<TThreadEx> m_thread;
};

} // namespace vx
