#pragma once
// Waits of the window tests for what they then rely on: a pop-up where the user sees it, the
// pointer where it was moved, a dialog shown, a window's animations ended. Each waits for its
// condition and gives up only after a guard against a hang, failing with what it waited for.

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <string>

class QWidget;

namespace VL::Test {

/// How long a wait goes on before it fails: a guard against a hang only. A ThreadSanitizer
/// build on a loaded machine takes seconds for what takes milliseconds elsewhere.
constexpr int kHangGuardMs = 60000;

/// Follows a pop-up (a combo box's list, a menu, a grid pop-up, or a widget inside one) on
/// each turn of the event loop: it is ready once it is shown, its window is exposed by the
/// window system and its place is the one it had on the turn before. An X server maps and
/// places a pop-up when it confirms it; a pointer aimed at it before then lands elsewhere.
/// On an X server a pop-up is ready only once the server's report that it holds the keyboard
/// has arrived: until then Qt may still take the window's loss of the keyboard for the
/// application's, turn it inactive and close every pop-up (a loaded machine delays the report).
class PopupWatch {
public:
    explicit PopupWatch(const QWidget* popup)
        : m_popup(popup)
    {
    }
    /// Call once a turn.
    bool ready();
    /// What it last saw, for a failure message.
    std::string state() const;

private:
    const QWidget* m_popup;
    QRect m_last;
    bool m_shown = false;
    bool m_exposed = false;
    bool m_focused = false;
};

/// Succeeds once `popup` is ready (`PopupWatch`).
::testing::AssertionResult popupReady(const QWidget* popup);

/// Opens a pop-up as the user does (`open`: a click, a key) and succeeds once `popup` is ready.
/// The focus is settled first (`focusSettled`) on the window the pop-up opens from. A pop-up that
/// Qt closes because the application turned inactive while the window system handed the keyboard
/// over (see `PopupWatch`) is opened again, as a user clicks again a list that flashed and closed.
/// Any other close fails, as does a third such loss.
::testing::AssertionResult popupOpened(const std::function<void()>& open, const QWidget* popup);

/// As `popupOpened`, for a pop-up (a menu, a modal window) that opens from `window` and that a
/// watcher of the caller's own sees once it is ready: `open` opens it (and arms the watcher)
/// and `seen()` tells once the watcher saw it or gave up. A pop-up that Qt closed as the
/// application turned inactive before it was seen is opened again. `open` may return only
/// once the pop-up has closed, as `QMenu::exec` does.
::testing::AssertionResult popupSeen(
    QWidget* window, const std::function<void()>& open, const std::function<bool()>& seen);

/// Succeeds once the keyboard focus, as the window system reports it, rests on a shown window
/// that is not a pop-up, and the application is active. On an X server the window that holds
/// the focus (`window` when none does) asks the server for it again and the server's reports so
/// far are read: a report a closed window left on its way is then handled before the answer,
/// so that none comes after the wait (Qt would take it for the application turning inactive).
/// Elsewhere at once (other platforms report nothing that comes later).
::testing::AssertionResult focusSettled(QWidget* window);

/// Moves the pointer onto `widget` at `local` (its middle by default), as a user's hand does,
/// and succeeds once the move has reached the program: on an X server the server moves the
/// pointer and reports the move later.
::testing::AssertionResult pointerMovedTo(QWidget* widget, QPoint local = {});

/// Succeeds once `window` is shown and exposed by the window system.
::testing::AssertionResult windowExposed(const QWidget* window);

/// Succeeds once no animation under `window` runs (those that loop for ever aside).
::testing::AssertionResult animationsEnded(const QWidget* window);

} // namespace VL::Test
