#pragma once
// Paints the presets of a gallery: the standard item, then the rendered thumbnail centred in
// the main window's preview cell over a shadow and the transparency checker.

#include "GenericPresetView.h"

#include <QMargins>
#include <QSize>

namespace VL {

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
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QMargins m_margins { 7, 7, 7, 20 };
    QSize m_previewSize { 180, 149 };
};

} // namespace VL
