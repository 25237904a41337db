/*
 * Asks the control before each fade; `canFadeIn` and `canFadeOut` must refuse without an
 * animation, since nothing here checks for one.
 */
#include "AbstractFadeControl.h"

#include "OpacityAnimation.h"

namespace VL {

void AbstractFadeControl::fadeIn(bool autoFadeOut)
{
    if (!canFadeIn())
        return;
    m_animation->setAutoFadeOut(autoFadeOut);
    m_animation->fadeIn();
}

void AbstractFadeControl::fadeOut()
{
    if (canFadeOut())
        m_animation->fadeOut();
}

} // namespace VL
