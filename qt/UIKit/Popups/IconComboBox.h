#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QPixmap;

namespace VL {

class CustomPopup;
class SegmentedButton;
class SegmentedButtonControl;

/// A two-part button: an icon that derived classes paint (`drawIcon`) and a narrow arrow
/// that opens a `CustomPopup` below or above the combo. With drop-down-only the icon opens
/// the pop-up too; otherwise pressing it emits `iconActivated()`. The combo filters its
/// pop-up's events (lock, unlock, re-show) and, while the pop-up is shown, the current main
/// window's (keys are swallowed, a close closes the pop-up). The pop-up's content is deleted
/// when the application's last window closes. GUI thread only.
class IconComboBox : public QWidget {
    Q_OBJECT

public:
    explicit IconComboBox(QWidget* parent = nullptr, bool dropDownOnly = false);
    ~IconComboBox() override;

    /// Hands `content` to the pop-up (which deletes its previous content).
    void setPopupContent(QWidget* content);

    CustomPopup* popup() const { return m_popup; }
    SegmentedButton* iconButton() const { return m_iconButton; }
    SegmentedButton* arrowButton() const { return m_arrowButton; }
    SegmentedButtonControl* buttons() const { return m_buttons; }
    bool isDropDownOnly() const { return m_dropDownOnly; }
    /// The widget that had the focus when the pop-up last opened; it gets it back when the
    /// pop-up closes.
    QWidget* rememberedFocusWidget() const { return m_focusWidget; }

    /// The icon size the size hint asks for (64 × 64 at first).
    QSize iconSize() const { return m_iconSize; }
    void setIconSize(const QSize& size);

    /// The icon plus its margins (1, 3, 1, 3) and the arrow: 78 × 70 with the defaults.
    QSize sizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void iconActivated();

public slots:
    /// Repaints the icon at the icon button's size less the margins: the combo's size less
    /// the arrow, also before the button follows it at the combo's first resize event.
    virtual void updateIcon();
    /// Places and opens the pop-up after letting pending events run for 100 ms. A call made
    /// while an earlier one waits is ignored.
    virtual void showDropDown();
    /// Closes the pop-up, unless it is locked.
    virtual void hidePopup();
    /// Unlocks and closes the pop-up, then deletes its content.
    void cleanup();
    void activateIcon();

protected:
    /// Paints the icon into `pixmap`, which is cleared to transparent; the base paints
    /// nothing.
    virtual void drawIcon(QPixmap* pixmap);
    /// Where the pop-up opens beside, in the combo's coordinates: the whole combo here.
    virtual QRect popupAnchorRect() const;

    void resizeEvent(QResizeEvent* event) override;

private:
    CustomPopup* m_popup;
    SegmentedButton* m_iconButton;
    SegmentedButton* m_arrowButton;
    SegmentedButtonControl* m_buttons;
    bool m_dropDownOnly;
    int m_marginLeft = 1;
    int m_marginTop = 3;
    int m_marginRight = 1;
    int m_marginBottom = 3;
    QPointer<QWidget> m_focusWidget;
    QSize m_iconSize { 64, 64 };
    bool m_openingPopup = false;
};

} // namespace VL
