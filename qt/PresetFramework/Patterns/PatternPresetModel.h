#pragma once

#include "GenericPresetModel.h"

namespace VL {

/// The list of pattern presets (kind 32), read from and saved to the user's pattern folder.
/// Presets read while the model loads its folder keep their pixels in the mapped file.
/// GUI thread only.
class PatternPresetModel : public GenericPresetModel {
    Q_OBJECT

public:
    explicit PatternPresetModel(QObject* parent = nullptr);

    GenericPreset* createPreset() override;
    // TODO: the generic model's loading flag replaces this when its folder loading lands.
    bool isLoading() const { return false; }
};

} // namespace VL
