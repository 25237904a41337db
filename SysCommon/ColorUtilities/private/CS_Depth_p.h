#pragma once
// Per-depth channel arithmetic shared by the colour-space kernels of this folder. Each kernel is
// written once over the channel type T and instantiated for uint8_t, uint16_t, uint32_t and
// double; TChannelDepth<T> supplies what differs between the depths.

#include "CS_Scale.h"
#include "VLColorTypes.h"

#include <cstdint>

namespace VL::cs {

template <typename T> struct TChannelDepth;

/// Integer depths: Wide holds products of two channels, Signed the fixed-point sums.
template <typename T, typename W, typename S, W Full> struct TIntegerDepth {
    using Wide = W;
    using Signed = S;
    static constexpr bool isReal = false;
    static constexpr T full = T(Full);
    /// The chroma offset: half the full scale, rounded up (128 at 8 bits).
    static constexpr T half = T((Full + 1) / 2);

    static constexpr bool isZero(T v) { return v == 0; }
    /// a * b / full, truncated.
    static constexpr T mul(T a, T b) { return T(W(a) * b / Full); }
    /// v * full / k, truncated; k is not 0.
    static constexpr T ratio(T v, T k) { return T(W(v) * Full / k); }
};

template <> struct TChannelDepth<uint8_t> : TIntegerDepth<uint8_t, uint32_t, int32_t, 255u> {
    static constexpr double toReal(uint8_t v) { return VL_CastFFtoReal(v); }
    static constexpr uint8_t fromReal(double x) { return VL_CastRealtoFF<uint8_t>(x); }
};

template <> struct TChannelDepth<uint16_t> : TIntegerDepth<uint16_t, uint32_t, int32_t, 0x8000u> {
    static constexpr double toReal(uint16_t v) { return VL_Cast8000toReal(v); }
    static constexpr uint16_t fromReal(double x) { return VL_CastRealto8000<uint16_t>(x); }
    static constexpr uint16_t clamp(int32_t v) { return VL_Clamp8000(v); }
};

template <>
struct TChannelDepth<uint32_t> : TIntegerDepth<uint32_t, uint64_t, int64_t, VL_Full40000000> {
    static constexpr double toReal(uint32_t v) { return VL_Cast40000000toReal(v); }
    static constexpr uint32_t fromReal(double x) { return VL_CastRealto40000000(x); }
    static constexpr uint32_t clamp(int64_t v) { return VL_Clamp40000000(v); }
};

/// Reals: channels 0..1, a spread below 1e-6 counts as none.
template <> struct TChannelDepth<double> {
    static constexpr bool isReal = true;
    static constexpr double full = 1.0;
    static constexpr double half = 0.5;

    static constexpr bool isZero(double v) { return v < 1e-6; }
    static constexpr double mul(double a, double b) { return a * b; }
    static constexpr double ratio(double v, double k) { return v / k; }
    static constexpr double toReal(double v) { return v; }
    static constexpr double fromReal(double x) { return x; }
};

/// The clamp table, built on first use: entry 128 + i is i limited to 0..255.
const uint8_t* clampTable();

/// VL_ClampFF with the table already fetched, for the per-pixel paths.
inline uint8_t clampFF(const uint8_t* table, int32_t i)
{
    const uint32_t index = uint32_t(i) + 128u; // wraps for i < -128: one range test
    if (index < 512u)
        return table[index];
    return i < 0 ? 0 : 255;
}

} // namespace VL::cs
