#pragma once
// The drawn icons of the anchor buttons, 12 x 12 pixels on a transparent background.

#include <QPixmap>

namespace VL {

/// The icon of anchor type `type`, 0..8 in reading order (top-left, top, top-right, left,
/// centre, right, bottom-left, bottom, bottom-right): a small square at the centre and the
/// part of a frame around it that lies towards the anchor. Any other type gives a null
/// pixmap.
QPixmap VL_AnchorIcon(int type);

/// The icon of the single centre button: a filled square inside a rounded frame, crossed by
/// darker centre lines; light for a dark ground, or in dark ink for a light one.
QPixmap VL_CenterAnchorIcon(bool darkInk = false);

} // namespace VL
