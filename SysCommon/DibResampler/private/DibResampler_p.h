#pragma once
// What the resampling kernels share: the checked description of one run and the kernels.
// The job checks everything the description states before a kernel sees it; kernels check
// only what is their own (channel count, scale) and ask the job for scratch memory, all
// before their first write.

#include "DibResampler.h"
#include "VLGeometry.h"

#include <cstddef>
#include <cstdint>

namespace VL {

/// Pixel addressing of one side of a run, in view coordinates (row, column).
template <class Byte> struct TResampleRows {
    using AddressFn = Byte* (*)(const void* owner, int32_t row, int32_t column);

    Byte* at(int32_t row, int32_t column) const { return address(owner, row, column); }

    AddressFn address = nullptr;
    const void* owner = nullptr;
};

/// One checked run. `sourceRect` is the integer rectangle that holds the source area;
/// every sample a kernel reads lies inside it. The destination area lies inside the
/// destination's view and is not empty.
struct ResampleRun {
    /// Scratch memory from the job, valid until the next request.
    uint8_t* workBuffer(size_t bytes) const { return job->workBuffer(bytes); }

    DibResampler* job = nullptr;
    TResampleRows<const uint8_t> source;
    TResampleRows<uint8_t> destination;
    int32_t bytesPerPixel = 0;
    int32_t channels = 0; ///< channel elements per pixel, alpha included
    int32_t depth = 0; ///< bits per channel element: 8 or 16
    RectR sourceArea;
    Rect sourceRect;
    Rect destinationArea;
    double sx = 0; ///< source width per destination pixel
    double sy = 0;
    int32_t sparseSamples = 0;
};

/// Division of 32-bit sums by a fixed divisor, the quotient exactly `n / divisor`: a
/// multiplication by the reciprocal, then one correction each way for its rounding. Kernels
/// divide every channel of every pixel by the same count, where a hardware division costs
/// more than the rest of the pixel. A power of two is a shift.
class ResampleDivider {
public:
    explicit ResampleDivider(uint32_t divisor)
        : m_divisor(divisor)
        , m_reciprocal(1.0 / divisor)
    {
        if ((divisor & (divisor - 1)) == 0)
            while ((uint32_t { 1 } << m_shift) != divisor)
                ++m_shift;
        else
            m_shift = -1;
    }

    uint32_t operator()(uint32_t n) const
    {
        if (m_shift >= 0)
            return n >> m_shift;
        auto q = static_cast<uint32_t>(static_cast<double>(n) * m_reciprocal);
        const uint64_t product = uint64_t { q } * m_divisor;
        if (product > n)
            --q;
        else if (product + m_divisor <= n)
            ++q;
        return q;
    }

private:
    uint32_t m_divisor;
    double m_reciprocal;
    int m_shift = 0; ///< log2 of a power-of-two divisor, else -1
};

/// The product table's row pointers (row i holds i x 0 .. i x 256), taken once by the
/// module and held until exit; null when the table cannot be made.
const int32_t* const* resamplerMulTable();

/// Nearest neighbour without the same-size shortcut.
void ResampleNearest(const ResampleRun& run);
/// Weighted average without the same-size shortcut.
void ResampleWeightedAverage(const ResampleRun& run);
void ResampleSparsedAverage(const ResampleRun& run);

} // namespace VL
