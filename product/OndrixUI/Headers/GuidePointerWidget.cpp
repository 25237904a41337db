#include "GuidePointerWidget.h"

#include "XTickDrawer.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <climits>
#include <vector>

namespace VL {

namespace {

    /// The rectangle the label's text takes in the label (plain or rich text); empty without a
    /// text.
    QRect labelText(const QLabel* label)
    {
        const QString text = label->text();
        if (text.isEmpty())
            return {};
        QRect box = label->contentsRect().adjusted(
            label->margin(), label->margin(), -label->margin(), -label->margin());
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        QSize size;
        if (rich) {
            // The label keeps its document's size: its size hint without its margins.
            const int inner = 2 * label->margin() + std::max(label->indent(), 0);
            size = label->sizeHint().shrunkBy(label->contentsMargins()) - QSize(inner, inner);
        } else {
            // A plain text starts its indent away from the edge it is aligned to (a header's
            // arrow picture lies in that indent).
            int indent = label->indent();
            if (indent < 0)
                indent = label->frameWidth() > 0
                    ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                    : 0;
            const Qt::Alignment side
                = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
            if (side & Qt::AlignLeft)
                box.setLeft(box.left() + indent);
            else if (side & Qt::AlignRight)
                box.setRight(box.right() - indent);
            if (side & Qt::AlignTop)
                box.setTop(box.top() + indent);
            else if (side & Qt::AlignBottom)
                box.setBottom(box.bottom() - indent);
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

QRect GuidePointerWidget::sliderHandle(const QSlider* slider, std::optional<int> position)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = position.value_or(slider->sliderPosition());
    option.sliderValue = position.value_or(slider->value());
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    // As the slider fills its own option: the direction goes into upsideDown.
    option.upsideDown = slider->orientation() == Qt::Horizontal
        ? slider->invertedAppearance() != (slider->layoutDirection() == Qt::RightToLeft)
        : !slider->invertedAppearance();
    option.direction = Qt::LeftToRight;
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return slider->style()->subControlRect(
        QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

QRect GuidePointerWidget::drawnRect() const
{
    const QRegion shape = mask();
    return shape.isEmpty() ? rect() : shape.boundingRect();
}

namespace {

    /// Adds `area()` of `widget` (in the widget's coordinates) to `obstacles` in `window`'s
    /// coordinates with a margin of 2 pixels, as far as the widget shows, when the widget is
    /// shown in `window` within `reach`. Measured only then: the window holds hundreds of
    /// labels.
    template <typename Area>
    void addShown(QList<QRect>& obstacles, const QWidget* window, const QRegion& reach,
        const QWidget* widget, Area area)
    {
        // Children of the window's dialogs are in windows of their own.
        if (!widget->isVisible() || widget->window() != window)
            return;
        const QPoint offset = widget->mapTo(window, QPoint(0, 0));
        if (!reach.intersects(widget->rect().translated(offset)))
            return;
        const QRect shown = area() & widget->visibleRegion().boundingRect();
        if (!shown.isEmpty())
            obstacles.append(shown.translated(offset).adjusted(-2, -2, 2, 2));
    }

} // namespace

QList<QRect> GuidePointerWidget::obstaclesIn(const QWidget* window, const QRegion& reach)
{
    QList<QRect> obstacles;
    const auto add = [&](const QWidget* widget, auto area) {
        addShown(obstacles, window, reach, widget, area);
    };
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            add(label, [label] { return labelText(label); });
    }
    // A slider's handle, and the texts of a tick row under a slider.
    for (const QSlider* slider : window->findChildren<QSlider*>())
        add(slider, [slider] { return GuidePointerWidget::sliderHandle(slider); });
    for (const XTickDrawer* ticks : window->findChildren<XTickDrawer*>()) {
        for (int i = 0; i < ticks->tickCount(); ++i) {
            if (!ticks->tickText(i).isEmpty())
                add(ticks, [ticks, i] { return ticks->textBox(i); });
        }
    }
    // Buttons and value fields whole; a spin box's own line edit lies inside its box.
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (qobject_cast<const QAbstractButton*>(widget) != nullptr
            || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr
            || qobject_cast<const QComboBox*>(widget) != nullptr
            || (qobject_cast<const QLineEdit*>(widget) != nullptr
                && qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()) == nullptr))
            add(widget, [widget] { return widget->rect(); });
    }
    return obstacles;
}

QList<QRect> GuidePointerWidget::picturesIn(const QWidget* window, const QRegion& reach)
{
    QList<QRect> pictures;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        // By class name: the previews' library lies above this one.
        if (qobject_cast<const QSlider*>(widget) != nullptr || widget->inherits("VL::OndrixPreview")
            || widget->inherits("VL::Oscilloscope"))
            addShown(pictures, window, reach, widget, [widget] { return widget->rect(); });
    }
    return pictures;
}

bool GuidePointerWidget::coversAny(QPoint corner, const QList<QRect>& obstacles) const
{
    const QRect drawn = drawnRect().translated(corner);
    return std::any_of(obstacles.begin(), obstacles.end(),
        [&](const QRect& obstacle) { return obstacle.intersects(drawn); });
}

QPoint GuidePointerWidget::freePlace(
    QPoint place, const QRect& corners, const QList<QRect>& obstacles) const
{
    const QRect drawn = drawnRect();
    if (!coversAny(place, obstacles))
        return place;
    if (!corners.isValid())
        return place;
    // Row by row of corners, nearest rows first: in each row the obstacles that reach it
    // block intervals of corners, and the free corner nearest to `place` lies at `place`'s
    // column or next to the end of an interval.
    QPoint best = place;
    long long bestDistance = LLONG_MAX;
    std::vector<std::pair<int, int>> blocked;
    const auto distance = [&](int x, int y) {
        const long long dx = x - place.x();
        const long long dy = y - place.y();
        return dx * dx + dy * dy;
    };
    const int rows = corners.height();
    const int startRow = std::clamp(place.y(), corners.top(), corners.bottom()) - corners.top();
    for (int step = 0; step < 2 * rows; ++step) {
        // startRow, startRow + 1, startRow - 1, startRow + 2, ...
        const int offset = (step + 1) / 2;
        const int row = startRow + (step % 2 == 1 ? offset : -offset);
        if (row < 0 || row >= rows)
            continue;
        const int y = corners.top() + row;
        const long long dy = y - place.y();
        if (dy * dy >= bestDistance) {
            // Rows further out on this side only get further; the other side may still
            // be nearer.
            continue;
        }
        blocked.clear();
        for (const QRect& obstacle : obstacles)
            if (y + drawn.top() <= obstacle.bottom() && y + drawn.bottom() >= obstacle.top())
                blocked.emplace_back(
                    obstacle.left() - drawn.right(), obstacle.right() - drawn.left());
        const auto isFree = [&](int x) {
            return x >= corners.left() && x <= corners.right()
                && std::none_of(blocked.begin(), blocked.end(),
                    [x](const std::pair<int, int>& b) { return x >= b.first && x <= b.second; });
        };
        const auto consider = [&](int x) {
            if (isFree(x) && distance(x, y) < bestDistance) {
                bestDistance = distance(x, y);
                best = QPoint(x, y);
            }
        };
        consider(std::clamp(place.x(), corners.left(), corners.right()));
        consider(corners.left());
        consider(corners.right());
        for (const auto& [from, to] : blocked) {
            consider(from - 1);
            consider(to + 1);
        }
    }
    if (bestDistance != LLONG_MAX)
        return best;
    // Nothing is free: the corner, on a coarse grid, that hides the least.
    long long leastCovered = LLONG_MAX;
    const int stride = std::max(1, std::max(corners.width(), corners.height()) / 64);
    for (int y = corners.top(); y <= corners.bottom(); y += stride) {
        for (int x = corners.left(); x <= corners.right(); x += stride) {
            long long covered = 0;
            for (const QRect& obstacle : obstacles) {
                const QRect hidden = obstacle & drawn.translated(x, y);
                if (!hidden.isEmpty())
                    covered += static_cast<long long>(hidden.width()) * hidden.height();
            }
            if (covered < leastCovered
                || (covered == leastCovered && distance(x, y) < distance(best.x(), best.y()))) {
                leastCovered = covered;
                best = QPoint(x, y);
            }
        }
    }
    return best;
}

void GuidePointerWidget::leaveEvent(QEvent* event)
{
    // An arrow stays until novice mode ends; leaving it must not arm the automatic fade-out.
    QWidget::leaveEvent(event);
}

} // namespace VL
