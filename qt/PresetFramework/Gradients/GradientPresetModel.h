#pragma once

#include "GenericPresetModel.h"

#include <QUuid>

namespace VL {

/// The list of gradient presets (kind 64). Each model enters a default gradient in the
/// shared-resource registry (owned there) under a fixed id, so that colour sources looking
/// for it find a gradient even with an empty gradient folder. Marking the model modified
/// marks every gradient, so that a save rewrites them all; clearing its flag leaves each
/// gradient's own flag, which only a successful write clears. GUI thread only.
class GradientPresetModel : public GenericPresetModel {
    Q_OBJECT

public:
    explicit GradientPresetModel(QObject* parent = nullptr);

    GenericPreset* createPreset() override;
    void setModified(bool modified) override;

    /// The id of the registered default gradient, {12427b51-b5e8-6d41-8f45-a33bd17ad43f}: the
    /// memory image written as the hexadecimal digits 517b4212e8b5416d8f45a33bd17ad43f.
    static QUuid defaultGradientId();
};

} // namespace VL
