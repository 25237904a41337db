#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>

class QPropertyAnimation;

namespace VL {

/// One HSV plane or strip as a cached picture with a marker that glides to a clicked point
/// (100 ms) and follows a drag. Modes: 0 hue strip, 1 saturation strip, 2 value strip (255 at
/// the start), 3 hue–saturation field, 4 saturation–value field. Hue is 0..359, saturation and
/// value 0..255, as `QColor` has them. A click reports `colorUpdated` once the marker arrives,
/// a drag on every move; `updateColor` reports nothing. GUI thread only.
class HsvColorSelector : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QPoint position READ position WRITE setPosition)
public:
    explicit HsvColorSelector(QWidget* parent = nullptr);

    int hue() const { return m_hue; }
    int saturation() const { return m_saturation; }
    int value() const { return m_value; }
    int mode() const { return m_mode; }
    Qt::Orientation orientation() const { return m_orientation; }
    bool isCompact() const { return m_compact; }

    /// Each of these rebuilds the picture and asks for a new geometry.
    void setMode(int mode);
    void setOrientation(Qt::Orientation orientation);
    void setCompact(bool compact);

    /// The last pointer or animation position, relative to the picture's top-left corner.
    QPoint position() const { return m_position; }
    /// A new position shows the colour at it.
    void setPosition(const QPoint& position);

    /// Where the picture lies: inside the frame and a margin of 5 pixels. (A frame keeps its
    /// width in the widget's contents margins, which a style change resets, so the picture's
    /// place is worked out here.)
    QRect pictureRect() const;
    /// The picture of the plane or strip, the size of `pictureRect`.
    const QPixmap& picture() const { return m_cache; }
    /// Where the current colour lies, relative to the picture's top-left corner.
    QPoint markerPoint() const;
    /// The area the marker covers, in the same coordinates.
    QRect markerRect() const;
    QPropertyAnimation* markerAnimation() const { return m_animation; }

    QSize sizeHint() const override;

signals:
    void colorUpdated(int hue, int saturation, int value);

public slots:
    /// Shows the colour, clamped to 0..359 and 0..255. Rebuilds the picture when it depends on
    /// a changed component, else repaints the marker's old and new places.
    void updateColor(int hue, int saturation, int value);
    void onAnimationFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Hsv {
        int hue;
        int saturation;
        int value;
    };

    bool isField() const { return m_mode >= 3; }
    bool isVertical() const { return m_orientation == Qt::Vertical; }
    /// The picture's width and height less one; a one-pixel picture counts as 1.
    int spanX() const;
    int spanY() const;
    /// The components at a point of the picture; `base` gives those the mode keeps fixed.
    Hsv colorAt(const QPoint& point, const Hsv& base) const;
    void rebuild();
    void reshape();
    void paintStripMarker(QPainter& painter, const QRect& marker) const;

    QPoint m_position;
    QPropertyAnimation* m_animation;
    int m_hue = 0;
    int m_saturation = 255;
    int m_value = 200;
    int m_mode = 0;
    QPixmap m_cache;
    Qt::Orientation m_orientation = Qt::Vertical;
    bool m_compact = false;
};

} // namespace VL
