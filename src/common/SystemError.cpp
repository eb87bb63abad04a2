/*
 * Builds error messages from errno values; the byte-path overload decodes its path through
 * displayName and hands over to the QString one.
 */
#include "common/SystemError.h"

#include "common/PathUtils.h"

#include <cstring>

namespace vx {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString pathError(const QByteArray& path, int error)
{
    return pathError(displayName(path), error);
}

QString pathError(const QString& path, int error)
{
    return path + QStringLiteral(": ") + systemErrorText(error);
}

} // namespace vx
