#pragma once
// The model of the galleries (kind 1).
//
// TODO: the gallery list's display text, its questions and saving after changes come with
// the galleries panel.

#include "GenericPresetModel.h"

namespace VL {

/// Lists `EG_Effect` galleries. GUI thread only.
class EffectModel : public GenericPresetModel {
    Q_OBJECT

public:
    explicit EffectModel(QObject* parent);

    /// A new, empty gallery held by this model.
    GenericPreset* createPreset() override;
};

} // namespace VL
