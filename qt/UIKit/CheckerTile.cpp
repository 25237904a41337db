/*
 * Keeps an edge and two colours and paints the checker pixmap from them when it is first asked
 * for. A change only drops the cached pixmap, and the next call of pixmap() paints the new one.
 */
#include "CheckerTile.h"

#include <QPainter>

#include <algorithm>

namespace VL {

CheckerTile::CheckerTile()
    : CheckerTile(16, Qt::white, QColor(230, 230, 230))
{
}

CheckerTile::CheckerTile(int edge, const QColor& first, const QColor& second)
    : m_edge(std::max(edge, 1))
    , m_first(first)
    , m_second(second)
{
}

void CheckerTile::setTile(int edge, const QColor& first, const QColor& second)
{
    edge = std::max(edge, 1);
    if (edge == m_edge && first == m_first && second == m_second)
        return;
    m_edge = edge;
    m_first = first;
    m_second = second;
    m_pixmap = QPixmap();
}

const QPixmap& CheckerTile::pixmap() const
{
    // Built on demand: a tile can be made before the application exists.
    if (m_pixmap.isNull()) {
        m_pixmap = QPixmap(2 * m_edge, 2 * m_edge);
        m_pixmap.fill(m_first);
        QPainter painter(&m_pixmap);
        // With an edge of 16 the pixmap is 32 by 32, and the second colour covers the squares at
        // (0, 0) and (16, 16).
        painter.fillRect(0, 0, m_edge, m_edge, m_second);
        painter.fillRect(m_edge, m_edge, m_edge, m_edge, m_second);
    }
    return m_pixmap;
}

} // namespace VL
