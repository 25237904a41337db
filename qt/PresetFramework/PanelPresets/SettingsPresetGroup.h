#pragma once
// The panel presets of one settings class: the presets of the panel-preset model made from
// settings nodes of one key, in the order they were added, and a clone of the node the
// group was made from, which new presets of the group start from.

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <memory>

namespace VL {

class Settings;
class SettingsPreset;
class SettingsPresetModel;

/// Made and owned by its model, never copied; it lists presets the model owns. GUI thread
/// only.
class SettingsPresetGroup {
    Q_DECLARE_TR_FUNCTIONS(SettingsPresetGroup)

public:
    SettingsPresetGroup(const Settings* settings, SettingsPresetModel* model);
    virtual ~SettingsPresetGroup();
    SettingsPresetGroup(const SettingsPresetGroup&) = delete;
    SettingsPresetGroup& operator=(const SettingsPresetGroup&) = delete;

    /// Marks the model busy for an open menu; false when it already was (nothing marked).
    bool lockModel();
    /// Ends the mark `lockModel` made.
    void unlockModel();

    /// The group's first preset whose name equals `name` ignoring case, or null.
    SettingsPreset* findPreset(const QString& name) const;
    /// Asks for a name ("Add preset"), then adds a preset holding a clone of `current` to
    /// the model and the group and makes it current; null when cancelled, when `current`
    /// has no key or while the model is busy.
    SettingsPreset* addPreset(const Settings* current);
    /// Asks "Confirm deletion", then removes the preset of that name from the model (into
    /// its removed list) and the group; null when declined, absent or the model is busy.
    SettingsPreset* removePreset(const QString& name);

    const QList<SettingsPreset*>& presets() const { return m_presets; }
    const Settings* settings() const { return m_settings.get(); }
    /// The settings key as the settings spell it.
    QString key() const;
    SettingsPresetModel* model() const { return m_model; }

private:
    friend class SettingsPresetModel;
    struct TreeDisposer {
        void operator()(Settings* tree) const;
    };

    QList<SettingsPreset*> m_presets;
    SettingsPresetModel* m_model;
    std::unique_ptr<Settings, TreeDisposer> m_settings;
};

} // namespace VL
