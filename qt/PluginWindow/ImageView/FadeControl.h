#pragma once
// Controls that the image view paints over its pictures itself instead of as child widgets.
// The view owns them, forwards its mouse events to them, sets their hover state and fades
// their common opacity. All points are viewport positions. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QCursor;
class QPainter;
class QPoint;

namespace VL {

class VLDibView;

/// Base of the overlay controls: bounds in the owner's viewport, opacity, hover and pushed
/// states, and the virtual operations the owner calls. The base paints nothing and takes no
/// event. Every operation does nothing once the owner is gone.
class FadeControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QRect bounds READ bounds WRITE setBounds)
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(bool hover READ hover WRITE setHover)
    Q_PROPERTY(bool pushed READ pushed WRITE setPushed)

public:
    /// The owner is also the control's QObject parent.
    explicit FadeControl(VLDibView* owner);

    VLDibView* owner() const { return m_owner; }
    QRect bounds() const { return m_bounds; }
    qreal opacity() const { return m_opacity; }
    bool hover() const { return m_hover; }
    bool pushed() const { return m_pushed; }
    const QString& bkgndImage() const { return m_bkgndImage; }

    virtual void paint(QPainter* painter);
    virtual QString toolTip() const;
    /// Null: the control has no opinion about the cursor at `point`.
    virtual const QCursor* cursorAt(const QPoint& point) const;
    /// True: the press is taken and the view does nothing else with it.
    virtual bool mousePress(const QPoint& point);
    /// True: the control changed and its bounds must be repainted.
    virtual bool mouseMove(const QPoint& point);
    /// True: the control changed and its bounds must be repainted.
    virtual bool mouseRelease(const QPoint& point);
    /// Re-places the control after the owner's rectangles changed.
    virtual void updatePosition();

public slots:
    void setBounds(const QRect& bounds) { m_bounds = bounds; }
    void setOpacity(qreal opacity) { m_opacity = opacity; }
    void setHover(bool hover) { m_hover = hover; }
    void setPushed(bool pushed) { m_pushed = pushed; }
    void setBkgndImage(const QString& name) { m_bkgndImage = name; }

protected:
    /// Below this opacity a control is invisible and paints nothing.
    static constexpr qreal kMinVisibleOpacity = 0.05;

private:
    QPointer<VLDibView> m_owner;
    QRect m_bounds;
    qreal m_opacity = 0.0;
    bool m_hover = false;
    bool m_pushed = false;
    QString m_bkgndImage;
};

} // namespace VL
