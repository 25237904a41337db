#pragma once

#include "AbstractFadeControl.h"

#include <QPushButton>

class QPixmap;

namespace VL {

/// A push button painted from a pixmap that fades in and out. It paints at 85 % of the
/// animation's opacity unless it is enabled and under the cursor or pressed. Leaving it turns
/// the auto fade-out on, entering or pressing it turns it off; entering it while it fades out
/// fades it in again. GUI thread only.
class FadeButton : public QPushButton, public AbstractFadeControl {
    Q_OBJECT

public:
    /// With a pixmap, the button takes it as icon and its size as fixed size; without one
    /// (null or a null pixmap) it has neither. It starts with an animation of its own.
    explicit FadeButton(const QPixmap* pixmap, QWidget* parent = nullptr);

    bool canFadeIn() override;
    /// Not while the button is pressed.
    bool canFadeOut() override;
    void setAnimation(OpacityAnimation* animation) override;

public slots:
    void onOpacityUpdated();
    void onAnimationFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    template <class W> friend void VL_AttachAnimation(W*, OpacityAnimation*);

    bool m_pressed = false;
};

} // namespace VL
