/*
 * Keeps one process-wide factory in a function-local static, which is built on first use and so
 * can be set from another source file's static initialiser.
 */
#include "PanelPresetMenuFactory.h"

namespace VL {

namespace {

    PanelPresetMenuFactory& installedFactory()
    {
        static PanelPresetMenuFactory factory;
        return factory;
    }

} // namespace

void VL_SetPanelPresetMenuFactory(PanelPresetMenuFactory factory)
{
    installedFactory() = std::move(factory);
}

AbstractPanelPresetMenu* VL_CreatePanelPresetMenu(DynSettingsAccessor* accessor, QWidget* parent)
{
    const PanelPresetMenuFactory& factory = installedFactory();
    return factory ? factory(accessor, parent) : nullptr;
}

} // namespace VL
