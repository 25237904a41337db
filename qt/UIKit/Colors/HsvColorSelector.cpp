/*
 * Turns points of a picture into HSV components and back, and paints the picture with a marker on
 * it. A press starts an animation that writes `position` step by step, while a drag sets the
 * position directly; both go through `colorAt` to `updateColor`, which stores the colour and
 * decides what to repaint. `rebuild` fills the cached picture through the same `colorAt`, so the
 * pixel under the pointer and the picked colour follow one formula. Points are relative to the
 * picture's top-left corner and are shifted by `pictureRect` for painting and for mouse input.
 */
#include "HsvColorSelector.h"

#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

namespace VL {

namespace {

    constexpr int kAnimationMs = 100;
    // The fixed components of the pictures that do not show them.
    constexpr int kPictureSaturation = 255;
    constexpr int kPictureValue = 200;
    // Between the frame and the picture.
    constexpr int kMargin = 5;

} // namespace

HsvColorSelector::HsvColorSelector(QWidget* parent)
    : QFrame(parent)
    , m_animation(new QPropertyAnimation(this, "position", this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFrameStyle(QFrame::Panel);
    connect(
        m_animation, &QPropertyAnimation::finished, this, &HsvColorSelector::onAnimationFinished);
}

void HsvColorSelector::setMode(int mode)
{
    // A mode out of range becomes the nearest one: 7 gives the saturation–value field.
    m_mode = std::clamp(mode, 0, 4);
    reshape();
}

void HsvColorSelector::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    reshape();
}

void HsvColorSelector::setCompact(bool compact)
{
    m_compact = compact;
    reshape();
}

// Rebuilds at once instead of waiting for `resizeEvent`, which does not come when the new size
// hint leaves the widget's size as it was.
void HsvColorSelector::reshape()
{
    updateGeometry();
    rebuild();
    update();
}

// At full size the picture is 256 pixels long, a span of 255, so saturation and value change by
// one step per pixel. With a frame 1 pixel wide, `extra` is 12 and a field asks for 268 by 268.
QSize HsvColorSelector::sizeHint() const
{
    const int base = m_compact ? 206 : 256;
    const int thickness = m_compact ? 14 : 16;
    const int extra = 2 * (frameWidth() + kMargin);
    if (isField())
        return { base + extra, base + extra };
    if (isVertical())
        return { thickness + extra, base + extra };
    return { base + extra, thickness + extra };
}

QRect HsvColorSelector::pictureRect() const
{
    const int inset = frameWidth() + kMargin;
    return rect().adjusted(inset, inset, -inset, -inset);
}

int HsvColorSelector::spanX() const
{
    // `QRect::right()` is the last pixel inside, so a width of 256 gives 255 and the last pixel
    // reaches the end of the range. The minimum of 1 keeps `colorAt` from dividing by zero.
    const QRect r = pictureRect();
    return std::max(1, r.right() - r.left());
}

int HsvColorSelector::spanY() const
{
    const QRect r = pictureRect();
    return std::max(1, r.bottom() - r.top());
}

// Does not clamp: a point outside the picture gives components out of range, and `updateColor`
// limits them. On the last pixel the hue is 360, which `rebuild` wraps to 0 and `updateColor`
// clamps to 359. With a span of 255, y = 128 gives hue 128 * 360 / 255 = 180.
HsvColorSelector::Hsv HsvColorSelector::colorAt(const QPoint& p, const Hsv& base) const
{
    const int w = spanX();
    const int h = spanY();
    Hsv c = base;
    switch (m_mode) {
    case 0:
        c.hue = isVertical() ? p.y() * 360 / h : p.x() * 360 / w;
        break;
    case 1:
        c.saturation = isVertical() ? p.y() * 255 / h : p.x() * 255 / w;
        break;
    case 2:
        c.value = isVertical() ? 255 - p.y() * 255 / h : 255 - p.x() * 255 / w;
        break;
    case 3:
        c.hue = p.x() * 360 / w;
        c.saturation = 255 - p.y() * 255 / h;
        break;
    default:
        c.saturation = p.x() * 255 / w;
        c.value = 255 - p.y() * 255 / h;
        break;
    }
    return c;
}

void HsvColorSelector::rebuild()
{
    const QSize size = pictureRect().size();
    // A null cache tells `paintEvent` that there is no picture to draw.
    if (size.isEmpty()) {
        m_cache = QPixmap();
        return;
    }
    // What the picture keeps fixed: the strips of hue and the hue-saturation field show
    // saturation 255 and value 200; the others the current colour.
    Hsv base { m_hue, m_saturation, m_value };
    // The saturation strip takes value 200 too, so its picture depends on the hue alone;
    // `updateColor` relies on this when it skips the rebuild after a change of value.
    if (m_mode == 0)
        base = { 0, kPictureSaturation, kPictureValue };
    else if (m_mode == 1)
        base.value = kPictureValue;
    else if (m_mode == 3)
        base.value = kPictureValue;
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // `Format_RGB32` stores each pixel as one 32-bit `QRgb`, so a row can be written as an
        // array.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const Hsv c = colorAt(QPoint(x, y), base);
            line[x] = QColor::fromHsv(c.hue % 360, c.saturation, c.value).rgb();
        }
    }
    m_cache = QPixmap::fromImage(image);
}

