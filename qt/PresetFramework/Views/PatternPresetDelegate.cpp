/*
 * Draws the items of the pattern and gradient views: a selection mark, a thumbnail and, in list
 * mode, the name beside it. PatternPresetDelegate::paint does the shared work and calls the
 * virtual paintPreview for the picture, so the gradient delegate replaces that step alone. Both
 * kinds of thumbnail end in VL_DrawPreviewDocument, which renders a preset's preview document in
 * two halves. The delegates add no state of their own: the preview mode comes from the view that
 * is their parent and the zoom from PatternPresetView, so a change there shows at the next paint.
 */
#include "PatternPresetDelegate.h"

#include "CachedPixmap.h"
#include "GenericPresetModel.h"
#include "GradientPreset.h"
#include "ImageViewPainting.h"
#include "PatternPreset.h"
#include "PresetViews.h"
#include "VLDibDocument.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextOption>

namespace VL {

namespace {

// Added once to each dimension, not per side: a 32-pixel preview gets a 36-pixel cell. The inset
// of 2 on each side in paint leaves the 32 pixels again, so the two numbers must change together.
constexpr int kItemMargin = 4;
constexpr int kSmallPreview = 32;
constexpr int kLargePreview = 64;
constexpr int kListRowHeight = 22;

void drawWarning(QPainter* painter, const QRect& rect)
{
    painter->drawPixmap(rect, VL_LoadCachedPixmap(QStringLiteral(":/images/warning64.png")));
}

} // namespace

void VL_DrawPreviewDocument(QPainter* painter, VLDibDocument* document, const QRectF& target,
    const QRectF& source, qreal opacity)
{
    // The halves are fractions, so an odd height splits without a gap: 33 gives 16.5 and 16.5.
    const qreal targetHalf = target.height() / 2;
    const qreal sourceHalf = source.height() / 2;
    document->render(painter,
        QRectF(target.left(), target.top() + targetHalf, target.width(), target.height() - targetHalf),
        QRectF(source.left(), source.top() + sourceHalf, source.width(), source.height() - sourceHalf),
        0);
    // This replaces the painter's opacity and is not undone here. The lower half must therefore be
    // rendered first, and a caller that draws on afterwards has to save and restore the painter
    // itself.
    painter->setOpacity(opacity);
    document->render(painter, QRectF(target.left(), target.top(), target.width(), targetHalf),
        QRectF(source.left(), source.top(), source.width(), sourceHalf), 0);
}

void VL_PaintPatternPreview(
    QPainter* painter, const PatternPreset* preset, const QRect& rect, qreal opacity)
{
    const bool actualSize = PatternPresetView::previewZoom() == 1;
    VLDibDocument* document = nullptr;
    if (preset)
        document = actualSize ? preset->actualSizePreview() : preset->preview();
    if (!document) {
        drawWarning(painter, rect);
        return;
    }
    const QSize documentSize = document->documentRect().size();
    // Actual size only crops, while the fitted size scales both ways. For a 100 by 20 document in
    // a 60 by 60 rectangle, the first draws 60 by 20 and the second 60 by 12.
    QSize size = documentSize;
    if (actualSize)
        size = size.boundedTo(rect.size());
    else
        size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRect drawing(rect.left() + (rect.width() - size.width()) / 2,
        rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
    VL_DrawImageShadow(painter, drawing.adjusted(2, 2, -2, -2), drawing.adjusted(-5, -5, 5, 5));
    VL_FillSmallCheckerRect(painter, drawing);
    // At actual size the source is as large as the drawing, which keeps the scale at 1 and shows
    // the document's upper left part.
    const QRectF source = actualSize ? QRectF(0, 0, size.width(), size.height())
                                     : QRectF(QPointF(0, 0), QSizeF(documentSize));
    VL_DrawPreviewDocument(painter, document, QRectF(drawing), source, opacity);
}

void VL_PaintGradientPreview(
    QPainter* painter, const GradientPreset* preset, const QRect& rect, qreal opacity)
{
    VLDibDocument* document = preset ? preset->preview() : nullptr;
    if (!document) {
        drawWarning(painter, rect);
        return;
    }
    VL_FillSmallCheckerRect(painter, rect);
    VL_DrawPreviewDocument(painter, document, QRectF(rect),
        QRectF(QPointF(0, 0), QSizeF(document->documentRect().size())), opacity);
}

// The view argument is unused: sizeHint and paint find the view through parent(). The parent must
// thus be the GenericPresetView itself, or sizeHint falls back to the standard size and paint
// draws nothing.
PatternPresetDelegate::PatternPresetDelegate(QObject* parent, GenericPresetView*)
    : GenericPresetDelegate(parent)
{
}

QSize PatternPresetDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* view = qobject_cast<GenericPresetView*>(parent());
    if (!view)
        return QStyledItemDelegate::sizeHint(option, index);
    switch (view->previewMode()) {
    case 1:
        return QSize(kLargePreview + kItemMargin, kLargePreview + kItemMargin);
    case 2:
        return QSize(0, kListRowHeight);
    default:
        return QSize(kSmallPreview + kItemMargin, kSmallPreview + kItemMargin);
    }
}

void PatternPresetDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    auto* view = qobject_cast<GenericPresetView*>(parent());
    auto* presets = view ? qobject_cast<GenericPresetModel*>(view->model()) : nullptr;
    GenericPreset* preset = presets ? presets->preset(index) : nullptr;
    if (!preset)
        return;
    const bool list = view->previewMode() == 2;
    // Saved only after the early return, so that the save and the restore at the end stay paired.
    // The pen, the brush and the opacity left by the preview painting then do not reach the next
    // item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (option.state & QStyle::State_Selected) {
        if (list) {
            painter->setBrush(QColor(255, 255, 255, 20));
            painter->drawRoundedRect(option.rect, 2, 2, Qt::AbsoluteSize);
        } else {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(Qt::lightGray);
            // The half pixel puts the one-pixel pen on whole pixels, which keeps the antialiased
            // outline sharp. An item at 10 with width 36 gets a path from 10.5 to 45.5, covering
            // pixels 10 to 45.
            painter->drawRoundedRect(QRectF(option.rect.left() + 0.5, option.rect.top() + 0.5,
                                         option.rect.width() - 1, option.rect.height() - 1),
                2, 2, Qt::AbsoluteSize);
            painter->setPen(Qt::NoPen);
        }
    }
    const int inset = list ? 1 : 2;
    const QRect content = option.rect.adjusted(inset, inset, -inset, -inset);
    // Without the preview it needs, the preview painting shows the warning picture.
    QRect previewRect = content;
    // A QRect's right edge is inclusive, so this makes a square: a 22-pixel row leaves 20 pixels
    // of content, and right becomes left + 19.
    if (list)
        previewRect.setRight(previewRect.left() + (content.bottom() - content.top()));
    paintPreview(painter, preset, previewRect);
    if (list && !preset->name().isEmpty()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QSize textSize = QFontMetrics(painter->font()).size(Qt::TextSingleLine, text);
        // With that 20-pixel square the text starts at left + 30, ten pixels after the preview.
        const QRect textRect(content.left() + (content.bottom() - content.top()) + 11,
            content.top() + (content.height() - textSize.height()) / 2, textSize.width(),
            textSize.height());
        painter->setPen(Qt::lightGray);
        painter->drawText(QRectF(textRect), text, QTextOption());
    }
    painter->restore();
}

void PatternPresetDelegate::paintPreview(
    QPainter* painter, const GenericPreset* preset, const QRect& rect) const
{
    // A preset of another kind casts to null and gets the warning picture; no preset at all draws
    // nothing.
    if (preset)
        VL_PaintPatternPreview(painter, qobject_cast<const PatternPreset*>(preset), rect, 1);
}

bool PatternPresetDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    auto* presetView = qobject_cast<GenericPresetView*>(view);
    if (presetView && presetView->previewMode() == 2) {
        event->ignore();
        return false;
    }
    return QAbstractItemDelegate::helpEvent(event, view, option, index);
}

GradientPresetDelegate::GradientPresetDelegate(QObject* parent, GenericPresetView* view)
    : PatternPresetDelegate(parent, view)
{
}

void GradientPresetDelegate::paintPreview(
    QPainter* painter, const GenericPreset* preset, const QRect& rect) const
{
    VL_PaintGradientPreview(painter, qobject_cast<const GradientPreset*>(preset), rect, 1);
}

void EffectDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}

} // namespace VL
