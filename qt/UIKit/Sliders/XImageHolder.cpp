#include "XImageHolder.h"

#include "XAbstractImageDrawer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace VL {

XImageHolder::XImageHolder(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

XImageHolder::~XImageHolder() = default;

void XImageHolder::setDrawer(XAbstractImageDrawer* drawer) { m_drawer.reset(drawer); }

void XImageHolder::resizeEvent(QResizeEvent* event)
{
    m_image = QImage(event->size(), QImage::Format_ARGB32);
    // Without a drawer nothing else writes the image: start it transparent, not undefined.
    m_image.fill(Qt::transparent);
    QWidget::resizeEvent(event);
}

void XImageHolder::paintEvent(QPaintEvent* event)
{
    if (m_image.isNull())
        return;
    if (m_drawer)
        m_drawer->draw(m_image);
    if (!isEnabled()) {
        // Keep the picture's shape only: every painted pixel becomes half-transparent grey.
        QPainter silhouette(&m_image);
        silhouette.setCompositionMode(QPainter::CompositionMode_SourceIn);
        silhouette.fillRect(m_image.rect(), QColor(128, 128, 128, 128));
    }
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.drawImage(rect(), m_image);
}

} // namespace VL
