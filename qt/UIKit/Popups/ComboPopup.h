#pragma once

#include <QComboBox>
#include <QPointer>

namespace VL {

/// A combo box whose drop-down shows an arbitrary widget in place of a list: the widget
/// lives on a `ComboPopupView` that takes its size, inside a frameless splash-screen
/// container. Without a widget it drops its ordinary list down. It reports each opening
/// and closing of the drop-down. GUI thread only.
class ComboPopup : public QComboBox {
    Q_OBJECT

public:
    explicit ComboPopup(QWidget* parent = nullptr);
    ~ComboPopup() override;

signals:
    void popupToggled(bool shown);

public slots:
    void showPopup() override;
    void hidePopup() override;
    /// Installs a new view, adds one empty item so that the combo can open, and takes
    /// `widget` onto the view (hidden until the drop-down opens). The view owns it.
    void setPopupWidget(QWidget* widget);
    /// Deletes the widget.
    void removePopupWidget();
    QWidget* popupWidget() const { return m_popupWidget; }

private:
    QPointer<QWidget> m_popupWidget;
};

} // namespace VL
