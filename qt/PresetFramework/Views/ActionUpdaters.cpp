#include "ActionUpdaters.h"

#include <QAction>

namespace VL {

namespace {

bool isValid(const QModelIndex& index)
{
    return index.row() >= 0 && index.column() >= 0 && index.model();
}

} // namespace

void AuVisibleWhenEmpty::updateAction(QAction* action, const QModelIndex& index, QAbstractItemView*)
{
    action->setVisible(!isValid(index));
}

void ActionInvalidIndexInvisible::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView*)
{
    action->setVisible(isValid(index));
}

void ActionInvalidIndexDisabled::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView*)
{
    action->setEnabled(isValid(index));
}

void __AuFirstIdxDisabled::updateAction(QAction* action, const QModelIndex& index, QAbstractItemView*)
{
    action->setEnabled(isValid(index) && index.row() != 0);
}

void __AuLastIdxDisabled::updateAction(
    QAction* action, const QModelIndex& index, QAbstractItemView* view)
{
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    const int rows = model ? model->rowCount(view->rootIndex()) : 0;
    action->setEnabled(isValid(index) && index.row() < rows - 1);
}

} // namespace VL
