/*
 * Implements a list that only borrows its entries, so removing and clearing just take pointers
 * out. Whoever deletes a header must take it out of this list first.
 */
#include "ColorGroupModel.h"

#include "ColorPreset.h"
#include "VLPresetManager.h"

namespace VL {

ColorGroupModel::ColorGroupModel(GenericPreset* palette, QObject* parent)
    : GenericPresetModel(PresetKindOther, palette, parent)
{
}

// Empties the list before the base destructor runs, so that no borrowed entry is still listed by
// then.
ColorGroupModel::~ColorGroupModel() { ColorGroupModel::clear(); }

bool ColorGroupModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    QList<GenericPreset*> taken;
    // The same row is taken each time because the later rows move up: removing rows 2 and 3 takes
    // row 2 twice.
    for (int i = 0; i < count; ++i)
        taken.append(takePreset(row));
    endRemoveRows();
    fixCurrent();
    // Sent only after the removal has ended and the current row is settled, so receivers see the
    // finished list.
    for (GenericPreset* entry : std::as_const(taken))
        emit presetRemoved(entry);
    emit modelUpdated();
    return true;
}

GenericPreset* ColorGroupModel::removePreset(int row)
{
    GenericPreset* entry = preset(row);
    return entry && removeRows(row, 1) ? entry : nullptr;
}

bool ColorGroupModel::isNameUnique(const QString&, const GenericPreset*) const { return true; }

GenericPreset* ColorGroupModel::createPreset()
{
    auto* entry = new ColorPreset(this);
    entry->setGroup(true);
    return entry;
}

void ColorGroupModel::clear()
{
    // Views are told, unlike for a silent emptying: they would otherwise keep rows whose
    // entries the colour model is about to delete.
    beginResetModel();
    takePresets();
    endResetModel();
}

} // namespace VL
