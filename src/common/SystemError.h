#pragma once

#include <QByteArray>
#include <QString>

namespace vx {

// The system's words for an errno ("No space left on device"), in the
// user's language where the system has them; never Qt's "Unknown error".
QString systemErrorText(int error);

// A failed operation on path as the user reads it: the path's name (a native
// one decoded as displayName does), ": " and the system's words for error.
QString pathError(const QByteArray& path, int error);
QString pathError(const QString& path, int error);

} // namespace vx
