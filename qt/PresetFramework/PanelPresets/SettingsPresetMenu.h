#pragma once
// The "Panel presets" menu of a group header: stores the panel's present values as a named
// panel preset, removes one, restores the panel's defaults or applies one of the panel's
// presets. It works on the panel's node through the header's accessor and on the presets
// through the node's `SettingsPresetGroup`, so panels whose nodes share a key share their
// presets.
//
// While the menu is shown it marks the panel-preset model busy; its commands run after it
// has hidden. The menu's own mutex is only tried, never waited for: an operation reached
// while another one runs (from a dialog's event loop) does nothing.

#include "DynSettingsAccessor.h"
#include "PanelPresetMenuFactory.h"

#include <QMutex>
#include <QPointer>

class QActionGroup;

namespace VL {

class Settings;
class SettingsPresetGroup;
class SettingsPresetModel;

/// A child of the header's presets button. GUI thread only.
class SettingsPresetMenu : public AbstractPanelPresetMenu {
    Q_OBJECT

public:
    /// Loads the panel presets (once per main window) and binds the menu to `accessor`.
    SettingsPresetMenu(DynSettingsAccessor* accessor, QWidget* parent);
    ~SettingsPresetMenu() override;

    /// Binds the menu to a panel node and finds (or makes) the node's group; null changes
    /// nothing, and a node that does not exist keeps the previous group.
    void setSettingsAccessor(DynSettingsAccessor* accessor) override;

    DynSettingsAccessor* settingsAccessor() const { return m_accessor; }
    /// The panel's group; null until one was found or when its model is gone.
    SettingsPresetGroup* group() const;
    QAction* saveAction() const { return m_saveAction; }
    QAction* removeAction() const { return m_removeAction; }
    QAction* defaultAction() const { return m_defaultAction; }
    QActionGroup* presetActions() const { return m_presetActions; }

public slots:
    void savePreset();
    void removePreset();
    void activatePreset(QAction* action);
    void activateDefaultPreset();
    void onAboutToShow();
    void onAboutToHide();
    /// Unchecks the checked preset and disables "&Remove Panel preset".
    void resetSelection();

private:
    bool actionsMatchGroup();
    void rebuildActions();
    void syncSelection();
    /// The holder's node for the accessor's key, or null.
    Settings* panelNode() const;
    QAction* appendPresetAction(const QString& name);

    QPointer<DynSettingsAccessor> m_accessor;
    QAction* m_saveAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_defaultAction = nullptr;
    QActionGroup* m_presetActions = nullptr;
    SettingsPresetGroup* m_group = nullptr;
    QPointer<SettingsPresetModel> m_groupModel; ///< the group lives as long as its model
    bool m_inSync = false;
    bool m_modelLocked = false;
    QMutex m_mutex;
};

} // namespace VL
