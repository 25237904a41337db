#pragma once
// A widget that edits one settings tree. The holder keeps the tree's root (not owned) and
// finds its nodes by name: an empty name, or the root's own key in any letter case, names the
// root; any other name the first child of the root with that key, in any letter case.
//
// The holder's non-recursive mutex makes its operations and those of its subclasses
// exclusive; they hold it while they emit their signals. All run on the GUI thread, so the
// mutex is found held only when a handler of those signals calls back into the holder: the
// call then runs on a later pass of the event loop instead of waiting for itself.

#include <QLatin1String>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>

class QMutex;

namespace VL {

class Settings;

/// The root of an edited settings tree and the lookup of its nodes. The tree belongs to the
/// caller and must outlive the holder. GUI thread only.
class SettingsHolder : public QWidget {
    Q_OBJECT

public:
    explicit SettingsHolder(Settings* root = nullptr, QWidget* parent = nullptr);
    ~SettingsHolder() override;

    virtual void setSettings(Settings* root);
    /// The node named `name` (see above), or null; null without a root.
    virtual Settings* getSettings(QLatin1String name) const;
    virtual const Settings* settings() const;
    virtual Settings* settings();

signals:
    void settingsUpdated();

public slots:
    /// Does nothing here.
    virtual void updateSettings(const VL::Settings* source);
    /// Puts the named node back to its defaults; a name that finds no node resets nothing.
    virtual void resetSettings(QLatin1String name);
    /// Does nothing here.
    virtual void enableSettings(QLatin1String name, bool on);

protected:
    /// The holder's mutex, locked for the caller's scope; not owning it when the mutex is
    /// already held (a handler of the holder's own signals is running).
    std::unique_lock<QMutex> tryLockExclusive();
    /// Runs `operation` on a later pass of the event loop, unless the holder is gone by then.
    void deferToEventLoop(std::function<void()> operation);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
