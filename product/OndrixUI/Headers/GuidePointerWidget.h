#pragma once

#include "FadeIconWidget.h"
// The base's inline animation accessor needs the complete type.
#include "OpacityAnimation.h"

namespace VL {

/// One guide arrow of the novice mode: a fading picture that, unlike `FadeIconWidget`, never
/// fades out by itself when the pointer leaves it. Placed and faded by the main window, its
/// parent. GUI thread only.
class GuidePointerWidget : public FadeIconWidget {
    Q_OBJECT

public:
    explicit GuidePointerWidget(const QPixmap& pixmap, QWidget* parent = nullptr);
    ~GuidePointerWidget() override;

protected:
    void leaveEvent(QEvent* event) override;
};

} // namespace VL
