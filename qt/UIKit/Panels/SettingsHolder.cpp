/*
 * Looks up nodes of a borrowed tree and gives subclasses the means to keep their operations from
 * nesting. An operation first tries the mutex; when that fails it hands itself to
 * deferToEventLoop() and returns, having changed nothing yet. Whatever the queued call needs must
 * be copied into it.
 */
#include "SettingsHolder.h"

#include "Settings.h"

#include <QByteArray>
#include <QMetaObject>
#include <QMutex>

#include <utility>

namespace VL {

struct SettingsHolder::Private {
    QMutex mutex;
    Settings* root = nullptr;
};

SettingsHolder::SettingsHolder(Settings* root, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->root = root;
}

SettingsHolder::~SettingsHolder() = default;

// Takes no lock and emits nothing; whoever shows the tree must refresh afterwards.
void SettingsHolder::setSettings(Settings* root) { d->root = root; }

Settings* SettingsHolder::getSettings(QLatin1String name) const
{
    if (!d->root || name.isEmpty())
        return d->root;
    if (name.compare(QLatin1String(d->root->getKey()), Qt::CaseInsensitive) == 0)
        return d->root;
    // The name need not end with a terminating zero.
    const QByteArray key(name.data(), name.size());
    return d->root->getChild(key.constData(), -1);
}

const Settings* SettingsHolder::settings() const { return d->root; }

Settings* SettingsHolder::settings() { return d->root; }

void SettingsHolder::updateSettings(const Settings*) { }

void SettingsHolder::resetSettings(QLatin1String name)
{
    std::unique_lock<QMutex> lock = tryLockExclusive();
    if (!lock.owns_lock()) {
        // The name's characters may not outlive this call.
        const QByteArray key(name.data(), name.size());
        // The qualified call runs only this class's part: a virtual one would repeat the extra
        // steps of a subclass's override.
        deferToEventLoop([this, key] {
            SettingsHolder::resetSettings(QLatin1String(key.constData(), key.size()));
        });
        return;
    }
    if (Settings* node = getSettings(name))
        node->resetToDefaults();
}

void SettingsHolder::enableSettings(QLatin1String, bool) { }

std::unique_lock<QMutex> SettingsHolder::tryLockExclusive()
{
    // Waiting here would hang the GUI thread, which itself holds the mutex.
    return std::unique_lock<QMutex>(d->mutex, std::try_to_lock);
}

void SettingsHolder::deferToEventLoop(std::function<void()> operation)
{
    QMetaObject::invokeMethod(this, std::move(operation), Qt::QueuedConnection);
}

} // namespace VL
