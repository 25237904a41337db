#include "XSurfaceSpreadDrawer.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace VL {

QSize XSurfaceSpreadDrawer::sizeHint() const { return QSize(0, kHeight); }

void XSurfaceSpreadDrawer::draw(QImage& image)
{
    image.fill(Qt::transparent);
    const int width = image.width();
    const int height = image.height();
    const int t = sizeHint().height();

    // As many ellipses as fit one picture height apart, odd so that the dot sits mid-way.
    int count = 7;
    while (width < count * t && count >= 0)
        count -= 2;
    if (count < 3)
        return;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = image.rect();
    const QColor base(94, 128, 162);
    QLinearGradient gradient(r.left(), r.top() + height / 4, r.left(), r.bottom() - height / 4);
    gradient.setColorAt(0, base.lighter(130));
    gradient.setColorAt(0.5, base);
    gradient.setColorAt(1, base.darker(130));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);

    const int half = count / 2;
    double u = t * 0.5 + 0.5;
    const double step = (width * 0.5 - u) / half;
    const int y = int(height * 0.5);
    for (int i = 0; i <= half; ++i) {
        // From the full height at the ends down to 3 pixels in the middle.
        const int side = (t - 3) * (half - i) / half + 3;
        painter.drawEllipse(QPointF(int(u), y), 1.5, side * 0.5);
        if (i != half)
            painter.drawEllipse(QPointF(int(width - u), y), side * 0.5, 1.5);
        u += step;
    }
}

} // namespace VL
