#pragma once

#include "IconComboBox.h"

#include <memory>

namespace VL {

class SilentSlider;

/// The arrow of a `SpinBoxCombo`: an icon combo without its icon whose pop-up holds a
/// horizontal slider. In normal mode a slider position is a value; in fine-tuning mode the
/// slider spans a small range around the last value set, in steps of `fineStep`, and the
/// handle sits where that value is (in the middle, or measured from the end it is near).
/// Opened by a press on the arrow, the pop-up puts the handle under the cursor so that the
/// held button drags it at once. GUI thread only.
class PopupSliderCombo : public IconComboBox {
    Q_OBJECT
public:
    PopupSliderCombo(QWidget* parent, int minimum, int maximum);
    ~PopupSliderCombo() override;

    SilentSlider* slider() const;
    /// The slider value when the pop-up last opened.
    int valueAtShow() const;
    int sliderLength() const;
    /// Width of the slider and of the pop-up; ignored unless positive.
    void setSliderLength(int length);

    bool isFineMode() const;
    double fineRange() const;
    double fineStep() const;
    double baseValue() const;
    double basePosition() const;

    /// Closes the pop-up; the slider spans `range` / `step` positions of `step` each.
    void setFineTuning(double range, double step);
    /// Closes the pop-up; the slider spans the construction range again.
    void setNormalMode();
    /// In fine mode the value at the slider's position, else the position itself.
    double fineValue() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void valueChanged(int position);
    void valueChanged(double value);

public slots:
    /// Silent.
    void setValue(int value);
    /// Silent; in fine mode the handle goes where the value sits in the fine range.
    void setValue(double value);
    void showDropDown() override;
    void onValueChanged(int position);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    /// A new palette (a new application sheet) may change the arrow's ink.
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    bool fineActive() const;
    /// The arrow's sheet for the mode, in the ink of the combo's ground.
    void styleArrow();
    /// Sends the slider a press at its handle's centre, with the cursor moved there.
    void grabHandle();
    /// Hands a mouse move or release that reached the pop-up outside the slider on to it.
    void forwardToSlider(QMouseEvent* event);
};

} // namespace VL
