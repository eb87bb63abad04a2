#include "platform/ShellLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vx {

namespace {

// The escapes of a string value: backslash and control characters, and a
// leading blank that a reader would otherwise trim away.
QString escapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == '\\') {
            out += QLatin1String("\\\\");
        } else if (c == '\n') {
            out += QLatin1String("\\n");
        } else if (c == '\t') {
            out += QLatin1String("\\t");
        } else if (c == '\r') {
            out += QLatin1String("\\r");
        } else if (c == ' ' && i == 0) {
            out += QLatin1String("\\s");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString desktopExecValue(const QString& program)
{
    // Inside double quotes, '"', '`', '$' and '\' take a backslash; '%' would
    // start a field code and is doubled. The string escapes come on top, so a
    // backslash of the path ends up as four.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
        if (c == '%') {
            quoted += '%';
        }
    }
    quoted += '"';
    return escapeValue(quoted);
}

bool CreateShellLink(const QString& target, const QString& linkFile, const QString& description)
{
    if (!QDir::isAbsolutePath(target) || linkFile.isEmpty()) {
        return false;
    }
    QString name = QFileInfo(linkFile).fileName();
    if (name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        name.chop(8);
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Comment=%2\n"
                                        "Exec=%3\n"
                                        "Path=%4\n"
                                        "Terminal=false\n")
                             .arg(escapeValue(name), escapeValue(description), desktopExecValue(target),
                                 escapeValue(QFileInfo(target).absolutePath()));
    QSaveFile file(linkFile);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text.toUtf8());
    if (!file.commit()) {
        return false;
    }
    return QFile::setPermissions(linkFile,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);
}

} // namespace vx
