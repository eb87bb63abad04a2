#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

namespace vx {

// The program's error log: one line per entry,
// "[" + date and time + "]" + category (every ">" doubled) + ">" + text,
// kept in memory and written back whole, with CR LF line ends, after every
// entry, so that the file is complete even when the program dies right after.
// Logging never throws: a log that cannot be written must not turn a handled
// error into a crash. Safe to use from several threads.
class ErrorLog {
public:
    using Clock = std::function<QDateTime()>;

    // Once the entries together reach this many characters, the oldest ones go.
    static constexpr qsizetype SizeLimit = 50000;

    ErrorLog();
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // Takes over the entries of an existing file (UTF-8 or Windows-1252, CR LF
    // or LF; a missing file has none). Entries logged while no file was set are
    // kept behind them and written out at once. A file that exists but cannot
    // be read is never overwritten: the log then stays in memory only.
    void setFileName(const QString& path);
    QString fileName() const;

    // The category of the running product mode, used by the helpers below.
    void setCategory(const QString& category);
    QString category() const;

    void add(const QString& category, const QString& text) noexcept;

    // The entries, oldest first, without line ends.
    QStringList entries() const;

    // The time source for new entries; tests fix it. An empty clock restores
    // the system's local time.
    void setClock(Clock clock);

    // The time stamp of an entry: "dd.MM.yyyy HH:mm:ss", the date alone at
    // exactly midnight.
    static QString timeStampText(const QDateTime& when);
    // One entry without its line end.
    static QString entryLine(const QDateTime& when, const QString& category, const QString& text);

private:
    void dropOldest();
    void save();

    mutable QMutex m_mutex;
    QString m_fileName;
    QString m_category;
    QStringList m_entries;
    Clock m_clock;
    bool m_writable = true;
};

// The log of this process; its file is set when the main window is first shown.
ErrorLog& ProgramErrorLog();

// "LoadFileException(" + formMethod + "): " + path, under the current category.
void LogLoadFileException(const QString& formMethod, const QString& path) noexcept;

} // namespace vx
