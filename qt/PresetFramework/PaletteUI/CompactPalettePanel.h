#pragma once
// The compact palette panel of the colour pickers' drop-down, over the user's palettes, and
// the registration that lets the kit make it.

#include "PalettePanelFactory.h"

class QStateMachine;

namespace VL {

class PaletteOptions;

/// A compact `PaletteOptions` over the preset manager's palettes model (loaded on
/// construction), with its own running state machine. GUI thread only.
class CompactPalettePanel : public AbstractPalettePanel {
    Q_OBJECT
public:
    explicit CompactPalettePanel(QWidget* parent);

    /// Shows the current palette, leaves no colour selected and restores the preview mode
    /// the colour views share.
    void showPaletteAfresh() override;

    PaletteOptions* paletteOptions() const { return m_options; }
    QStateMachine* machine() const { return m_machine; }

private:
    QStateMachine* m_machine;
    PaletteOptions* m_options;
};

/// Registers the palettes model with the preset manager (`VL_RegisterPalettes`) and installs
/// the compact panel as the kit's palette panel (`VL_SetPalettePanelFactory`). The product's
/// window calls it once at start-up: a static library drops unused static initialisers.
void VL_RegisterPalettePanel();

} // namespace VL
