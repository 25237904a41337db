/*
 * Offers one action that resets the bound accessor.
 */
#include "SettingsPresetMenu.h"

#include "DynSettingsAccessor.h"

namespace VL {

SettingsPresetMenu::SettingsPresetMenu(DynSettingsAccessor* accessor, QWidget* parent)
    : QMenu(parent)
    , m_accessor(accessor)
{
    addSection(tr("Panel presets:"));
    QAction* defaults = addAction(tr("Default"));
    // The lambda reads m_accessor when triggered, so rebinding needs no new connection, and a null
    // or destroyed accessor is skipped.
    connect(defaults, &QAction::triggered, this, [this] {
        if (m_accessor)
            m_accessor->resetSettings();
    });
}

void SettingsPresetMenu::setSettingsAccessor(DynSettingsAccessor* accessor)
{
    m_accessor = accessor;
}

} // namespace VL
