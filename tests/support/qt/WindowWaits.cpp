#include "WindowWaits.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

} // namespace

bool PopupWatch::ready()
{
    m_shown = m_popup != nullptr && m_popup->isVisible();
    m_exposed = m_shown && exposed(m_popup);
    const QWidget* top = m_popup != nullptr ? m_popup->window() : nullptr;
    const QRect now = m_exposed ? QRect(top->mapToGlobal(QPoint(0, 0)), top->size()) : QRect();
    const bool still = m_exposed && now == m_last;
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
