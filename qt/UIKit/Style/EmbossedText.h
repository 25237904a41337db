#pragma once
// Embossed text drawn once: the shadow copies and the text under them are drawn into a
// transparent pixmap, which later paints of the same text, size and colours copy, so that a
// label's text is laid out once instead of once per copy on every paint.

#include <QString>

#include <functional>

class QPainter;
class QRect;

namespace VL {

/// Draws `text` in `rect` with `flags` as `draw` does (the copies and the text, drawn through
/// the painter it is given, in the coordinates of `rect`), from a cached pixmap. The pixmap is
/// kept in QPixmapCache under `look` (what `draw` adds to the painter's state: shadow kind,
/// text colours) and the painter's font, pen, background, layout direction, render hints and
/// pixel ratio, so that a change of any of them or of the text or size draws it again. A
/// painter that rotates, scales other than by its pixel ratio or lands off the pixel grid, and
/// text allowed past its rectangle (Qt::TextDontClip), are drawn directly. GUI thread only.
void VL_DrawEmbossedText(QPainter* painter, const QRect& rect, int flags, const QString& text,
    const QString& look, const std::function<void(QPainter*, const QRect&)>& draw);

/// How many times `VL_DrawEmbossedText` drew into a new pixmap since the program started.
int VL_EmbossedTextRenders();

} // namespace VL
