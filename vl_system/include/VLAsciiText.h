#pragma once
// ASCII case folding for the name and key lookups of parameters and settings. Bytes outside
// A..Z compare as they are, so names in any other encoding match only exactly.

#include <string_view>

namespace VL {

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline bool asciiEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace VL
