#include "WindowAnswerer.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace VL::Test {

WindowAnswerer::WindowAnswerer(const char* className, const char* slot, Step before)
    : m_className(className)
    , m_slot(slot)
    , m_before(std::move(before))
    , m_timer(new QTimer(this))
{
    m_clock.start();
    m_timer->setInterval(10);
    connect(m_timer, &QTimer::timeout, this, &WindowAnswerer::look);
    m_timer->start();
}

WindowAnswerer::~WindowAnswerer() = default;

void WindowAnswerer::look()
{
    constexpr qint64 kAgainMs = 200;
    // A guard against a window that never closes, not a timing check: generous, since a
    // sanitised product window on a loaded machine may take long to render and close.
    constexpr qint64 kPatienceMs = 120000;
    const qint64 now = m_clock.elapsed();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || !window->inherits(m_className.constData()))
            continue;
        auto seen = std::find_if(m_seen.begin(), m_seen.end(),
            [window](const Answered& a) { return a.window == window; });
        if (seen != m_seen.end()) {
            if (now - seen->firstMs > kPatienceMs) {
                ADD_FAILURE() << "the window " << m_className.constData()
                              << " stays open: the answerer hides it";
                window->hide();
            } else if (now - seen->lastMs > kAgainMs) {
                seen->lastMs = now;
                QMetaObject::invokeMethod(window, m_slot.constData(), Qt::QueuedConnection);
            }
            continue;
        }
        m_seen.append({ window, now, now });
        // The step may wait in a nested loop, which would run this again.
        m_timer->stop();
        const QPointer<QWidget> guard(window);
        if (m_before)
            m_before(*window);
        if (guard) {
            QMetaObject::invokeMethod(window, m_slot.constData(), Qt::QueuedConnection);
            ++m_answered;
        }
        // The patience counts from the answer: a step may work the window for long.
        m_seen.last().firstMs = m_seen.last().lastMs = m_clock.elapsed();
        m_timer->start();
        return;
    }
}

} // namespace VL::Test
