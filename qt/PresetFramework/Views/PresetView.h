#pragma once
// The strip of a gallery's presets: one row of rendered thumbnails with fading arrows that
// scroll it and a small tool bar (restore, save) over the current preset while it differs from
// the current settings. In pop-up mode the same view is a wrapping grid without fades.

#include "GenericPresetView.h"

#include <QList>

namespace VL {

class FadeButton;
class FadeControlSynchronizer;
class FadeIconWidget;

/// Shows "Save settings" and "Restore settings" over an item, enabled only while the current
/// preset differs from the current settings.
class __AuModelSyncDisabled : public AbstractActionUpdater {
public:
    using AbstractActionUpdater::AbstractActionUpdater;
    void updateAction(QAction* action, const QModelIndex& index, QAbstractItemView* view) override;
};

class PresetView : public GenericPresetView {
    Q_OBJECT

public:
    /// At most this many presets are sent to the preview manager per request.
    static constexpr int kMaxTopPresets = 64;

    explicit PresetView(QWidget* parent = nullptr);

    void setPopupMode(bool on);
    bool isPopupMode() const { return m_popupMode; }
    void setModel(QAbstractItemModel* model) override;

    FadeButton* leftArrow() const { return m_leftArrow; }
    FadeButton* rightArrow() const { return m_rightArrow; }
    FadeIconWidget* toolBar() const { return m_toolBar; }
    FadeControlSynchronizer* arrowsFader() const { return m_arrowsFader; }
    FadeControlSynchronizer* toolBarFader() const { return m_toolBarFader; }

signals:
    void savePresetClicked();
    void restorePresetClicked();
    void menuActivated_Add();
    void menuActivated_Edit();
    void menuActivated_Remove();

public slots:
    void update(const QModelIndex& index);
    /// Repaints the preset's item when this view's model lists it (looked up first, so a late
    /// notice for a removed preset does nothing).
    void repaintPreset(VL::GenericPreset* preset);
    void updateFadeArrows();
    void updateFadeButtons();
    void updateFadeControls() override;
    void scrollOneStepLeft();
    void scrollOneStepRight();
    /// Asks the preview manager to render the visible presets next.
    void updateTopList();
    void onPresetRemoved();

protected:
    /// The pointer moving into the strip or over one of its fading controls (the scroll area
    /// passes on the moves its viewport does not take) updates the fades, as moves over the
    /// viewport do.
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// Hands the visible presets to the main window's preview manager.
    virtual void prioritizePresets(const QList<GenericPreset*>& presets);

private:
    bool m_popupMode = false;
    FadeButton* m_leftArrow;
    FadeButton* m_rightArrow;
    FadeButton* m_saveButton;
    FadeButton* m_restoreButton;
    FadeIconWidget* m_toolBar;
    FadeControlSynchronizer* m_arrowsFader;
    FadeControlSynchronizer* m_toolBarFader;
};

} // namespace VL
