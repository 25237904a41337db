#pragma once
// A spin box and a slider whose own setValue slot sets the value without a signal, for
// values that come from code; a user's change still emits as usual. Called through the base
// class, setValue emits.

#include <QSlider>
#include <QSpinBox>

namespace VL {

/// GUI thread only.
class SilentSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit SilentSpinBox(QWidget* parent = nullptr);

public slots:
    void setValue(int value);
};

/// A colour channel's spin box, 0..255; its class name tells style sheets and casts apart.
class SpinBox255 : public SilentSpinBox {
    Q_OBJECT
public:
    explicit SpinBox255(QWidget* parent = nullptr);
};

/// GUI thread only.
class SilentSlider : public QSlider {
    Q_OBJECT
public:
    explicit SilentSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

public slots:
    void setValue(int value);
};

} // namespace VL
