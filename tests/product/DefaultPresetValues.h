#pragma once
// The values of the built-in default preset ("underwater"), as a command context holds them
// after reading it; shared by the product's tests and benchmarks.

#include "MasterParams.h"

namespace VL::Test {

inline MasterParams underwater()
{
    MasterParams p;
    p.generator.balanceX = 0.5;
    p.generator.balanceY = 0.03;
    p.generator.bending = 0.95;
    p.generator.curve1.signal = { 2.61, 2.28, -0.541052, 2.87979 };
    p.generator.curve1.skew = -0.2;
    p.generator.curve1.spread = 0.635;
    p.generator.curve2.signal = { 0.35, 10, 1.93732, -2.67035 };
    p.generator.curve2.skew = -1;
    p.generator.curve2.spread = 0.4;
    p.rendering.scale = 1.48;
    p.rendering.intensity = 100;
    p.rendering.backgroundColor = TRgba<unsigned int>(0, 0, 139, 255);
    p.rendering.curveColor = TRgba<unsigned int>(100, 149, 237, 255);
    p.rendering.colorBoost = 0.65;
    p.rendering.colorizeBackground = true;
    p.rendering.transparentBackground = false;
    p.rendering.proportions = 0;
    p.workingArea.areaShape = 0;
    p.workingArea.edgeFuzziness = 0.6;
    return p;
}

} // namespace VL::Test
