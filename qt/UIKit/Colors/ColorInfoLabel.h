#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;

namespace VL {

class ColorPickerCombo;

/// A read-out of a colour: "R:", "G:", "B:" with their values on tinted pairs in one row (a
/// fourth pair is kept hidden), and "Hex / Html:" with the "#RRGGBB" form below. It follows
/// an attached picker. GUI thread only.
class ColorInfoLabel : public QWidget {
    Q_OBJECT
public:
    ColorInfoLabel(const QColor& color, int spec, QWidget* parent = nullptr);

    /// Ignored when null; otherwise the label shows the picker's colour now and on every
    /// change.
    void setColorPicker(ColorPickerCombo* picker);
    /// Shows the colour converted to `spec` (a `QColor::Spec`); a spec of 0 changes nothing.
    void setColor(const QColor& color, int spec);

    QLabel* nameLabel(int i) const { return m_names[i]; }
    QLabel* valueLabel(int i) const { return m_values[i]; }

public slots:
    void onColorChanged();

protected:
    /// The pairs' widths again, in the fonts the sheets have given them by now.
    void showEvent(QShowEvent* event) override;

private:
    /// Each pair as wide as its widest text ("G:", "255") in its label's font: a fixed width,
    /// so that the row stays put as the values change, and nothing clipped.
    void fitPairWidths();

    std::array<QLabel*, 5> m_names {};
    std::array<QLabel*, 5> m_values {};
    QPointer<ColorPickerCombo> m_picker;
};

} // namespace VL
