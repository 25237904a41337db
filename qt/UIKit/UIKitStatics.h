#pragma once
// The user-interface kit's process-wide objects. The module builds them once, in its load
// sequence after the application object (`VL_KitStartup`), so that they are destroyed at
// unload before it: the grid history gives its mutex back through the application. Their
// members are built in declaration order and destroyed in reverse; the kit's resource tree
// is registered last and unregistered first.

#include "GridPreferences.h"
#include "SettingsHistory.h"
#include "WebColorTable.h"

#include <QColor>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QUuid>

#include <array>
#include <memory>

class QObject;
class QTimer;

namespace VL {

/// The kit's statics. At most one exists at a time; the module's one lives from its load
/// sequence to its unload. Built on the loading thread; used from the GUI thread, except what
/// the two mutexes guard.
class UIKitStatics {
public:
    UIKitStatics();
    ~UIKitStatics();
    UIKitStatics(const UIKitStatics&) = delete;
    UIKitStatics& operator=(const UIKitStatics&) = delete;

    /// The current statics, or null before the kit's start-up and after unload.
    static UIKitStatics* instance();

    /// Shared presets by identifier, guarded by `registryMutex`.
    QMap<QUuid, QObject*> presetRegistry;
    QMutex registryMutex;
    /// Collapsed state of titled panels by title.
    QMap<QString, bool> collapsedStates;
    const QString spinBoxStyleSheet;
    const QColor green;
    /// The transparency grid page's undo and redo history, empty until the page binds it.
    SettingsHistory<GridPreferences> gridHistory;
    QMutex gridMutex;
    const QColor translucentBlack;
    const QColor translucentGrey;
    const QString twoBlanks;
    /// White at alpha 85, 105 and 70.
    const std::array<QColor, 3> translucentWhites;
    const WebColorTable webColors;

    /// The transparency grid's timer (no parent, stopped when made). Made on first use while
    /// a QCoreApplication exists and deleted while that application is destroyed: a timer
    /// must not outlive the event dispatcher it was started with. Null without application.
    QTimer* gridTimer();

private:
    friend void VL_RegisterKitResources();
    struct Resources;
    /// Runs while the application is destroyed.
    static void releaseGridTimer();

    std::unique_ptr<QTimer> m_gridTimer;
    std::unique_ptr<Resources> m_resources;
};

/// Builds the module's statics once per load; they are destroyed at exit. Call it after the
/// application object is built.
void VL_KitStartup();

/// Registers the kit's resource tree (":/qss/", ":/stylesheeteditor.ui") while the statics
/// exist; registering again does nothing. The statics register it when they are built and
/// unregister it when they are destroyed.
void VL_RegisterKitResources();

} // namespace VL
