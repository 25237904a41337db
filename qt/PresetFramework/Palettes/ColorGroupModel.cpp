#include "ColorGroupModel.h"

#include "ColorPreset.h"
#include "VLPresetManager.h"

namespace VL {

ColorGroupModel::ColorGroupModel(GenericPreset* palette, QObject* parent)
    : GenericPresetModel(PresetKindOther, palette, parent)
{
}

ColorGroupModel::~ColorGroupModel() { ColorGroupModel::clear(); }

bool ColorGroupModel::isNameUnique(const QString&, const GenericPreset*) const { return true; }

GenericPreset* ColorGroupModel::createPreset()
{
    auto* entry = new ColorPreset(this);
    entry->setGroup(true);
    return entry;
}

void ColorGroupModel::clear()
{
    // Views are told, unlike for a silent emptying: they would otherwise keep rows whose
    // entries the colour model is about to delete.
    beginResetModel();
    takePresets();
    takeRemoved();
    endResetModel();
}

} // namespace VL
