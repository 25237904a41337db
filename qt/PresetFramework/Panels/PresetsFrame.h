#pragma once
// The presets tool's body: the strip of the current gallery's presets and a hidden combo box
// whose drop-down list is a grid of the same presets (the pop-up). It runs the header's
// commands on the gallery's preset model.

#include "EG_Preset.h"
#include "PresetModel.h"
#include "VLFrame.h"

#include <QAbstractItemView>
#include <QItemSelection>
#include <QPointer>

namespace VL {

class ComboPopup;
class PresetView;

/// The model is not owned (it belongs to its gallery). GUI thread only.
class PresetsFrame : public VLFrame {
    Q_OBJECT

public:
    explicit PresetsFrame(QWidget* parent = nullptr);

    PresetModel* model() const { return m_model; }
    PresetView* strip() const { return m_strip; }
    ComboPopup* popup() const { return m_popup; }
    PresetView* popupView() const { return m_popupView; }

signals:
    void frameUpdated(QAbstractItemView* view);
    void selectionChanged(VL::EG_Preset* preset);
    void popupToggled(bool shown);

public slots:
    /// Opens the pop-up grid only when `show` is set, the frame is visible, its top is not
    /// above the main window's and there is a preset to show.
    void showPopup(bool show);
    void addPreset();
    void editPreset();
    void removePreset();
    /// Lets the current preset take over the current settings and asks for a new thumbnail
    /// when that changed it.
    void savePreset();
    /// Reports the current preset again, so that its settings replace the current ones.
    void restorePreset();
    /// Pushes the strip's selection into the model, re-tests whether the current preset
    /// matches the settings and emits `frameUpdated`.
    void updateFrame();
    /// Shows another gallery's presets (null shows none); the same model changes nothing.
    void setModel(VL::PresetModel* model);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onPopupSelectionChanged(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Ends a removal, then brings the frame up to date.
    void onModelUpdated();

    QPointer<PresetModel> m_model;
    PresetView* m_strip = nullptr;
    ComboPopup* m_popup = nullptr;
    PresetView* m_popupView = nullptr;
    /// True while the model takes rows out: the strip's and the list's current rows move
    /// then without the user picking anything.
    bool m_removing = false;
};

} // namespace VL
