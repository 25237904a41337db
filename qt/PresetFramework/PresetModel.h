#pragma once
// The presets of one gallery (kind 2); they are stored inside the gallery's file. The
// current preset's display text carries " *" while the panels' settings differ from it.

#include "GenericPresetModel.h"

namespace VL {

class EG_Effect;

/// Lists the `EG_Preset`s of a gallery, its owner preset. GUI thread only.
class PresetModel : public GenericPresetModel {
    Q_OBJECT

public:
    /// With a gallery, and a main window that saves galleries automatically, every change
    /// saves the galleries through the gallery's model.
    PresetModel(EG_Effect* gallery, QObject* parent);

    /// Display: the name, with " *" on the current row while it does not match; no
    /// decoration; aligned centred at the bottom.
    QVariant data(const QModelIndex& index, int role) const override;
    /// The base reading; an added preset is also registered with the main window's
    /// thumbnail manager.
    GenericPreset* readPreset(const QDomElement& element) override;
    using GenericPresetModel::readPreset;
    /// A new, empty preset over the settings the main window's panels edit (no settings
    /// without a main window).
    GenericPreset* createPreset() override;
    bool currentMatches() const override;
    /// Compares the panels' settings with the current preset's.
    void updateCurrentMatch();

private:
    bool m_currentMatches = true;
};

} // namespace VL
