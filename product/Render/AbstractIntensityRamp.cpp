/*
 * Works out once the radii and thresholds that the ramps' inline `weight` functions read for each
 * deposit.
 */
#include "AbstractIntensityRamp.h"

#include <cmath>

namespace VL {

SquareIntensityRamp::SquareIntensityRamp(float fuzzWidth, float gridWidth, float gridHeight)
    : m_fuzzWidth(fuzzWidth)
    , m_fuzzWidthAndMargin(fuzzWidth + RampDetail::kMargin)
    , m_margin(RampDetail::kMargin)
    , m_gridWidth(gridWidth)
    , m_gridHeight(gridHeight)
{
}

CircleIntensityRamp::CircleIntensityRamp(float fuzzWidth, float gridWidth, float gridHeight)
    : m_centreU((gridWidth - 1.0f) / 2.0f)
    , m_centreV((gridHeight - 1.0f) / 2.0f)
    , m_radius(std::fmax(gridWidth - 1.0f, gridHeight - 1.0f) / 2.0f - RampDetail::kMargin)
{
    // A square grid of side 205 has radius 100, so even zero fuzz fades over 0.5.
    m_fadeWidth = std::fmax(m_radius / 200.0f, fuzzWidth);
    m_innerRadius = m_radius - m_fadeWidth;
    // Squared radii spare `weight` the root outside the rim.
    m_innerRadius2 = m_innerRadius * m_innerRadius;
    m_radius2 = m_radius * m_radius;
}

} // namespace VL
