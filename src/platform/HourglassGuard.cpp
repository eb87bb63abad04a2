/*
 * Pushes a wait cursor on Qt's override stack when a QApplication exists; m_active makes the
 * destructor pop only then.
 */
#include "platform/HourglassGuard.h"

#include <QApplication>

namespace vx {

HourglassGuard::HourglassGuard()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_active = true;
    }
}

HourglassGuard::~HourglassGuard()
{
    if (m_active) {
        QApplication::restoreOverrideCursor();
    }
}

} // namespace vx
