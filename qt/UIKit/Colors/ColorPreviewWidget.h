#pragma once

#include <QColor>
#include <QFrame>
#include <QPoint>

namespace VL {

/// A colour sample that can be dragged out as a colour and takes colours dropped on it,
/// reporting them opaque as `colorDropped`. GUI thread only.
class ColorPreviewWidget : public QFrame {
    Q_OBJECT
public:
    explicit ColorPreviewWidget(QWidget* parent = nullptr);

    QColor color() const { return m_color; }

signals:
    void colorDropped(QRgb rgb);

public slots:
    void setQColor(const QColor& color);
    /// The colour from hue, saturation and value, opaque.
    void setHsv(int hue, int saturation, int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QColor m_color;
    bool m_dragArmed = false;
    QPoint m_pressPos;
};

} // namespace VL
