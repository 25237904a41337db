#pragma once
// The palette panel that the drop-down palette chooser (`PaletteWidget`) holds, made through
// a replaceable factory: the presets library installs the compact panel over the user's
// palettes (`VL_RegisterPalettePanel`), tests install a double. The kit does not link the
// presets library; without a factory the chooser holds no panel.

#include <QColor>
#include <QWidget>

#include <functional>

namespace VL {

/// The panel as the chooser uses it: colours picked in it, its close button, and showing the
/// current palette afresh each time the chooser opens. GUI thread only.
class AbstractPalettePanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    /// Shows the current palette with no colour selected, in the preview mode the swatch
    /// views share.
    virtual void showPaletteAfresh() = 0;

signals:
    void colorSelected(const QColor& color);
    void closeButtonClicked();
};

/// Makes a panel under `parent`; the parent owns it.
using PalettePanelFactory = std::function<AbstractPalettePanel*(QWidget* parent)>;

/// Installs the factory of the process's palette panels; an empty one removes it.
void VL_SetPalettePanelFactory(PalettePanelFactory factory);
/// A new panel from the installed factory; null without one.
AbstractPalettePanel* VL_CreatePalettePanel(QWidget* parent);

} // namespace VL
