#pragma once
// Small images and a recording progress callback for the generator's tests.

#include "OXImageView.h"
#include "OXProgress.h"

#include <atomic>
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

/// Records ranges and steps; answers a cancel from step `cancelAfter` on (never when < 0).
class RecordingProgress : public OXProgress {
public:
    void start(int32_t total) override { starts.push_back(total); }
    int32_t progressRelative(int32_t delta) override
    {
        steps += delta;
        return cancelAfter >= 0 && steps >= cancelAfter ? 1 : 0;
    }

    std::vector<int32_t> starts;
    int32_t steps = 0;
    int32_t cancelAfter = -1;
};

/// Records like `RecordingProgress` and also shows a cancel request to the loops' polls: once
/// `request` has been called, or from the `requestAfterPolls`-th call of `cancelRequested` on
/// (counted over every thread; never when < 0). While the request shows, every report takes
/// it: it answers the cancel and counts in `taken`. Only `cancelRequested` is thread-safe.
class PollingProgress : public RecordingProgress {
public:
    bool cancelRequested() const override
    {
        const int32_t polls = m_polls.fetch_add(1);
        if (requestAfterPolls >= 0 && polls >= requestAfterPolls)
            m_requested.store(true);
        return m_requested.load();
    }
    int32_t progressRelative(int32_t delta) override
    {
        if (!m_requested.load())
            return RecordingProgress::progressRelative(delta);
        ++taken;
        return 1;
    }
    void request() { m_requested.store(true); }
    /// Shows the request from the `polls`-th poll after this call on.
    void requestAfterMorePolls(int32_t polls) { requestAfterPolls = m_polls.load() + polls; }

    std::atomic<int32_t> requestAfterPolls { -1 };
    int32_t taken = 0;

private:
    mutable std::atomic<int32_t> m_polls { 0 };
    mutable std::atomic<bool> m_requested { false };
};

} // namespace VL
