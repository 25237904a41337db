#pragma once
// The delegates of the pattern, gradient and gallery views, and the thumbnail painting the
// pattern and gradient delegates share.

#include "GenericPresetView.h"

class QPainter;

namespace VL {

class GenericPreset;
class GradientPreset;
class PatternPreset;
class VLDibDocument;

/// Paints the fitted preview (or with zoom 1 the actual-size one, cropped) centred in `rect`
/// over a shadow and the small checker; the warning picture without a preview.
void VL_PaintPatternPreview(QPainter* painter, const PatternPreset* preset, const QRect& rect,
    qreal opacity);
/// Paints the gradient's preview stretched over `rect` on the small checker; the warning
/// picture without a preview.
void VL_PaintGradientPreview(QPainter* painter, const GradientPreset* preset, const QRect& rect,
    qreal opacity);
/// Renders the lower half of `source` into the lower half of `target` at the painter's
/// opacity, then the upper halves at `opacity`.
void VL_DrawPreviewDocument(QPainter* painter, VLDibDocument* document, const QRectF& target,
    const QRectF& source, qreal opacity);

/// Thumbnails 32 or 64 pixels square in the icon modes, 22-pixel rows with the name in list
/// mode.
class PatternPresetDelegate : public GenericPresetDelegate {
    Q_OBJECT

public:
    PatternPresetDelegate(QObject* parent, GenericPresetView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    virtual void paintPreview(QPainter* painter, const GenericPreset* preset, const QRect& rect) const;

public slots:
    /// No tooltip in list mode, where the name is on screen.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};

class GradientPresetDelegate : public PatternPresetDelegate {
    Q_OBJECT

public:
    GradientPresetDelegate(QObject* parent, GenericPresetView* view);
    void paintPreview(QPainter* painter, const GenericPreset* preset, const QRect& rect) const override;
};

/// The galleries: the standard item.
class EffectDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
};

} // namespace VL
