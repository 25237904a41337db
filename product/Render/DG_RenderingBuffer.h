#pragma once
// The accumulation buffer of the curve-surface generator: one 32-bit count per output pixel.

#include "TArray2D.h"
#include "VLGeometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    class BandWriter;

    /// Sets every count to 0.
    void clear();
    /// Sets the counts of rows rowBegin..rowEnd - 1 to 0.
    void clearRows(int32_t rowBegin, int32_t rowEnd);
    /// Adds `counts`, (rowEnd - rowBegin) rows of this buffer's width, to the rows
    /// rowBegin..rowEnd - 1 (0 <= rowBegin <= rowEnd <= height), saturating.
    void addRows(const uint32_t* counts, int32_t rowBegin, int32_t rowEnd);
    /// Adds the `n` counts `counts` to `into`, saturating.
    static void addCounts(uint32_t* into, const uint32_t* counts, size_t n);

private:
    static uint32_t saturatingSum(uint32_t count, uint32_t share)
    {
        return count >= kMaxCount - share ? kMaxCount : count + share;
    }
    /// A share as the count it adds: shares below 1 (negative ones from rounding included)
    /// truncate to nothing.
    static uint32_t countOf(float share) { return share >= 1.0f ? uint32_t(share) : 0u; }
    static void addInside(uint32_t& count, float share)
    {
        if (!(share >= 1.0f))
            return;
        count = saturatingSum(count, uint32_t(share));
    }

    /// A deposit's top-left pixel and its shares of the pixels (column, row) 00, 01, 10, 11.
    struct Shares {
        int32_t ix;
        int32_t iy;
        float s00;
        float s01;
        float s10;
        float s11;
        /// Whether all four pixels lie in the rows rowBegin..rowEnd - 1 of a buffer this wide.
        bool inside(int32_t width, int32_t rowBegin, int32_t rowEnd) const;
    };
    /// floor(x) for x in -1..2^31: the truncation, one less where it lies above x. (At -0 it
    /// gives +0, which changes no share's count.)
    static float floorFrom(float x)
    {
        const float t = float(int32_t(x));
        return t > x ? t - 1.0f : t;
    }
    /// The shares of a deposit into a buffer `width` x `height`; false for one that is dropped.
    static bool sharesOf(float x, float y, float value, float width, float height, Shares& shares);
    /// Adds each share whose pixel lies in the rows rowBegin..rowEnd - 1 to the counts of rows
    /// `width` wide that begin with row `origin` at `rows`.
    static void addClipped(const Shares& shares, uint32_t* rows, int32_t origin, ptrdiff_t width,
        int32_t rowBegin, int32_t rowEnd);
};

/// Deposits into the rows rowBegin..rowEnd - 1 of a buffer exactly as
/// `DG_RenderingBuffer::deposit(x, y, value, rowBegin, rowEnd)` does, but the additions of a
/// deposit whose four pixels lie inside those rows are put off by a few deposits: its two
/// cache lines are asked for at once and added to once they have come in, while the next
/// deposits are worked out. Since saturating additions of non-negative counts give the same
/// sums in any order, the counts end as the immediate deposits would leave them once
/// `flush` (or the destructor) has added what is pending. One thread per writer; writers of
/// disjoint rows may share a buffer.
///
/// A writer can add its counts to stand-in rows instead: a block of counts that stands for the
/// buffer's rows from `origin` on, which `addRows` adds to the buffer later. Two threads can
/// then splat into the same rows, each into a block of its own.
class DG_RenderingBuffer::BandWriter {
public:
    BandWriter(DG_RenderingBuffer& buffer, int32_t rowBegin, int32_t rowEnd)
        : BandWriter(buffer, rowBegin, rowEnd, buffer.data(), 0)
    {
    }
    /// Adds the counts of the rows rowBegin..rowEnd - 1 to `standIn`, rows of the buffer's
    /// width for its rows origin..rowEnd - 1 (origin <= rowBegin).
    BandWriter(DG_RenderingBuffer& buffer, int32_t rowBegin, int32_t rowEnd, uint32_t* standIn,
        int32_t origin)
        : m_data(standIn)
        , m_origin(origin)
        , m_width(buffer.width())
        , m_rowBegin(rowBegin)
        , m_rowEnd(rowEnd)
        , m_widthLimit(float(buffer.width()))
        , m_heightLimit(float(buffer.height()))
    {
        reset();
    }
    BandWriter(const BandWriter&) = delete;
    BandWriter& operator=(const BandWriter&) = delete;
    ~BandWriter() { flush(); }

