#pragma once
// Plain container widgets whose style-sheet ground is one opaque colour over their whole
// rectangle paint it as an opaque auto-filled background instead. Qt then takes them for
// opaque: the widgets under them (the window and every container between) are no longer
// painted where they lie, and a repaint inside one starts at it instead of at the window. The
// picture stays the same: the fill is the colour the sheet drew, over the same rectangle.

class QWidget;

namespace VL {

/// True for a widget of the class QWidget itself (not a subclass) that is not a window: the
/// widgets a style sheet gives a styled background of their own.
bool VL_IsPlainContainer(const QWidget* widget);

/// Looks again at `widget`'s ground (at a show, a resize, a style, palette or enabled change):
/// undoes a solid fill set before, then, if the widget is visible, draws the sheet's ground
/// once off screen and, when it is one opaque colour over the whole rectangle (the palette's
/// background colour), sets the fill. Hidden widgets, widgets without a styled background,
/// with hover looks, a mask or a graphics effect are left alone. GUI thread only.
void VL_UpdateSolidGround(QWidget* widget);

/// Undoes the fill `VL_UpdateSolidGround` set: the sheet draws the ground again.
void VL_DropSolidGround(QWidget* widget);

/// Whether `widget` paints its ground as a solid fill now.
bool VL_HasSolidGround(const QWidget* widget);

} // namespace VL
