#pragma once
// The product's user-interface factory: the window runner makes the product's main window and
// About dialog through it. One static instance serves the module.

#include "UI_Qt.h"

#include <QIcon>

namespace VL {

/// Stateless; reached through `instance`. GUI thread only, as the runner.
class OndrixUI_Qt : public UI_Qt {
public:
    /// The module's factory.
    static OndrixUI_Qt& instance();

    /// A new `OndrixMainWnd` built from the record under `parent`, with the product's icon
    /// (`windowIcon` of ":/images/ox_icon"), or none when its pictures cannot be read.
    VLPluginMainWndBase* createMainWindow(
        const VLPluginMainWndParams& params, QWidget* parent) override;
    /// A new `AboutDlg` under `parent`, its page built.
    QDialog* createAboutDialog(QWidget* parent) override;
    /// Update delay 500 ms, galleries saved on change, the processed image alone, fitted into
    /// the view, the loupe as the viewfinder's mode; 0.
    int adjustMainWndParams(VLPluginMainWndParams& params) override;

    /// An icon of the pictures `stem` + "@16.png", "@32.png", "@48.png" and "@64.png" that
    /// can be read; null when none can. The product's pictures are registered on the first
    /// call.
    static QIcon windowIcon(const QString& stem);
};

} // namespace VL
