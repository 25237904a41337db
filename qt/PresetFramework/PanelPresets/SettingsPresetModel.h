#pragma once
// The model of the panel presets (kind 256): every panel's presets in one list, and one
// group per settings class (the presets made from settings nodes of one key, ignoring case),
// which the panels' "Panel presets" menus work through. On disk each group has a sub-folder
// of the kind's user folder named after the settings key; files directly in the user folder
// are not read.
//
// The model's mutex marks a running group operation or an open menu; it is only ever tried,
// never waited for, so the GUI thread never blocks on it. `load`, `save` and `clear` reached
// while it is held do nothing, say so in the log and leave the model busy and modified.

#include "GenericPresetModel.h"

#include <QMutex>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace VL {

class Settings;
class SettingsPresetGroup;

/// Owns its presets and its groups. GUI thread only.
class SettingsPresetModel : public GenericPresetModel {
    Q_OBJECT
    /// True while a menu or a group operation holds the model's mutex.
    Q_PROPERTY(bool busy READ isBusy)

public:
    explicit SettingsPresetModel(QObject* parent);
    ~SettingsPresetModel() override;

    /// Reads every sub-folder of the user folder into the group of that settings key (no
    /// group when the main window's settings have no node of that key); nothing without a
    /// user folder.
    void load() override;
    /// Deletes the removed presets' files, then writes each group's modified presets into
    /// its sub-folder, numbered by their position in the group.
    void save() override;
    /// Within the running operation's group when there is one, else among all presets.
    bool isNameUnique(const QString& name, const GenericPreset* except) const override;
    /// Inside a group operation, also appends the preset to the group; a preset of another
    /// settings key is refused and goes to the removed list.
    [[nodiscard]] bool addPreset(GenericPreset* preset, bool markModified) override;
    /// The base removal; the current index becomes invalid without notification.
    GenericPreset* removePreset(int row) override;
    QString removeQuestion(const GenericPreset* preset) const override;
    QString overwriteQuestion(const GenericPreset* preset) const override;
    /// A `SettingsPreset` from the running operation's group settings (or the main window's
    /// settings without a group); null outside an operation.
    GenericPreset* createPreset() override;
    /// Empties the model and every group's list; the groups stay.
    void clear() override;

    /// The group of the settings key `name` (ignoring case); with `create`, made from the
    /// main window's node of that key when missing. Null when there is none.
    SettingsPresetGroup* group(const QString& name, bool create);
    /// `group` of the manager's panel-preset model (made when missing).
    static SettingsPresetGroup* groupFor(const QString& name, bool create);

    bool isBusy() const;

private:
    friend class SettingsPresetGroup;
    /// One operation on the groups: holds the mutex when it was free (else it is refused,
    /// which `refusal`, when given, is logged as) and clears the pending group at its end.
    class Operation {
    public:
        Operation(SettingsPresetModel& model, const char* refusal);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        explicit operator bool() const { return m_lock.owns_lock(); }
        void setPending(SettingsPresetGroup* group) { m_model.m_pending = group; }

    private:
        SettingsPresetModel& m_model;
        std::unique_lock<QMutex> m_lock;
    };

    void forgetPreset(const GenericPreset* preset);

    mutable QMutex m_mutex;
    SettingsPresetGroup* m_pending = nullptr;
    std::map<QString, std::unique_ptr<SettingsPresetGroup>> m_groups;
};

} // namespace VL
