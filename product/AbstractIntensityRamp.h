#pragma once
// Intensity ramps: the weight of a deposit by where its source lies in the grid, which fades
// the edge of the working area. u and v are grid coordinates (column, row) of a grid whose
// drawn part spans columns and rows 2..width - 3 (a margin of two samples on each side).
// Ramps are immutable after construction; any thread may call `weight`.

namespace VL {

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

} // namespace VL
