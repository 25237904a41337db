/*
 * Fills in what the generic preset model leaves open for patterns: the wording of the confirmation
 * questions, the making of empty presets and the factory for the preset manager. The list's data
 * comes from the base class unchanged.
 */
#include "PatternPresetModel.h"

#include "PatternPreset.h"
#include "VLPresetManager.h"

namespace VL {

PatternPresetModel::PatternPresetModel(QObject* parent)
    : GenericPresetModel(PresetKindPattern, nullptr, parent)
{
}

QVariant PatternPresetModel::data(const QModelIndex& index, int role) const
{
    return GenericPresetModel::data(index, role);
}

QString PatternPresetModel::removeQuestion(const GenericPreset*) const
{
    return trText("The selected pattern will be removed from the list.\nDo you wish to proceed?");
}

QString PatternPresetModel::saveChangesQuestion(const GenericPreset*) const
{
    return trText("The selected pattern has been modified.\nDo you want to save your changes?");
}

QString PatternPresetModel::overwriteQuestion(const GenericPreset* preset) const
{
    // Without a preset there is no name to quote, so the general wording is used.
    if (preset)
        return trText("Pattern \u00ab%1\u00bb already exists.\nDo you want to overwrite it?")
            .arg(preset->name());
    return trText("A pattern with the same name already exists.\nDo you want to overwrite it?");
}

GenericPreset* PatternPresetModel::createPreset() { return new PatternPreset(this); }

// Builds no model itself; one is made each time the registered factory is called, owned by the
// parent given then.
void VL_RegisterPatterns()
{
    VLPresetManager::registerModelFactory(
        PresetKindPattern, [](QObject* parent) { return new PatternPresetModel(parent); });
}

} // namespace VL
