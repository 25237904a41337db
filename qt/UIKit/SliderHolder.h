#pragma once

#include <QtPlugin>

class QSlider;

namespace VL {

/// A composite widget whose value is the value of one inner `QSlider` (the kit's `XSlider`).
/// The binding (`GuiSyncUnit`) blocks, sets and reads that slider in place of the widget, so
/// that the kit's libraries above this one join the binding without a link back to them.
class SliderHolder {
public:
    /// The inner slider; never null.
    virtual QSlider* slider() const = 0;

protected:
    ~SliderHolder() = default;
};

} // namespace VL

Q_DECLARE_INTERFACE(VL::SliderHolder, "vl.uikit.SliderHolder")
