/*
 * Builds a window record from a size and a title, then replaces its Esc, arrow, output and checker
 * defaults with the stored preferences. Both preference groups are read through one store that
 * lives only for the constructor.
 */
#include "VLPluginMainWndParams.h"

#include "AutoQSettings.h"
#include "VLPreferences.h"

namespace VL {

VLPluginMainWndParams::VLPluginMainWndParams(const QSize& size, const QString& title)
    : title(title)
    , size(size)
    , frameSize(size)
{
    AutoQSettings store;
    const GeneralPreferences general = VL_LoadGeneralPreferences(store);
    quitByEsc = general.quitByEsc;
    showGuidingArrows = general.showGuidingArrows;
    highQualityOutput = general.highQualityOutput;
    const GridPreferences grid = VL_LoadGridPreferences(store);
    checkerSize = grid.checkerSize;
    checkerColor1 = QColor::fromRgba(grid.color1);
    checkerColor2 = QColor::fromRgba(grid.color2);
    smallCheckerSize = 4;
}

} // namespace VL
