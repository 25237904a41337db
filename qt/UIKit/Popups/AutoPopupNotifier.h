#pragma once
// Scope objects around a modal dialog run from inside a pop-up: `PopupAutoLock` keeps the
// active pop-up open while it lives; `PopupAutoShow` shows the pop-up again when it ends.
// Both act on the application's active pop-up at construction, and on nothing when there is
// none. Their events are delivered synchronously. GUI thread only.

#include <QPointer>
#include <QWidget>

namespace VL {

/// Sends an event of the enter type to the active pop-up at construction (even type 0) and
/// one of the exit type at destruction (unless 0), when there was an active pop-up.
class AutoPopupNotifier {
public:
    AutoPopupNotifier(int enterType, int exitType);
    virtual ~AutoPopupNotifier();

    AutoPopupNotifier(const AutoPopupNotifier&) = delete;
    AutoPopupNotifier& operator=(const AutoPopupNotifier&) = delete;

    /// The pop-up notified at construction; null when there was none or it has gone.
    QWidget* popup() const { return m_popup; }

    /// The event that locks a pop-up open, and the one that unlocks it: registered once per
    /// process, the first time either is asked for.
    static int lockEventType();
    static int unlockEventType();

private:
    QPointer<QWidget> m_popup;
    int m_exitType;
};

/// Locks the active pop-up open for its lifetime.
class PopupAutoLock : public AutoPopupNotifier {
public:
    PopupAutoLock();
};

/// Shows the active pop-up again at its end, should the dialog have closed it.
class PopupAutoShow : public AutoPopupNotifier {
public:
    PopupAutoShow();
};

} // namespace VL
