#pragma once

#include "AbstractFadeControl.h"

#include <QWidget>

#include <memory>

class QPixmap;

namespace VL {

/// A widget painting a pixmap, centred, at its animation's opacity. The pointer over it turns
/// the auto fade-out off and leaving turns it on; mouse moves pass on to the parent. GUI
/// thread only.
class FadeIconWidget : public QWidget, public AbstractFadeControl {
    Q_OBJECT

public:
    /// Copies the pixmap and takes its size as the fixed size. It starts with an animation
    /// of its own.
    explicit FadeIconWidget(const QPixmap& pixmap, QWidget* parent = nullptr);
    ~FadeIconWidget() override;

    bool canFadeIn() override;
    bool canFadeOut() override;
    void setAnimation(OpacityAnimation* animation) override;

public slots:
    void onOpacityUpdated();
    void onAnimationFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    template <class W> friend void VL_AttachAnimation(W*, OpacityAnimation*);

    std::unique_ptr<QPixmap> m_pixmap;
};

} // namespace VL
