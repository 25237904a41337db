#include "EffectModel.h"

#include "EG_Effect.h"
#include "VLPresetManager.h"

namespace VL {

EffectModel::EffectModel(QObject* parent)
    : GenericPresetModel(PresetKindGallery, nullptr, parent)
{
}

GenericPreset* EffectModel::createPreset() { return new EG_Effect(this); }

} // namespace VL
