/*
 * Runs a property animation on itself: each step writes `opacity` through `setOpacity`, whose
 * signal tells the widgets to repaint. `fadeIn` also starts the timer that leads through
 * `fadeOutPriv` to `fadeOut`, provided the flag is on at that tick.
 */
#include "OpacityAnimation.h"

#include <QTimer>

namespace VL {

OpacityAnimation::OpacityAnimation(QObject* parent)
    : QPropertyAnimation(parent)
    , m_autoFadeTimer(new QTimer(this))
{
    setTargetObject(this);
    setPropertyName("opacity");
    connect(m_autoFadeTimer, &QTimer::timeout, this, &OpacityAnimation::fadeOutPriv);
}

void OpacityAnimation::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    emit opacityUpdated();
}

bool OpacityAnimation::isFadingIn() const
{
    return state() == Running && endValue().toDouble() > startValue().toDouble();
}

bool OpacityAnimation::isFadingOut() const
{
    return state() == Running && !(endValue().toDouble() > startValue().toDouble());
}

void OpacityAnimation::fadeIn()
{
    if (isFadingIn())
        return;
    if (isFadingOut())
        stop();
    // Comes before the full-opacity check, so a fade-in requested at 1.0 still puts off the auto
    // fade-out.
    m_autoFadeTimer->stop();
    m_autoFadeTimer->start(m_autoFadeDelay);
    if (m_opacity == 1.0)
        return;
    // From 0.25 the remaining 0.75 takes 150 ms, which keeps the speed the same from any start.
    setDuration(int((1.0 - m_opacity) * m_fadeInDuration));
    setStartValue(m_opacity);
    setEndValue(1.0);
    start(KeepWhenStopped);
}

void OpacityAnimation::fadeOut()
{
    if (isFadingOut())
        return;
    if (isFadingIn())
        stop();
    if (m_opacity == 0.0)
        return;
    // From 0.5 the way down takes 250 ms.
    setDuration(int(m_fadeOutDuration * m_opacity));
    setStartValue(m_opacity);
    setEndValue(0.0);
    start(KeepWhenStopped);
}

void OpacityAnimation::fadeOutPriv()
{
    if (m_autoFadeOut)
        fadeOut();
}

} // namespace VL
