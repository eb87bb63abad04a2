#pragma once

#include <QMargins>

class QFont;
class QWidget;

namespace vx {

// Desktop composition and system fonts. The glass frame belongs to desktops
// we do not run on, so composition is never enabled and extending the frame
// does nothing (the main window asks for zero margins, which changes nothing
// anywhere).
bool IsCompositionEnabled();
void ExtendGlassFrame(QWidget* window, const QMargins& margins);
// The same answer as IsVistaOrLater.
bool IsVista();

// Give font the desktop's font for window texts.
void SetIconTitleFont(QFont& font);
void SetDefaultGuiFont(QFont& font);

} // namespace vx
