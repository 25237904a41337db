#pragma once
// Image buttons: tool buttons whose normal, hover, pressed and disabled looks are the images
// ":/images/" + name and its three variants, and icon buttons appended to a container's row.
//
// An image that cannot be loaded counts as 0 x 0 and shows nothing, without a message. A
// container whose layout is not a box layout refuses buttons: the functions that make the
// button delete it again and answer null.

#include <QKeySequence>
#include <QString>

class QAbstractButton;
class QBoxLayout;
class QFrame;
class QToolButton;
class QWidget;

namespace VL {

/// The names of an image's variants, made at its first dot: "a.b.png" gives "a_hover.b.png",
/// "a_pressed.b.png" and "a_disabled.b.png". A name without a dot gets the suffix alone.
struct ImageVariantNames {
    QString hover;
    QString pressed;
    QString disabled;
};
ImageVariantNames VL_ImageVariantNames(const QString& imageName);

/// A new image button under `parent`, in no layout.
QToolButton* VL_CreateImageToolButton(QWidget* parent, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable, bool checkedOffset);

/// Auto-raise, the checkable flag, tool tip, shortcut, a fixed size and the image style sheet
/// of `imageName` and its variants. Answers `button`.
QToolButton* VL_SetupImageToolButton(QToolButton* button, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable, bool checkedOffset);

/// The button's icon size becomes the normal image's size and its style sheet shows the four
/// images at their own sizes; the pressed state, and with `checkedOffset` the checked state,
/// moves the image down by 1.5 pixels.
void VL_SetImageButtonStyleSheet(QToolButton* button, const QString& normal, const QString& hover,
    const QString& pressed, const QString& disabled, bool checkedOffset);

/// How many image style sheets `VL_SetImageButtonStyleSheet` has set since the program started.
int VL_ImageButtonSheetsSet();

/// The image style sheet of `imageName` in the ink of the button's ground (its "_dark" copy
/// on a light ground), set now and again whenever that ink changes.
void VL_InkImageButtonStyleSheet(QToolButton* button, const QString& imageName, bool checkedOffset);

/// A new image button under `parent`, in no layout, whose sheet follows the ink of its ground
/// (`VL_InkImageButtonStyleSheet`): the sheet is set once for the ground it starts on, not
/// first in the drawn ink and again in the ground's.
QToolButton* VL_CreateInkImageToolButton(QWidget* parent, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable, bool checkedOffset);

/// A new icon button under `parent`, appended to its row (`VL_AddIconButton`); null when
/// refused.
QToolButton* VL_TryCreateImageToolButton(QWidget* parent, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable);

/// Appends `button`, in a column that starts 1 pixel lower, to the container's box layout (a
/// new horizontal one when it has none). The icon is ":/images/" + `imageName` at its own
/// size; an empty name sets no icon. False when the container's layout is not a box layout.
bool VL_AddIconButton(QWidget* container, QAbstractButton* button, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable);

/// `VL_AddIconButton` without an icon, then the image style sheet of `imageName`.
bool VL_SetupHeaderImageButton(QFrame* container, QToolButton* button, const QString& imageName,
    const QString& toolTip, const QKeySequence& shortcut, bool checkable, bool checkedOffset);

/// A horizontal line for `Qt::Horizontal` (1), a vertical one otherwise, appended to
/// `layout` between two spacings of `spacing` pixels; the layout's widget owns it.
QFrame* VL_AddSeparatorLine(int orientation, QBoxLayout* layout, int spacing);

} // namespace VL
