#pragma once
// What the product window's benchmarks share: the stand-in host that `main` loads the built
// library into, and the opening of the window through the host's menu call.

#include "OXHost.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace VL::Bench {

/// The host `main` made, with the library loaded; null outside `main`.
inline OXHost*& productHost()
{
    static OXHost* host = nullptr;
    return host;
}

/// The first child of `root` inheriting `className` (and named `objectName` when given).
inline QWidget* childInheriting(
    QObject* root, const char* className, const char* objectName = nullptr)
{
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->inherits(className)
            && (objectName == nullptr || w->objectName() == QLatin1String(objectName)))
            return w;
    return nullptr;
}

/// Hands `document` to the host and opens the window through its menu call; runs `drive` with
/// the window once it is shown, inside the window's event loop; `drive` ends the window.
/// `opened` is set just before the menu call. False when no window came.
inline bool driveWindow(OXHostDocument document, std::chrono::steady_clock::time_point& opened,
    const std::function<void(QWidget*)>& drive)
{
    bool driven = false;
    QTimer finder;
    finder.setInterval(1);
    QObject::connect(&finder, &QTimer::timeout, [&] {
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("VL::VLPluginMainWnd"))
                window = w;
        if (window == nullptr || driven)
            return;
        driven = true;
        finder.stop();
        drive(window);
    });
    finder.start();
    productHost()->setDocument(std::move(document));
    opened = std::chrono::steady_clock::now();
    productHost()->runMenu();
    return driven;
}

/// Cancels the window as a user does: Cancel again while the first only stopped the render of
/// the visible area, until the window is closed.
inline void cancelWindow(QWidget* window)
{
    auto* again = new QTimer(window);
    again->setInterval(20);
    QObject::connect(again, &QTimer::timeout, window, [window, again] {
        if (window->isVisible())
            QMetaObject::invokeMethod(window, "reject");
        else
            again->deleteLater();
    });
    QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
    again->start();
}

} // namespace VL::Bench
