#include "OndrixUI_Qt.h"

#include "AboutDlg.h"
#include "ColorOptionsDlg.h"
#include "CompactPalettePanel.h"
#include "EmbeddedResourceTree.h"
#include "GradientPresetModel.h"
#include "OndrixMainWnd.h"
#include "PalettePresetModel.h"
#include "PatternPresetModel.h"
#include "PresetPanels.h"
#include "VLPluginMainWndParams.h"

#include <QPixmap>

// The window icon's resource tree as rcc's binary form, embedded by the build.
extern const unsigned char ox_window_icon_rcc[];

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
    // The kit's colour button reaches the palette panel and the colour dialog through these.
    VL_RegisterPalettePanel();
    VL_RegisterColorDialog();
    // The side panel's galleries and presets tools.
    VL_RegisterPresetPanels();
    auto* window = new OndrixMainWnd(params, parent);
    const QIcon icon = windowIcon(QStringLiteral(":/images/ox_icon"));
    if (!icon.isNull())
        window->setWindowIcon(icon);
    return window;
}

QIcon OndrixUI_Qt::windowIcon(const QString& stem)
{
    static const EmbeddedResourceTree pictures(ox_window_icon_rcc);
    QIcon icon;
    for (const int side : { 16, 32, 48, 64 }) {
        // A picture that is missing or cannot be read is left out.
        QPixmap pixmap;
        if (pixmap.load(QStringLiteral("%1@%2.png").arg(stem).arg(side)))
            icon.addPixmap(pixmap);
    }
    return icon;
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
