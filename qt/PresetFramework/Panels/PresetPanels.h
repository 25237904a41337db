#pragma once

namespace VL {

/// Lets the kit's effects panel make the galleries and presets tools (and the preset manager
/// make the preset views they show). The product window calls it once before it builds its
/// panels.
void VL_RegisterPresetPanels();

} // namespace VL
