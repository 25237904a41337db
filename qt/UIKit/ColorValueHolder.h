#pragma once

#include <QColor>
#include <QtPlugin>

namespace VL {

/// A widget whose value is a colour kept by a holder object (the kit's `ColorPickerCombo`).
/// The binding (`GuiSyncUnit`) reads and sets the colour through it, so that the colour
/// widgets' library joins the binding without a link back to it.
class ColorValueHolder {
public:
    /// The held 8-bit colour, alpha included.
    virtual QColor heldColor() const = 0;
    /// Stores the colour and reports the change as a user's pick would.
    virtual void setHeldColor(const QColor& color) = 0;

protected:
    ~ColorValueHolder() = default;
};

} // namespace VL

Q_DECLARE_INTERFACE(VL::ColorValueHolder, "vl.uikit.ColorValueHolder")
