#pragma once
// STAND-IN until the presets library provides the "Select color" dialog (`ColorOptionsDlg`,
// with its palette panel) and installs it through `VL_SetColorDialogFactory`. It lays out the
// kit's colour parts with OK and Cancel and nothing else: no palettes.

#include "ColorDialogFactory.h"

namespace VL {

class ColorEditorGroup;
class ColorPreviewWidget;
class ColorSelectorWidget;

/// A compact selector, an editor group and a preview, each one's HSV changes passed to the
/// others and reported as `currentColorChanged`. GUI thread only.
class StandInColorOptionsDlg : public AbstractColorDialog {
    Q_OBJECT
public:
    explicit StandInColorOptionsDlg(const QColor& initial, QWidget* parent = nullptr);

    ColorSelectorWidget* selector() const { return m_selector; }
    ColorEditorGroup* editor() const { return m_editor; }
    ColorPreviewWidget* preview() const { return m_preview; }

private:
    void showHsv(QObject* source, int hue, int saturation, int value);

    ColorSelectorWidget* m_selector;
    ColorEditorGroup* m_editor;
    ColorPreviewWidget* m_preview;
};

} // namespace VL
