#pragma once
// Intensity ramps: the weight of a deposit by where its source lies in the grid, which fades
// the edge of the working area. u and v are grid coordinates (column, row) of a grid whose
// drawn part spans columns and rows 2..width - 3 (a margin of two samples on each side).
// Ramps are immutable after construction; any thread may call `weight`. The weights are
// inline: the rasteriser asks one for every deposit.

#include <cmath>

namespace VL {

namespace RampDetail {
    constexpr float kMargin = 2.0f;

    /// Smooth step from 0 at x = 0 to 1 at x = w.
    inline float smoothStep(float x, float w)
    {
        if (x < 0.0f)
            return 0.0f;
        if (x >= w)
            return 1.0f;
        const float t = x / w;
        return t * t * (3.0f - 2.0f * t);
    }
} // namespace RampDetail

/// The weight of one deposit.
class AbstractIntensityRamp {
public:
    virtual ~AbstractIntensityRamp() = default;
    /// `value` scaled by the ramp at the grid position (u, v).
    virtual float weight(float value, float u, float v) const = 0;
};

/// No fade: every deposit keeps its value.
class IdentityIntensityRamp final : public AbstractIntensityRamp {
public:
    float weight(float value, float u, float v) const override;
};

/// A square working area whose edges fade over `fuzzWidth` grid steps.
class SquareIntensityRamp final : public AbstractIntensityRamp {
public:
    SquareIntensityRamp(float fuzzWidth, float gridWidth, float gridHeight);
    float weight(float value, float u, float v) const override;

private:
    float m_fuzzWidth;
    float m_fuzzWidthAndMargin;
    float m_margin;
    float m_gridWidth;
    float m_gridHeight;
};

/// A circular working area, centred in the grid, whose rim fades over max(R / 200, fuzz
/// width) grid steps, R being the circle's radius.
class CircleIntensityRamp final : public AbstractIntensityRamp {
public:
    CircleIntensityRamp(float fuzzWidth, float gridWidth, float gridHeight);
    float weight(float value, float u, float v) const override;

    float fadeWidth() const { return m_fadeWidth; }
    float radius() const { return m_radius; }

private:
    float m_fadeWidth;
    float m_centreU;
    float m_centreV;
    float m_innerRadius;
    float m_radius;
    float m_innerRadius2;
    float m_radius2;
};

inline float IdentityIntensityRamp::weight(float value, float, float) const { return value; }

inline float SquareIntensityRamp::weight(float value, float u, float v) const
{
    using RampDetail::smoothStep;
    float r = value;
    if (u < m_fuzzWidthAndMargin)
        r *= smoothStep(u - m_margin, m_fuzzWidth);
    if (v < m_fuzzWidthAndMargin)
        r *= smoothStep(v - m_margin, m_fuzzWidth);
    if (u >= m_gridWidth - m_fuzzWidthAndMargin)
        r *= smoothStep(m_gridWidth - u - m_margin - 1.0f, m_fuzzWidth);
    if (v >= m_gridHeight - m_fuzzWidthAndMargin)
        r *= smoothStep(m_gridHeight - v - m_margin - 1.0f, m_fuzzWidth);
    return r;
}

inline float CircleIntensityRamp::weight(float value, float u, float v) const
{
    const float du = u - m_centreU;
    const float dv = v - m_centreV;
    const float d2 = du * du + dv * dv;
    if (d2 > m_radius2)
        return 0.0f;
    if (d2 <= m_innerRadius2)
        return value;
    return value * RampDetail::smoothStep(m_radius - std::sqrt(d2), m_fadeWidth);
}

} // namespace VL
