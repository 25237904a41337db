#pragma once
// The axis jobs the command chooses for the built-in default preset ("underwater"): both
// curves mixed by the balances and bent towards the plane. Shared by the product's benchmarks.

#include "AxisJobs.h"
#include "BufferRenderer.h"
#include "CurveSignal.h"
#include "DefaultPresetValues.h"

namespace VL::Test {

struct DefaultJobs {
    DefaultJobs()
    {
        const GeneratorParams& g = params.generator;
        const CurveSignal s1 = curveSurfaceSignal(g.curve1);
        const CurveSignal s2 = curveSurfaceSignal(g.curve2);
        const float bend = float(g.bending);
        const float plane = float(1.0 - g.bending);
        x = { { axisVectorX(s1), axisVectorX(s2), float(1.0 - g.balanceX), float(g.balanceX) },
            { 2.0f, 0.0f, -1.0f }, bend, plane };
        y = { { axisVectorY(s1), axisVectorY(s2), float(1.0 - g.balanceY), float(g.balanceY) },
            { 0.0f, 2.0f, -1.0f }, bend, plane };
    }
    /// The conversion's colours from the preset's rendering values.
    RenderColors colors() const
    {
        const RenderingParams& rp = params.rendering;
        RenderColors c;
        c.colorBoost = float(rp.colorBoost);
        c.background = rp.backgroundColor;
        c.curve = rp.curveColor;
        c.useSource = !rp.colorizeBackground;
        c.transparent = rp.transparentBackground;
        return c;
    }
    MasterParams params = underwater();
    MixedBentAxisJob x;
    MixedBentAxisJob y;
};

} // namespace VL::Test
