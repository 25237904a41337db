#include "WindowWaits.h"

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

    bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    /// Whether the window system has told that a shown pop-up holds the keyboard: on an X
    /// server the first pop-up grabs it and the server reports the focus moving to it (a nested
    /// pop-up leaves it with the first). Other platforms hand nothing over.
    bool keyboardHeld(const QWidget* popup)
    {
        if (!onX11() || popup->window()->windowType() != Qt::Popup)
            return true;
        const QWindow* focus = QGuiApplication::focusWindow();
        return focus != nullptr && focus->isVisible() && focus->type() == Qt::Popup;
    }

    const char* const kPopupWaitedFor = "waited for a pop-up shown, exposed and at rest: ";

    /// Notes, from its making, whether a pop-up was shown and whether the application turned
    /// inactive, as Qt tells before it closes every pop-up.
    class PopupLoss : public QObject {
    public:
        PopupLoss() { qApp->installEventFilter(this); }
        ~PopupLoss() override { qApp->removeEventFilter(this); }
        bool deactivated() const { return m_deactivated; }
        /// A pop-up was shown, the application turned inactive and no pop-up is shown now.
        bool lost() const
        {
            return m_shown && m_deactivated && QApplication::activePopupWidget() == nullptr;
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ApplicationDeactivate)
                m_deactivated = true;
            else if (event->type() == QEvent::Show && watched->isWidgetType()
                && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
                m_shown = true;
            return false;
        }

    private:
        bool m_shown = false;
        bool m_deactivated = false;
    };

    enum class Opening { Ready, Lost, Failed };

    /// Opens a pop-up with `open` once the focus has settled on `window` (the one the pop-up
    /// opens from) and waits for it (`wait`); one that Qt closed as the application turned
    /// inactive (`Opening::Lost`) is opened again, at most `kTries` times in all. `what` names
    /// the pop-up in the log and a failure.
    ::testing::AssertionResult openedAgainWhenLost(const std::function<std::string()>& what,
        QWidget* window, const std::function<void()>& open,
        const std::function<Opening(const PopupLoss&, std::string& why)>& wait)
    {
        constexpr int kTries = 3;
        const QPointer<QWidget> owner = window;
        for (int attempt = 1;; ++attempt) {
            // A pop-up opened from another one finds the keyboard with the first.
            if (QApplication::activePopupWidget() == nullptr)
                if (::testing::AssertionResult settled = focusSettled(owner); !settled)
                    return settled;
            PopupLoss loss;
            open();
            std::string why;
            const Opening opening = wait(loss, why);
            if (opening == Opening::Ready)
                return ::testing::AssertionSuccess();
            if (opening == Opening::Failed)
                return ::testing::AssertionFailure() << why;
            if (attempt == kTries)
                return ::testing::AssertionFailure() << what() << " was closed " << kTries
                                                     << " times as the application turned inactive";
            // Told in the log, so that a run shows how often the machine's load made it happen.
            // The focus settles on the window again before the next opening, as the user's
            // click into it does.
            std::cout << "[   NOTE   ] " << what()
                      << " closed as the application turned inactive; opened again" << std::endl;
        }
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
    return ::testing::AssertionFailure() << kPopupWaitedFor << watch.state();
}

::testing::AssertionResult popupOpened(const std::function<void()>& open, const QWidget* popup)
{
    // A combo box's list lies in a window of its own, whose parent is the combo box.
    QWidget* top = popup->window();
    QWidget* owner = top->parentWidget() != nullptr ? top->parentWidget()->window()
                                                    : QApplication::activeWindow();
    return openedAgainWhenLost([popup] { return nameOf(popup); }, owner, open,
        [popup](const PopupLoss& loss, std::string& why) {
            PopupWatch watch(popup);
            bool shown = false;
            const bool ended = QTest::qWaitFor(
                [&] {
                    shown = shown || popup->isVisible();
                    return watch.ready() || (!popup->isVisible() && (shown || loss.deactivated()));
                },
                kHangGuardMs);
            if (ended && popup->isVisible())
                return Opening::Ready;
            if (!ended) {
                why = kPopupWaitedFor + watch.state();
                return Opening::Failed;
            }
            if (loss.deactivated())
                return Opening::Lost;
            why = nameOf(popup) + " was closed before it was ready";
            return Opening::Failed;
        });
}

::testing::AssertionResult popupSeen(
    QWidget* window, const std::function<void()>& open, const std::function<bool()>& seen)
{
    return openedAgainWhenLost([] { return std::string("the pop-up"); }, window, open,
        [&seen](const PopupLoss& loss, std::string& why) {
            if (QTest::qWaitFor([&] { return seen() || loss.lost(); }, kHangGuardMs)) {
                if (seen())
                    return Opening::Ready;
                return Opening::Lost;
            }
            why = "waited for a pop-up to be seen; none was";
            return Opening::Failed;
        });
}

::testing::AssertionResult focusSettled(QWidget* window)
{
    if (!onX11())
        return ::testing::AssertionSuccess();
    // What the server has sent so far is read and handled first.
    QGuiApplication::sync();
    // The window with the focus asks for it again (a pop-up keeps the grab it holds). Where
    // the server gives it already, nothing changes; where a closed window left the focus
    // elsewhere, the server's report of the change comes after every report before it.
    if (QApplication::activePopupWidget() == nullptr) {
        QWindow* target = QGuiApplication::focusWindow();
        if ((target == nullptr || !target->isVisible()) && window != nullptr)
            target = window->window()->windowHandle();
        if (target != nullptr && target->isVisible()) {
            target->requestActivate();
            QGuiApplication::sync();
        }
    }
    const auto settled = [] {
        const QWindow* focus = QGuiApplication::focusWindow();
        return focus != nullptr && focus->isVisible() && focus->type() != Qt::Popup
            && QGuiApplication::applicationState() == Qt::ApplicationActive;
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
