/*
 * Writes the export log, opening and closing the file anew for each line, with one mutex keeping
 * clears and appends apart.
 */
#include "video/ExportLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vx {

// Folder and file name are joined as they stand, so the folder must already end in a separator.
ExportLog::ExportLog(const QString& folder, bool photoArchiveMode)
    : m_path(folder + FileName(photoArchiveMode))
{
}

QString ExportLog::FileName(bool photoArchiveMode)
{
    return (photoArchiveMode ? QStringLiteral("Kestrovian") : QStringLiteral("Vilmora"))
        + QStringLiteral(".log");
}

void ExportLog::clear()
{
    QMutexLocker lock(&m_mutex);
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
    }
}

void ExportLog::append(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    // A default-constructed log has no path and drops its lines.
    if (m_path.isEmpty()) {
        return;
    }
    QFile file(m_path);
    if (!file.exists()) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
    }
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write((line + QLatin1Char('\n')).toUtf8());
        file.flush();
    }
}

} // namespace vx
