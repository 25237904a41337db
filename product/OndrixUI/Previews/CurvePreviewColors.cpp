/*
 * Picks the signal and fill colours by variant, shares grid and border between both, then greys
 * all four for a disabled widget.
 */
#include "CurvePreviewColors.h"

#include <QWidget>

namespace VL {

namespace {

    const QColor kPlainSignal(80, 255, 16, 255);
    const QColor kPreviewSignal(255, 255, 255, 5);
    const QColor kGrid(205, 205, 205, 60);
    const QColor kBorder = QColor(221, 167, 0, 255).darker(150);
    const QColor kPlainFill(Qt::transparent);
    const QColor kPreviewFill(180, 180, 160, 255);

    // The grid's (205, 205, 205, 60) becomes (166, 166, 166, 94). Alpha moves too, so the
    // transparent plain fill turns into a visible (64, 64, 64, 64).
    QColor greyed(const QColor& c)
    {
        return QColor((c.red() + 128) / 2, (c.green() + 128) / 2, (c.blue() + 128) / 2,
            (c.alpha() + 128) / 2);
    }

} // namespace

CurvePreviewColors VL_CurvePreviewColors(const QWidget* widget, bool previewVariant)
{
    CurvePreviewColors colors { previewVariant ? kPreviewSignal : kPlainSignal, kGrid, kBorder,
        previewVariant ? kPreviewFill : kPlainFill };
    if (widget != nullptr && !widget->isEnabled()) {
        colors.signal = greyed(colors.signal);
        colors.grid = greyed(colors.grid);
        colors.border = greyed(colors.border);
        colors.fill = greyed(colors.fill);
    }
    return colors;
}

} // namespace VL
