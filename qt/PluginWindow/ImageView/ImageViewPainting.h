#pragma once
// Painting helpers of the image view, shared with the colour widgets and the preset views.
// GUI thread only. Each helper leaves the painter's pen, brush and brush origin as it found
// them. Rectangles are in the painter's logical coordinates.

class QPainter;
class QRect;

namespace VL {

class CheckerTile;

/// Registers the view's compiled-in images under ":/images/" (the drop-shadow pieces and
/// "navi_zoom_cursor.png"). Idempotent; `VL_DrawImageShadow` calls it itself.
void VL_RegisterImageViewResources();

/// The tiles the checker helpers paint with. The main window installs its own two while it
/// exists and removes them (nulls) before they die; without them both helpers paint a
/// 16-pixel tile of white and (230, 230, 230).
void VL_SetCheckerTiles(const CheckerTile* tile, const CheckerTile* smallTile);

/// Fills rect ∩ exposed with the checker tile, aligned to the painter's origin.
void VL_FillCheckerRect(QPainter* painter, const QRect& rect, const QRect& exposed);

/// Fills rect with the small checker tile (thumbnails, swatches), aligned to the painter's
/// origin.
void VL_FillSmallCheckerRect(QPainter* painter, const QRect& rect);

/// Draws a soft drop shadow, offset by (2, 2), behind a picture occupying rect. The shadow
/// starts a margin inside the picture: 5 pixels when its longer side exceeds 249, else 8 when
/// its shorter side is below 64, else 7. Nothing is drawn for an empty rect, a picture too
/// thin for its margins, when the picture covers the whole exposed rectangle or when the
/// exposed rectangle lies more than 20 pixels away from it.
void VL_DrawImageShadow(QPainter* painter, const QRect& rect, const QRect& exposed);

} // namespace VL
