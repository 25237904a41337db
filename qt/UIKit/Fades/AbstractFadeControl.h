#pragma once

#include <QPointer>

namespace VL {

class OpacityAnimation;

/// Something that fades in and out with an `OpacityAnimation`, its own or one shared through a
/// `FadeControlSynchronizer`. Not a QObject: controls are deleted as Qt objects, never through
/// this interface. The animation is not owned; it is forgotten when it is destroyed.
class AbstractFadeControl {
public:
    /// When the control can fade in: sets the animation's auto fade-out flag and fades in.
    virtual void fadeIn(bool autoFadeOut);
    /// When the control can fade out: fades out.
    virtual void fadeOut();
    /// May show the control as a side effect (a hidden control must be visible to fade in).
    virtual bool canFadeIn() = 0;
    virtual bool canFadeOut() = 0;
    virtual void setAnimation(OpacityAnimation* animation) = 0;

    OpacityAnimation* animation() const { return m_animation; }

protected:
    AbstractFadeControl() = default;
    ~AbstractFadeControl() = default;

    QPointer<OpacityAnimation> m_animation;
};

} // namespace VL
