#pragma once
// The presets tool of the effects panel: the header row over the strip of the current
// gallery's presets. It is told the gallery (`onEffectSelected`) and reports the preset the
// user chooses, or restores, with `presetSelected`.

#include "EG_Effect.h"
#include "EG_Preset.h"
#include "PresetModel.h"
#include "ToolFrame.h"

namespace VL {

class PresetsFrame;
class PresetsHeader;

/// GUI thread only.
class PresetsTool : public ToolFrame {
    Q_OBJECT

public:
    explicit PresetsTool(QWidget* parent = nullptr);

    PresetsHeader* header() const;
    PresetsFrame* frame() const;

signals:
    void modelUpdated(VL::PresetModel* model);
    void presetSelected(VL::EG_Preset* preset);
    void controlsUpdated();

public slots:
    /// Shows the gallery's presets; null shows none.
    void onEffectSelected(VL::EG_Effect* gallery);
    /// The parameter panels changed the current settings.
    void onControlsUpdated();
};

} // namespace VL
