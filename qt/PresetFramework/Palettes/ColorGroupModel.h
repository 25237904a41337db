#pragma once
// The colour-group headers of one palette, in the palette's order: the same entry objects as
// the palette's `ColorPresetModel` lists, which owns them.

#include "GenericPresetModel.h"

namespace VL {

/// Lists group entries it never owns, keeps or deletes: removing or clearing only takes them
/// out of the list. Lives inside its `ColorPresetModel`. GUI thread only.
class ColorGroupModel : public GenericPresetModel {
    Q_OBJECT

public:
    ColorGroupModel(GenericPreset* palette, QObject* parent);
    /// Empties the list without deleting an entry.
    ~ColorGroupModel() override;

    /// Always true: entries need not have unique names.
    bool isNameUnique(const QString& name, const GenericPreset* except) const override;
    /// A new group entry held by this model.
    GenericPreset* createPreset() override;
    /// Empties the list (announced as a reset) without deleting an entry; the owner preset,
    /// the current row and the modified flag stay.
    void clear() override;
};

} // namespace VL
