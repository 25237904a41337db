/*
 * Renders widgets into off-screen images for pixel checks and computes the contrast of two
 * colours, with no state kept between calls.
 */
#include "WidgetPixels.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace VL::Test {

QImage grabOwnPixels(QWidget* widget)
{
    const QPalette saved = widget->palette();
    QPalette clear = saved;
    clear.setColor(QPalette::Window, Qt::transparent);
    widget->setPalette(clear);
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The caller's widget gets its own palette back once the pixels are copied.
    widget->setPalette(saved);
    return image;
}

QImage grabWithPopup(QWidget* control, QWidget* popup)
{
    const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QRect popupRect(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    // A 100x20 control at (10,10) with a 100x60 pop-up at (10,30) gives a 108x88 picture, with the
    // control drawn at (4,4).
    const QRect all = controlRect.united(popupRect).adjusted(-4, -4, 4, 4);
    QImage picture(all.size(), QImage::Format_ARGB32);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    painter.drawPixmap(controlRect.topLeft() - all.topLeft(), control->grab());
    // Drawn last, the pop-up covers the control where they overlap.
    painter.drawPixmap(popupRect.topLeft() - all.topLeft(), popup->grab());
    return picture;
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
            + 0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the lighter by the darker makes the argument order irrelevant; white and black give
    // 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace VL::Test
