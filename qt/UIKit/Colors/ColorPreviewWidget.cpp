/*
 * Paints one colour inside a frame and exchanges colours with other widgets by drag and drop. A
 * press arms a drag, a long enough move starts it, and a release before that disarms it. Only a
 * drop emits colorDropped; the setters just repaint.
 */
#include "ColorPreviewWidget.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace VL {

namespace {

    // Gives an invalid colour when there is no data or it holds no colour, which is how the drag
    // and drop handlers tell what to refuse.
    QColor colorOf(const QMimeData* data)
    {
        return data ? qvariant_cast<QColor>(data->colorData()) : QColor();
    }

} // namespace

ColorPreviewWidget::ColorPreviewWidget(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel);
    setAcceptDrops(true);
}

void ColorPreviewWidget::setQColor(const QColor& color)
{
    m_color = color;
    repaint();
}

void ColorPreviewWidget::setHsv(int hue, int saturation, int value)
{
    setQColor(QColor::fromHsv(
        std::clamp(hue, -1, 359), std::clamp(saturation, 0, 255), std::clamp(value, 0, 255)));
}

void ColorPreviewWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect() & event->rect();
    if (!area.isEmpty())
        painter.fillRect(area, m_color);
}

void ColorPreviewWidget::mousePressEvent(QMouseEvent* event)
{
    m_dragArmed = true;
    m_pressPos = event->position().toPoint();
}

void ColorPreviewWidget::mouseReleaseEvent(QMouseEvent*) { m_dragArmed = false; }

void ColorPreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The distance must be exceeded, not just reached: with a start distance of 10, a move by (6,
    // 4) does nothing and one by (6, 5) starts the drag.
    if (!m_dragArmed
        || (event->position().toPoint() - m_pressPos).manhattanLength()
            <= QApplication::startDragDistance())
        return;
    // Disarmed before exec(), which blocks until the drop, so one press starts at most one drag.
    m_dragArmed = false;
    auto* data = new QMimeData;
    data->setColorData(m_color);
    QPixmap pixmap(20, 20);
    pixmap.fill(m_color);
    {
        QPainter painter(&pixmap);
        painter.drawRect(0, 0, 18, 18);
    }
    // The drag takes ownership of the mime data, and Qt deletes the drag object once it is
    // finished.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(pixmap);
    drag->exec(Qt::CopyAction);
}

void ColorPreviewWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (colorOf(event->mimeData()).isValid())
        event->accept();
    else
        event->ignore();
}

void ColorPreviewWidget::dropEvent(QDropEvent* event)
{
    const QColor dropped = colorOf(event->mimeData());
    if (!dropped.isValid()) {
        event->ignore();
        return;
    }
    m_color = dropped;
    repaint();
    // rgb() always carries alpha 255, while the sample itself keeps the alpha of the dropped
    // colour.
    emit colorDropped(dropped.rgb());
    event->accept();
}

} // namespace VL