    void deposit(float x, float y, float value);
    /// Four deposits, x[i], y[i] and value[i] for i = 0..3: the counts end as four calls of
    /// `deposit` leave them. The shares are worked out side by side in the lanes of vectors,
    /// each lane with the operations of one deposit in their order.
    __attribute__((always_inline)) void deposit4(
        const float x[4], const float y[4], const float value[4]);
    /// Adds every pending deposit.
    void flush()
    {
        for (Pending& p : m_queue)
            add(p);
        reset();
    }

private:
    /// Deposits in flight: enough to cover a fetch from memory.
    static constexpr uint32_t kDepth = 8;
    /// A deposit's counts for its top-left pixel and the one right of it, then the two below.
    /// Empty places add nothing to a scratch pair of counts of their own.
    struct Pending {
        uint32_t* row;
        uint32_t* next;
        alignas(16) uint32_t counts[4];
    };

    /// Puts off the addition of four counts (top-left, right, below, below right) at
    /// row[0], row[1], row[width], row[width + 1] of the buffer, and adds the oldest pending.
    Pending& take(int32_t ix, int32_t iy)
    {
        Pending& slot = m_queue[m_next];
        m_next = (m_next + 1) % kDepth;
        add(slot);
        uint32_t* row = m_data + ptrdiff_t(iy - m_origin) * m_width + ix;
        uint32_t* next = row + m_width;
        __builtin_prefetch(row, 1);
        __builtin_prefetch(next, 1);
        slot.row = row;
        slot.next = next;
        return slot;
    }

    void reset()
    {
        for (Pending& p : m_queue) {
            p.row = m_scratch;
            p.next = m_scratch;
            for (uint32_t& c : p.counts)
                c = 0;
        }
    }
    static void add(const Pending& p)
    {
#if defined(__SSE2__)
        // Unsigned sums that wrap are replaced by kMaxCount (all bits set): the sums saturate.
        const __m128i counts
            = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.row)),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.next)));
        const __m128i sum
            = _mm_add_epi32(counts, _mm_load_si128(reinterpret_cast<const __m128i*>(p.counts)));
        const __m128i sign = _mm_set1_epi32(int32_t(0x80000000u));
        const __m128i wrapped
            = _mm_cmpgt_epi32(_mm_xor_si128(counts, sign), _mm_xor_si128(sum, sign));
        const __m128i result = _mm_or_si128(sum, wrapped);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p.row), result);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p.next), _mm_unpackhi_epi64(result, result));
#else
        const auto sum = [](uint32_t count, uint32_t add) {
            const uint32_t s = count + add;
            return s < count ? kMaxCount : s;
        };
        p.row[0] = sum(p.row[0], p.counts[0]);
        p.row[1] = sum(p.row[1], p.counts[1]);
        p.next[0] = sum(p.next[0], p.counts[2]);
        p.next[1] = sum(p.next[1], p.counts[3]);
#endif
    }

    void addClipped(const Shares& s)
    {
        DG_RenderingBuffer::addClipped(s, m_data, m_origin, m_width, m_rowBegin, m_rowEnd);
    }
    /// The counts of row `m_origin`: the buffer's own or a stand-in's.
    uint32_t* m_data;
    int32_t m_origin;
    ptrdiff_t m_width;
    int32_t m_rowBegin;
    int32_t m_rowEnd;
    /// The buffer's width and height as the bounds of a deposit's point.
    float m_widthLimit;
    float m_heightLimit;
    Pending m_queue[kDepth];
    uint32_t m_next = 0;
    uint32_t m_scratch[2] = { 0, 0 };
};