// The inverse of `colorAt`, but for integer rounding: with a span of 255, a click at 128 on the
// hue strip gives hue 180, whose marker lies at 255 * 180 / 359 = 127. Hue is divided by 359 so
// that the largest stored hue reaches the last pixel.
QPoint HsvColorSelector::markerPoint() const
{
    const int w = spanX();
    const int h = spanY();
    const int middle = m_compact ? 7 : 8;
    switch (m_mode) {
    case 0:
        return isVertical() ? QPoint(middle, h * m_hue / 359) : QPoint(w * m_hue / 359, middle);
    case 1:
        return isVertical() ? QPoint(middle, h * m_saturation / 255)
                            : QPoint(w * m_saturation / 255, middle);
    case 2:
        return isVertical() ? QPoint(middle, (255 - m_value) * h / 255)
                            : QPoint((255 - m_value) * w / 255, middle);
    case 3:
        return { w * m_hue / 359, (255 - m_saturation) * h / 255 };
    default:
        return { w * m_saturation / 255, (255 - m_value) * h / 255 };
    }
}

// The corners are inclusive: a field's marker is 8 by 8 pixels, and a strip's is 10 pixels along
// the strip. Across the strip it starts 5 pixels before the picture, so the arrows lie partly on
// the margin.
QRect HsvColorSelector::markerRect() const
{
    const QPoint p = markerPoint();
    if (isField())
        return { QPoint(p.x() - 4, p.y() - 4), QPoint(p.x() + 3, p.y() + 3) };
    const int end = m_compact ? 19 : 21;
    if (isVertical())
        return { QPoint(-5, p.y() - 5), QPoint(end, p.y() + 4) };
    return { QPoint(p.x() - 5, -5), QPoint(p.x() + 4, end) };
}

void HsvColorSelector::updateColor(int hue, int saturation, int value)
{
    // A hue of −1, which `QColor` gives for greys, becomes 0 here; a caller that wants to keep the
    // old hue has to pass it.
    hue = std::clamp(hue, 0, 359);
    saturation = std::clamp(saturation, 0, 255);
    value = std::clamp(value, 0, 255);
    const bool hueChanged = hue != m_hue;
    const bool saturationChanged = saturation != m_saturation;
    const bool valueChanged = value != m_value;

    bool rebuildPicture = false;
    bool moveMarker = false;
    // Each mode rebuilds only for components that its picture holds fixed, and moves the marker
    // for those that its axes show. A change of value in mode 3 touches neither, so it is stored
    // without a repaint.
    switch (m_mode) {
    case 0:
        moveMarker = hueChanged;
        break;
    case 1:
        rebuildPicture = hueChanged;
        moveMarker = saturationChanged;
        break;
    case 2:
        rebuildPicture = hueChanged || saturationChanged;
        moveMarker = valueChanged;
        break;
    case 3:
        moveMarker = hueChanged || saturationChanged;
        break;
    default:
        rebuildPicture = hueChanged;
        moveMarker = saturationChanged || valueChanged;
        break;
    }

    // Taken before the members change, since `markerRect` works from them.
    const QRect before = markerRect();
    m_hue = hue;
    m_saturation = saturation;
    m_value = value;
    if (rebuildPicture) {
        rebuild();
        update();
    } else if (moveMarker) {
        // The arrows have corners one pixel beyond the right and bottom of `markerRect`, so the
        // area grows by one there; otherwise traces of the old marker would stay.
        const QRect both = before.united(markerRect()).adjusted(0, 0, 1, 1);
        update(both.translated(pictureRect().topLeft()));
    }
}

void HsvColorSelector::setPosition(const QPoint& position)
{
    if (position == m_position)
        return;
    m_position = position;
    // The current colour is the base, so a pick on the hue strip keeps the saturation and value.
    const Hsv c = colorAt(position, { m_hue, m_saturation, m_value });
    updateColor(c.hue, c.saturation, c.value);
}

void HsvColorSelector::onAnimationFinished() { emit colorUpdated(m_hue, m_saturation, m_value); }

