#pragma once
// The product's user-interface factory: the window runner makes the product's main window and
// About dialog through it. One static instance serves the module.

#include "UI_Qt.h"

namespace VL {

/// Stateless; reached through `instance`. GUI thread only, as the runner.
class OndrixUI_Qt : public UI_Qt {
public:
    /// The module's factory.
    static OndrixUI_Qt& instance();

    /// A new `OndrixMainWnd` built from the record under `parent`.
    VLPluginMainWndBase* createMainWindow(
        const VLPluginMainWndParams& params, QWidget* parent) override;
    /// A dialog with the product's name, version and rights notice, and an OK button.
    QDialog* createAboutDialog(QWidget* parent) override;
    /// Update delay 500 ms, galleries saved on change, the processed image alone, fitted into
    /// the view, the loupe as the viewfinder's mode; 0.
    int adjustMainWndParams(VLPluginMainWndParams& params) override;
};

} // namespace VL
