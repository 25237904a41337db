#pragma once
// Where a pop-up opens next to its anchor: below it, or above it when there is no room
// below, kept inside the available area of one screen. Right and bottom edges of the area
// are inclusive (QRect::right(), QRect::bottom()).

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace VL {

/// The pop-up's top-left corner, in global coordinates, for a pop-up of `size` whose anchor
/// has `below` as the corner under it and `above` as the corner over it (the anchor's left
/// edge, or its right edge when laid out right-to-left). Pure: no widget, no screen.
QPoint VL_PlacePopupOnScreen(const QRect& screenArea, const QSize& size, const QPoint& below,
    const QPoint& above, bool rightToLeft);

/// The top-left corner of `popup` opened beside `anchorRect` (in `anchor`'s coordinates).
/// The pop-up's size is its size hint, or its current size when the hint is below 1 in
/// either direction. The screen is the one holding the point below the anchor, else the
/// anchor's screen, else the primary one. GUI thread only.
QPoint VL_PlacePopup(const QWidget* popup, const QWidget* anchor, const QRect& anchorRect);

} // namespace VL
