/*
 * Holds a list of palettes: it makes the `PalettePreset` entries, words the questions put to the
 * user about them and registers itself with the preset manager as the model for the palette kind.
 */
#include "PalettePresetModel.h"

#include "GenericPreset.h"
#include "PalettePreset.h"
#include "VLPresetManager.h"

namespace VL {

PalettePresetModel::PalettePresetModel(QObject* parent)
    : GenericPresetModel(PresetKindPalette, nullptr, parent)
{
}

void PalettePresetModel::assign(const GenericPresetModel& other)
{
    // The previous flag is put back rather than cleared, so that a copy made during an outer load
    // leaves that load's flag set.
    const bool loading = loadingFlag();
    setLoading(true);
    GenericPresetModel::assign(other);
    setLoading(loading);
}

QString PalettePresetModel::removeQuestion(const GenericPreset*) const
{
    return tr("The selected palette will be removed from the list.\nDo you wish to proceed?");
}

QString PalettePresetModel::saveChangesQuestion(const GenericPreset*) const
{
    return tr("The selected palette has been modified.\nDo you want to save your changes?");
}

QString PalettePresetModel::overwriteQuestion(const GenericPreset* preset) const
{
    // Without a preset there is no name to quote.
    if (!preset)
        return tr("A palette with the same name already exists.\nDo you want to overwrite it?");
    return tr("Palette \u00ab%1\u00bb already exists.\nDo you want to overwrite it?")
        .arg(preset->name());
}

GenericPreset* PalettePresetModel::createPreset() { return new PalettePreset(this); }

void VL_RegisterPalettes()
{
    VLPresetManager::registerModelFactory(
        PresetKindPalette, [](QObject* parent) { return new PalettePresetModel(parent); });
}

} // namespace VL
