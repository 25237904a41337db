/*
 * Joins an icon button and an arrow button into one control and runs the pop-up they open. A press
 * goes to `showDropDown`, which places the pop-up, waits in a local event loop and then shows it.
 * `eventFilter` handles what reaches the pop-up and the main window. Drawing takes a separate
 * path: each resize sizes the buttons and has `updateIcon` render a new pixmap through `drawIcon`.
 */
#include "IconComboBox.h"

#include "AutoPopupNotifier.h"
#include "CustomPopup.h"
#include "PlacePopup.h"
#include "SegmentedButton.h"
#include "SegmentedButtonControl.h"
#include "VLPluginMainWndBase.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace VL {

namespace {

    constexpr int kArrowWidth = 12;
    /// How long pending events may run before the pop-up opens, in milliseconds.
    constexpr int kDropDownDelay = 100;

} // namespace

IconComboBox::IconComboBox(QWidget* parent, bool dropDownOnly)
    : QWidget(parent)
    , m_popup(new CustomPopup(this))
    , m_iconButton(new SegmentedButton(false, 0))
    , m_arrowButton(new SegmentedButton(false, 1))
    , m_buttons(nullptr)
    , m_dropDownOnly(dropDownOnly)
{
    m_popup->hide();
    m_popup->installEventFilter(this);

    m_buttons = new SegmentedButtonControl({ m_iconButton, m_arrowButton }, this);
    m_arrowButton->setFixedWidth(kArrowWidth);
    m_arrowButton->show();

    m_popup->addTriggerWidget(m_arrowButton);
    connect(m_arrowButton, &SegmentedButton::pressed, this, &IconComboBox::showDropDown);
    if (dropDownOnly) {
        // The icon opens the pop-up too, so it must be a trigger as well: the press that closes an
        // open pop-up is then not replayed to it.
        m_popup->addTriggerWidget(m_iconButton);
        connect(m_iconButton, &SegmentedButton::pressed, this, &IconComboBox::showDropDown);
    } else {
        connect(m_iconButton, &SegmentedButton::pressed, this, &IconComboBox::activateIcon);
    }
    connect(qApp, &QGuiApplication::lastWindowClosed, this, &IconComboBox::cleanup);
}

IconComboBox::~IconComboBox() = default;

void IconComboBox::setPopupContent(QWidget* content) { m_popup->setWidget(content); }

void IconComboBox::setIconSize(const QSize& size)
{
    m_iconSize = size;
    // The size hint depends on the icon size, so the layout has to ask again. The icon itself is
    // redrawn only when a resize follows.
    updateGeometry();
}

QSize IconComboBox::sizeHint() const
{
    // `setFixedWidth` also set the arrow's minimum width, so the defaults give 64 + 1 + 1 + 12 =
    // 78 by 64 + 3 + 3 = 70.
    return { m_iconSize.width() + m_marginLeft + m_marginRight + m_arrowButton->minimumWidth(),
        m_iconSize.height() + m_marginTop + m_marginBottom };
}

void IconComboBox::resizeEvent(QResizeEvent* event)
{
    const QSize size = event->size();
    // A combo 78 wide leaves the icon button 66; one narrower than the arrow leaves 0, not a
    // negative width.
    m_iconButton->setFixedWidth(std::max(0, size.width() - m_arrowButton->minimumWidth()));
    m_iconButton->setFixedHeight(size.height());
    m_arrowButton->setFixedHeight(size.height());
    m_buttons->setGeometry(0, 0, size.width(), size.height());
    updateIcon();
}

void IconComboBox::updateIcon()
{
    // Measured on the combo, which the icon button follows at each resize event: before the
    // first one the button still has the size it was made with, a window's 640 x 480, and a
    // combo not yet laid out would draw an icon of that size.
    const QSize size(
        std::max(0, width() - m_arrowButton->minimumWidth()) - m_marginLeft - m_marginRight,
        height() - m_marginTop - m_marginBottom);
    m_iconButton->setIconSize(size);
    // Empty means that either side is 0 or less, as with a combo 6 high (6 - 3 - 3 = 0). The old
    // icon is cleared and `drawIcon` is not called, so overrides get a pixmap with an area.
    if (size.isEmpty()) {
        m_iconButton->setIcon(QIcon());
        return;
    }
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    drawIcon(&pixmap);
    m_iconButton->setIcon(QIcon(pixmap));
}

void IconComboBox::drawIcon(QPixmap*) { }

QRect IconComboBox::popupAnchorRect() const { return rect(); }

void IconComboBox::showDropDown()
{
    // The wait below runs events; a press arriving meanwhile must not start a second
    // opening, and the combo may be deleted by one of them.
    if (m_openingPopup)
        return;
    m_openingPopup = true;
    const QPointer<IconComboBox> self(this);

    m_popup->move(VL_PlacePopup(m_popup, this, popupAnchorRect()));
    m_focusWidget = focusWidget();

    QEventLoop wait;
    QTimer::singleShot(kDropDownDelay, &wait, &QEventLoop::quit);
    wait.exec();
    if (!self)
        return;
    m_openingPopup = false;

    // `setFocus` does nothing on a widget that already has the focus; clearing it first makes the
    // trigger receive a new focus-in event, with this reason.
    for (QWidget* trigger : m_popup->triggerWidgets()) {
        if (trigger->hasFocus()) {
            trigger->clearFocus();
            trigger->setFocus(Qt::OtherFocusReason);
        }
    }
    m_popup->show();
}

void IconComboBox::hidePopup() { m_popup->close(); }

void IconComboBox::cleanup()
{
    // The lock goes first, since a locked pop-up would refuse the close and stay open while its
    // content is deleted.
    m_popup->setLocked(false);
    m_popup->close();
    m_popup->setWidget(nullptr);
}

void IconComboBox::activateIcon() { emit iconActivated(); }

bool IconComboBox::eventFilter(QObject* watched, QEvent* event)
{
    const int type = event->type();
    if (watched == m_popup) {
        if (type == AutoPopupNotifier::lockEventType()) {
            m_popup->setLocked(true);
            return true;
        }
        if (type == AutoPopupNotifier::unlockEventType()) {
            m_popup->setLocked(false);
            return true;
        }
        // A real `show()` marks the widget visible before it sends the Show event, so this matches
        // an event sent to a pop-up that is still hidden. The `show()` made here sends its own
        // Show event, which fails the test and passes through, so the filter does not recurse.
        if (type == QEvent::Show && !m_popup->isVisible()) {
            m_popup->show();
            return true;
        }
    } else if (watched && watched == VLPluginMainWndBase::instance()) {
        switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        case QEvent::Close:
            // Unlocked first so that the close takes effect; returning false lets the window go on
            // with its own close.
            m_popup->setLocked(false);
            m_popup->close();
            return false;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace VL
