/*
 * Scales a deposit's value by its grid position: unchanged, faded along four straight edges, or
 * faded towards a circular rim. Both fading ramps share one margin and one smooth step. Their
 * sizes are set at construction, and weighing only reads them.
 */
#include "AbstractIntensityRamp.h"

#include <cmath>

namespace VL {

namespace {
    constexpr float kMargin = 2.0f;

    /// Smooth step from 0 at x = 0 to 1 at x = w.
    float smoothStep(float x, float w)
    {
        // A width of 0 gives a hard step without a division: x is then below 0 or at least w.
        if (x < 0.0f)
            return 0.0f;
        if (x >= w)
            return 1.0f;
        const float t = x / w;
        return t * t * (3.0f - 2.0f * t);
    }
}

float IdentityIntensityRamp::weight(float value, float, float) const { return value; }

SquareIntensityRamp::SquareIntensityRamp(float fuzzWidth, float gridWidth, float gridHeight)
    : m_fuzzWidth(fuzzWidth)
    , m_fuzzWidthAndMargin(fuzzWidth + kMargin)
    , m_margin(kMargin)
    , m_gridWidth(gridWidth)
    , m_gridHeight(gridHeight)
{
}

float SquareIntensityRamp::weight(float value, float u, float v) const
{
    float r = value;
    if (u < m_fuzzWidthAndMargin)
        r *= smoothStep(u - m_margin, m_fuzzWidth);
    if (v < m_fuzzWidthAndMargin)
        r *= smoothStep(v - m_margin, m_fuzzWidth);
    // The extra 1 mirrors the near side: with width 105 and fuzz 4, u = 4 and u = 100 both give
    // smoothStep(2, 4) = 0.5.
    if (u >= m_gridWidth - m_fuzzWidthAndMargin)
        r *= smoothStep(m_gridWidth - u - m_margin - 1.0f, m_fuzzWidth);
    if (v >= m_gridHeight - m_fuzzWidthAndMargin)
        r *= smoothStep(m_gridHeight - v - m_margin - 1.0f, m_fuzzWidth);
    return r;
}

CircleIntensityRamp::CircleIntensityRamp(float fuzzWidth, float gridWidth, float gridHeight)
    : m_centreU((gridWidth - 1.0f) / 2.0f)
    , m_centreV((gridHeight - 1.0f) / 2.0f)
    , m_radius(std::fmax(gridWidth - 1.0f, gridHeight - 1.0f) / 2.0f - kMargin)
{
    m_fadeWidth = std::fmax(m_radius / 200.0f, fuzzWidth);
    m_innerRadius = m_radius - m_fadeWidth;
    m_innerRadius2 = m_innerRadius * m_innerRadius;
    m_radius2 = m_radius * m_radius;
}

float CircleIntensityRamp::weight(float value, float u, float v) const
{
    const float du = u - m_centreU;
    const float dv = v - m_centreV;
    const float d2 = du * du + dv * dv;
    if (d2 > m_radius2)
        return 0.0f;
    // Squared distances settle both cases, so only rim points need the root.
    if (d2 <= m_innerRadius2)
        return value;
    return value * smoothStep(m_radius - std::sqrt(d2), m_fadeWidth);
}

} // namespace VL
