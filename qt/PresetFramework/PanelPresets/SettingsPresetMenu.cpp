/*
 * Turns menu commands into operations on the preset group that belongs to the panel node's key.
 * The accessor leads to the holder and its node, the node's key to the group, and the group to the
 * model. Showing the menu takes the model's mutex, brings the actions in line with the group and
 * compares the checked preset with the panel. Hiding gives the mutex back, which saving and
 * removing depend on, since the group's own operation only tries it. The menu's separate mutex
 * stops its commands from running inside one another, and m_inSync tells whether the checked
 * preset is still believed to match the panel.
 */
#include "SettingsPresetMenu.h"

#include "DynSettingsAccessor.h"
#include "Settings.h"
#include "SettingsHolder.h"
#include "SettingsPreset.h"
#include "SettingsPresetGroup.h"
#include "SettingsPresetModel.h"
#include "VLPresetManager.h"

#include <QActionGroup>
#include <QIcon>

#include <mutex>

namespace VL {

namespace {

    using TryLock = std::unique_lock<QMutex>;

} // namespace

SettingsPresetMenu::SettingsPresetMenu(DynSettingsAccessor* accessor, QWidget* parent)
    : AbstractPanelPresetMenu(parent)
{
    // Loading comes before rebuildActions at the end of the constructor, which lists the names the
    // group holds by then.
    VLPresetManager::loadPresets(PresetKindSettings);
    setSettingsAccessor(accessor);

    m_saveAction = addAction(QIcon(QStringLiteral(":/images/save_preset@16.png")),
        tr("&Save Panel preset"), this, &SettingsPresetMenu::savePreset);
    m_removeAction = addAction(QIcon(QStringLiteral(":/images/preset_remove_icon@16.png")),
        tr("&Remove Panel preset"), this, &SettingsPresetMenu::removePreset);
    addSeparator();
    QAction* heading = addAction(
        QIcon(QStringLiteral(":/images/presets_icon.png")), tr("Panel presets:").toUpper());
    heading->setEnabled(false);
    m_defaultAction
        = addAction(QStringLiteral("Default"), this, &SettingsPresetMenu::activateDefaultPreset);

    connect(this, &QMenu::aboutToShow, this, &SettingsPresetMenu::onAboutToShow);
    connect(this, &QMenu::aboutToHide, this, &SettingsPresetMenu::onAboutToHide);
    m_presetActions = new QActionGroup(this);
    // Checking one action unchecks the others, so checkedAction stands for at most one preset.
    m_presetActions->setExclusive(true);
    // triggered follows a user's choice and not setChecked, so checking a newly saved entry in
    // savePreset does not apply it again.
    connect(m_presetActions, &QActionGroup::triggered, this, &SettingsPresetMenu::activatePreset);
    rebuildActions();
}

SettingsPresetMenu::~SettingsPresetMenu()
{
    // A menu destroyed while it is shown would otherwise leave the model marked busy, and later
    // loads and saves would be refused.
    if (m_modelLocked) {
        if (SettingsPresetGroup* g = group())
            g->unlockModel();
    }
}

SettingsPresetGroup* SettingsPresetMenu::group() const { return m_groupModel ? m_group : nullptr; }

Settings* SettingsPresetMenu::panelNode() const
{
    if (!m_accessor || !m_accessor->holder())
        return nullptr;
    return m_accessor->holder()->getSettings(QLatin1String(m_accessor->nodeName()));
}

void SettingsPresetMenu::setSettingsAccessor(DynSettingsAccessor* accessor)
{
    TryLock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !accessor)
        return;
    m_accessor = accessor;
    const Settings* node = panelNode();
    if (!node)
        return;
    if (SettingsPresetGroup* g
        = SettingsPresetModel::groupFor(QString::fromLatin1(node->getKey()), true)) {
        m_group = g;
        m_groupModel = g->model();
    }
}

void SettingsPresetMenu::onAboutToShow()
{
    // When something else holds the model, the flag stays false: the menu still opens, and hiding
    // it leaves the other holder's mark alone.
    if (SettingsPresetGroup* g = group(); g && !m_modelLocked)
        m_modelLocked = g->lockModel();
    // The list is settled before the selection, because a rebuild deletes the checked action and
    // syncSelection must then disable removal.
    if (!actionsMatchGroup())
        rebuildActions();
    syncSelection();
}

void SettingsPresetMenu::onAboutToHide()
{
    // Only a mark this menu made may be ended here; unlocking a mutex that is not locked is
    // undefined.
    if (!m_modelLocked)
        return;
    m_modelLocked = false;
    if (SettingsPresetGroup* g = group())
        g->unlockModel();
}

bool SettingsPresetMenu::actionsMatchGroup()
{
    // This lock ends on return, so that rebuildActions can take the same mutex straight
    // afterwards.
    TryLock lock(m_mutex, std::try_to_lock);
    const SettingsPresetGroup* g = group();
    if (!lock.owns_lock() || !g)
        return false;
    const QList<QAction*> actions = m_presetActions->actions();
    if (actions.size() != g->presets().size())
        return false;
    // Order counts as well as names: actions A, B against presets B, A do not match and cause a
    // rebuild.
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->text() != g->presets().at(i)->name())
            return false;
    }
    return true;
}

