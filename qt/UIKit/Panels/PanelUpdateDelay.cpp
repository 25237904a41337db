/*
 * Keeps one replaceable callback for the process and asks it afresh at each call, so no delay is
 * cached.
 */
#include "PanelUpdateDelay.h"

#include <algorithm>
#include <utility>

namespace VL {

namespace {

    // Built on first use, so it is ready whenever a source is installed.
    PanelUpdateDelaySource& installedSource()
    {
        static PanelUpdateDelaySource source;
        return source;
    }

} // namespace

void VL_SetPanelUpdateDelaySource(PanelUpdateDelaySource source)
{
    installedSource() = std::move(source);
}

int VL_PanelUpdateDelay()
{
    const PanelUpdateDelaySource& source = installedSource();
    const std::optional<int> delay = source ? source() : std::nullopt;
    // A timer cannot run for a negative time.
    return delay ? std::max(0, *delay) : kDefaultPanelUpdateDelay;
}

} // namespace VL
