#pragma once
// Paints the presets of a gallery: the standard item, then the rendered thumbnail centred in
// the main window's preview cell over a shadow and the transparency checker. The current
// preset is highlighted only while the settings are its values.

#include "GenericPresetView.h"

#include <QHash>
#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QSize>

namespace VL {

class GenericPreset;
class VLDibDocument;

class PresetDelegate : public GenericPresetDelegate {
    Q_OBJECT

public:
    /// Copies the preview size and margins of the current main window's record.
    explicit PresetDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    /// The main window's preset preview size, read at each call.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    /// The current preset is drawn selected only while the settings match it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    /// A preset's thumbnail as last scaled, in the format painting wants: kept while the preset
    /// shows the same document, with the same pixels, at the same size, so that a paint only
    /// draws it.
    struct Thumbnail {
        QPointer<VLDibDocument> document;
        quint64 generation = 0;
        QImage image;
    };
    /// `document`'s picture scaled to `size`, from the cache or scaled now; null on failure.
    QImage thumbnail(const GenericPreset* preset, VLDibDocument* document, QSize size) const;

    QMargins m_margins { 7, 7, 7, 20 };
    QSize m_previewSize { 180, 149 };
    mutable QHash<const GenericPreset*, Thumbnail> m_thumbnails;
};

} // namespace VL
