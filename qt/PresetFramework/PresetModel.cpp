#include "PresetModel.h"

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "VLPluginMainWnd.h"
#include "VLPresetManager.h"

namespace VL {

PresetModel::PresetModel(EG_Effect* gallery, QObject* parent)
    : GenericPresetModel(PresetKindGalleryPresets, gallery, parent)
{
}

GenericPreset* PresetModel::createPreset()
{
    VLPluginMainWnd* window = VLPluginMainWnd::instance();
    return new EG_Preset(window ? window->getSettings() : nullptr, this);
}

} // namespace VL
