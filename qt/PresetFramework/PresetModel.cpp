#include "PresetModel.h"

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

namespace VL {

PresetModel::PresetModel(EG_Effect* gallery, QObject* parent)
    : GenericPresetModel(PresetKindGalleryPresets, gallery, parent)
{
}

GenericPreset* PresetModel::createPreset()
{
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    return new EG_Preset(window ? window->getSettings() : nullptr, this);
}

} // namespace VL
