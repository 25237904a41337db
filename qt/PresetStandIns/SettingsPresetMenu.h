#pragma once
// Stand-in for the panel-preset menu of a group header, until the preset user interface
// provides it: the menu binds to an accessor and offers only "Default", which resets the
// accessor's node. No preset is saved, listed or removed.

#include "DynSettingsAccessor.h"

#include <QMenu>
#include <QPointer>

namespace VL {

class SettingsPresetMenu : public QMenu {
    Q_OBJECT

public:
    SettingsPresetMenu(DynSettingsAccessor* accessor, QWidget* parent);

    /// Rebinds the menu to another accessor.
    void setSettingsAccessor(DynSettingsAccessor* accessor);
    DynSettingsAccessor* settingsAccessor() const { return m_accessor; }

private:
    QPointer<DynSettingsAccessor> m_accessor;
};

} // namespace VL
