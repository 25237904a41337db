#pragma once
// The model of the galleries (kind 1). A gallery is named after its file. When the main
// window asks for it (`saveGalleriesAutomatically`), every change of the list or of a
// gallery's presets saves the modified galleries at once, except while the list loads.

#include "GenericPresetModel.h"

namespace VL {

/// Lists `EG_Effect` galleries. GUI thread only.
class EffectModel : public GenericPresetModel {
    Q_OBJECT

public:
    explicit EffectModel(QObject* parent);

    /// The display text of a gallery carries the number of its presets: "Animals (24)". It
    /// changes (`dataChanged` for the display role) whenever presets enter or leave the
    /// gallery's list, or the list is emptied or read again.
    QVariant data(const QModelIndex& index, int role) const override;
    QString removeQuestion(const GenericPreset* preset) const override;
    QString saveAllQuestion() const override;
    /// A new, empty gallery held by this model.
    GenericPreset* createPreset() override;

public slots:
    /// Saves unless the model is loading.
    void saveEffect();

private:
    /// Announces the gallery's display text again whenever its list gains or loses rows.
    void followPresetCount(GenericPreset* gallery);
};

} // namespace VL
