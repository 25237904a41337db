#pragma once
// Registration of the panel presets: the manager's model of kind 256 and the group headers'
// "Panel presets" menu. Static libraries drop unused initialisers, so the full main window
// calls this explicitly; calling it again changes nothing.

namespace VL {

void VL_RegisterPanelPresets();

} // namespace VL
