/*
 * Replaces a container's style-drawn background with Qt's plain palette fill where both give the
 * same pixels. VL_UpdateSolidGround() undoes an earlier swap, rules out unsuitable widgets, then
 * has the style draw into an image and compares every pixel. A dynamic property marks swapped
 * widgets, so that VL_DropSolidGround() reverts only those.
 */
#include "SolidGround.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace VL {

namespace {

    constexpr char kSolidGround[] = "_vl_solidGround";

    /// Whether the ground the widget's style draws (PE_Widget, as Qt paints a styled
    /// background) covers every pixel of the widget with `colour`.
    bool drawsSolidGround(QWidget* widget, QRgb colour)
    {
        const qreal ratio = widget->devicePixelRatioF();
        // Rounded up so that a partial last pixel is probed too: 101 wide at a ratio of 1.5 gives
        // 152.
        const QSize size(int(std::ceil(widget->width() * ratio)),
            int(std::ceil(widget->height() * ratio)));
        QImage probe(size, QImage::Format_ARGB32_Premultiplied);
        if (probe.isNull())
            return false;
        probe.setDevicePixelRatio(ratio);
        // A start the ground must paint over: the colour inverted, so untouched pixels differ.
        probe.fill(qRgba(255 - qRed(colour), 255 - qGreen(colour), 255 - qBlue(colour), 255));
        {
            QPainter painter(&probe);
            QStyleOption option;
            option.initFrom(widget);
            widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
        }
        // One differing pixel, from a border or a rounded corner, say, is enough to refuse.
        for (int y = 0; y < probe.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
            for (int x = 0; x < probe.width(); ++x)
                if (line[x] != colour)
                    return false;
        }
        return true;
    }

} // namespace

bool VL_IsPlainContainer(const QWidget* widget)
{
    // A subclass with Q_OBJECT has a meta-object of its own and fails this comparison.
    return widget != nullptr && widget->metaObject() == &QWidget::staticMetaObject
        && !widget->isWindow();
}

bool VL_HasSolidGround(const QWidget* widget)
{
    return widget != nullptr && widget->property(kSolidGround).toBool();
}

void VL_DropSolidGround(QWidget* widget)
{
    if (!VL_HasSolidGround(widget))
        return;
    // An invalid QVariant removes the dynamic property.
    widget->setProperty(kSolidGround, QVariant());
    widget->setAutoFillBackground(false);
    widget->setAttribute(Qt::WA_StyledBackground, true);
}

void VL_UpdateSolidGround(QWidget* widget)
{
    // Must come first: a swapped widget has WA_StyledBackground off and would fail the test below.
    // The result holds for the size, palette and style probed, so a change of these needs another
    // call.
    VL_DropSolidGround(widget);
    if (!VL_IsPlainContainer(widget) || !widget->testAttribute(Qt::WA_StyledBackground)
        || widget->autoFillBackground() || widget->testAttribute(Qt::WA_Hover)
        || widget->graphicsEffect() != nullptr || !widget->mask().isEmpty()
        || widget->size().isEmpty() || !widget->isVisible())
        return;
    // This is the brush the automatic fill uses; it must be opaque for the pixel comparison to
    // hold.
    const QBrush& brush = widget->palette().brush(widget->backgroundRole());
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255)
        return;
    if (!drawsSolidGround(widget, brush.color().rgba()))
        return;
    widget->setAttribute(Qt::WA_StyledBackground, false);
    widget->setAutoFillBackground(true);
    widget->setProperty(kSolidGround, true);
}

} // namespace VL
