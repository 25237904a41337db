#pragma once
// The model of the palettes (kind 4), the single one the preset manager keeps per main
// window; `VL_RegisterPalettes` tells the manager how to make it.

#include "GenericPresetModel.h"

namespace VL {

/// Lists `PalettePreset`s, one ".plt" file each in the user's palettes folder. GUI thread only.
class PalettePresetModel : public GenericPresetModel {
    Q_OBJECT

public:
    explicit PalettePresetModel(QObject* parent);

    /// The base copy while the model counts as loading, so that the colour models of the
    /// copied palettes do too.
    void assign(const GenericPresetModel& other) override;
    QString removeQuestion(const GenericPreset* preset) const override;
    QString saveChangesQuestion(const GenericPreset* preset) const override;
    QString overwriteQuestion(const GenericPreset* preset) const override;
    /// A new, empty palette held by this model.
    GenericPreset* createPreset() override;
};

/// Registers the palette model's factory with the preset manager; call once at start-up
/// (a static library drops unused static initialisers, so this cannot register itself).
void VL_RegisterPalettes();

} // namespace VL
