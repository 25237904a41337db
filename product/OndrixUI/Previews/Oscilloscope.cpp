/*
 * Paints a Lissajous figure in layers, each over the last: graticule, curve, then a translucent
 * glass gradient with the border. `updateControl` only stores the signal and requests a repaint;
 * `paintEvent` derives everything else from those four members and the current contents size, so
 * nothing cached can go stale after a resize. `drawingRect` fixes the geometry, `amplitudes`
 * scales the sines to it, and `segmentsPerUnit` sets the parameter step from the numerically
 * integrated curve length.
 */
#include "Oscilloscope.h"

#include "CurvePreviewColors.h"
#include "VLIntegral.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace VL {

namespace {

    constexpr double kPi = 3.14159265358979323846;
    constexpr double kIntegralEps = 0.001;
    /// Pixels of the figure's length per segment.
    constexpr double kPixelsPerSegment = 8.0;

    /// The largest even number below `side`, and never below 0.
    double evenBelow(int side) { return std::max(0, side % 2 == 0 ? side - 2 : side - 1); }

    // Works outward from the centre and mirrors each line, so the pattern stays symmetric at any
    // size. Ticks come every 5 pixels and full lines every 25; the strict comparison keeps lines
    // off the rectangle's edges.
    void drawGraticule(QPainter& painter, const QRectF& r)
    {
        const double cx = r.x() + r.width() / 2.0;
        const double cy = r.y() + r.height() / 2.0;
        for (double d = cy; d > r.y(); d -= 5.0) {
            painter.drawLine(QLineF(cx - 2.0, d, cx + 2.0, d));
            painter.drawLine(QLineF(cx - 2.0, 2.0 * cy - d, cx + 2.0, 2.0 * cy - d));
        }
        for (double d = cx; d > r.x(); d -= 5.0) {
            painter.drawLine(QLineF(d, cy - 2.0, d, cy + 2.0));
            painter.drawLine(QLineF(2.0 * cx - d, cy - 2.0, 2.0 * cx - d, cy + 2.0));
        }
        for (double d = cy; d > r.y(); d -= 25.0) {
            painter.drawLine(QLineF(r.left(), d, r.right(), d));
            painter.drawLine(QLineF(r.left(), 2.0 * cy - d, r.right(), 2.0 * cy - d));
        }
        for (double d = cx; d > r.x(); d -= 25.0) {
            painter.drawLine(QLineF(d, r.top(), d, r.bottom()));
            painter.drawLine(QLineF(2.0 * cx - d, r.top(), 2.0 * cx - d, r.bottom()));
        }
    }

    /// Half the drawing rectangle's sides less a border of 6 % of the shorter side on each.
    QPointF amplitudes(const QRectF& r)
    {
        const double shorter = std::min(r.width(), r.height());
        // For a 98 x 98 rectangle, 6 % truncates to 5, the border is 10 and both amplitudes are
        // 44.
        const double border = 2.0 * std::trunc(shorter * 6.0 / 100.0);
        return QPointF((r.width() - border) / 2.0, (r.height() - border) / 2.0);
    }

} // namespace

Oscilloscope::Oscilloscope(QWidget* parent)
    : QFrame(parent)
{
    VL_RegisterOXMetaTypes();
}

Oscilloscope::~Oscilloscope() = default;

QRectF Oscilloscope::drawingRect() const
{
    const QRect c = contentsRect();
    // A contents width of 100 at left 0 gives a side of 98 and a centre at 49.5, so lines stepped
    // by whole pixels stay on pixel centres.
    return QRectF(c.left() + 0.5, c.top() + 0.5, evenBelow(c.width()), evenBelow(c.height()));
}

double Oscilloscope::segmentsPerUnit() const
{
    const QPointF a = amplitudes(drawingRect());
    const double length = Fn::TFindIntegral(
        __LissajousSubintegral { m_frequencyX, m_frequencyY }, 0.0, 2.0 * kPi, kIntegralEps);
    // With both frequencies 1 the length is about 5.657; an amplitude of 44 then gives trunc(31.1)
    // = 31.
    const double segments = std::trunc(length * std::max(a.x(), a.y()) / kPixelsPerSegment);
    // Counted in doubles, so that no length or size overflows an integer; a count that is not
    // a number or below one segment draws nothing.
    if (!(segments >= 1.0))
        return 0.0;
    // The cap bounds one paint to about 51,500 lines, 8192 times 2 pi.
    return std::min(segments, kMaxSegmentsPerUnit);
}

void Oscilloscope::updateControl(VL::Lissajous1dParams params)
{
    m_frequencyX = params.signal.frequencyX;
    m_frequencyY = params.signal.frequencyY;
    m_phaseX = params.signal.phaseX;
    m_phaseY = params.signal.phaseY;
    update();
}

void Oscilloscope::paintEvent(QPaintEvent* event)
{
    const QRectF r = drawingRect();
    const CurvePreviewColors colors = VL_CurvePreviewColors(this, false);
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setBrush(colors.fill);
    painter.setPen(colors.grid);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawGraticule(painter, r);

    painter.setPen(colors.signal);
    const double perUnit = segmentsPerUnit();
    // Also guards the division by `perUnit` below.
    if (perUnit > 0.0) {
        const QPointF a = amplitudes(r);
        const double cx = r.x() + r.width() / 2.0;
        const double cy = r.y() + r.height() / 2.0;
        // Y is subtracted because widget coordinates grow downwards.
        auto point = [&](double t) {
            return QPointF(cx + a.x() * std::sin(m_frequencyX * t + m_phaseX),
                cy - a.y() * std::sin(m_frequencyY * t + m_phaseY));
        };
        // Stepped by index, so that the last point does not depend on summed rounding errors.
        QPointF previous = point(-kPi);
        // The end test is on t, so the last point lies at pi or less than one step before it.
        for (double i = 1.0;; i += 1.0) {
            const double t = -kPi + i / perUnit;
            if (t > kPi)
                break;
            const QPointF next = point(t);
            painter.drawLine(QLineF(previous, next));
            previous = next;
        }
    }

    QLinearGradient glass(r.topLeft(), QPointF(r.x(), r.y() + r.height()));
    glass.setColorAt(0.0, QColor(175, 175, 175, 183));
    glass.setColorAt(0.03, QColor(120, 120, 120, 203));
    glass.setColorAt(0.45, QColor(88, 88, 88, 183));
    // Nearly touching the stop at 0.45, this one makes a sharp edge across the glass instead of a
    // smooth blend.
    glass.setColorAt(0.451, QColor(72, 72, 72, 128));
    glass.setColorAt(0.73, QColor(48, 48, 48, 153));
    glass.setColorAt(1.0, QColor(70, 78, 78, 128));
    painter.setBrush(glass);
    painter.setPen(colors.border);
    painter.drawRoundedRect(r, 3.0, 3.0, Qt::AbsoluteSize);
}

} // namespace VL
