#pragma once

namespace vx {

// The few layout rules of the main window that change what is shown; the
// positions and sizes themselves come from the window's layouts.

// The info box gives way to the effect panel when the picture grid gets too low.
bool InfoBoxVisible(bool effectPanelVisible, int pictureGridHeight);

// The effect strip keeps the width of six players while the picture grid is
// narrow, and follows the window beyond.
int EffectBarWidth(int pictureGridWidth, int effectPanelWidth);

} // namespace vx
