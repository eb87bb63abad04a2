#include "common/ErrorLog.h"

#include "common/AtomicFile.h"
#include "common/TextCodec.h"

#include <QMutexLocker>

namespace vx {

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// An entry is one line of the file; a line break inside it would split it
// into two entries the next time the file is read.
QString oneLine(QString text)
{
    return text.replace('\r', ' ').replace('\n', ' ');
}

} // namespace

ErrorLog::ErrorLog()
    : m_category(QStringLiteral("Vilmorix"))
{
}

void ErrorLog::setFileName(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // Entries logged before any file was set have not been written anywhere yet.
    const QStringList unsaved = m_fileName.isEmpty() ? m_entries : QStringList();
    m_fileName = path;
    m_entries.clear();
    m_writable = true;
    if (path.isEmpty()) {
        m_entries = unsaved;
        return;
    }
    try {
        const FileSnapshot snapshot = readFileSnapshot(path);
        if (snapshot.stamp.exists) {
            m_entries = splitLines(decodeText(snapshot.bytes));
        }
    } catch (...) {
        m_writable = false;
    }
    if (!unsaved.isEmpty()) {
        m_entries += unsaved;
        dropOldest();
        save();
    }
}

QString ErrorLog::fileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_fileName;
}

void ErrorLog::setCategory(const QString& category)
{
    QMutexLocker lock(&m_mutex);
    m_category = category;
}

QString ErrorLog::category() const
{
    QMutexLocker lock(&m_mutex);
    return m_category;
}

void ErrorLog::add(const QString& category, const QString& text) noexcept
{
    try {
        QMutexLocker lock(&m_mutex);
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
        m_entries.append(entryLine(now, category, text));
        dropOldest();
        save();
    } catch (...) {
        // Nothing sensible is left to do with an error of the error log.
    }
}

QStringList ErrorLog::entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

void ErrorLog::setClock(Clock clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

QString ErrorLog::timeStampText(const QDateTime& when)
{
    if (when.time().msecsSinceStartOfDay() == 0) {
        return when.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString ErrorLog::entryLine(const QDateTime& when, const QString& category, const QString& text)
{
    QString doubled = category;
    doubled.replace('>', QStringLiteral(">>"));
    return oneLine('[' + timeStampText(when) + ']' + doubled + '>' + text);
}

// An entry's length is its whole line in the file, line end included. Counting
// from the newest entry backwards, the one with which the sum reaches the limit
// is the oldest that stays.
void ErrorLog::dropOldest()
{
    qsizetype total = 0;
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        total += m_entries[i].size() + LineEnd.size();
        if (total >= SizeLimit) {
            m_entries.remove(0, i);
            return;
        }
    }
}

// A failed write keeps the entries in memory; the next entry tries again.
void ErrorLog::save()
{
    if (m_fileName.isEmpty() || !m_writable) {
        return;
    }
    QString text;
    for (const QString& entry : std::as_const(m_entries)) {
        text += entry;
        text += LineEnd;
    }
    try {
        writeFileAtomically(m_fileName, text.toUtf8());
    } catch (...) {
    }
}

ErrorLog& ProgramErrorLog()
{
    static ErrorLog log;
    return log;
}

void LogLoadFileException(const QString& formMethod, const QString& path) noexcept
{
    try {
        ErrorLog& log = ProgramErrorLog();
        log.add(log.category(), "LoadFileException(" + formMethod + "): " + path);
    } catch (...) {
    }
}

} // namespace vx
