#include "WidgetPixels.h"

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

} // namespace VL::Test
