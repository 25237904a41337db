#pragma once
// The position hash behind the noise generators: a pure function of column, row and seed, so
// that every tile, preview and repeated run of an image gets the same noise at a pixel.

#include <cstdint>

namespace VL {

/// `value` times `factor` in 32-bit wrap-around arithmetic (a seed or row term).
inline int32_t VL_NoiseTerm(int32_t value, uint32_t factor)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) * factor);
}

/// The hashed word of column `x` with the row and seed terms (row x 31337, seed x 1013);
/// unsigned arithmetic keeps the wrap-around defined.
inline uint32_t VL_NoiseHash(int32_t x, int32_t rowTerm, int32_t seedTerm)
{
    uint32_t h = static_cast<uint32_t>(x) * 1619u + static_cast<uint32_t>(rowTerm)
        + static_cast<uint32_t>(seedTerm);
    h &= 0x7FFFFFFFu;
    h ^= h >> 13;
    return h * (h * h * 60493u + 19990303u);
}

} // namespace VL
