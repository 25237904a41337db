#pragma once
// The curve panel's view of one curve's signal: the Lissajous figure of its two sines over a
// graticule, under a glass overlay.

#include "OXMetaTypes.h"

#include <QFrame>

#include <cmath>

namespace VL {

/// The integrand of a Lissajous figure's length: the speed of the point
/// (sin(fx t), sin(fy t)) at t. The phases do not change the length of a full period.
struct __LissajousSubintegral {
    double frequencyX;
    double frequencyY;

    double operator()(double t) const
    {
        const double vx = frequencyX * std::cos(frequencyX * t);
        const double vy = frequencyY * std::cos(frequencyY * t);
        return std::sqrt(vx * vx + vy * vy);
    }
};

/// Draws the figure finer the longer it is: about one segment per 8 pixels of its length, at
/// most `kMaxSegmentsPerUnit` per unit of the curve's parameter. A figure whose length is not
/// finite, or too short for one segment, is not drawn. GUI thread only.
class Oscilloscope : public QFrame {
    Q_OBJECT

public:
    static constexpr double kMaxSegmentsPerUnit = 8192.0;

    explicit Oscilloscope(QWidget* parent = nullptr);
    ~Oscilloscope() override;

    /// The rectangle the graticule, the figure and the glass fill: the contents rectangle
    /// moved by half a pixel, its sides cut to the largest even number below them.
    QRectF drawingRect() const;
    /// Segments per unit of the curve's parameter for the current signal and size; 0 when
    /// nothing is drawn.
    double segmentsPerUnit() const;

public slots:
    /// Takes the signal's frequencies and phases (radians) and repaints.
    void updateControl(VL::Lissajous1dParams params);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_frequencyX = 0.0;
    double m_frequencyY = 0.0;
    double m_phaseX = 0.0;
    double m_phaseY = 0.0;
};

} // namespace VL
