/*
 * Keeps widgets and a settings tree in step by one shared loop over the sync units, run in either
 * direction. Widget changes end in resetTimer(), whose timeout leads through doUpdate() to the
 * tree; changes to the tree go the other way through updateControls(). Operations that take the
 * holder's mutex queue themselves when it is already held, so a signal handler may call back in.
 * updateSettings() and resetSettings() also restart the timer, so they too end in a write-back.
 */
#include "BaseControlsDlg.h"

#include "GuiSyncUnit.h"
#include "PanelUpdateDelay.h"
#include "Settings.h"
#include "VLCreate.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QTimer>

#include <map>
#include <utility>

namespace VL {

struct BaseControlsDlg::Private {
    explicit Private(QObject* owner)
        : timer(owner)
    {
    }

    // A child of the panel yet held by value: Private is destroyed before the QObject base deletes
    // its children, so the timer has left the child list by then and is not deleted twice.
    QTimer timer;
    /// Units by node name; QByteArray orders byte by byte, the root's empty name first.
    std::map<QByteArray, QList<GuiSyncUnit*>> unitsByNode;
    /// Every unit, in the order added; the panel deletes them.
    QList<GuiSyncUnit*> units;
};

BaseControlsDlg::BaseControlsDlg(Settings* root, QWidget* parent)
    : SettingsHolder(root, parent)
    , d(std::make_unique<Private>(this))
{
    // The write-back ends the wait the user sees before the render: on time, not up to 5 %
    // late as a coarse timer may be.
    d->timer.setTimerType(Qt::PreciseTimer);
    connect(&d->timer, &QTimer::timeout, this, &BaseControlsDlg::doUpdate);
}

BaseControlsDlg::~BaseControlsDlg()
{
    // A write still waiting is dropped here; flush() must come earlier to keep it.
    d->timer.stop();
    for (GuiSyncUnit* unit : std::as_const(d->units))
        delete unit;
    d->units.clear();
    d->unitsByNode.clear();
}

bool BaseControlsDlg::settingsToControls(Settings* tree) { return transfer(tree, true); }

bool BaseControlsDlg::controlsToSettings(Settings* tree) { return transfer(tree, false); }

bool BaseControlsDlg::transfer(Settings* tree, bool toControls)
{
    if (!tree)
        return false;
    // Nothing is undone on failure: with units under "", "Blur" and "Glow" and no "Blur" node, the
    // root's units have been transferred and those of "Glow" have not.
    for (const auto& [name, units] : d->unitsByNode) {
        Settings* node = name.isEmpty() ? tree : tree->getChild(name.constData(), -1);
        if (!node)
            return false;
        for (GuiSyncUnit* unit : units) {
            if (toControls)
                unit->updateWidget(node);
            else
                unit->updateParameter(node);
        }
    }
    return true;
}

bool BaseControlsDlg::flush()
{
    if (!d->timer.isActive())
        return false;
    d->timer.stop();
    doUpdate();
    return true;
}

bool BaseControlsDlg::isUpdatePending() const { return d->timer.isActive(); }

void BaseControlsDlg::updateControls()
{
    std::unique_lock<QMutex> lock = tryLockExclusive();
    if (!lock.owns_lock()) {
        deferToEventLoop([this] { updateControls(); });
        return;
    }
    settingsToControls(settings());
    emit settingsUpdated();
}

void BaseControlsDlg::updateSettings(const Settings* source)
{
    if (!source)
        return;
    {
        std::unique_lock<QMutex> lock = tryLockExclusive();
        if (!lock.owns_lock()) {
            // The caller's tree may change or go before the call runs: it runs on a copy.
            std::shared_ptr<Settings> copy(
                source->clone(), [](Settings* s) { VL_DisposeComponent(s); });
            // The queued call shares the copy, which is thus disposed of even when the panel goes
            // before the call runs.
            if (copy)
                deferToEventLoop([this, copy] { updateSettings(copy.get()); });
            return;
        }
        if (Settings* node = getSettings(QLatin1String(source->getKey()))) {
            // The node's own enabled state wins over the source's.
            const bool enabled = node->isEnabled();
            node->copy(*source);
            node->setEnabled(enabled);
            settingsToControls(settings());
            emit settingsUpdated();
        }
    }
    resetTimer();
}

void BaseControlsDlg::resetSettings(QLatin1String name)
{
    // The base releases the mutex before updateControls() tries it. When a handler holds it, both
    // calls queue in this order, so the reset still precedes the refresh.
    SettingsHolder::resetSettings(name);
    updateControls();
    resetTimer();
}

void BaseControlsDlg::enableSettings(QLatin1String name, bool on)
{
    if (Settings* node = getSettings(name)) {
        node->setEnabled(on);
        // An empty name finds the root too, but changes only its flag unless the root's key is
        // empty as well.
        if (node == settings()
            && name.compare(QLatin1String(node->getKey()), Qt::CaseInsensitive) == 0)
            setEnabled(on);
    }
    resetTimer();
}

void BaseControlsDlg::setEnabled(bool on) { QWidget::setEnabled(on); }

void BaseControlsDlg::addSyncUnit(GuiSyncUnit* unit, QLatin1String name)
{
    if (!unit)
        return;
    // The destructor deletes by this list, so a unit listed twice would be deleted twice.
    d->units.append(unit);
    d->unitsByNode[QByteArray(name.data(), name.size())].append(unit);
}

void BaseControlsDlg::addSyncUnit(GuiSyncUnit* unit) { addSyncUnit(unit, QLatin1String()); }

void BaseControlsDlg::doUpdate()
{
    std::unique_lock<QMutex> lock = tryLockExclusive();
    if (!lock.owns_lock()) {
        deferToEventLoop([this] { doUpdate(); });
        return;
    }
    // A QTimer repeats until stopped; without this the copy would run again after each delay.
    d->timer.stop();
    if (controlsToSettings(settings()))
        emit controlsUpdated();
}

void BaseControlsDlg::resetTimer()
{
    d->timer.stop();
    // The delay is read at each restart, so a new one applies from the next change. With 200 ms,
    // changes at 0, 150 and 300 ms give one write at about 500 ms.
    d->timer.start(VL_PanelUpdateDelay());
}

void BaseControlsDlg::cancelUpdate() { d->timer.stop(); }

} // namespace VL
