#pragma once

#include "FadeIconWidget.h"
// The base's inline animation accessor needs the complete type.
#include "OpacityAnimation.h"

#include <QList>
#include <QRect>
#include <QRegion>

#include <optional>

class QSlider;

namespace VL {

/// One guide arrow of the novice mode: a fading picture that, unlike `FadeIconWidget`, never
/// fades out by itself when the pointer leaves it. Placed and faded by the main window, its
/// parent. GUI thread only.
class GuidePointerWidget : public FadeIconWidget {
    Q_OBJECT

public:
    explicit GuidePointerWidget(const QPixmap& pixmap, QWidget* parent = nullptr);
    ~GuidePointerWidget() override;

    /// Where the arrow paints, in its own coordinates: its mask's bounds, else its rectangle.
    QRect drawnRect() const;

    /// What the arrows must leave readable and usable in `window` within `reach`, in the
    /// window's coordinates: the text of every shown label, every shown button, value field
    /// (spin box, line edit) and combo box of the window, every shown slider's handle and each
    /// text of a slider's tick row, as far as their parents show them, each with a margin of 2
    /// pixels.
    static QList<QRect> obstaclesIn(const QWidget* window, const QRegion& reach);

    /// What the arrows leave clear wherever a free spot near their place allows it: the shown
    /// sliders whole (groove and the handle's travel) and the curve previews (the curves'
    /// thumbnails and output signals), within `reach`, in the window's coordinates, with the
    /// same margin.
    static QList<QRect> picturesIn(const QWidget* window, const QRegion& reach);

    /// Where the slider's handle lies in the slider, as its style draws it, at its position or
    /// at `position`.
    static QRect sliderHandle(const QSlider* slider, std::optional<int> position = std::nullopt);

    /// The top-left corner for this arrow within `corners` (the rectangle of corners it may
    /// take; a line when one side is 1 pixel), nearest to `place`, at which the arrow's picture
    /// covers none of `obstacles`; `place` itself when it is free. When no corner is free, the
    /// one at which the picture covers the least of them.
    QPoint freePlace(QPoint place, const QRect& corners, const QList<QRect>& obstacles) const;

    /// Whether the arrow's picture, with its top-left corner at `corner`, covers any of
    /// `obstacles`.
    bool coversAny(QPoint corner, const QList<QRect>& obstacles) const;

protected:
    void leaveEvent(QEvent* event) override;
};

} // namespace VL
