#include "platform/VistaFuncs.h"

#include "common/SysTools.h"

#include <QFont>
#include <QFontDatabase>

namespace vx {

bool IsCompositionEnabled()
{
    return false;
}

void ExtendGlassFrame(QWidget* /*window*/, const QMargins& /*margins*/) { }

bool IsVista()
{
    return IsVistaOrLater();
}

void SetIconTitleFont(QFont& font)
{
    // The desktop has no font of its own for icon titles; its general font is
    // the one it uses there.
    SetDefaultGuiFont(font);
}

void SetDefaultGuiFont(QFont& font)
{
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

} // namespace vx
