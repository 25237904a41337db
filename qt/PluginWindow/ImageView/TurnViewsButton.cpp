/*
 * Draws a button centred over the owner's picture areas and asks the owner to turn its split when
 * it is clicked. updatePosition sets the bounds that painting and hit tests use; mousePress only
 * marks the button as pushed, and mouseRelease does the work. The pushed state also keeps the
 * cursor while the pointer is dragged off the button.
 */
#include "TurnViewsButton.h"

#include "VLDibView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

namespace VL {

namespace {

    const QString kImage = QStringLiteral(":/images/navi_rotate_views.png");
    const QString kHoverImage = QStringLiteral(":/images/navi_rotate_views_hover.png");

} // namespace

// The size is the hover image's plus one pixel each way, which leaves room for the (1, 1) shift
// that paint applies while the button is pressed.
TurnViewsButton::TurnViewsButton(VLDibView* owner)
    : FadeControl(owner)
    , m_size(QPixmap(kHoverImage).size() + QSize(1, 1))
{
}

bool TurnViewsButton::active() const { return owner() && owner()->showsBothDocuments(); }

void TurnViewsButton::updatePosition()
{
    if (!owner())
        return;
    // In combined modes the second area is empty and the union is the first area alone. Separated
    // areas from 0 to 195 and 205 to 400 put the centre at 200, in the gap.
    const QRectF u = owner()->areaRect(1).united(owner()->areaRect(2));
    const int w = m_size.width();
    const int h = m_size.height();
    const int x1 = int(u.x() + u.width() * 0.5 - w / 2);
    const int y1 = int(u.y() + u.height() * 0.5 - h / 2);
    setBounds(QRect(QPoint(x1, y1), QPoint(x1 + w - 1, y1 + h - 1)));
}

void TurnViewsButton::paint(QPainter* painter)
{
    if (opacity() < kMinVisibleOpacity || !active())
        return;
    const QPixmap image(hover() || pushed() ? kHoverImage : kImage);
    const QRect b = bounds();
    QPoint topLeft((b.left() + b.right()) / 2 - image.width() / 2,
        (b.top() + b.bottom()) / 2 - image.height() / 2);
    if (pushed() && b.contains(owner()->viewport()->mapFromGlobal(QCursor::pos())))
        topLeft += QPoint(1, 1);
    const qreal previous = painter->opacity();
    painter->setOpacity(opacity());
    painter->drawPixmap(topLeft, image);
    painter->setOpacity(previous);
}

QString TurnViewsButton::toolTip() const
{
    if (!owner())
        return QString();
    switch (owner()->splitMode()) {
    case VLDibView::SplitSeparatedSideBySide:
    case VLDibView::SplitCombinedSideBySide:
        return QCoreApplication::translate("FadeControl", "Click to split the views vertically");
    case VLDibView::SplitSeparatedStacked:
    case VLDibView::SplitCombinedStacked:
        return QCoreApplication::translate("FadeControl", "Click to split the views horizontally");
    default:
        return QString();
    }
}

const QCursor* TurnViewsButton::cursorAt(const QPoint& point) const
{
    if (active() && (bounds().contains(point) || pushed()))
        return &m_cursor;
    return nullptr;
}

bool TurnViewsButton::mousePress(const QPoint& point)
{
    if (!active() || !bounds().contains(point))
        return false;
    setPushed(true);
    return true;
}

bool TurnViewsButton::mouseRelease(const QPoint& point)
{
    if (!active() || !pushed())
        return false;
    // Cleared before turnViews, which lays out the view again and emits signals. A release outside
    // still ends the press but turns nothing.
    setPushed(false);
    if (bounds().contains(point))
        owner()->turnViews();
    return true;
}

} // namespace VL
