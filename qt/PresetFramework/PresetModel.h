#pragma once
// The presets of one gallery (kind 2); they are stored inside the gallery's file.
//
// TODO: the thumbnails, the changed-preset mark and saving the gallery after changes come
// with the preset strip and the preview manager.

#include "GenericPresetModel.h"

namespace VL {

class EG_Effect;

/// Lists the `EG_Preset`s of a gallery, its owner preset. GUI thread only.
class PresetModel : public GenericPresetModel {
    Q_OBJECT

public:
    PresetModel(EG_Effect* gallery, QObject* parent);

    /// A new, empty preset over the settings the main window's panels edit (no settings
    /// without a main window).
    GenericPreset* createPreset() override;
};

} // namespace VL
