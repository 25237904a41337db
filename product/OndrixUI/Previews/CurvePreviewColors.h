#pragma once
// The colours the curve previews paint with: the oscilloscope uses the plain variant, the
// rendered previews the preview variant. A disabled widget gets every colour halfway to
// (128, 128, 128, 128), channel by channel and alpha included, in integer steps.

#include <QColor>

class QWidget;

namespace VL {

struct CurvePreviewColors {
    QColor signal;
    QColor grid;
    QColor border;
    QColor fill;
};

/// The four colours for `widget`'s enabled state (a null widget counts as enabled); the
/// preview variant when `previewVariant`. GUI thread only.
CurvePreviewColors VL_CurvePreviewColors(const QWidget* widget, bool previewVariant);

} // namespace VL
