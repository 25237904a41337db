/*
 * Builds the button row of a panel header and leaves the button's look and placing to
 * `VL_SetupHeaderImageButton`. Call `createLayout` before adding buttons to get a row without
 * margins or spacing; a row made on demand keeps the default ones.
 */
#include "HeaderFrame.h"

#include "ImageButtons.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace VL {

HeaderFrame::HeaderFrame(QWidget* parent)
    : VLFrame(parent)
{
    setFrameType(Header);
}

QHBoxLayout* HeaderFrame::createLayout()
{
    if (layout())
        return qobject_cast<QHBoxLayout*>(layout());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

QToolButton* HeaderFrame::addImageButton(const QString& imageName, const QString& toolTip,
    const QKeySequence& shortcut, bool checkable, bool checkedOffset)
{
    auto* button = new QToolButton(this);
    if (!VL_SetupHeaderImageButton(
            this, button, imageName, toolTip, shortcut, checkable, checkedOffset)) {
        // The button is already a child of the frame and would otherwise stay there outside the
        // layout.
        delete button;
        return nullptr;
    }
    return button;
}

} // namespace VL