// Inline: the rasteriser makes tens of millions of deposits per render.
inline bool DG_RenderingBuffer::sharesOf(
    float x, float y, float value, float width, float height, Shares& s)
{
    // Written so that NaN coordinates fail the test; infinities fall outside the range.
    if (!(x >= -1.0f && x < width && y >= -1.0f && y < height))
        return false;
    if (value != value)
        return false;
    const float v = value < kMaxDeposit ? value : kMaxDeposit;

    const float x0 = floorFrom(x);
    const float y0 = floorFrom(y);
    const float fy = y - y0;
    const float a = (x - x0) * v;
    const float b = fy * v;
    const float h = a * fy;
    s.ix = int32_t(x0);
    s.iy = int32_t(y0);
    // Only the first share is rounded; the others are truncated.
    s.s00 = v - a - b + h + 0.5f;
    s.s01 = b - h;
    s.s10 = a - h;
    s.s11 = h;
    return true;
}

inline bool DG_RenderingBuffer::Shares::inside(
    int32_t width, int32_t rowBegin, int32_t rowEnd) const
{
    return ix >= 0 && iy >= rowBegin && ix + 1 < width && iy + 1 < rowEnd;
}

inline void DG_RenderingBuffer::addClipped(const Shares& s, uint32_t* rows, int32_t origin,
    ptrdiff_t width, int32_t rowBegin, int32_t rowEnd)
{
    const auto add = [&](int32_t x, int32_t y, float share) {
        if (x >= 0 && y >= rowBegin && x < width && y < rowEnd)
            addInside(rows[ptrdiff_t(y - origin) * width + x], share);
    };
    add(s.ix, s.iy, s.s00);
    add(s.ix, s.iy + 1, s.s01);
    add(s.ix + 1, s.iy, s.s10);
    add(s.ix + 1, s.iy + 1, s.s11);
}

inline void DG_RenderingBuffer::deposit(
    float x, float y, float value, int32_t rowBegin, int32_t rowEnd)
{
    Shares s;
    if (!sharesOf(x, y, value, float(width()), float(height()), s))
        return;
    if (s.inside(width(), rowBegin, rowEnd)) {
        uint32_t* row = rowPtr(s.iy) + s.ix;
        uint32_t* next = row + width();
        addInside(row[0], s.s00);
        addInside(next[0], s.s01);
        addInside(row[1], s.s10);
        addInside(next[1], s.s11);
        return;
    }
    addClipped(s, data(), 0, width(), rowBegin, rowEnd);
}

inline void DG_RenderingBuffer::BandWriter::deposit(float x, float y, float value)
{
    Shares s;
    if (!sharesOf(x, y, value, m_widthLimit, m_heightLimit, s))
        return;
    if (!s.inside(int32_t(m_width), m_rowBegin, m_rowEnd)) {
        addClipped(s);
        return;
    }
    Pending& slot = take(s.ix, s.iy);
#if defined(__SSE2__)
    // Shares stay below 2^24, so a signed conversion truncates them as an unsigned one.
    const __m128 shares = _mm_setr_ps(s.s00, s.s10, s.s01, s.s11);
    const __m128 counted = _mm_cmpge_ps(shares, _mm_set1_ps(1.0f));
    _mm_store_si128(reinterpret_cast<__m128i*>(slot.counts),
        _mm_and_si128(_mm_cvttps_epi32(shares), _mm_castps_si128(counted)));
#else
    slot.counts[0] = countOf(s.s00);
    slot.counts[1] = countOf(s.s10);
    slot.counts[2] = countOf(s.s01);
    slot.counts[3] = countOf(s.s11);
#endif
}

