#include "PresetDelegate.h"

#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "ImageViewPainting.h"
#include "PresetModel.h"
#include "VLDibDocument.h"
#include "VLPluginMainWndBase.h"

#include <QAbstractItemView>
#include <QPainter>

namespace VL {

PresetDelegate::PresetDelegate(QObject* parent)
    : GenericPresetDelegate(parent)
{
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance()) {
        m_margins = window->getParams().presetPreviewMargins;
        m_previewSize = window->getParams().presetPreviewSize;
    }
}

QSize PresetDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
        return window->getParams().presetPreviewSize;
    return m_previewSize;
}

void PresetDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The highlight says that the settings are this preset's values: a current preset they no
    // longer match (changed since, or undone past its pick) is drawn as any other card.
    const auto* presets = qobject_cast<const GenericPresetModel*>(index.model());
    if (presets != nullptr && index == presets->currentIndex() && !presets->currentMatches())
        option->state &= ~QStyle::State_Selected;
}

void PresetDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    auto* presets = view ? qobject_cast<PresetModel*>(view->model()) : nullptr;
    GenericPreset* preset = presets ? presets->preset(index) : nullptr;
    VLDibDocument* document = preset ? preset->preview() : nullptr;
    if (!document)
        return;
    const QRect source = document->documentRect();
    const int w = source.width();
    const int h = source.height();
    const int x = option.rect.left() + m_margins.left()
        + (m_previewSize.width() - m_margins.left() - m_margins.right() - w) / 2;
    const int y = option.rect.top() + m_margins.top()
        + (m_previewSize.height() - m_margins.top() - m_margins.bottom() - h) / 2;
    const QRect target(x, y, w, h);
    VL_DrawImageShadow(painter, target, option.rect);
    VL_FillCheckerRect(painter, target, option.rect);
    const QImage image = thumbnail(preset, document, target.size());
    if (!image.isNull())
        document->drawScaled(painter, target, image);
}

QImage PresetDelegate::thumbnail(
    const GenericPreset* preset, VLDibDocument* document, QSize size) const
{
    // A document given back and a new one made at its address: the guarded pointer of the
    // old one is null by then, so the entry cannot pass for the new one.
    auto found = m_thumbnails.find(preset);
    if (found != m_thumbnails.end() && found->document == document
        && found->generation == document->contentGeneration() && found->image.size() == size)
        return found->image;
    const QRect source = document->documentRect();
    quint64 generation = 0;
    // The same scaling as the document's own smooth painting at `size`.
    // Kept in the format painting wants: the conversion is made once, not per paint.
    const QImage image = VLDibDocument::forPainting(document->scaledImage(QRect(QPoint(0, 0), size),
        QRectF(0, 0, source.width(), source.height()), &generation, nullptr));
    if (image.isNull()) {
        m_thumbnails.remove(preset);
        return image;
    }
    // Entries of documents given back (their presets gone or showing new ones) go first.
    m_thumbnails.removeIf([](const auto& entry) { return entry.value().document.isNull(); });
    m_thumbnails.insert(preset, Thumbnail { document, generation, image });
    return image;
}

} // namespace VL
