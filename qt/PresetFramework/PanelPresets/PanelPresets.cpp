/*
 * Installs two factories: one makes the settings preset model under a given parent, the other a
 * preset menu bound to a given accessor.
 */
#include "PanelPresets.h"

#include "PanelPresetMenuFactory.h"
#include "SettingsPresetMenu.h"
#include "SettingsPresetModel.h"
#include "VLPresetManager.h"

namespace VL {

void VL_RegisterPanelPresets()
{
    VLPresetManager::registerModelFactory(
        PresetKindSettings, [](QObject* parent) { return new SettingsPresetModel(parent); });
    VL_SetPanelPresetMenuFactory([](DynSettingsAccessor* accessor, QWidget* parent) {
        return new SettingsPresetMenu(accessor, parent);
    });
}

} // namespace VL
