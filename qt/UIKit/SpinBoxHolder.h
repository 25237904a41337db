#pragma once

#include <QtPlugin>

class QDoubleSpinBox;
class QSpinBox;

namespace VL {

/// A composite widget whose value is the value of one inner spin box, integer or real (the
/// kit's `SpinBoxCombo`). The binding (`GuiSyncUnit`) blocks that spin box and goes through
/// the holder's setters and getters, so that the kit's libraries above this one join the
/// binding without a link back to them.
class SpinBoxHolder {
public:
    /// The integer spin box, or null when the holder is real.
    virtual QSpinBox* spinBox() const = 0;
    /// The real spin box, or null when the holder is integer.
    virtual QDoubleSpinBox* doubleSpinBox() const = 0;
    virtual int value() const = 0;
    virtual double doubleValue() const = 0;
    virtual void setValue(int value) = 0;
    virtual void setValue(double value) = 0;

protected:
    ~SpinBoxHolder() = default;
};

} // namespace VL

Q_DECLARE_INTERFACE(VL::SpinBoxHolder, "vl.uikit.SpinBoxHolder")
