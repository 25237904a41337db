#pragma once
// Arithmetic of the spin-box combos' sliders, apart from the widgets. A real value v sits at
// the slider position v / step; positions are whole numbers, truncated towards zero.

namespace VL {

/// trunc(q), except that a quotient within 1e-9 of a whole number counts as that number:
/// 0.7 / 0.1 gives 6.999..., which is position 7, not 6.
int VL_TruncQuotient(double q);

/// Rounds half away from zero (2.5 gives 3, -2.5 gives -3).
int VL_RoundHalfAway(double x);

/// The fine-tuning slider's position (not truncated) that stands for the value `v`, with the
/// slider running 0..`sliderMaximum` in steps of `fineStep` around `v`: in the middle when
/// the value is far enough from both ends of `minimum`..`maximum`, else measured from the
/// end it is near.
double VL_FineBasePosition(
    double v, double minimum, double maximum, int sliderMaximum, double fineStep);

/// The x of a horizontal slider's handle centre for `value`, with the groove inset by
/// `margin` at both ends of `width`. An empty range puts it at the margin.
int VL_SliderHandleX(int value, int minimum, int maximum, int width, int margin);

} // namespace VL
