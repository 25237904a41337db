#pragma once

#include "FadeControl.h"

#include <QCursor>
#include <QPoint>
#include <QRect>

class QScrollBar;

namespace VL {

/// A thin scroll strip along the bottom (horizontal) or right edge (vertical) of one of the
/// owner's pictures. It mirrors the owner's hidden native scroll bar of its orientation and
/// drives it through `valueChanged`. A picture that fits, or a track not longer than the
/// shortest grip, has no strip: bounds and grip stay empty.
class FadeScrollBar : public FadeControl {
    Q_OBJECT

public:
    enum Orientation { Horizontal = 1, Vertical = 2 };

    /// `picture` 0 follows the owner's first picture, 1 its second.
    FadeScrollBar(int orientation, int picture, VLDibView* owner);

    int orientation() const { return m_orientation; }
    int picture() const { return m_picture; }
    QRect grip() const { return m_grip; }
    /// Pixels of track per scroll unit.
    double scale() const { return m_scale; }

    void paint(QPainter* painter) override;
    const QCursor* cursorAt(const QPoint& point) const override;
    bool mousePress(const QPoint& point) override;
    bool mouseMove(const QPoint& point) override;
    bool mouseRelease(const QPoint& point) override;
    void updatePosition() override;

public slots:
    void setRange(int minimum, int maximum);
    void setValue(int value);

signals:
    void valueChanged(int value);

private:
    QScrollBar* nativeBar(int orientation) const;
    int along(const QPoint& point) const
    {
        return m_orientation == Horizontal ? point.x() : point.y();
    }

    int m_orientation;
    int m_picture;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
    QRect m_grip;
    QCursor m_cursor { Qt::ArrowCursor };
    QPoint m_dragOffset;
    bool m_gripDragging = false;
    double m_scale = 0.0;
};

} // namespace VL
