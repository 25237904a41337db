#pragma once
// Rows of the product's panels that the kit's row builders cannot make: a spin box tied to
// one of the kit's composite sliders (`XSlider` and its subclasses are widgets, not
// QAbstractSliders).

class QLayout;
class QSpinBox;
class QString;

namespace VL {

class BaseControlsDlg;
class XSlider;

/// As `createSpinSliderRow`: the spin box and the slider tied both ways over
/// [minimum, maximum], every slider change restarting `panel`'s update timer (with a panel),
/// a label for a non-empty `labelText` whose mnemonic focuses the spin box, laid out by
/// `layoutControlRow` with label gap 0.
QLayout* VL_SpinXSliderRow(BaseControlsDlg* panel, QSpinBox* spinBox, XSlider* slider, int minimum,
    int maximum, int arrangement, const QString& labelText);

} // namespace VL
