#pragma once

#include <cstdint>
#include <cstring>

namespace VL {

/// A fixed-size binary identifier (presets, patterns and gradients use 16 bytes).
template <int N> struct TUid {
    uint8_t bytes[N] = {};

    bool isNull() const
    {
        for (uint8_t b : bytes)
            if (b != 0)
                return false;
        return true;
    }
    bool operator==(const TUid& other) const { return std::memcmp(bytes, other.bytes, N) == 0; }
    bool operator!=(const TUid& other) const { return !(*this == other); }
};

} // namespace VL
