/*
 * Holds the panel presets in one flat list that is also divided into groups by settings key. The
 * pending group links the two: an Operation takes the mutex, then load, save or a group's command
 * names the group concerned. addPreset, isNameUnique and createPreset consult it while the base
 * class does the general work, and the end of the Operation clears it. Removal reaches the groups
 * by the presetRemoved signal instead, whichever way a preset leaves the list.
 */
#include "SettingsPresetModel.h"

#include "Settings.h"
#include "SettingsPreset.h"
#include "SettingsPresetGroup.h"
#include "SettingsStructure.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

#include <QDir>
#include <QLoggingCategory>

#include <mutex>

namespace VL {

namespace {

    Q_LOGGING_CATEGORY(lcPanelPresets, "vl.presets.panel")

    bool sameKey(const Settings* a, const Settings* b)
    {
        return a && b && qstricmp(a->getKey(), b->getKey()) == 0;
    }

    /// The node of that key in the settings the panels edit: the root itself or the first
    /// descendant, depth first, ignoring case.
    const Settings* panelNode(const QString& key)
    {
        VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
        const Settings* root = window ? window->getSettings() : nullptr;
        if (!root)
            return nullptr;
        const QByteArray name = key.toLatin1();
        if (qstricmp(root->getKey(), name.constData()) == 0)
            return root;
        return root->findChild(name.constData());
    }

} // namespace

SettingsPresetModel::SettingsPresetModel(QObject* parent)
    : GenericPresetModel(PresetKindSettings, nullptr, parent)
{
    // However a preset leaves the list, no group may keep it: the removed ones are deleted
    // at the next save.
    connect(this, &GenericPresetModel::presetRemoved, this,
        [this](GenericPreset* preset) { forgetPreset(preset); });
}

SettingsPresetModel::~SettingsPresetModel()
{
    // The base destructor clears the list through the base class; the groups go after it.
    GenericPresetModel::clear();
}

bool SettingsPresetModel::isBusy() const
{
    // Takes the mutex only for the length of this call. The thread that holds it already also gets
    // true, as QMutex is not recursive, and createPreset relies on that.
    std::unique_lock<QMutex> lock(m_mutex, std::try_to_lock);
    return !lock.owns_lock();
}

SettingsPresetModel::Operation::Operation(SettingsPresetModel& model, const char* refusal)
    : m_model(model)
    , m_lock(model.m_mutex, std::try_to_lock)
{
    if (!m_lock.owns_lock() && refusal)
        qCInfo(lcPanelPresets, "Panel presets are in use: %s.", refusal);
}

SettingsPresetModel::Operation::~Operation()
{
    // Only the operation that got the mutex clears the pending group; a refused one nested inside
    // it must not wipe the outer one's group. The lock member is released after this body, so the
    // group is cleared while the mutex is still held.
    if (m_lock.owns_lock())
        m_model.m_pending = nullptr;
}

void SettingsPresetModel::load()
{
    Operation operation(*this, "not loaded");
    if (!operation)
        return;
    const QString folder = VLPresetManager::userFolder(PresetKindSettings, false);
    if (folder.isEmpty())
        return;
    setLoading(true);
    const QStringList groups
        = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : groups) {
        // A folder name that matches no settings node gives null here, and addPreset then puts
        // what is read into the flat list only.
        operation.setPending(group(name, true));
        // The name is joined without a separator, so the user folder's path has to end in one.
        const QString sub = QDir::toNativeSeparators(folder + name + QLatin1Char('/'));
        GenericPresetModel::load(sub, true);
        // A panel folder whose built-ins cannot be copied (its pending list is a pipe, say) is
        // told as the user folder of the other kinds is.
        reportInstallFailure(sub);
    }
    setLoading(false);
}

void SettingsPresetModel::save()
{
    Operation operation(*this, "not saved");
    if (!operation)
        return;
    const QString folder = VLPresetManager::userFolder(PresetKindSettings, false);
    if (folder.isEmpty())
        return;
    // Runs for the whole model before the loop, which skips empty groups: a group that lost its
    // last preset still gets its files deleted.
    purgeRemoved(true);
    for (const auto& [lowerKey, g] : m_groups) {
        if (g->m_presets.isEmpty())
            continue;
        operation.setPending(g.get());
        // The folder is spelled as in the settings, not in the map's lower case, which matters on
        // case-sensitive file systems. load finds the group from either spelling because group()
        // lowers the name.
        const QString sub = folder + g->key();
        if (!QDir(sub).exists())
            QDir().mkpath(sub);
        QList<GenericPreset*> presets(g->m_presets.begin(), g->m_presets.end());
        GenericPresetModel::save(QDir::toNativeSeparators(sub + QLatin1Char('/')), presets);
    }
}

