#pragma once

#include <cstdint>

namespace VL {

/// The string hash of the framework's identifiers (command identifiers, row-filter and
/// descriptor-variant keys). Bytes count as signed values (-128..127) so that a name gives
/// the same identifier on every platform, whatever the signedness of `char`.
constexpr uint32_t djb2(const char* text)
{
    uint32_t h = 5381;
    for (; *text != '\0'; ++text)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text)));
    return h;
}

} // namespace VL
