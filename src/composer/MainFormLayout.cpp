/*
 * Both rules are plain threshold tests without state; a grid width of exactly 540 still gives 788.
 */
#include "composer/MainFormLayout.h"

namespace vx {

bool InfoBoxVisible(bool effectPanelVisible, int pictureGridHeight)
{
    return !(effectPanelVisible && pictureGridHeight < 454);
}

int EffectBarWidth(int pictureGridWidth, int effectPanelWidth)
{
    return pictureGridWidth <= 540 ? 788 : effectPanelWidth - 197;
}

} // namespace vx
