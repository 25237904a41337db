/*
 * Places, paints and drags a thin strip that stands in for one native scroll bar of the owner.
 * updatePosition works out bounds, grip and scale from the bar and the picture's rectangle; paint
 * and the mouse handlers read them until it runs again, so it must follow each change of layout or
 * scroll position. A press or drag leaves m_value alone and emits valueChanged: the native bar
 * takes the value within its range, and the change comes back through its signal and the owner's
 * scroll handler.
 */
#include "FadeScrollBar.h"

#include "VLDibView.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScrollBar>

namespace VL {

namespace {

    // The shortest grip a strip shows, in pixels.
    constexpr int kMinGrip = 33;
    constexpr int kThickness = 11;
    constexpr qreal kRadius = 5.5;

} // namespace

FadeScrollBar::FadeScrollBar(int orientation, int picture, VLDibView* owner)
    : FadeControl(owner)
    , m_orientation(orientation)
    , m_picture(picture)
{
    setBkgndImage(QStringLiteral("panel_bgnd.png"));
    QScrollBar* bar = nativeBar(orientation);
    // Strip and bar are connected both ways without an echo, because setValue here only stores the
    // number. The signals report changes alone, so the present range and value are copied below.
    connect(bar, &QScrollBar::rangeChanged, this, &FadeScrollBar::setRange);
    connect(bar, &QScrollBar::valueChanged, this, &FadeScrollBar::setValue);
    connect(this, &FadeScrollBar::valueChanged, bar, &QScrollBar::setValue);
    m_minimum = bar->minimum();
    m_maximum = bar->maximum();
    m_value = bar->value();
}

QScrollBar* FadeScrollBar::nativeBar(int orientation) const
{
    return orientation == Horizontal ? owner()->horizontalScrollBar()
                                     : owner()->verticalScrollBar();
}

void FadeScrollBar::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void FadeScrollBar::setValue(int value) { m_value = value; }

void FadeScrollBar::updatePosition()
{
    // Cleared first, so that each early return leaves a strip that paints nothing and takes no
    // press.
    setBounds(QRect());
    m_grip = QRect();
    if (!owner())
        return;
    // The owner re-places its controls from its own scroll handler, which the native bar
    // may call before it tells this strip its new value: read the bar itself.
    const QScrollBar* bar = nativeBar(m_orientation);
    setRange(bar->minimum(), bar->maximum());
    setValue(bar->value());
    // Pictures count from 0 here but from 1 in pictureRect. The second rectangle is empty while
    // the owner lays out one area, which hides that pair of strips.
    const QRect r = owner()->pictureRect(m_picture + 1).toRect();
    if (r.isEmpty() || m_maximum == m_minimum)
        return;
    const QScrollBar* other = nativeBar(m_orientation == Horizontal ? Vertical : Horizontal);
    // If the other direction scrolls too, this strip ends 11 pixels early to keep the corner free.
    const bool otherScrolls = other->maximum() != other->minimum();
    QRect b;
    if (m_orientation == Horizontal)
        b = QRect(QPoint(r.left(), r.bottom() - (kThickness - 1)),
            QPoint(otherScrolls ? r.right() - kThickness : r.right(), r.bottom()));
    else
        b = QRect(QPoint(r.right() - (kThickness - 1), r.top()),
            QPoint(r.right(), otherScrolls ? r.bottom() - kThickness : r.bottom()));

    const int track = m_orientation == Horizontal ? b.width() : b.height();
    // A track no longer than the shortest grip cannot show one: no strip at all, so that a
    // drag never divides by a scale of zero or less.
    if (track <= kMinGrip)
        return;
    const int page = bar->pageStep();
    const double units = double(m_maximum) + page - m_minimum;
    m_scale = track / units;
    // With a 200-pixel track, page 200 and range 0 to 800, units is 1000, the scale 0.2 and the
    // grip 40. With a range to 1800 the grip would be 20, so it becomes 33 and the scale drops
    // from 0.1 to (20 + 200 - 33) / 2000 = 0.0935, leaving the longer grip room to travel.
    int g = int(page * m_scale + 0.5);
    if (g < kMinGrip) {
        m_scale = (g + track - kMinGrip) / units;
        g = kMinGrip;
    }
    const int start = along(b.topLeft());
    const int end = along(b.bottomRight());
    int first = int(m_value * m_scale + 0.5) + start;
    // Rounding can push the grip past the end: in the second example value 1800 gives pixel 168 of
    // a track ending at 199, and the grip is moved back to 167.
    if (first + g - 1 > end)
        first = end - g + 1;
    if (m_orientation == Horizontal)
        m_grip = QRect(first, b.top(), g, b.height());
    else
        m_grip = QRect(b.left(), first, b.width(), g);
    setBounds(b.adjusted(-1, -1, 1, 1));
}

void FadeScrollBar::paint(QPainter* painter)
{
    if (opacity() < kMinVisibleOpacity || !owner() || m_maximum == m_minimum || m_grip.isEmpty())
        return;
    const qreal previous = painter->opacity();
    painter->setOpacity(opacity());
    const bool lit = hover() || pushed();
    const QRect b = bounds();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, lit ? 105 : 85));
    painter->drawRoundedRect(QRectF(b.x() + 1, b.y() + 1, b.width() - 2, b.height() - 2), kRadius,
        kRadius, Qt::AbsoluteSize);

    painter->setPen(QPen(QColor(255, 255, 255, 70), 1));
    // The panel texture comes with the window's style; without it the grip is plain.
    const QPixmap texture(QStringLiteral(":/images/panel_bgnd.png"));
    painter->setBrush(texture.isNull() ? QBrush(QColor(90, 92, 98)) : QBrush(texture));
    const QRectF grip(m_grip.x() + 0.5, m_grip.y() + 0.5, m_grip.width() - 1, m_grip.height() - 1);
    for (int i = 0; i < (lit ? 2 : 1); ++i)
        painter->drawRoundedRect(grip, kRadius, kRadius, Qt::AbsoluteSize);

    const QPixmap mark(m_orientation == Horizontal
            ? QStringLiteral(":/images/scrollbar_grip_horz.png")
            : QStringLiteral(":/images/scrollbar_grip_vert.png"));
    painter->drawPixmap((m_grip.left() + m_grip.right()) / 2 - mark.width() / 2,
        (m_grip.top() + m_grip.bottom()) / 2 - mark.height() / 2, mark);
    painter->setOpacity(previous);
}

