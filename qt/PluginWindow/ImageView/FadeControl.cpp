/*
 * Gives the overlay controls inert defaults for every virtual operation, so a subclass overrides
 * only those it needs.
 */
#include "FadeControl.h"

#include "VLDibView.h"

namespace VL {

// The owner, as QObject parent, deletes the control in its own destruction unless it was deleted
// earlier.
FadeControl::FadeControl(VLDibView* owner)
    : QObject(owner)
    , m_owner(owner)
{
}

void FadeControl::paint(QPainter*) { }

QString FadeControl::toolTip() const { return QString(); }

const QCursor* FadeControl::cursorAt(const QPoint&) const { return nullptr; }

bool FadeControl::mousePress(const QPoint&) { return false; }

bool FadeControl::mouseMove(const QPoint&) { return false; }

bool FadeControl::mouseRelease(const QPoint&) { return false; }

void FadeControl::updatePosition() { }

} // namespace VL
