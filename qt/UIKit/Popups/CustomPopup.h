#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace VL {

/// A frameless pop-up window around one content widget, which it owns. It knows the
/// widgets that open it (its triggers): a press on one of them while it is open only closes
/// it, and is not replayed to the trigger, which would open it again. While shown, its
/// parent filters the events of the current main window (an `IconComboBox` swallows the
/// window's keys). A locked pop-up refuses to close; `PopupAutoLock` locks it through its
/// parent's event filter. GUI thread only.
class CustomPopup : public QWidget {
    Q_OBJECT

public:
    explicit CustomPopup(QWidget* parent = nullptr);
    ~CustomPopup() override;

    /// Deletes the previous content and adopts `widget` (null leaves the pop-up empty),
    /// adding it to the pop-up's vertical box layout and giving it the focus.
    void setWidget(QWidget* widget);
    QWidget* widget() const { return m_content; }

    /// Triggers are not owned; deleted ones drop out of the list.
    void addTriggerWidget(QWidget* trigger);
    QList<QWidget*> triggerWidgets() const;

    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void releaseWindow();

    QPointer<QWidget> m_content;
    QList<QPointer<QWidget>> m_triggers;
    bool m_locked = false;
    /// The main window the parent filters while the pop-up is shown.
    QPointer<QWidget> m_window;
};

} // namespace VL
