#pragma once

#include <QWidget>

namespace VL {

/// A 3 x 3 block of tiny anchor buttons (top-left to bottom-right), each with a drawn anchor
/// icon and a signal of its own; or, in the centre-only form, a single centre button. The
/// buttons are children reached only through the signals. GUI thread only.
class ButtonGroup_Anchors : public QWidget {
    Q_OBJECT
public:
    /// Every anchor button's fixed size; the icons are 12 x 12.
    static constexpr QSize kButtonSize { 15, 19 };

    /// An empty `centreToolTip` gives the centre button the tool tip "Move center".
    ButtonGroup_Anchors(
        QWidget* parent = nullptr, bool centreOnly = false, const QString& centreToolTip = {});
    ~ButtonGroup_Anchors() override;

signals:
    void buttonClicked_TopLeft();
    void buttonClicked_Top();
    void buttonClicked_TopRight();
    void buttonClicked_Left();
    void buttonClicked_Center();
    void buttonClicked_Right();
    void buttonClicked_BottomLeft();
    void buttonClicked_Bottom();
    void buttonClicked_BottomRight();
};

} // namespace VL
