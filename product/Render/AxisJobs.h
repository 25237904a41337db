#pragma once
// The inputs of the samplers, one per image axis. Each job evaluates its axis function f at
// the grid parameters (s, t) in single precision and knows the bounds lo..hi of f, which the
// sampler maps onto the image's extent. Plain values.
//
// `values` gives f along a row of the grid, the same to the bit as `value` at each point: the
// same operations in the same order, the arithmetic of the whole row side by side (which the
// compiler vectorises) and the sines several at a time where the machine allows.

#include "CurveSignal.h"
#include "VLSines.h"

#include <cmath>
#include <cstdint>

namespace VL {

/// One axis of one curve in radians: f = sin(s_coef * s + phase + t_coef * t).
struct AxisVector {
    float phase = 0.0f;
    float s = 0.0f;
    float t = 0.0f;

    float value(float ps, float pt) const { return std::sin(s * ps + phase + t * pt); }
    /// f at (ps[j], pt) into out[j], j = 0..count - 1; `scratch` is not used.
    void values(const float* ps, float pt, float* out, float*, int32_t count) const
    {
        const float rowPart = t * pt;
        for (int32_t j = 0; j < count; ++j)
            out[j] = s * ps[j] + phase + rowPart;
        VL_SinInPlace(out, count);
    }
    float lo() const { return -1.0f; }
    float hi() const { return 1.0f; }
};

/// The flat function a * s + b * t + c.
struct PlaneVector {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;

    float value(float ps, float pt) const { return a * ps + b * pt + c; }
    /// The plane's values at (0, 0) and (1, 1), the corners its extremes lie on.
    float p0() const { return c; }
    float p1() const { return a + b + c; }
};

/// A curve blended with the plane.
struct BentAxisJob {
    AxisVector axis;
    PlaneVector plane;
    float curveWeight = 1.0f;
    float planeWeight = 0.0f;

    float value(float ps, float pt) const
    {
        return curveWeight * axis.value(ps, pt) + planeWeight * plane.value(ps, pt);
    }
    /// f at (ps[j], pt) into out[j], j = 0..count - 1; `scratch` is not used.
    void values(const float* ps, float pt, float* out, float*, int32_t count) const
    {
        axis.values(ps, pt, out, nullptr, count);
        for (int32_t j = 0; j < count; ++j)
            out[j] = curveWeight * out[j] + planeWeight * plane.value(ps[j], pt);
    }
    float lo() const { return planeWeight * std::fmin(plane.p0(), plane.p1()) - curveWeight; }
    float hi() const { return planeWeight * std::fmax(plane.p0(), plane.p1()) + curveWeight; }
};

/// The same axis of two curves, mixed by two weights.
struct MixedAxisJob {
    AxisVector axis1;
    AxisVector axis2;
    float weight1 = 1.0f;
    float weight2 = 0.0f;

    float value(float ps, float pt) const
    {
        return weight1 * axis1.value(ps, pt) + weight2 * axis2.value(ps, pt);
    }
    /// f at (ps[j], pt) into out[j], j = 0..count - 1, with count floats of `scratch`.
    void values(const float* ps, float pt, float* out, float* scratch, int32_t count) const
    {
        axis1.values(ps, pt, out, nullptr, count);
        axis2.values(ps, pt, scratch, nullptr, count);
        for (int32_t j = 0; j < count; ++j)
            out[j] = weight1 * out[j] + weight2 * scratch[j];
    }
    float lo() const { return -(weight1 + weight2); }
    float hi() const { return weight1 + weight2; }
};

/// Two mixed curves blended with the plane.
struct MixedBentAxisJob {
    MixedAxisJob mixed;
    PlaneVector plane;
    float mixWeight = 1.0f;
    float planeWeight = 0.0f;

    float value(float ps, float pt) const
    {
        return mixWeight * mixed.value(ps, pt) + planeWeight * plane.value(ps, pt);
    }
    /// f at (ps[j], pt) into out[j], j = 0..count - 1, with count floats of `scratch`.
    void values(const float* ps, float pt, float* out, float* scratch, int32_t count) const
    {
        mixed.values(ps, pt, out, scratch, count);
        for (int32_t j = 0; j < count; ++j)
            out[j] = mixWeight * out[j] + planeWeight * plane.value(ps[j], pt);
    }
    float lo() const
    {
        return -mixWeight * (mixed.weight1 + mixed.weight2)
            + planeWeight * std::fmin(plane.p0(), plane.p1());
    }
    float hi() const
    {
        return mixWeight * (mixed.weight1 + mixed.weight2)
            + planeWeight * std::fmax(plane.p0(), plane.p1());
    }
};

/// The x axis of a curve signal in radians (each degree value times pi / 180).
AxisVector axisVectorX(const CurveSignal& signal);
/// The y axis of a curve signal in radians.
AxisVector axisVectorY(const CurveSignal& signal);

} // namespace VL
