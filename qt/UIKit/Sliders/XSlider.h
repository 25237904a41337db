#pragma once

#include "SliderHolder.h"

#include <QWidget>

#include <memory>

class QSlider;

namespace VL {

/// A widget around one inner `QSlider` whose six signals it relays, so that the inner slider
/// can be replaced (by a zoom slider, say) without breaking the connections made to this
/// widget. The binding reads and writes the inner slider. GUI thread only.
class XSlider : public QWidget, public SliderHolder {
    Q_OBJECT
    Q_INTERFACES(VL::SliderHolder)

public:
    /// Starts with a new horizontal inner slider.
    explicit XSlider(QWidget* parent = nullptr);
    ~XSlider() override;

    QSlider* slider() const override;

    /// Deletes the current inner slider and adopts `slider` (re-parented here), or a new
    /// horizontal one when it is null. Giving the current inner slider changes nothing.
    virtual void setSlider(QSlider* slider);
    virtual void setMinimum(int minimum);
    virtual void setMaximum(int maximum);
    virtual void setRange(int minimum, int maximum);

public slots:
    void setValue(int value);
    void setOrientation(Qt::Orientation orientation);

signals:
    void valueChanged(int value);
    void sliderPressed();
    void sliderMoved(int value);
    void sliderReleased();
    void rangeChanged(int minimum, int maximum);
    void actionTriggered(int action);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace VL
