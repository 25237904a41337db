#pragma once

#include "SpinBoxHolder.h"

#include <QWidget>

#include <memory>

class QAbstractSlider;
class QDoubleSpinBox;
class QSpinBox;

namespace VL {

class PopupSliderCombo;

/// The kit's numeric entry: a spin box (integer or real, fixed by the constructor) with a
/// narrow arrow to its right that opens a pop-up slider. Changes made in either half are
/// merged and reported once, on the next pass of the event loop, as `valueChanged(int)` in
/// integer mode or `valueChanged(double)` in real mode; a change still unreported when the
/// user leaves the field (Tab, Return, a click elsewhere) is reported then, so that what
/// follows in the same pass (OK, a panel's write-back) sees it. In real mode a slider position p
/// stands for p x the spin box's single step. An outside slider (the buddy, not owned) can
/// be tied to it both ways. GUI thread only.
class SpinBoxCombo : public QWidget, public SpinBoxHolder {
    Q_OBJECT
    Q_INTERFACES(VL::SpinBoxHolder)
public:
    /// Integer mode.
    SpinBoxCombo(QWidget* parent, int minimum, int maximum);
    /// Real mode: the single step is at least one unit of the last decimal (decimals below
    /// 0 count as 0).
    SpinBoxCombo(QWidget* parent, double minimum, double maximum, int decimals,
        double singleStep, bool accelerated);
    ~SpinBoxCombo() override;

    /// 0 in real mode.
    int value() const override;
    /// 0 in integer mode.
    double doubleValue() const override;
    /// The inner spin boxes; the one of the other mode is null.
    QSpinBox* spinBox() const override;
    QDoubleSpinBox* doubleSpinBox() const override;
    PopupSliderCombo* popup() const;
    QAbstractSlider* buddySlider() const;

    void setSuffix(const QString& suffix);
    /// The spin box's minimum width becomes `width` - 12.
    void setSpinMinimumWidth(int width);
    /// Width of the pop-up and its slider; ignored unless positive.
    void setSliderLength(int length);
    /// Real mode only: the pop-up slider covers `range` slider units around the value, one
    /// position per unit of the last decimal.
    void setFineTuning(double range);
    /// Ties `slider` to the spin box both ways, in slider units; a second buddy detaches the
    /// first, null is ignored.
    void setBuddySlider(QAbstractSlider* slider);

signals:
    void valueChanged(int value);
    void valueChanged(double value);

public slots:
    /// Integer mode only; the pop-up follows silently.
    void setValue(int value) override;
    /// Real mode only; the pop-up follows silently.
    void setValue(double value) override;
    void updateComboSlider();
    void resetTimer();
    void doUpdate();
    void updateDoubleSpin(int position);
    void updateDoubleSpin(double position);
    void updateBuddySlider();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    void build(double minimum, double maximum);
    /// Sets the real spin box, giving the focus back to the widget that had it.
    void setDoubleSpin(double value);
};

} // namespace VL
