#pragma once

#include <QString>

#include <stdexcept>

namespace vx {

// A file or folder operation that failed; carries the path and the reason so
// that the message shown to the user can name both.
class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& reason)
        : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString())
        , m_path(path)
        , m_reason(reason)
    {
    }

    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

} // namespace vx
