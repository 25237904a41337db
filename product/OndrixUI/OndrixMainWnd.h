#pragma once
// The product's main window as it stands until the product's own panels exist: the framework
// window's preview view, one settings panel with rows of the "Rendering" group, OK and Cancel,
// in the framework's style with its style sheet.

#include "VLPluginMainWnd.h"

#include <atomic>

namespace VL {

/// Made by `OndrixUI_Qt` for the window runner; GUI thread only.
class OndrixMainWnd : public VLPluginMainWnd {
    Q_OBJECT
public:
    explicit OndrixMainWnd(const Params& params, QWidget* parent = nullptr);
    ~OndrixMainWnd() override;

    /// Views, tool bar, progress bar, the panel column with OK and Cancel, the size grip, the
    /// style and its sheet, with the stored window settings read before and after.
    void initWindow() override;
    /// Ready at once. A result the preview has not finished, and with "High quality output"
    /// every result, is rendered by the host's Start.
    void prepareDocumentForSaving(bool* ready) override;

    /// After the base: once OK left the result to the host, a preview render that still
    /// finishes does not make it ready. Worker thread.
    void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) override;

protected:
    /// A `BaseControlsDlg` over the edited settings with the "Rendering" rows.
    QWidget* createControlsPanel() override;

private:
    std::atomic<bool> m_resultLeftToHost { false };
};

} // namespace VL