bool SettingsPresetModel::isNameUnique(const QString& name, const GenericPreset* except) const
{
    if (!m_pending)
        return GenericPresetModel::isNameUnique(name, except);
    // Names have to differ only within one group: while group A is pending, a preset "Soft" in
    // group B is no clash.
    for (const SettingsPreset* p : m_pending->m_presets) {
        if (p != except && isSameName(p->name(), name))
            return false;
    }
    return true;
}

bool SettingsPresetModel::addPreset(GenericPreset* preset, bool markModified)
{
    auto* settingsPreset = qobject_cast<SettingsPreset*>(preset);
    const bool ofGroup
        = m_pending && settingsPreset && sameKey(settingsPreset->settings(), m_pending->settings());
    // A preset read from a file takes its group's structure, so that applying it never
    // replaces nodes the panel holds.
    if (ofGroup && !settingsPreset->settings()->isSameStructure(*m_pending->settings()))
        VL_MatchSettingsStructure(*settingsPreset->settings(), *m_pending->settings());
    if (!GenericPresetModel::addPreset(preset, markModified))
        return false;
    // Without a pending group the flat list is the preset's only place.
    if (!m_pending)
        return true;
    if (ofGroup) {
        // Appended only after the base has accepted the preset, so a group does not list one that
        // the model refused.
        m_pending->m_presets.append(settingsPreset);
        return true;
    }
    // The base list already holds the preset at this point, so refusing it means taking it out
    // again through the normal removal.
    removePreset(indexOf(preset));
    return false;
}

GenericPreset* SettingsPresetModel::removePreset(int row)
{
    GenericPreset* removed = GenericPresetModel::removePreset(row);
    // No neighbour takes the removed preset's place, whichever row went. A later removal has to
    // choose its row first, as the group's removePreset does.
    setCurrent(-1, false);
    return removed;
}

QString SettingsPresetModel::removeQuestion(const GenericPreset*) const
{
    return tr("The selected preset will be removed from the list.\nDo you wish to proceed?");
}

QString SettingsPresetModel::overwriteQuestion(const GenericPreset* preset) const
{
    if (preset)
        return tr("Preset \u00ab%1\u00bb already exists.\nDo you want to overwrite it?")
            .arg(preset->name());
    return tr("A preset with the same name already exists.\nDo you want to overwrite it?");
}

GenericPreset* SettingsPresetModel::createPreset()
{
    // Presets are made only inside an operation, which holds the mutex.
    if (!isBusy())
        return nullptr;
    // The pending group's clone is preferred, so the new preset has that group's key and passes
    // the check in addPreset; the window's whole settings serve only when no group is pending.
    const Settings* start = m_pending ? m_pending->settings() : nullptr;
    if (!start) {
        VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
        start = window ? window->getSettings() : nullptr;
    }
    return new SettingsPreset(start, this);
}

void SettingsPresetModel::clear()
{
    Operation operation(*this, "not cleared");
    if (!operation)
        return;
    GenericPresetModel::clear();
    // The groups hold bare pointers to presets the base list has just given up, so their lists are
    // emptied in the same operation. The groups themselves stay, which keeps the group pointers
    // stored by menus valid.
    for (const auto& [lowerKey, g] : m_groups)
        g->m_presets.clear();
}

SettingsPresetGroup* SettingsPresetModel::group(const QString& name, bool create)
{
    // The lower-case key makes "Blur" and "BLUR" one group.
    const QString lowerKey = name.toLower();
    const auto found = m_groups.find(lowerKey);
    if (found != m_groups.end())
        return found->second.get();
    if (!create || name.isEmpty())
        return nullptr;
    const Settings* node = panelNode(name);
    if (!node)
        return nullptr;
    auto made = std::make_unique<SettingsPresetGroup>(node, this);
    // A group without a settings clone is dropped before it enters the map, so later calls can try
    // again and stored groups start with settings.
    if (!made->settings())
        return nullptr;
    // The map holds the group by pointer and no entry is erased while the model lives, so the
    // returned address stays good until the model goes.
    return m_groups.emplace(lowerKey, std::move(made)).first->second.get();
}

SettingsPresetGroup* SettingsPresetModel::groupFor(const QString& name, bool create)
{
    auto* model = qobject_cast<SettingsPresetModel*>(
        VLPresetManager::presetModel(PresetKindSettings, true));
    return model && !name.isEmpty() ? model->group(name, create) : nullptr;
}

void SettingsPresetModel::forgetPreset(const GenericPreset* preset)
{
    // The signal does not tell which group lists the preset, so each is searched; the pointer is
    // only compared, not followed.
    for (const auto& [lowerKey, g] : m_groups)
        g->m_presets.removeAll(preset);
}

} // namespace VL
