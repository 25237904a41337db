#include "GuidePointerWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace VL {

namespace {

    /// The rectangle the label's text takes in the label (plain or rich text); empty without a
    /// text.
    QRect labelText(const QLabel* label)
    {
        const QString text = label->text();
        if (text.isEmpty())
            return {};
        const QRect box = label->contentsRect().adjusted(
            label->margin(), label->margin(), -label->margin(), -label->margin());
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        QSize size;
        if (rich) {
            // The label keeps its document's size: its size hint without its margins.
            const int inner = 2 * label->margin() + std::max(label->indent(), 0);
            size = label->sizeHint().shrunkBy(label->contentsMargins()) - QSize(inner, inner);
        } else {
            const int flags = int(label->alignment()) | Qt::TextShowMnemonic
                | (label->wordWrap() ? Qt::TextWordWrap : 0);
            size = label->fontMetrics().boundingRect(box, flags, text).size();
        }
        return QStyle::alignedRect(
            label->layoutDirection(), label->alignment(), size.boundedTo(box.size()), box);
    }

} // namespace

GuidePointerWidget::GuidePointerWidget(const QPixmap& pixmap, QWidget* parent)
    : FadeIconWidget(pixmap, parent)
{
}

GuidePointerWidget::~GuidePointerWidget() = default;

QRect GuidePointerWidget::drawnRect() const
{
    const QRegion shape = mask();
    return shape.isEmpty() ? rect() : shape.boundingRect();
}

QList<QRect> GuidePointerWidget::obstaclesIn(const QWidget* window, const QRegion& reach)
{
    QList<QRect> obstacles;
    // Measured only when the widget lies within reach: the window holds hundreds of labels.
    const auto add = [&](const QWidget* widget, auto area) {
        // Children of the window's dialogs are in windows of their own.
        if (!widget->isVisible() || widget->window() != window)
            return;
        const QPoint offset = widget->mapTo(window, QPoint(0, 0));
        if (!reach.intersects(widget->rect().translated(offset)))
            return;
        const QRect shown = area() & widget->visibleRegion().boundingRect();
        if (!shown.isEmpty())
            obstacles.append(shown.translated(offset).adjusted(-2, -2, 2, 2));
    };
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            add(label, [label] { return labelText(label); });
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        add(button, [button] { return button->rect(); });
    return obstacles;
}

QPoint GuidePointerWidget::freePlace(
    QPoint place, QPoint from, QPoint to, const QList<QRect>& obstacles) const
{
    const QRect drawn = drawnRect();
    const auto free = [&](QPoint corner) {
        const QRect covered = drawn.translated(corner);
        return std::none_of(obstacles.begin(), obstacles.end(),
            [&](const QRect& obstacle) { return obstacle.intersects(covered); });
    };
    if (free(place))
        return place;
    // One step of the line, and the corners before and after `place` along it.
    const QPoint step(
        (to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    const int length = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    const int at
        = step.x() != 0 ? (place.x() - from.x()) * step.x() : (place.y() - from.y()) * step.y();
    for (int distance = 1; distance <= length; ++distance) {
        for (const int index : { at - distance, at + distance }) {
            if (index < 0 || index > length)
                continue;
            const QPoint corner = from + step * index;
            if (free(corner))
                return corner;
        }
    }
    return place;
}

void GuidePointerWidget::leaveEvent(QEvent* event)
{
    // An arrow stays until novice mode ends; leaving it must not arm the automatic fade-out.
    QWidget::leaveEvent(event);
}

} // namespace VL
