#pragma once
// What the fading widgets (`FadeButton`, `FadeIconWidget`) share.

#include "OpacityAnimation.h"

#include <QPointer>
#include <QWidget>

namespace VL {

/// Stores a new animation (null is ignored) and moves the widget's two slots over to it:
/// a widget taken over by a synchroniser no longer follows its previous animation.
template <class W> void VL_AttachAnimation(W* widget, OpacityAnimation* animation)
{
    if (!animation)
        return;
    if (widget->m_animation)
        QObject::disconnect(widget->m_animation, nullptr, widget, nullptr);
    widget->m_animation = animation;
    QObject::connect(animation, &QAbstractAnimation::finished, widget, &W::onAnimationFinished);
    QObject::connect(animation, &OpacityAnimation::opacityUpdated, widget, &W::onOpacityUpdated);
}

/// A widget fades in only with an animation, and only once it is shown.
inline bool VL_ShowForFadeIn(QWidget* widget, const OpacityAnimation* animation)
{
    if (!animation)
        return false;
    if (widget->isHidden())
        widget->show();
    return true;
}

/// A fade-out that ended at 0 hides the widget.
inline void VL_HideWhenFadedOut(QWidget* widget, const OpacityAnimation* animation)
{
    if (animation && animation->opacity() == 0.0)
        widget->hide();
}

} // namespace VL
