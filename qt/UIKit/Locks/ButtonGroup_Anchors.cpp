/*
 * Builds the anchor buttons in the constructor and connects each click straight to a signal of the
 * widget, with no slot or state in between. Both forms make their buttons through one helper. In
 * the block, the icon type and the three tables share one index in reading order, so an entry
 * moved in one table must move in the others too.
 */
#include "ButtonGroup_Anchors.h"

#include "AnchorIcons.h"
#include "GlyphInk.h"
#include "SegmentedButton.h"

#include <QBoxLayout>

namespace VL {

namespace {

    // Rows overlap by this much, so that their borders join.
    constexpr int kRowOverlap = 3;

    SegmentedButton* anchorButton(
        QWidget* parent, const QPixmap& icon, const QString& toolTip)
    {
        auto* button = new SegmentedButton(false, -1, parent);
        // A starting value: the block sets another position per cell, while the single button
        // keeps this one.
        button->setPosition(SegmentedButton::Left);
        button->setFixedSize(ButtonGroup_Anchors::kButtonSize);
        // A click on an anchor leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(icon);
        button->setIconSize(icon.size());
        button->setToolTip(toolTip);
        return button;
    }

} // namespace

ButtonGroup_Anchors::ButtonGroup_Anchors(
    QWidget* parent, bool centreOnly, const QString& centreToolTip)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (centreOnly) {
        auto* button = anchorButton(this, VL_CenterAnchorIcon(),
            centreToolTip.isEmpty() ? tr("Move center") : centreToolTip);
        layout->addWidget(button);
        connect(button, &SegmentedButton::clicked, this,
            &ButtonGroup_Anchors::buttonClicked_Center);
        // The callback redraws the icon for the given ink: an empty string selects the light
        // version, any other the dark one.
        VL_FollowGlyphInk(button,
            [button](const QString& ink) { button->setIcon(VL_CenterAnchorIcon(!ink.isEmpty())); });
        return;
    }

    // The row layouts set no spacing and inherit this 0, so the buttons also touch sideways.
    layout->setSpacing(0);
    const QString toolTips[] = { tr("Move top-left"), tr("Move top"), tr("Move top-right"),
        tr("Move left"), tr("Move center"), tr("Move right"), tr("Move bottom-left"),
        tr("Move bottom"), tr("Move bottom-right") };
    using Signal = void (ButtonGroup_Anchors::*)();
    constexpr Signal clickSignals[] = { &ButtonGroup_Anchors::buttonClicked_TopLeft,
        &ButtonGroup_Anchors::buttonClicked_Top, &ButtonGroup_Anchors::buttonClicked_TopRight,
        &ButtonGroup_Anchors::buttonClicked_Left, &ButtonGroup_Anchors::buttonClicked_Center,
        &ButtonGroup_Anchors::buttonClicked_Right,
        &ButtonGroup_Anchors::buttonClicked_BottomLeft,
        &ButtonGroup_Anchors::buttonClicked_Bottom,
        &ButtonGroup_Anchors::buttonClicked_BottomRight };
    // The block's corners round their outer corner in the style sheet.
    const SegmentedButton::SegmentPosition corners[] = { SegmentedButton::TopLeft,
        SegmentedButton::Left, SegmentedButton::TopRight, SegmentedButton::Left,
        SegmentedButton::Left, SegmentedButton::Left, SegmentedButton::BottomLeft,
        SegmentedButton::Left, SegmentedButton::BottomRight };

    QHBoxLayout* row = nullptr;
    for (int i = 0; i < 9; ++i) {
        // Indexes 0, 3 and 6 open a row; 2, 5 and 8 close it and hand it to the outer layout,
        // which then owns it.
        if (i % 3 == 0)
            row = new QHBoxLayout;
        auto* button = anchorButton(this, VL_AnchorIcon(i), toolTips[i]);
        button->setPosition(corners[i]);
        row->addWidget(button);
        connect(button, &SegmentedButton::clicked, this, clickSignals[i]);
        if (i % 3 == 2) {
            layout->addLayout(row);
            // Negative spacing pulls the next row up: with buttons 19 pixels high, it starts 16
            // below the previous one.
            layout->addSpacing(-kRowOverlap);
        }
    }
}

ButtonGroup_Anchors::~ButtonGroup_Anchors() = default;

} // namespace VL
