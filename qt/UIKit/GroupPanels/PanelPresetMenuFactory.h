#pragma once
// The menu of a group header's "Panel presets" button, made through a replaceable factory:
// the panel-preset library registers the real menu, tests may register a double. The kit
// does not link the preset libraries; without a factory the button has no menu.

#include <QMenu>

#include <functional>

namespace VL {

class DynSettingsAccessor;

/// A panel-preset menu as the header sees it. GUI thread only.
class AbstractPanelPresetMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;

    /// Binds the menu to another panel node; null changes nothing.
    virtual void setSettingsAccessor(DynSettingsAccessor* accessor) = 0;
};

/// Makes a menu bound to `accessor` (not owned), as a child of `parent`.
using PanelPresetMenuFactory
    = std::function<AbstractPanelPresetMenu*(DynSettingsAccessor* accessor, QWidget* parent)>;

/// Installs the factory of the headers' menus; an empty one removes it.
void VL_SetPanelPresetMenuFactory(PanelPresetMenuFactory factory);
/// A new menu from the installed factory; null without one.
AbstractPanelPresetMenu* VL_CreatePanelPresetMenu(DynSettingsAccessor* accessor, QWidget* parent);

} // namespace VL
