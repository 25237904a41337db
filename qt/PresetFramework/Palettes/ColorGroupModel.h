#pragma once
// The colour-group headers of one palette, in the palette's order: the same entry objects as
// the palette's `ColorPresetModel` lists, which owns them.

#include "GenericPresetModel.h"

namespace VL {

/// Lists group entries it never owns, keeps or deletes: removing or clearing only takes them
/// out of the list. Lives inside its `ColorPresetModel`, which keeps the two lists in step.
/// GUI thread only.
class ColorGroupModel : public GenericPresetModel {
    Q_OBJECT

public:
    ColorGroupModel(GenericPreset* palette, QObject* parent);
    /// Empties the list without deleting an entry.
    ~ColorGroupModel() override;

    /// Takes the rows out of the list; the entries are neither cleared nor kept.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    /// Takes the entry of the row out of the list, as `removeRows` does; null outside it.
    GenericPreset* removePreset(int row) override;
    /// Always true: entries need not have unique names.
    bool isNameUnique(const QString& name, const GenericPreset* except) const override;
    /// A new group entry held by this model.
    GenericPreset* createPreset() override;
    /// Empties the list (announced as a reset) without deleting an entry; the owner preset,
    /// the current row and the modified flag stay.
    void clear() override;
};

} // namespace VL