const QCursor* FadeScrollBar::cursorAt(const QPoint& point) const
{
    if (owner() && (bounds().contains(point) || pushed()))
        return &m_cursor;
    return nullptr;
}

bool FadeScrollBar::mousePress(const QPoint& point)
{
    if (!owner() || !bounds().contains(point))
        return false;
    setPushed(true);
    if (m_grip.contains(point)) {
        m_gripDragging = true;
        m_dragOffset = point - m_grip.topLeft();
        return true;
    }
    const int page = nativeBar(m_orientation)->pageStep();
    if (along(point) > along(m_grip.topLeft()))
        emit valueChanged(m_value + page);
    else
        emit valueChanged(m_value - page);
    return true;
}

bool FadeScrollBar::mouseMove(const QPoint& point)
{
    if (!owner() || !m_gripDragging || m_scale <= 0.0)
        return false;
    // The pointer less the drag offset is the grip's new start; less the bounds' start and their
    // one-pixel border it is the distance along the track. With scale 0.2, bounds from 9, offset 5
    // and the pointer at 75 this gives 60 / 0.2 = 300.
    emit valueChanged(
        int((along(point) - along(m_dragOffset) - along(bounds().topLeft()) - 1) / m_scale));
    return false;
}

bool FadeScrollBar::mouseRelease(const QPoint&)
{
    if (!owner() || !pushed())
        return false;
    setPushed(false);
    m_gripDragging = false;
    return true;
}

} // namespace VL
