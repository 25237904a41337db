#include "WindowAnswerer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace VL::Test {

WindowAnswerer::WindowAnswerer(const char* className, const char* slot, Step before)
    : m_className(className)
    , m_slot(slot)
    , m_before(std::move(before))
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &WindowAnswerer::look);
    m_timer->start();
}

WindowAnswerer::~WindowAnswerer() = default;

void WindowAnswerer::look()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || !window->inherits(m_className.constData())
            || m_seen.contains(window))
            continue;
        m_seen.append(window);
        // The step may wait in a nested loop, which would run this again.
        m_timer->stop();
        const QPointer<QWidget> guard(window);
        if (m_before)
            m_before(*window);
        if (guard) {
            QMetaObject::invokeMethod(window, m_slot.constData(), Qt::QueuedConnection);
            ++m_answered;
        }
        m_timer->start();
        return;
    }
}

} // namespace VL::Test
