#pragma once

#include <QMutex>
#include <QString>

namespace vx {

// The export log: one text line per export step, written to the file at once
// so that it is complete up to the step that was running when a run stopped.
// It lives in the program's work folder: "Vilmora.log" in the show mode,
// "Kestrovian.log" in the photo-archive mode. Writing never throws; a log
// that cannot be written must not stop an export.
class ExportLog {
public:
    ExportLog() = default;
    ExportLog(const QString& folder, bool photoArchiveMode);

    static QString FileName(bool photoArchiveMode);

    QString path() const { return m_path; }
    // Deletes the file (the start of a run).
    void clear();
    // AppendExportLog: adds one line (UTF-8, LF line end). Safe from several threads.
    void append(const QString& line);

private:
    QString m_path;
    QMutex m_mutex;
};

} // namespace vx
