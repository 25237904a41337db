#include "WindowWaits.h"

#include "EventCounter.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <iostream>

namespace VL::Test {

namespace {

    std::string nameOf(const QObject* object)
    {
        std::string name = object->metaObject()->className();
        if (!object->objectName().isEmpty())
            name += " \"" + object->objectName().toStdString() + "\"";
        return name;
    }

    bool exposed(const QWidget* widget)
    {
        const QWindow* handle = widget->window()->windowHandle();
        return widget->isVisible() && handle != nullptr && handle->isExposed();
    }

    /// Notes a mouse move that reaches the program at `global`, whatever receives it.
    class PointerArrival : public QObject {
    public:
        explicit PointerArrival(QPoint global)
            : m_global(global)
        {
            qApp->installEventFilter(this);
        }
        ~PointerArrival() override { qApp->removeEventFilter(this); }
        bool arrived = false;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseMove
                && static_cast<QMouseEvent*>(event)->globalPosition().toPoint() == m_global)
                arrived = true;
            return false;
        }

    private:
        QPoint m_global;
    };

    /// Whether the window system has told that a shown pop-up holds the keyboard: on an X
    /// server the first pop-up grabs it and the server reports the focus moving to it (a nested
    /// pop-up leaves it with the first). Other platforms hand nothing over.
    bool keyboardHeld(const QWidget* popup)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")
            || popup->window()->windowType() != Qt::Popup)
            return true;
        const QWindow* focus = QGuiApplication::focusWindow();
        return focus != nullptr && focus->isVisible() && focus->type() == Qt::Popup;
    }

} // namespace

bool PopupWatch::ready()
{
    m_shown = m_popup != nullptr && m_popup->isVisible();
    m_exposed = m_shown && exposed(m_popup);
    m_focused = m_exposed && keyboardHeld(m_popup);
    const QWidget* top = m_popup != nullptr ? m_popup->window() : nullptr;
    const QRect now = m_exposed ? QRect(top->mapToGlobal(QPoint(0, 0)), top->size()) : QRect();
    const bool still = m_focused && now == m_last;
    m_last = now;
    return still;
}

std::string PopupWatch::state() const
{
    if (m_popup == nullptr)
        return "no pop-up";
    const std::string name = nameOf(m_popup);
    if (!m_shown)
        return name + " is not shown";
    if (!m_exposed)
        return name + " is shown but not exposed";
    if (!m_focused)
        return name + " is shown, but the window system has not given it the keyboard";
    return name + " still moves (at " + std::to_string(m_last.x()) + ","
        + std::to_string(m_last.y()) + " " + std::to_string(m_last.width()) + "x"
        + std::to_string(m_last.height()) + ")";
}

::testing::AssertionResult popupReady(const QWidget* popup)
{
    PopupWatch watch(popup);
    if (QTest::qWaitFor([&] { return watch.ready(); }, kHangGuardMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "waited for a pop-up shown, exposed and at rest: " << watch.state();
}

::testing::AssertionResult popupOpened(const std::function<void()>& open, const QWidget* popup)
{
    constexpr int kTries = 3;
    QPointer<QWidget> active = QApplication::activeWindow();
    for (int attempt = 1;; ++attempt) {
        // Qt closes every pop-up as it tells the application that it turned inactive.
        EventCounter deactivations(QEvent::ApplicationDeactivate);
        qApp->installEventFilter(&deactivations);
        open();
        PopupWatch watch(popup);
        bool shown = false;
        const bool ended = QTest::qWaitFor(
            [&] {
                shown = shown || popup->isVisible();
                return watch.ready()
                    || (!popup->isVisible() && (shown || deactivations.total() > 0));
            },
            kHangGuardMs);
        qApp->removeEventFilter(&deactivations);
        if (ended && popup->isVisible())
            return ::testing::AssertionSuccess();
        if (!ended)
            return ::testing::AssertionFailure()
                << "waited for a pop-up shown, exposed and at rest: " << watch.state();
        if (deactivations.total() == 0)
            return ::testing::AssertionFailure()
                << nameOf(popup) << " was closed before it was ready";
        if (attempt == kTries)
            return ::testing::AssertionFailure()
                << nameOf(popup) << " was closed " << kTries
                << " times as the application turned inactive";
        // The window is made the active one again, as the user's click into it does, and the
        // pop-up opened again. Told in the log, so that a run shows how often the machine's
        // load made it happen.
        std::cout << "[   NOTE   ] " << nameOf(popup)
                  << " closed as the application turned inactive; opened again" << std::endl;
        if (active == nullptr)
            return ::testing::AssertionFailure()
                << nameOf(popup) << " was closed as the application turned inactive, and no "
                                    "window was active to go back to";
        active->activateWindow();
        if (!QTest::qWaitFor(
                [&] {
                    return QGuiApplication::applicationState() == Qt::ApplicationActive
                        && QApplication::activeWindow() == active;
                },
                kHangGuardMs))
            return ::testing::AssertionFailure()
                << nameOf(popup) << " was closed as the application turned inactive, and "
                << nameOf(active) << " did not become active again";
    }
}

::testing::AssertionResult focusSettled(QWidget* window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return ::testing::AssertionSuccess();
    // What the server has sent so far is read and handled first.
    QGuiApplication::sync();
    bool asked = false;
    const auto settled = [&] {
        const QWindow* focus = QGuiApplication::focusWindow();
        if (focus == nullptr && !asked && window != nullptr) {
            window->activateWindow();
            asked = true;
        }
        return focus != nullptr && focus->isVisible() && focus->type() != Qt::Popup;
    };
    if (QTest::qWaitFor(settled, kHangGuardMs))
        return ::testing::AssertionSuccess();
    const QWindow* focus = QGuiApplication::focusWindow();
    return ::testing::AssertionFailure()
        << "waited for the keyboard focus to rest on a shown window; it is "
        << (focus == nullptr ? std::string("on none of the application's")
                             : nameOf(focus) + (focus->isVisible() ? " (a pop-up)" : " (hidden)"));
}

::testing::AssertionResult pointerMovedTo(QWidget* widget, QPoint local)
{
    if (widget == nullptr)
        return ::testing::AssertionFailure() << "no widget to move the pointer onto";
    if (local.isNull())
        local = widget->rect().center();
    const QPoint global = widget->mapToGlobal(local);
    // A pointer already there is not moved, and no move is reported.
    if (QCursor::pos() == global) {
        QTest::mouseMove(widget, local);
        return ::testing::AssertionSuccess();
    }
    PointerArrival arrival(global);
    QTest::mouseMove(widget, local);
    if (QTest::qWaitFor([&] { return arrival.arrived; }, kHangGuardMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "waited for the pointer's move onto " << nameOf(widget) << " at " << global.x() << ","
        << global.y() << " to arrive; the pointer is at " << QCursor::pos().x() << ","
        << QCursor::pos().y();
}

::testing::AssertionResult windowExposed(const QWidget* window)
{
    if (QTest::qWaitFor([&] { return exposed(window); }, kHangGuardMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for " << nameOf(window) << " to be "
                                         << (window->isVisible() ? "exposed" : "shown");
}

::testing::AssertionResult animationsEnded(const QWidget* window)
{
    const QAbstractAnimation* running = nullptr;
    const auto none = [&] {
        running = nullptr;
        for (const QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>())
            if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0)
                running = animation;
        return running == nullptr;
    };
    if (QTest::qWaitFor(none, kHangGuardMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "waited for the animations of " << nameOf(window) << " to end; " << nameOf(running)
        << " of " << nameOf(running->parent()) << " still runs";
}

} // namespace VL::Test
