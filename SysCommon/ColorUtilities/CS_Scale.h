#pragma once
// Channel scales of the colour-space conversions that the general colour types leave out: the
// 32-bit casts (full scale 2^30), the clamps to each integer full scale, and the start-up of
// the colour-space tables.
//
// The clamp table and the 8-bit YCbCr multiplication tables are built by
// VL_InitColorSpaceTables, which the framework's start-up runs before any conversion. Every
// function that reads a table also builds it on first use, so calling a conversion earlier is
// still correct. Building is idempotent and thread-safe.

#include <cstdint>

namespace VL {

inline constexpr uint32_t VL_Full40000000 = 0x40000000u;

/// v * 2^-30.
constexpr double VL_Cast40000000toReal(uint32_t v) { return double(v) * (1.0 / 1073741824.0); }

/// trunc(x * 1073741824.9999) limited to 0..2^30; negative inputs and NaN give 0.
constexpr uint32_t VL_CastRealto40000000(double x)
{
    const double p = x * 1073741824.9999;
    if (!(p > 0.0))
        return 0;
    if (p >= double(VL_Full40000000))
        return VL_Full40000000;
    return static_cast<uint32_t>(static_cast<int64_t>(p));
}

/// Limits i to 0..255 through the clamp table (any int32 value is accepted).
uint8_t VL_ClampFF(int32_t i);
/// Limits i to 0..32768.
constexpr uint16_t VL_Clamp8000(int32_t i)
{
    return i < 0 ? 0 : (i > 0x8000 ? uint16_t(0x8000) : uint16_t(i));
}
/// Limits i to 0..2^30.
constexpr uint32_t VL_Clamp40000000(int64_t i)
{
    return i < 0 ? 0u : (i > int64_t(VL_Full40000000) ? VL_Full40000000 : uint32_t(i));
}

/// Builds the 512-entry clamp table: 128 zeros, 0..255, 128 entries of 255.
void initClampTable();
/// Builds the twelve 256-entry multiplication tables of the 8-bit YCbCr conversions.
void initYCbCrTables();
/// Builds every colour-space table; the start-up path calls it once.
void VL_InitColorSpaceTables();

} // namespace VL
