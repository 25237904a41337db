#pragma once
// The host's modal dialog around the plug-in's Qt windows. On this platform no native carrier
// dialog exists: the sessions run without one, on the host's calling thread, parented to
// nothing. The last user-interface object and the main window's accepted byte are module data
// that keep their values between calls.

#include <cstdint>

namespace VL {

class UI_Qt;

/// Start's window: runs the main session of `ui` (null: no session) and sets the host's result
/// to 0, or to -128 (the user cancelled) when the window was not accepted. Returns the
/// accepted byte (non-zero: accepted).
uint8_t runHostDialog(UI_Qt* ui);
/// The About selector's window: runs the About session of `ui` (null: none); the host's result
/// is left alone. Returns the session's result (1 without a session).
int runHostAboutDialog(UI_Qt* ui);

} // namespace VL
