#pragma once
// Layout pieces of the product's panels: boxes without margins, the horizontal rule, and the
// row the kit's builders cannot make, a spin box tied to one of the kit's composite sliders
// (`XSlider` and its subclasses are widgets, not QAbstractSliders). Layouts and widgets are
// made without a parent, for the caller's layout to take.

#include <QList>

class QFrame;
class QHBoxLayout;
class QLayout;
class QScrollArea;
class QSpinBox;
class QString;
class QVBoxLayout;

namespace VL {

class BaseControlsDlg;
class GroupWidget;
class XSlider;

/// A horizontal box without margins; a negative `spacing` keeps the style's.
QHBoxLayout* VL_PanelRow(int spacing = -1);
/// A vertical box with `margin` on every side.
QVBoxLayout* VL_PanelColumn(int spacing, int margin = 0);
/// A horizontal line that takes the whole width it is given.
QFrame* VL_HorizontalLine();

/// As `createSpinSliderRow`: the spin box and the slider tied both ways over
/// [minimum, maximum], every slider change restarting `panel`'s update timer (with a panel),
/// a label for a non-empty `labelText` whose mnemonic focuses the spin box, laid out by
/// `layoutControlRow` with label gap 0.
QLayout* VL_SpinXSliderRow(BaseControlsDlg* panel, QSpinBox* spinBox, XSlider* slider, int minimum,
    int maximum, int arrangement, const QString& labelText);

/// While `area`'s vertical scroll bar shows, the content frames of `groups` (inside the area)
/// give up their side margins: the bar takes their room, and what the area scrolls keeps the
/// width it has without the bar, whole beside it. The top and bottom margins stay, so that
/// the content's height, and with it the need for the bar, does not change.
void VL_SideMarginsGiveWayToVerticalBar(QScrollArea* area, const QList<GroupWidget*>& groups);

} // namespace VL
