/*
 * Paints a pixmap at the opacity of an animation that may be its own or shared. Each opacity
 * change schedules a repaint, and a finished fade hides the widget if it ended at 0. Pointer
 * events only switch the auto fade-out flag; they start no fade themselves.
 */
#include "FadeIconWidget.h"

#include "FadeWidget_p.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace VL {

FadeIconWidget::FadeIconWidget(const QPixmap& pixmap, QWidget* parent)
    : QWidget(parent)
    , m_pixmap(std::make_unique<QPixmap>(pixmap))
{
    setFixedSize(pixmap.size());
    // Without tracking, moves would arrive only while a mouse button is held.
    setMouseTracking(true);
    setAnimation(new OpacityAnimation(this));
}

// Defined here because the header only declares `QPixmap`, and the `unique_ptr` needs the full
// type to delete it.
FadeIconWidget::~FadeIconWidget() = default;

bool FadeIconWidget::canFadeIn() { return VL_ShowForFadeIn(this, m_animation); }

bool FadeIconWidget::canFadeOut() { return !m_animation.isNull(); }

void FadeIconWidget::setAnimation(OpacityAnimation* animation)
{
    VL_AttachAnimation(this, animation);
}

void FadeIconWidget::onOpacityUpdated() { update(); }

void FadeIconWidget::onAnimationFinished() { VL_HideWhenFadedOut(this, m_animation); }

void FadeIconWidget::paintEvent(QPaintEvent*)
{
    if (!m_pixmap || m_pixmap->isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(m_animation ? m_animation->opacity() : 1.0);
    painter.drawPixmap(
        (width() - m_pixmap->width()) / 2, (height() - m_pixmap->height()) / 2, *m_pixmap);
}

void FadeIconWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_animation)
        m_animation->setAutoFadeOut(false);
    // An ignored mouse event goes on to the parent widget.
    event->ignore();
}

void FadeIconWidget::enterEvent(QEnterEvent* event)
{
    if (m_animation)
        m_animation->setAutoFadeOut(false);
    QWidget::enterEvent(event);
}

void FadeIconWidget::leaveEvent(QEvent* event)
{
    if (m_animation)
        m_animation->setAutoFadeOut(true);
    QWidget::leaveEvent(event);
}

} // namespace VL
