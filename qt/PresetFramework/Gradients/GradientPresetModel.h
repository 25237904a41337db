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

    QVariant data(const QModelIndex& index, int role) const override;
    QString removeQuestion(const GenericPreset* preset) const override;
    QString saveChangesQuestion(const GenericPreset* preset) const override;
    QString overwriteQuestion(const GenericPreset* preset) const override;
    void setModified(bool modified) override;
    /// A new, empty gradient preset held by this model.
    GenericPreset* createPreset() override;
    /// A gradient's file is named after its id: 32 lower-case hexadecimal digits.
    QString fileNameOf(const GenericPreset* preset) const override;
    /// Never: the name is not part of the file's name.
    bool isNameTooLong(const QString&) const override { return false; }

    /// The id of the registered default gradient, {12427b51-b5e8-6d41-8f45-a33bd17ad43f}: the
    /// memory image written as the hexadecimal digits 517b4212e8b5416d8f45a33bd17ad43f.
    static QUuid defaultGradientId();
};

/// Lets the preset manager make the gradient model (kind 64).
void VL_RegisterGradients();

} // namespace VL
