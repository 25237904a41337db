#pragma once
// A settings panel: widgets bound to the parameters of a settings tree through sync units,
// kept by node name. A burst of widget changes ends in one copy of every widget into the tree,
// followed by `controlsUpdated()`: each change restarts the update timer (`resetTimer`), and
// when it times out `doUpdate` makes the copy. `updateControls` copies the tree into the
// widgets and emits `settingsUpdated()`.
//
// The node of a unit is the root for the empty name, else the root's first child of that key
// in any letter case. A transfer visits the names in byte order and stops at the first one
// that finds no node: the copy then fails and `controlsUpdated()` is not emitted.

#include "SettingsHolder.h"

namespace VL {

class GuiSyncUnit;

/// The base of every settings panel. Owns its units and its timer; the tree belongs to the
/// caller. GUI thread only; the mutex rule of `SettingsHolder` applies to `doUpdate`,
/// `updateControls`, `updateSettings` and `resetSettings`.
class BaseControlsDlg : public SettingsHolder {
    Q_OBJECT

public:
    explicit BaseControlsDlg(Settings* root = nullptr, QWidget* parent = nullptr);
    /// Deletes every unit, first added first.
    ~BaseControlsDlg() override;

    /// Parameters into the bound widgets; false for a null tree or a name that finds no node.
    [[nodiscard]] virtual bool settingsToControls(Settings* tree);
    /// Bound widgets into the parameters; false for a null tree or a name that finds no node.
    [[nodiscard]] virtual bool controlsToSettings(Settings* tree);

    /// When the update timer runs, stops it and runs `doUpdate` at once; true when it ran.
    /// For closing the window without losing the last change.
    bool flush();
    /// True while a change waits for the update timer to be copied into the tree.
    bool isUpdatePending() const;

signals:
    void controlsUpdated();

public slots:
    void updateControls();
    /// Copies `source` into the node of the source's key, keeping the node's enabled flag,
    /// and refreshes the widgets; then restarts the timer, also when no node matched. A null
    /// source does nothing.
    void updateSettings(const VL::Settings* source) override;
    /// Resets the named node, refreshes the widgets and restarts the timer.
    void resetSettings(QLatin1String name) override;
    /// Sets the named node's enabled flag (the root's also enables or disables the panel),
    /// then restarts the timer. Takes no lock.
    void enableSettings(QLatin1String name, bool on) override;
    virtual void setEnabled(bool on);
    /// Takes ownership of `unit` (null is ignored); each unit may be added once only.
    virtual void addSyncUnit(GuiSyncUnit* unit, QLatin1String name);
    void addSyncUnit(GuiSyncUnit* unit);
    void doUpdate();
    /// Starts the update timer again with the current main window's update delay.
    void resetTimer();
    /// Stops the update timer without writing: for a panel whose showing of its node started
    /// it while nothing was changed by the user.
    void cancelUpdate();

private:
    /// Runs every unit's transfer; see the header note for the order.
    [[nodiscard]] bool transfer(Settings* tree, bool toControls);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