inline void DG_RenderingBuffer::BandWriter::deposit4(
    const float x[4], const float y[4], const float value[4])
{
#if defined(__SSE2__)
    const __m128 px = _mm_loadu_ps(x);
    const __m128 py = _mm_loadu_ps(y);
    const __m128 pv = _mm_loadu_ps(value);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    // sharesOf, lane by lane: the deposits kept, then their shares.
    const __m128 kept = _mm_and_ps(
        _mm_and_ps(
            _mm_and_ps(_mm_cmpge_ps(px, minusOne), _mm_cmplt_ps(px, _mm_set1_ps(m_widthLimit))),
            _mm_and_ps(_mm_cmpge_ps(py, minusOne), _mm_cmplt_ps(py, _mm_set1_ps(m_heightLimit)))),
        _mm_cmpord_ps(pv, pv));
    const int keptLanes = _mm_movemask_ps(kept);
    if (keptLanes == 0)
        return;
    // value < kMaxDeposit ? value : kMaxDeposit.
    const __m128 v = _mm_min_ps(pv, _mm_set1_ps(kMaxDeposit));
    // floorFrom: the truncation, one less where it lies above.
    const auto floorFrom = [&](__m128 p) {
        const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(p));
        return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, p), one));
    };
    const __m128 x0 = floorFrom(px);
    const __m128 y0 = floorFrom(py);
    const __m128 fy = _mm_sub_ps(py, y0);
    const __m128 a = _mm_mul_ps(_mm_sub_ps(px, x0), v);
    const __m128 b = _mm_mul_ps(fy, v);
    const __m128 h = _mm_mul_ps(a, fy);
    const __m128 s00
        = _mm_add_ps(_mm_add_ps(_mm_sub_ps(_mm_sub_ps(v, a), b), h), _mm_set1_ps(0.5f));
    const __m128 s01 = _mm_sub_ps(b, h);
    const __m128 s10 = _mm_sub_ps(a, h);
    const __m128 s11 = h;
    const __m128i ix = _mm_cvttps_epi32(x0);
    const __m128i iy = _mm_cvttps_epi32(y0);
    // Shares::inside, lane by lane.
    const __m128i inside
        = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(ix, _mm_set1_epi32(-1)),
                            _mm_cmpgt_epi32(_mm_set1_epi32(int32_t(m_width) - 1), ix)),
            _mm_and_si128(_mm_cmpgt_epi32(iy, _mm_set1_epi32(m_rowBegin - 1)),
                _mm_cmpgt_epi32(_mm_set1_epi32(m_rowEnd - 1), iy)));
    const int insideLanes = _mm_movemask_ps(_mm_castsi128_ps(inside)) & keptLanes;
    alignas(16) int32_t ixs[4];
    alignas(16) int32_t iys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ixs), ix);
    _mm_store_si128(reinterpret_cast<__m128i*>(iys), iy);
    if (insideLanes != 0) {
        // The counts as in deposit, then one vector of them per deposit.
        const auto counted = [&](__m128 share) {
            return _mm_and_si128(
                _mm_cvttps_epi32(share), _mm_castps_si128(_mm_cmpge_ps(share, one)));
        };
        const __m128i c00 = counted(s00);
        const __m128i c10 = counted(s10);
        const __m128i c01 = counted(s01);
        const __m128i c11 = counted(s11);
        const __m128i lo0 = _mm_unpacklo_epi32(c00, c10);
        const __m128i lo1 = _mm_unpacklo_epi32(c01, c11);
        const __m128i hi0 = _mm_unpackhi_epi32(c00, c10);
        const __m128i hi1 = _mm_unpackhi_epi32(c01, c11);
        const __m128i counts[4] = { _mm_unpacklo_epi64(lo0, lo1), _mm_unpackhi_epi64(lo0, lo1),
            _mm_unpacklo_epi64(hi0, hi1), _mm_unpackhi_epi64(hi0, hi1) };
        for (int i = 0; i < 4; ++i) {
            if ((insideLanes & (1 << i)) == 0)
                continue;
            Pending& slot = take(ixs[i], iys[i]);
            _mm_store_si128(reinterpret_cast<__m128i*>(slot.counts), counts[i]);
        }
    }
    const int clippedLanes = keptLanes & ~insideLanes;
    if (clippedLanes == 0)
        return;
    alignas(16) float shares[4][4];
    _mm_store_ps(shares[0], s00);
    _mm_store_ps(shares[1], s01);
    _mm_store_ps(shares[2], s10);
    _mm_store_ps(shares[3], s11);
    for (int i = 0; i < 4; ++i) {
        if ((clippedLanes & (1 << i)) == 0)
            continue;
        const Shares s { ixs[i], iys[i], shares[0][i], shares[1][i], shares[2][i], shares[3][i] };
        addClipped(s);
    }
#else
    for (int i = 0; i < 4; ++i)
        deposit(x[i], y[i], value[i]);
#endif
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
