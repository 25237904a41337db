#include "OndrixUI_Qt.h"

#include "AboutDlg.h"
#include "GradientPresetModel.h"
#include "OndrixMainWnd.h"
#include "PalettePresetModel.h"
#include "PatternPresetModel.h"
#include "PresetPanels.h"
#include "VLPluginMainWndParams.h"

namespace VL {

OndrixUI_Qt& OndrixUI_Qt::instance()
{
    static OndrixUI_Qt ui;
    return ui;
}

VLPluginMainWndBase* OndrixUI_Qt::createMainWindow(
    const VLPluginMainWndParams& params, QWidget* parent)
{
    // The preset manager makes the models of these kinds through what they register.
    VL_RegisterPatterns();
    VL_RegisterGradients();
    VL_RegisterPalettes();
    // The side panel's galleries and presets tools.
    VL_RegisterPresetPanels();
    // TODO: the window icon (":/images/ox_icon@16.png" to "@64.png") comes with the
    // product's resources, which are not built yet.
    return new OndrixMainWnd(params, parent);
}

QDialog* OndrixUI_Qt::createAboutDialog(QWidget* parent)
{
    auto* dialog = new AboutDlg(parent);
    dialog->buildPage();
    return dialog;
}

int OndrixUI_Qt::adjustMainWndParams(VLPluginMainWndParams& params)
{
    params.updateDelay = 500;
    params.saveGalleriesAutomatically = true;
    params.splitMode = 1;
    params.fitMode = 1;
    params.viewfinderMode = 0;
    return 0;
}

} // namespace VL
