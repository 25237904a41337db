#pragma once
// The galleries tool's body: the preset manager's galleries view over its galleries model.
// It reports the current gallery and hooks every gallery's presets to the main window's
// thumbnail renderer, so that presets added later get a thumbnail and removed ones are
// forgotten by it.

#include "EG_Effect.h"
#include "EffectModel.h"
#include "VLFrame.h"

#include <QAbstractItemView>
#include <QModelIndex>
#include <QPointer>

namespace VL {

class GenericPreset;
class GenericPresetView;

/// The model belongs to the main window (through the preset manager), the view to the frame.
/// GUI thread only.
class EffFrame : public VLFrame {
    Q_OBJECT

public:
    /// Loads the galleries (first request of the window) once its model's signals reach the
    /// frame, so that every loaded gallery is hooked.
    explicit EffFrame(QWidget* parent = nullptr);

    EffectModel* model() const { return m_model; }
    GenericPresetView* view() const { return m_view; }

    /// Makes the row current; when it already is, reports it again. A row that does not
    /// exist changes nothing.
    void selectEffect(int row);

signals:
    void effectMovedUp(int row);
    void effectMovedDown(int row);
    void frameUpdated(QAbstractItemView* view);
    void selectionChanged(VL::EG_Effect* gallery);

public slots:
    void moveUp();
    void moveDown();
    void addEffect();
    void editEffect();
    void removeEffect();
    void updateFrame();
    void onSelectionChanged(const QModelIndex& current, const QModelIndex& previous);
    /// Hooks a valid gallery's presets to the preview manager.
    void onEffectAdded(VL::GenericPreset* gallery);
    /// Unregisters the gallery's presets from the preview manager, then unhooks them.
    void onEffectRemoved(VL::GenericPreset* gallery);

private:
    /// Emits the move, then makes the current index change visible at the gallery's new row.
    void move(void (EffFrame::*signal)(int));
    EG_Effect* galleryAt(const QModelIndex& index) const;

    QPointer<EffectModel> m_model;
    GenericPresetView* m_view = nullptr;
};

} // namespace VL
