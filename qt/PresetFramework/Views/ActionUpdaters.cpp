/*
 * Works out an action's state from two tests: whether the index names a real item, and whether the
 * view's model accepts changes. The first two updaters set visibility and enabling; the others
 * touch only enabling, so an action's visibility stays as it was.
 */
#include "ActionUpdaters.h"

#include "GenericPresetModel.h"

#include <QAction>

namespace VL {

namespace {

bool isValid(const QModelIndex& index)
{
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

/// Every action of these updaters changes the presets: none while they are read-only.
bool isEditable(const QAbstractItemView* view)
{
    const auto* presets = view ? qobject_cast<const GenericPresetModel*>(view->model()) : nullptr;
    // A null view, or one with another type of model, counts as editable.
    return !presets || !presets->isReadOnly();
}

} // namespace

void AuVisibleWhenEmpty::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView* view)
{
    action->setVisible(!isValid(index));
    action->setEnabled(isEditable(view));
}

void ActionInvalidIndexInvisible::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView* view)
{
    action->setVisible(isValid(index));
    action->setEnabled(isEditable(view));
}

void ActionInvalidIndexDisabled::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView* view)
{
    action->setEnabled(isValid(index) && isEditable(view));
}

void __AuFirstIdxDisabled::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView* view)
{
    action->setEnabled(isValid(index) && index.row() != 0 && isEditable(view));
}

void __AuLastIdxDisabled::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView* view)
{
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    const int rows = model ? model->rowCount(view->rootIndex()) : 0;
    // With 5 rows, row 4 fails 4 < 4 and is disabled. Without a view or model rows is 0, so no
    // index passes.
    action->setEnabled(isValid(index) && index.row() < rows - 1 && isEditable(view));
}

} // namespace VL
