#pragma once

#include "VLPluginMainWndBase.h"

namespace VL {

/// The kit's standard spacing: the current window's, or the record's default of 5 pixels
/// while no window exists (a slider built for a test or a dialog of its own).
inline int sliderSpacing()
{
    const VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    return window ? window->getParams().spacing : 5;
}

} // namespace VL
