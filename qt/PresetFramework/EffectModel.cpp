#include "EffectModel.h"

#include "EG_Effect.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

namespace VL {

EffectModel::EffectModel(QObject* parent)
    : GenericPresetModel(PresetKindGallery, nullptr, parent)
{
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
    if (!isLoading())
        save();
}

} // namespace VL
