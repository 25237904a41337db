#pragma once

namespace VL {

/// Lets the preset manager make each kind's view (`VLPresetManager::createPresetView`).
void VL_RegisterPresetViews();

} // namespace VL