QAction* SettingsPresetMenu::appendPresetAction(const QString& name)
{
    QAction* action = addAction(name);
    action->setCheckable(true);
    m_presetActions->addAction(action);
    return action;
}

void SettingsPresetMenu::rebuildActions()
{
    TryLock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // Deleting an action also takes it out of the menu and the action group; the loop runs over a
    // returned copy of the list, so it is not disturbed.
    qDeleteAll(m_presetActions->actions());
    if (const SettingsPresetGroup* g = group()) {
        for (const SettingsPreset* preset : g->presets())
            appendPresetAction(preset->name());
    }
}

void SettingsPresetMenu::syncSelection()
{
    TryLock lock(m_mutex, std::try_to_lock);
    SettingsPresetGroup* g = group();
    if (!lock.owns_lock() || !g)
        return;
    QAction* checked = m_presetActions->checkedAction();
    if (m_inSync && checked) {
        Settings* node = panelNode();
        const SettingsPreset* preset = g->findPreset(checked->text());
        if (node && preset && preset->settings()) {
            // Switching the panel on or off is no change of its values.
            const bool enabled = node->isEnabled();
            // The node borrows the preset's enabled flag for the comparison and gets its own back
            // at once. A preset saved switched on thus still matches a panel that is switched off
            // but has the same values.
            node->setEnabled(preset->settings()->isEnabled());
            const bool equal = preset->settings()->isEqual(*node, false);
            node->setEnabled(enabled);
            if (!equal)
                m_inSync = false;
        }
    }
    // Code may uncheck the checked action of an exclusive group, although a click cannot. Once
    // dropped, the mark does not return by itself when the values match again; a preset has to be
    // applied or saved.
    if (!m_inSync && checked)
        checked->setChecked(false);
    m_removeAction->setEnabled(m_presetActions->checkedAction() != nullptr);
}

void SettingsPresetMenu::activatePreset(QAction* action)
{
    TryLock lock(m_mutex, std::try_to_lock);
    SettingsPresetGroup* g = group();
    if (!lock.owns_lock() || !g || !action)
        return;
    const SettingsPreset* preset = g->findPreset(action->text());
    if (preset && preset->settings() && m_accessor && m_accessor->holder())
        m_accessor->holder()->updateSettings(preset->settings());
    // Makes the next showing compare the panel with this preset; with the flag false,
    // syncSelection would uncheck it without comparing.
    m_inSync = true;
}

void SettingsPresetMenu::activateDefaultPreset()
{
    TryLock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_accessor || !m_accessor->holder())
        return;
    // The check mark is left as it is; the next syncSelection drops it if the defaults differ from
    // the checked preset.
    m_accessor->holder()->resetSettings(QLatin1String(m_accessor->nodeName()));
}

void SettingsPresetMenu::savePreset()
{
    TryLock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_accessor)
        return;
    const Settings* node = panelNode();
    SettingsPresetGroup* g = group();
    if (!node || !g)
        return;
    // The name dialog runs an event loop in which this menu can be deleted, so no member may be
    // touched afterwards until this pointer is tested.
    const QPointer<SettingsPresetMenu> alive(this);
    const SettingsPreset* preset = g->addPreset(node);
    if (!alive) {
        // The menu went with its panel while the dialog ran: its mutex is gone too.
        lock.release();
        return;
    }
    if (!preset)
        return;
    // The model appends the preset to the end of the group, and the action goes to the end too.
    // Both lists stay parallel, so the next showing needs no rebuild that would lose the check
    // mark.
    appendPresetAction(preset->name())->setChecked(true);
    m_inSync = true;
}

void SettingsPresetMenu::removePreset()
{
    TryLock lock(m_mutex, std::try_to_lock);
    SettingsPresetGroup* g = group();
    QAction* checked = m_presetActions->checkedAction();
    if (!lock.owns_lock() || !g || !checked)
        return;
    const QPointer<SettingsPresetMenu> alive(this);
    const SettingsPreset* removed = g->removePreset(checked->text());
    if (!alive) {
        // The guard has to forget the mutex, since unlocking it would reach into the destroyed
        // menu.
        lock.release();
        return;
    }
    if (!removed)
        return;
    // The preset has already left the group's list through the model's presetRemoved signal;
    // deleting its action keeps the two lists parallel.
    delete checked;
    if (QAction* still = m_presetActions->checkedAction())
        still->setChecked(false);
    m_removeAction->setEnabled(false);
}

void SettingsPresetMenu::resetSelection()
{
    if (QAction* checked = m_presetActions->checkedAction())
        checked->setChecked(false);
    // With nothing checked there is nothing to remove; syncSelection enables the entry again at a
    // showing that finds a checked action.
    m_removeAction->setEnabled(false);
}

} // namespace VL
