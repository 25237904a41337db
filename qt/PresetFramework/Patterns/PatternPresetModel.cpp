#include "PatternPresetModel.h"

#include "PatternPreset.h"
#include "VLPresetManager.h"

namespace VL {

PatternPresetModel::PatternPresetModel(QObject* parent)
    : GenericPresetModel(PresetKindPattern, nullptr, parent)
{
}

GenericPreset* PatternPresetModel::createPreset() { return new PatternPreset(this); }

} // namespace VL
