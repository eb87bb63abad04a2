#pragma once

#include <QStringList>

class QWidget;

namespace vx::test {

// Every enabled menu entry and button a user can reach in `window` whose
// signal nothing receives, each described by its object name and text.
// Ticks and radio buttons hold a setting that is read when needed; buttons
// with a menu open it. Read from each control's own connection dump.
// Also every button a user can see, enabled or not, that shows neither text
// nor picture: nobody can tell what it does.
QStringList deadControls(QWidget* window);

} // namespace vx::test
