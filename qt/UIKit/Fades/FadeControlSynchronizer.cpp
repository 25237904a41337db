/*
 * Lets a group of controls fade as one: the inherited `fadeIn` and `fadeOut` put their question to
 * the registered controls through `allAgree`, then run the one animation that `addControl` handed
 * out. The constructor sets that animation first, because `addControl` ignores controls without
 * it.
 */
#include "FadeControlSynchronizer.h"

#include "OpacityAnimation.h"

namespace VL {

FadeControlSynchronizer::FadeControlSynchronizer(QObject* parent)
    : QObject(parent)
{
    setAnimation(new OpacityAnimation(this));
}

void FadeControlSynchronizer::addControl(AbstractFadeControl* control)
{
    if (!control || !m_animation)
        return;
    control->setAnimation(m_animation);
    // Controls are Qt objects deleted on their own; one that dies leaves the list, so that a
    // fade never reaches it.
    auto* object = dynamic_cast<QObject*>(control);
    // Only a control that is a Qt object can announce its end. The captured pointer is compared as
    // an address and never dereferenced.
    if (object) {
        connect(object, &QObject::destroyed, this, [this, object] {
            m_controls.removeIf([object](const Entry& e) { return e.object == object; });
        });
    }
    m_controls.append(Entry { control, object });
}

bool FadeControlSynchronizer::allAgree(bool (AbstractFadeControl::*ask)())
{
    if (!m_animation)
        return false;
    // Controls ahead of the refusing one may already have been shown by their `canFadeIn`,
    // although no fade follows.
    for (const Entry& entry : m_controls)
        if (!(entry.control->*ask)())
            return false;
    return true;
}

bool FadeControlSynchronizer::canFadeIn() { return allAgree(&AbstractFadeControl::canFadeIn); }

bool FadeControlSynchronizer::canFadeOut() { return allAgree(&AbstractFadeControl::canFadeOut); }

void FadeControlSynchronizer::setAnimation(OpacityAnimation* animation) { m_animation = animation; }

} // namespace VL
