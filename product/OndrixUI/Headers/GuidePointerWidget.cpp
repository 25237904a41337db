#include "GuidePointerWidget.h"

namespace VL {

GuidePointerWidget::GuidePointerWidget(const QPixmap& pixmap, QWidget* parent)
    : FadeIconWidget(pixmap, parent)
{
}

GuidePointerWidget::~GuidePointerWidget() = default;

void GuidePointerWidget::leaveEvent(QEvent* event)
{
    // An arrow stays until novice mode ends; leaving it must not arm the automatic fade-out.
    QWidget::leaveEvent(event);
}

} // namespace VL
