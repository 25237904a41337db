#pragma once
// Where the settings panels read the delay of their update timer. The panels belong to the
// kit, below the main window, so they cannot ask the window for its record themselves: the
// window installs a source that answers its record's delay while it is current.

#include <functional>
#include <optional>

namespace VL {

/// The update delay of a main window's record that keeps its defaults, in milliseconds.
inline constexpr int kDefaultPanelUpdateDelay = 200;

/// Answers the current main window's update delay in milliseconds, or nothing while no window
/// is current.
using PanelUpdateDelaySource = std::function<std::optional<int>()>;

/// Installs the source the panels ask; an empty one removes it. GUI thread only.
void VL_SetPanelUpdateDelaySource(PanelUpdateDelaySource source);

/// The source's answer (a negative one counts as 0), or the record's default delay without a
/// source or a current window. GUI thread only.
int VL_PanelUpdateDelay();

} // namespace VL
