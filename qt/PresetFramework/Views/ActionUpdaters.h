#pragma once
// The context-menu updaters the views by kind share: each shows, hides, enables or disables
// its one action from the index under the pointer when the menu opens. Their actions change
// the presets, so each is also disabled while the view's presets are read-only.

#include "GenericPresetView.h"

namespace VL {

/// Visible only over empty space.
class AuVisibleWhenEmpty : public AbstractActionUpdater {
public:
    using AbstractActionUpdater::AbstractActionUpdater;
    void updateAction(QAction* action, const QModelIndex& index, QAbstractItemView* view) override;
};

/// Visible only over an item.
class ActionInvalidIndexInvisible : public AbstractActionUpdater {
public:
    using AbstractActionUpdater::AbstractActionUpdater;
    void updateAction(QAction* action, const QModelIndex& index, QAbstractItemView* view) override;
};

/// Enabled only over an item.
class ActionInvalidIndexDisabled : public AbstractActionUpdater {
public:
    using AbstractActionUpdater::AbstractActionUpdater;
    void updateAction(QAction* action, const QModelIndex& index, QAbstractItemView* view) override;
};

/// Enabled only over an item that is not the first.
class __AuFirstIdxDisabled : public AbstractActionUpdater {
public:
    using AbstractActionUpdater::AbstractActionUpdater;
    void updateAction(QAction* action, const QModelIndex& index, QAbstractItemView* view) override;
};

/// Enabled only over an item that is not the last.
class __AuLastIdxDisabled : public AbstractActionUpdater {
public:
    using AbstractActionUpdater::AbstractActionUpdater;
    void updateAction(QAction* action, const QModelIndex& index, QAbstractItemView* view) override;
};

} // namespace VL
