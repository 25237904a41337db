/*
 * Keeps one settings key's presets as bare pointers beside a cloned settings tree; the model owns
 * the presets. Adding and removing take the model's mutex through an Operation and name this group
 * as pending before they call the model. The list is only read here: the model changes it while it
 * adds, removes or clears.
 */
#include "SettingsPresetGroup.h"

#include "Settings.h"
#include "SettingsPreset.h"
#include "SettingsPresetModel.h"
#include "VLBaseApp.h"
#include "VLPluginMainWndBase.h"

namespace VL {

void SettingsPresetGroup::TreeDisposer::operator()(Settings* tree) const
{
    // The clone goes back through the application's dispose instead of delete, and an error from
    // that is ignored.
    VL_IgnoreError(
        appInstance()->dispose(tree), "a stopped application has nothing left to give back to");
}

SettingsPresetGroup::SettingsPresetGroup(const Settings* settings, SettingsPresetModel* model)
    : m_model(model)
    , m_settings(settings ? settings->clone() : nullptr)
{
}

SettingsPresetGroup::~SettingsPresetGroup() = default;

// Does not wait, and QMutex is not recursive: a mutex already held, even by this thread, gives
// false, and then unlockModel must not be called.
bool SettingsPresetGroup::lockModel() { return m_model && m_model->m_mutex.tryLock(); }

void SettingsPresetGroup::unlockModel()
{
    if (m_model)
        m_model->m_mutex.unlock();
}

QString SettingsPresetGroup::key() const
{
    return m_settings ? QString::fromLatin1(m_settings->getKey()) : QString();
}

SettingsPreset* SettingsPresetGroup::findPreset(const QString& name) const
{
    for (SettingsPreset* p : m_presets) {
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    }
    return nullptr;
}

SettingsPreset* SettingsPresetGroup::addPreset(const Settings* current)
{
    if (!m_model)
        return nullptr;
    SettingsPresetModel::Operation operation(*m_model, nullptr);
    if (!operation)
        return nullptr;
    // Needed before the dialog: the model's createPreset, isNameUnique and addPreset all go by the
    // pending group.
    operation.setPending(this);
    if (!current || !*current->getKey())
        return nullptr;
    auto* preset = qobject_cast<SettingsPreset*>(
        m_model->createWithDialog(tr("Add preset"), false, VLPluginMainWndBase::instance()));
    if (!preset || !preset->settings())
        return nullptr;
    // The preset holds the panel's values at the time of the command.
    preset->settings()->copy(*current);
    preset->setModified(true);
    return preset;
}

SettingsPreset* SettingsPresetGroup::removePreset(const QString& name)
{
    if (!m_model)
        return nullptr;
    SettingsPresetModel::Operation operation(*m_model, nullptr);
    if (!operation)
        return nullptr;
    operation.setPending(this);
    SettingsPreset* preset = findPreset(name);
    if (!preset)
        return nullptr;
    // The removal below works on the model's current row, so the named preset has to be made
    // current first.
    m_model->setCurrent(m_model->indexOf(preset), false);
    if (!m_model->removeCurrentConfirmed(tr("Confirm deletion"), VLPluginMainWndBase::instance()))
        return nullptr;
    return preset;
}

} // namespace VL
