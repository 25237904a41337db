#include "EffectModel.h"

#include "EG_Effect.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

namespace VL {

EffectModel::EffectModel(QObject* parent)
    : GenericPresetModel(PresetKindGallery, nullptr, parent)
{
    // Every row that arrives, by whatever operation, is a gallery entering the list once.
    connect(this, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int first, int last) {
            for (int row = first; row <= last; ++row)
                followPresetCount(preset(row));
        });
    const VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    if (window && window->getParams().saveGalleriesAutomatically)
        connect(this, &GenericPresetModel::modelUpdated, this, &EffectModel::saveEffect);
}

QVariant EffectModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole) {
        if (GenericPreset* gallery = preset(index)) {
            if (const GenericPresetModel* presets = gallery->childModel())
                return QStringLiteral("%1 (%2)").arg(gallery->name()).arg(presets->rowCount());
            return gallery->name();
        }
    }
    return GenericPresetModel::data(index, role);
}

void EffectModel::followPresetCount(GenericPreset* gallery)
{
    GenericPresetModel* presets = gallery ? gallery->childModel() : nullptr;
    if (!presets)
        return;
    // The count in the display text changes with the gallery's rows; views repaint the row
    // only when told. A gallery no longer listed (removed, or its list being deleted) is
    // passed over.
    const auto countChanged = [this, gallery] {
        const int row = indexOf(gallery);
        if (row < 0)
            return;
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed, { Qt::DisplayRole });
    };
    connect(presets, &QAbstractItemModel::rowsInserted, this, countChanged);
    connect(presets, &QAbstractItemModel::rowsRemoved, this, countChanged);
    connect(presets, &QAbstractItemModel::modelReset, this, countChanged);
}

QString EffectModel::removeQuestion(const GenericPreset*) const
{
    return trText("The selected gallery and all of its presets will be removed from the "
                  "list.\nDo you wish to proceed?");
}

QString EffectModel::saveAllQuestion() const
{
    return trText("Some galleries have been modified.\nDo you want to save your changes?");
}

GenericPreset* EffectModel::createPreset() { return new EG_Effect(this); }

void EffectModel::saveEffect()
{
    if (isLoading())
        return;
    save();
    // A gallery this save could not write stays modified and is tried again at each change;
    // the user hears of each failure once, now, not only when the window closes.
    for (int row = 0; row < rowCount(); ++row) {
        if (const GenericPreset* gallery = preset(row);
            gallery && !gallery->saveFailure().isEmpty())
            VLPresetManager::tellProblem(gallery->saveFailure());
    }
}

} // namespace VL