void HsvColorSelector::mousePressEvent(QMouseEvent* event)
{
    // Stopping a running glide does not emit `finished`, so a second press during it leads to one
    // report, for the later target.
    m_animation->stop();
    m_animation->setDuration(kAnimationMs);
    m_animation->setStartValue(markerPoint());
    // The target may lie outside the picture; each step is clamped in `updateColor`, which holds
    // the marker at the edge.
    m_animation->setEndValue(event->position().toPoint() - pictureRect().topLeft());
    m_animation->start();
}

void HsvColorSelector::mouseMoveEvent(QMouseEvent* event)
{
    // With mouse tracking on, moves arrive without a button held too; they are no drag.
    if (event->buttons() == Qt::NoButton)
        return;
    const QPoint at = event->position().toPoint() - pictureRect().topLeft();
    if (at != m_position) {
        m_position = at;
        const Hsv c = colorAt(at, { m_hue, m_saturation, m_value });
        updateColor(c.hue, c.saturation, c.value);
    }
    emit colorUpdated(m_hue, m_saturation, m_value);
}

void HsvColorSelector::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // `paintEvent` copies the picture unscaled, so it must have the new size.
    rebuild();
}

void HsvColorSelector::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect contents = pictureRect();
    const QRect exposed = event->rect() & contents;
    // The source is the same area in the picture's own coordinates, so only the exposed part is
    // copied.
    if (!m_cache.isNull() && !exposed.isEmpty())
        painter.drawPixmap(exposed.topLeft(), m_cache, exposed.translated(-contents.topLeft()));

    const QRect marker = markerRect().translated(contents.topLeft());
    if (isField()) {
        const QRect clipped = marker & contents.adjusted(-1, -1, 0, 0);
        // Black would be hard to see on the dark half of the saturation–value field. The other
        // field is drawn at value 200 whatever the current value, so black serves there.
        const bool white = m_mode == 4 && m_value <= 127;
        painter.setPen(white ? Qt::white : Qt::black);
        painter.setBrush(Qt::NoBrush);
        if (!clipped.isEmpty())
            painter.drawRect(clipped.adjusted(0, 0, -1, -1));
        drawFrame(&painter);
        return;
    }
    paintStripMarker(painter, marker);
}

// Draws two arrows that point at each other from both sides of the strip. On a vertical strip with
// the marker at y = 100, y1 is 95, y2 is 104 and `m` is 95 + 10 / 2 = 100, so both tips lie on the
// marker's line.
void HsvColorSelector::paintStripMarker(QPainter& painter, const QRect& marker) const
{
    const int x1 = marker.left();
    const int y1 = marker.top();
    const int x2 = marker.right();
    const int y2 = marker.bottom();
    QPolygon first;
    QPolygon second;
    QPolygon firstEdge;
    QPolygon secondEdge;
    QLinearGradient gradient;
    if (isVertical()) {
        const int m = y1 + (y2 - y1 + 1) / 2;
        first << QPoint(x1, y1) << QPoint(x1 + 5, y1) << QPoint(x1 + 10, m)
              << QPoint(x1 + 5, y2 + 1) << QPoint(x1, y2 + 1);
        second << QPoint(x2 - 4, y1) << QPoint(x2 + 1, y1) << QPoint(x2 + 1, y2 + 1)
               << QPoint(x2 - 4, y2 + 1) << QPoint(x2 - 9, m);
        // Points are counted from 1: the first arrow's 3 to 5, the second's 2 to 5.
        firstEdge << first[2] << first[3] << first[4];
        secondEdge << second[1] << second[2] << second[3] << second[4];
        gradient = QLinearGradient(0, y1, 0, y2);
    } else {
        const int m = x1 + (x2 - x1 + 1) / 2;
        first << QPoint(x1, y1) << QPoint(x2 + 1, y1) << QPoint(x2 + 1, y1 + 5)
              << QPoint(m, y1 + 10) << QPoint(x1, y1 + 5);
        second << QPoint(x1, y2 - 4) << QPoint(x1, y2 + 1) << QPoint(x2 + 1, y2 + 1)
               << QPoint(x2 + 1, y2 - 4) << QPoint(m, y2 - 9);
        firstEdge << first[1] << first[2] << first[3] << first[4];
        secondEdge << second[1] << second[2] << QPoint(x2 + 1, y2 - 3);
        gradient = QLinearGradient(x1, 0, x2, 0);
    }
    gradient.setColorAt(0, QColor(192, 192, 192));
    gradient.setColorAt(1, QColor(128, 128, 128));
    painter.setBrush(gradient);
    painter.setPen(Qt::lightGray);
    painter.drawPolygon(first);
    painter.drawPolygon(second);
    // Drawn after both polygons, whose light outlines would otherwise cover these dark edges.
    painter.setPen(Qt::black);
    painter.drawPolyline(firstEdge);
    painter.drawPolyline(secondEdge);
}

} // namespace VL
