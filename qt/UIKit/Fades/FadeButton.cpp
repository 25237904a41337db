#include "FadeButton.h"

#include "FadeWidget_p.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace VL {

namespace {

    /// Share of the opacity a button keeps away from the cursor or while disabled.
    constexpr qreal kRestingOpacity = 0.85;

} // namespace

FadeButton::FadeButton(const QPixmap* pixmap, QWidget* parent)
    : QPushButton(parent)
{
    if (pixmap && !pixmap->isNull()) {
        setIcon(QIcon(*pixmap));
        setIconSize(pixmap->size());
        setFixedSize(pixmap->size());
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAnimation(new OpacityAnimation(this));
}

bool FadeButton::canFadeIn() { return VL_ShowForFadeIn(this, m_animation); }

bool FadeButton::canFadeOut() { return m_animation && !m_pressed; }

void FadeButton::setAnimation(OpacityAnimation* animation) { VL_AttachAnimation(this, animation); }

void FadeButton::onOpacityUpdated() { update(); }

void FadeButton::onAnimationFinished() { VL_HideWhenFadedOut(this, m_animation); }

void FadeButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (m_animation) {
        // Under the pointer as the window system's enter and leave events tell it: asking the
        // display server where the pointer is would wait for its answer in every paint.
        const bool active = isEnabled() && (underMouse() || m_pressed);
        const qreal opacity = m_animation->opacity();
        painter.setOpacity(active ? opacity : kRestingOpacity * opacity);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

void FadeButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    if (m_animation)
        m_animation->setAutoFadeOut(false);
    QPushButton::mousePressEvent(event);
}

void FadeButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    // Released away from the button: the pointer has left, so the button may fade out.
    if (m_animation)
        m_animation->setAutoFadeOut(!rect().contains(event->position().toPoint()));
    QPushButton::mouseReleaseEvent(event);
}

void FadeButton::enterEvent(QEnterEvent* event)
{
    if (m_animation) {
        m_animation->setAutoFadeOut(false);
        // A button fading out as the pointer reaches it comes back instead of vanishing under
        // the pointer, which would leave it hidden until the pointer leaves and returns.
        if (m_animation->isFadingOut())
            m_animation->fadeIn();
    }
    update();
    QPushButton::enterEvent(event);
}

void FadeButton::leaveEvent(QEvent* event)
{
    if (m_animation && !m_pressed)
        m_animation->setAutoFadeOut(true);
    update();
    QPushButton::leaveEvent(event);
}

} // namespace VL
