#pragma once
// The presets tool's header row: icon, title, the pop-up toggle, the button that hides the
// effects panel, and add, edit, delete, restore and save. The buttons only report clicks;
// `updateFrame` enables them from the strip's state.

#include "HeaderFrame.h"

#include <QAbstractItemView>
#include <QToolButton>

namespace VL {

class DropToolButton;

/// A tool button that reports its own moves (the effects panel keeps things beside it).
class __MoveNotifyButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

signals:
    void positionChanged(const QPoint& position);

protected:
    void moveEvent(QMoveEvent* event) override;
};

/// Child of a `PresetsTool`; the style sheet draws it by that parent's class name and the
/// Header frame type. GUI thread only.
class PresetsHeader : public HeaderFrame {
    Q_OBJECT

public:
    explicit PresetsHeader(QWidget* parent = nullptr);

    QToolButton* popupToggle() const { return m_popupToggle; }
    QToolButton* addButton() const { return m_addButton; }
    QToolButton* editButton() const { return m_editButton; }
    DropToolButton* deleteButton() const { return m_deleteButton; }
    QToolButton* restoreButton() const { return m_restoreButton; }
    QToolButton* saveButton() const { return m_saveButton; }

    /// "Hide the effects panel": the panel that embeds the tool takes it over; the header
    /// connects nothing to it.
    __MoveNotifyButton* hidePanelButton = nullptr;

signals:
    void showPopupClicked(bool show);
    void addPresetClicked();
    void editPresetClicked();
    void removePresetClicked();
    void restorePresetClicked();
    void savePresetClicked();

public slots:
    /// Enables the buttons from the strip: add with a model, edit and delete with a current
    /// preset, restore and save while it differs from the current settings, the toggle while
    /// the strip cannot show every preset; add, edit, delete and save never while the presets
    /// are read-only. Nothing for a null view.
    void updateFrame(QAbstractItemView* view);
    /// A closed pop-up unchecks the toggle, unless the left button is down on the toggle
    /// itself: that click decides.
    void onPopupToggled(bool shown);

private:
    QToolButton* m_popupToggle = nullptr;
    QToolButton* m_addButton = nullptr;
    QToolButton* m_editButton = nullptr;
    DropToolButton* m_deleteButton = nullptr;
    QToolButton* m_restoreButton = nullptr;
    QToolButton* m_saveButton = nullptr;
};

} // namespace VL
