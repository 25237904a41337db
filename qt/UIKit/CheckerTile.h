#pragma once

#include <QColor>
#include <QPixmap>

namespace VL {

/// The tile of a transparency checker: a pixmap two edges square, in the first colour with its
/// top-left and bottom-right squares in the second. The pixmap is rebuilt only when the edge
/// or a colour changes. A value owned by whoever paints with it; GUI thread only.
class CheckerTile {
public:
    /// The tile a main window starts with: 16 pixels, white and (230, 230, 230).
    CheckerTile();
    CheckerTile(int edge, const QColor& first, const QColor& second);

    /// Edges below one pixel count as one.
    void setTile(int edge, const QColor& first, const QColor& second);

    int edge() const { return m_edge; }
    QColor firstColor() const { return m_first; }
    QColor secondColor() const { return m_second; }
    const QPixmap& pixmap() const;

private:
    int m_edge;
    QColor m_first;
    QColor m_second;
    mutable QPixmap m_pixmap; ///< null until first asked for after a change
};

} // namespace VL
