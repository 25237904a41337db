#pragma once
// A view of the rows of an RGB image in memory, the generator's stand-in for a bitmap in its
// pixel loops: base address, stride, size, channel depth and channel layout.

#include <cstddef>
#include <cstdint>

namespace VL {

/// Rows of RGB pixels of 8 or 16 bits per channel, with or without alpha. Red comes first in
/// memory when `redFirst` (mode 2), blue first otherwise (mode 3); alpha follows the colours
/// when `trailingAlpha`, else precedes them. Does not own the pixels.
template <typename Byte> struct TOXImageView {
    Byte* bits = nullptr;
    ptrdiff_t stride = 0; ///< bytes from one row to the next
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitDepth = 8; ///< 8 or 16
    bool redFirst = true;
    bool hasAlpha = false;
    bool trailingAlpha = true;

    TOXImageView() = default;
    /// A read-only view of a writable one.
    template <typename Other>
    TOXImageView(const TOXImageView<Other>& o)
        : bits(o.bits)
        , stride(o.stride)
        , width(o.width)
        , height(o.height)
        , bitDepth(o.bitDepth)
        , redFirst(o.redFirst)
        , hasAlpha(o.hasAlpha)
        , trailingAlpha(o.trailingAlpha)
    {
    }

    int32_t channels() const { return hasAlpha ? 4 : 3; }
    bool isValid() const
    {
        return bits != nullptr && width > 0 && height > 0 && (bitDepth == 8 || bitDepth == 16);
    }
    bool sameLayout(const TOXImageView<const uint8_t>& o) const
    {
        return width == o.width && height == o.height && bitDepth == o.bitDepth
            && redFirst == o.redFirst && hasAlpha == o.hasAlpha && trailingAlpha == o.trailingAlpha;
    }
    template <typename T> T* row(int32_t y) const
    {
        return reinterpret_cast<T*>(bits + ptrdiff_t(y) * stride);
    }
};

using OXImageView = TOXImageView<uint8_t>;
using OXConstImageView = TOXImageView<const uint8_t>;

} // namespace VL
