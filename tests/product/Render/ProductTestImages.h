#pragma once
// Small images for the generator's tests, and the recording progress callbacks.

#include "OXImageView.h"
#include "TestProgress.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace VL {

/// An RGB image in a byte vector, rows padded so that stride mistakes show.
struct TestImage {
    static constexpr int kPadding = 6;

    TestImage(int width, int height, int bitDepth, bool redFirst, bool hasAlpha,
        bool trailingAlpha = true)
        : width(width)
        , height(height)
        , bitDepth(bitDepth)
        , redFirst(redFirst)
        , hasAlpha(hasAlpha)
        , trailingAlpha(trailingAlpha)
        , stride(width * channels() * (bitDepth / 8) + kPadding)
        , bytes(size_t(stride) * size_t(height), 0xEE)
    {
    }

    int channels() const { return hasAlpha ? 4 : 3; }

    OXImageView view()
    {
        OXImageView v;
        v.bits = bytes.data();
        v.stride = stride;
        v.width = width;
        v.height = height;
        v.bitDepth = bitDepth;
        v.redFirst = redFirst;
        v.hasAlpha = hasAlpha;
        v.trailingAlpha = trailingAlpha;
        return v;
    }

    /// Sample c (memory order) of pixel (x, y).
    uint32_t sample(int x, int y, int c) const
    {
        const uint8_t* p = bytes.data() + size_t(y) * size_t(stride);
        const int i = x * channels() + c;
        if (bitDepth == 8)
            return p[i];
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    }

    void setSample(int x, int y, int c, uint32_t value)
    {
        uint8_t* p = bytes.data() + size_t(y) * size_t(stride);
        const int i = x * channels() + c;
        if (bitDepth == 8) {
            p[i] = uint8_t(value);
            return;
        }
        const uint16_t v = uint16_t(value);
        std::memcpy(p + 2 * i, &v, 2);
    }

    /// Every sample from f(x, y, c), c in memory order.
    template <typename F> void fillWith(F f)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels(); ++c)
                    setSample(x, y, c, uint32_t(f(x, y, c)));
    }

    void copyFrom(const TestImage& other) { bytes = other.bytes; }

    int width;
    int height;
    int bitDepth;
    bool redFirst;
    bool hasAlpha;
    bool trailingAlpha;
    int stride;
    std::vector<uint8_t> bytes;
};

} // namespace VL
