/*
 * Supplies the factory that builds the two tools of an effects panel and wires them as a chain: a
 * selected gallery goes to the presets tool, and a selected preset's settings go to the panel.
 */
#include "PresetPanels.h"

#include "EG_Preset.h"
#include "EffTool.h"
#include "EffectsPanel.h"
#include "PresetViewFactory.h"
#include "PresetsHeader.h"
#include "PresetsTool.h"

namespace VL {

namespace {

    EffectsPanel::PresetTools makeTools(EffectsPanel* panel)
    {
        auto* galleries = new EffTool(panel);
        auto* presets = new PresetsTool(panel);
        QObject::connect(
            galleries, &EffTool::effectSelected, presets, &PresetsTool::onEffectSelected);
        // The panel is also the connection's context, so the lambda cannot run after the panel is
        // gone. A null preset is passed on as null settings.
        QObject::connect(presets, &PresetsTool::presetSelected, panel, [panel](EG_Preset* preset) {
            panel->onPresetSettings(preset ? preset->settings() : nullptr);
        });
        QObject::connect(
            panel, &EffectsPanel::controlsUpdated, presets, &PresetsTool::onControlsUpdated);
        // Now that the presets tool listens, it learns the first gallery.
        galleries->selectEffect(0);
        return { galleries, presets, presets->header()->hidePanelButton };
    }

} // namespace

void VL_RegisterPresetPanels()
{
    VL_RegisterPresetViews();
    EffectsPanel::registerToolsFactory(makeTools);
}

} // namespace VL
