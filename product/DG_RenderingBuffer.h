#pragma once
// The accumulation buffer of the curve-surface generator: one 32-bit count per output pixel.

#include "TArray2D.h"
#include "VLGeometry.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace VL {

/// Counts that the rasteriser adds light to and the conversion turns into colour. Counts
/// saturate at 4294967295 and never wrap. Owned by one render job or one render-cache entry;
/// the owner serialises access. A buffer whose block could not be allocated is not valid.
class DG_RenderingBuffer : public TArray2D<uint32_t> {
public:
    static constexpr uint32_t kMaxCount = 4294967295u;
    /// Deposits are cut to this value before they are shared out.
    static constexpr float kMaxDeposit = 16777215.0f;

    /// Every count starts at 0.
    DG_RenderingBuffer(int32_t width, int32_t height);

    /// Spreads `value` bilinearly over the four pixels around (x, y), pixel centres at
    /// integer coordinates. Points with x < -1, x >= width, y < -1 or y >= height, and
    /// non-finite points or values, are dropped.
    void deposit(const TPoint2D<float>& point, float value);
    void deposit(float x, float y, float value);
    /// The same deposit for threads that share the buffer: each share is added atomically.
    /// Saturating additions of non-negative shares give the same counts in any order, so
    /// concurrent deposits end as serial ones would.
    void depositShared(float x, float y, float value);

    /// Sets every count to 0.
    void clear();

private:
    static uint32_t saturatingSum(uint32_t count, uint32_t share)
    {
        return count >= kMaxCount - share ? kMaxCount : count + share;
    }
    /// Adds a share to a count inside the buffer by plain or by atomic addition.
    struct PlainAdd {
        static void add(uint32_t& count, uint32_t share) { count = saturatingSum(count, share); }
    };
    struct AtomicAdd {
        static void add(uint32_t& count, uint32_t share)
        {
            std::atomic_ref<uint32_t> shared(count);
            uint32_t seen = shared.load(std::memory_order_relaxed);
            while (!shared.compare_exchange_weak(
                seen, saturatingSum(seen, share), std::memory_order_relaxed)) { }
        }
    };
    template <typename Add> static void addInside(uint32_t& count, float share)
    {
        // Shares below 1 (negative ones from rounding included) truncate to nothing.
        if (!(share >= 1.0f))
            return;
        Add::add(count, uint32_t(share));
    }
    template <typename Add> void add(int32_t x, int32_t y, float share)
    {
        if (x >= 0 && y >= 0 && x < width() && y < height())
            addInside<Add>(at(y, x), share);
    }
    template <typename Add> void depositWith(float x, float y, float value);
};

// Inline: the rasteriser makes tens of millions of deposits per render.
template <typename Add> inline void DG_RenderingBuffer::depositWith(float x, float y, float value)
{
    // Written so that NaN coordinates fail the test; infinities fall outside the range.
    if (!(x >= -1.0f && x < float(width()) && y >= -1.0f && y < float(height())))
        return;
    if (value != value)
        return;
    const float v = value < kMaxDeposit ? value : kMaxDeposit;

    const float x0 = std::floor(x);
    const float y0 = std::floor(y);
    const float fy = y - y0;
    const float a = (x - x0) * v;
    const float b = fy * v;
    const float h = a * fy;
    const int32_t ix = int32_t(x0);
    const int32_t iy = int32_t(y0);
    // Only the first share is rounded; the others are truncated.
    const float s00 = v - a - b + h + 0.5f;
    const float s01 = b - h;
    const float s10 = a - h;
    if (ix >= 0 && iy >= 0 && ix + 1 < width() && iy + 1 < height()) {
        uint32_t* row = rowPtr(iy) + ix;
        uint32_t* next = rowPtr(iy + 1) + ix;
        addInside<Add>(row[0], s00);
        addInside<Add>(next[0], s01);
        addInside<Add>(row[1], s10);
        addInside<Add>(next[1], h);
        return;
    }
    add<Add>(ix, iy, s00);
    add<Add>(ix, iy + 1, s01);
    add<Add>(ix + 1, iy, s10);
    add<Add>(ix + 1, iy + 1, h);
}

inline void DG_RenderingBuffer::deposit(float x, float y, float value)
{
    depositWith<PlainAdd>(x, y, value);
}

inline void DG_RenderingBuffer::depositShared(float x, float y, float value)
{
    depositWith<AtomicAdd>(x, y, value);
}

inline void DG_RenderingBuffer::deposit(const TPoint2D<float>& point, float value)
{
    deposit(point.x(), point.y(), value);
}

} // namespace VL
