#pragma once
// Helpers that build the rows of settings panels: a label, a value box and a slider in one of
// four arrangements, and the highlighted background of a group of rows. Rows are layouts
// without a parent; they take their widgets when they are set on a widget or added to
// another layout. GUI thread only.

class QAbstractSlider;
class QLayout;
class QSpinBox;
class QString;
class QWidget;

namespace VL {

class BaseControlsDlg;

/// Mode 1 names the widget "highlightedWidget" (the framework's style sheet gives it a faint
/// grid with rounded corners); mode 2 gives it a faint white background of its own; other
/// modes change neither. In every mode the margin of the widget's layout becomes 2 px. A
/// null widget is left alone.
void highlightWidget(QWidget* widget, int mode);

/// Lays out a row and answers its outer layout. `label` may be null; the gap after a label
/// is `labelGap` - 2 pixels (negative pulls the rows together). Arrangements:
/// 1: vertical, [label, stretch, valueWidget] above the gap and the slider (gap also without
///    a label);
/// 2: horizontal, [a column (label, gap, slider), valueWidget];
/// 3: horizontal, [label, slider, valueWidget], the slider at least 110 px wide;
/// any other: vertical, label and gap (with a label) above [slider, valueWidget].
QLayout* layoutControlRow(
    QWidget* label, QWidget* valueWidget, QWidget* slider, int arrangement, int labelGap);

/// A row of a spin box tied both ways to a slider over [minimum, maximum], laid out by
/// `layoutControlRow` with label gap 0. A non-empty `labelText` makes a label whose mnemonic
/// focuses the spin box; a non-empty `prefix` goes before the spin box's value and a
/// non-empty `trailingText` becomes a label after the row's value box. With a panel, every
/// slider change restarts the panel's update timer.
QLayout* createSpinSliderRow(BaseControlsDlg* panel, QSpinBox* spinBox, QAbstractSlider* slider,
    int minimum, int maximum, int arrangement, const QString& labelText, const QString& prefix,
    const QString& trailingText);

} // namespace VL
