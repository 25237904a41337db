#include "WidgetPixels.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace VL::Test {

QImage grabOwnPixels(QWidget* widget)
{
    const QPalette saved = widget->palette();
    QPalette clear = saved;
    clear.setColor(QPalette::Window, Qt::transparent);
    widget->setPalette(clear);
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    widget->setPalette(saved);
    return image;
}

QImage grabWithPopup(QWidget* control, QWidget* popup)
{
    const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QRect popupRect(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    const QRect all = controlRect.united(popupRect).adjusted(-4, -4, 4, 4);
    QImage picture(all.size(), QImage::Format_ARGB32);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    painter.drawPixmap(controlRect.topLeft() - all.topLeft(), control->grab());
    painter.drawPixmap(popupRect.topLeft() - all.topLeft(), popup->grab());
    return picture;
}

} // namespace VL::Test
