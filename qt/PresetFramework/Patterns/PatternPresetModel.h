#pragma once

#include "GenericPresetModel.h"

namespace VL {

/// The list of pattern presets (kind 32), read from and saved to the user's pattern folder.
/// GUI thread only.
class PatternPresetModel : public GenericPresetModel {
    Q_OBJECT

public:
    explicit PatternPresetModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QString removeQuestion(const GenericPreset* preset) const override;
    QString saveChangesQuestion(const GenericPreset* preset) const override;
    QString overwriteQuestion(const GenericPreset* preset) const override;
    /// A new, empty pattern preset held by this model.
    GenericPreset* createPreset() override;
};

/// Lets the preset manager make the pattern model (kind 32).
void VL_RegisterPatterns();

} // namespace VL
