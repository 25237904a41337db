/*
 * Builds setting rows from nested box layouts. One internal builder picks the arrangement and
 * returns both the outer layout and the horizontal one with the value box; layoutControlRow()
 * hands out the first, and createSpinSliderRow() also uses the second for its trailing text. The
 * latter wires spin box, slider and panel together before it sets the range, so a value moved by
 * the range already travels along those connections.
 */
#include "ControlRows.h"

#include "BaseControlsDlg.h"

#include <QAbstractSlider>
#include <QBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QString>
#include <QWidget>

namespace VL {

namespace {

    /// The layouts of a row: the outer one, and the horizontal one that holds the value box.
    struct RowLayouts {
        QBoxLayout* outer;
        // The same object as `outer` in arrangements 2 and 3, a child of it in the others.
        QHBoxLayout* valueRow;
    };

    QHBoxLayout* newRowLayout()
    {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        return row;
    }

    QVBoxLayout* newColumnLayout()
    {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        return column;
    }

    // Skips the absent parts of a row, since a box layout warns about a null widget.
    void addWidget(QBoxLayout* layout, QWidget* widget)
    {
        if (widget)
            layout->addWidget(widget);
    }

    RowLayouts buildControlRow(
        QWidget* label, QWidget* valueWidget, QWidget* slider, int arrangement, int labelGap)
    {
        // A label gap of 8 gives 6 px; the 0 that createSpinSliderRow() passes gives -2.
        const int gap = labelGap - 2;
        QHBoxLayout* row = newRowLayout();
        // Handled before the column is made: this arrangement needs none, and an unused layout
        // without a parent would never be deleted.
        if (arrangement == 3) {
            addWidget(row, label);
            if (slider) {
                slider->setMinimumWidth(110);
                row->addWidget(slider);
            }
            addWidget(row, valueWidget);
            return { row, row };
        }
        QVBoxLayout* column = newColumnLayout();
        switch (arrangement) {
        case 1:
            addWidget(row, label);
            row->addStretch(1);
            addWidget(row, valueWidget);
            column->addLayout(row);
            column->addSpacing(gap);
            addWidget(column, slider);
            return { column, row };
        case 2:
            if (label) {
                column->addWidget(label);
                column->addSpacing(gap);
            }
            addWidget(column, slider);
            // Here the column goes into the row, not the row into the column, so the value box
            // stands beside label and slider together.
            row->addLayout(column);
            addWidget(row, valueWidget);
            return { row, row };
        default:
            if (label) {
                column->addWidget(label);
                column->addSpacing(gap);
            }
            addWidget(row, slider);
            addWidget(row, valueWidget);
            column->addLayout(row);
            return { column, row };
        }
    }

} // namespace

void highlightWidget(QWidget* widget, int mode)
{
    if (!widget)
        return;
    // The leading dot in mode 2's selector matches plain QWidget objects but not subclasses, so
    // labels and sliders inside keep their own background. That mode replaces a style sheet set on
    // the widget earlier.
    if (mode == 1)
        widget->setObjectName(QStringLiteral("highlightedWidget"));
    else if (mode == 2)
        widget->setStyleSheet(QStringLiteral(
            ".QWidget { background-color: rgba(255, 255, 255, 10%); background-image: none; }"));
    // Only a layout already set gets the margin, so the widget must have its layout before this
    // call.
    if (QLayout* layout = widget->layout())
        layout->setContentsMargins(2, 2, 2, 2);
}

QLayout* layoutControlRow(
    QWidget* label, QWidget* valueWidget, QWidget* slider, int arrangement, int labelGap)
{
    return buildControlRow(label, valueWidget, slider, arrangement, labelGap).outer;
}

QLayout* createSpinSliderRow(BaseControlsDlg* panel, QSpinBox* spinBox, QAbstractSlider* slider,
    int minimum, int maximum, int arrangement, const QString& labelText, const QString& prefix,
    const QString& trailingText)
{
    QLabel* label = nullptr;
    if (!labelText.isEmpty()) {
        label = new QLabel(labelText);
        label->setBuddy(spinBox);
    }
    // The two connections do not loop, because setting an unchanged value emits nothing: 7 typed
    // in the box moves the slider to 7, which sets the box to 7 again and ends there.
    if (spinBox && slider) {
        QObject::connect(spinBox, &QSpinBox::valueChanged, slider, &QAbstractSlider::setValue);
        QObject::connect(slider, &QAbstractSlider::valueChanged, spinBox, &QSpinBox::setValue);
    }
    // The panel listens to the slider alone; a number typed in the box reaches it through the
    // slider.
    if (panel && slider)
        QObject::connect(
            slider, &QAbstractSlider::valueChanged, panel, &BaseControlsDlg::resetTimer);
    // Both value widgets share one range; the kit's own sliders take it as any QAbstractSlider.
    if (spinBox)
        spinBox->setRange(minimum, maximum);
    // A range that excludes the current value moves it and emits: two widgets at 0 given 10 to 50
    // go to 10, which also starts the panel's timer.
    if (slider)
        slider->setRange(minimum, maximum);
    if (spinBox && !prefix.isEmpty())
        spinBox->setPrefix(prefix);
    const RowLayouts row = buildControlRow(label, spinBox, slider, arrangement, 0);
    // The vertical arrangements put a trailing text after the value box of their inner row.
    if (!trailingText.isEmpty())
        row.valueRow->addWidget(new QLabel(trailingText));
    return row.outer;
}

} // namespace VL
