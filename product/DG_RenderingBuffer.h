#pragma once
// The accumulation buffer of the curve-surface generator: one 32-bit count per output pixel.

#include "TArray2D.h"
#include "VLGeometry.h"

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

    /// How the counts start: at 0, or unset for a buffer that is cleared before anything adds
    /// to it or reads it (a rasterisation with `RasterParams::clear`). An unset buffer costs no
    /// time until its rows are cleared, where a zeroed one of a big image takes a while that
    /// nothing can cancel.
    enum class Counts { Zero, Unset };

    DG_RenderingBuffer(int32_t width, int32_t height, Counts counts = Counts::Zero);

    /// Spreads `value` bilinearly over the four pixels around (x, y), pixel centres at
    /// integer coordinates. Points with x < -1, x >= width, y < -1 or y >= height, and
    /// non-finite points or values, are dropped.
    void deposit(const TPoint2D<float>& point, float value);
    void deposit(float x, float y, float value);
    /// The same deposit clipped to the rows rowBegin..rowEnd - 1 (0 <= rowBegin <= rowEnd <=
    /// height): only the shares that fall in those rows are added. Threads that own disjoint row
    /// ranges deposit into one buffer this way without sharing a count; saturating additions of
    /// non-negative shares give the same counts in any order, so the clipped deposits of all ranges
    /// end as the whole ones would.
    void deposit(float x, float y, float value, int32_t rowBegin, int32_t rowEnd);
    /// Whether a deposit at y can add to a row in rowBegin..rowEnd - 1 (false for NaN).
    static bool reachesRows(float y, int32_t rowBegin, int32_t rowEnd)
    {
        return y >= float(rowBegin) - 1.0f && y < float(rowEnd);
    }

    /// Sets every count to 0.
    void clear();
    /// Sets the counts of rows rowBegin..rowEnd - 1 to 0.
    void clearRows(int32_t rowBegin, int32_t rowEnd);

private:
    static uint32_t saturatingSum(uint32_t count, uint32_t share)
    {
        return count >= kMaxCount - share ? kMaxCount : count + share;
    }
    static void addInside(uint32_t& count, float share)
    {
        // Shares below 1 (negative ones from rounding included) truncate to nothing.
        if (!(share >= 1.0f))
            return;
        count = saturatingSum(count, uint32_t(share));
    }
    void add(int32_t x, int32_t y, float share, int32_t rowBegin, int32_t rowEnd)
    {
        if (x >= 0 && y >= rowBegin && x < width() && y < rowEnd)
            addInside(at(y, x), share);
    }
};

// Inline: the rasteriser makes tens of millions of deposits per render.
inline void DG_RenderingBuffer::deposit(
    float x, float y, float value, int32_t rowBegin, int32_t rowEnd)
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
    if (ix >= 0 && iy >= rowBegin && ix + 1 < width() && iy + 1 < rowEnd) {
        uint32_t* row = rowPtr(iy) + ix;
        uint32_t* next = row + width();
        addInside(row[0], s00);
        addInside(next[0], s01);
        addInside(row[1], s10);
        addInside(next[1], h);
        return;
    }
    add(ix, iy, s00, rowBegin, rowEnd);
    add(ix, iy + 1, s01, rowBegin, rowEnd);
    add(ix + 1, iy, s10, rowBegin, rowEnd);
    add(ix + 1, iy + 1, h, rowBegin, rowEnd);
}

inline void DG_RenderingBuffer::deposit(float x, float y, float value)
{
    deposit(x, y, value, 0, height());
}

inline void DG_RenderingBuffer::deposit(const TPoint2D<float>& point, float value)
{
    deposit(point.x(), point.y(), value);
}

} // namespace VL
