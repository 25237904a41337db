#pragma once

#include "FadeControl.h"

#include <QCursor>
#include <QSize>

namespace VL {

/// The round button between the two pictures (or on the split line) that turns the split
/// orientation. Active only while the owner shows both documents.
class TurnViewsButton : public FadeControl {
public:
    explicit TurnViewsButton(VLDibView* owner);

    void paint(QPainter* painter) override;
    QString toolTip() const override;
    const QCursor* cursorAt(const QPoint& point) const override;
    bool mousePress(const QPoint& point) override;
    bool mouseRelease(const QPoint& point) override;
    void updatePosition() override;

private:
    bool active() const;

    QCursor m_cursor { Qt::PointingHandCursor };
    QSize m_size;
};

} // namespace VL
