#pragma once

#include "VLFrame.h"

#include <QKeySequence>

class QHBoxLayout;
class QToolButton;

namespace VL {

/// The frame of a panel header: a `Header` frame holding a row of image buttons.
class HeaderFrame : public VLFrame {
    Q_OBJECT

public:
    explicit HeaderFrame(QWidget* parent = nullptr);

    /// Installs a horizontal box layout (margin 0, spacing 0) and returns it. A frame that
    /// already has one returns it; a frame with a layout of another kind returns null.
    QHBoxLayout* createLayout();

    /// A new image button appended to the frame's row (a layout is made when there is none);
    /// null, and nothing added, when the frame's layout is not a box layout.
    QToolButton* addImageButton(const QString& imageName, const QString& toolTip,
        const QKeySequence& shortcut, bool checkable, bool checkedOffset);
};

} // namespace VL
