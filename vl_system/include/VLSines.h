#pragma once
// Sines of many single-precision values at once, the same to the bit as the C library's
// std::sin(float) of each: pictures made from them stay those made one value at a time.

#include <cstdint>

namespace VL {

/// x[j] = std::sin(x[j]) for j = 0..count - 1. Where the processor has AVX2 and FMA and the C
/// library's sine agrees with the same steps done four values at a time (checked once, on
/// values that take each of its ways), eight values go at once; otherwise, and for values of
/// magnitude 120 or more, infinities and NaNs, one at a time through std::sin.
void VL_SinInPlace(float* x, int32_t count);

/// Whether VL_SinInPlace works eight values at a time on this machine.
bool VL_SinesVectorised();

} // namespace VL
