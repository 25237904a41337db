// Sparse average for strong reductions: each destination value is the rounded mean of a
// fixed number of samples spread over a grid inside the pixel's footprint, so the cost per
// pixel does not grow with the reduction.

#include "DibResampler_p.h"

#include "VLErrors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VL {

namespace {

    struct SamplePair {
        int32_t dx; ///< channel elements along the row
        int32_t dy; ///< rows below the footprint's first row
    };

    template <class T, int C, class Sum>
    void sampleRows(const ResampleRun& run, const int32_t* offsets, const SamplePair* pairs,
        int32_t samples, int32_t gridRows, const T** rows)
    {
        const int32_t width = run.destinationArea.width();
        const int32_t height = run.destinationArea.height();
        const Sum half = static_cast<Sum>(samples / 2);
        const auto divisor = static_cast<Sum>(samples);
        // 32-bit sums divide through the reciprocal; 64-bit ones keep the plain division.
        const ResampleDivider divide(static_cast<uint32_t>(samples));
        // Each sample's first element in the footprint's rows, found once per row.
        const T** taps = rows + gridRows;
        for (int32_t i = 0; i < height; ++i) {
            const double y = std::ceil(i * run.sy + run.sourceArea.top() - 1e-6);
            const int32_t y0 = std::clamp(
                static_cast<int32_t>(y), run.sourceRect.top(), run.sourceRect.bottom() - gridRows);
            for (int32_t j = 0; j < gridRows; ++j)
                rows[j] = reinterpret_cast<const T*>(run.source.at(y0 + j, 0));
            for (int32_t k = 0; k < samples; ++k)
                taps[k] = rows[pairs[k].dy] + pairs[k].dx;
            T* out = reinterpret_cast<T*>(
                run.destination.at(run.destinationArea.top() + i, run.destinationArea.left()));
            for (int32_t x = 0; x < width; ++x, out += C) {
                const int32_t offset = offsets[x];
                Sum sum[C] = {};
                for (int32_t k = 0; k < samples; ++k) {
                    const T* pixel = taps[k] + offset;
                    for (int c = 0; c < C; ++c)
                        sum[c] += pixel[c];
                }
                for (int c = 0; c < C; ++c) {
                    if constexpr (sizeof(Sum) == 4)
                        out[c] = static_cast<T>(divide(sum[c] + half));
                    else
                        out[c] = static_cast<T>((sum[c] + half) / divisor);
                }
            }
        }
    }

    template <class T, class Sum>
    void sampleRows(const ResampleRun& run, const int32_t* offsets, const SamplePair* pairs,
        int32_t samples, int32_t gridRows, void* rowBuffer)
    {
        const T** rows = static_cast<const T**>(rowBuffer);
        switch (run.channels) {
        case 1:
            return sampleRows<T, 1, Sum>(run, offsets, pairs, samples, gridRows, rows);
        case 2:
            return sampleRows<T, 2, Sum>(run, offsets, pairs, samples, gridRows, rows);
        case 3:
            return sampleRows<T, 3, Sum>(run, offsets, pairs, samples, gridRows, rows);
        case 4:
            return sampleRows<T, 4, Sum>(run, offsets, pairs, samples, gridRows, rows);
        default:
            return sampleRows<T, 5, Sum>(run, offsets, pairs, samples, gridRows, rows);
        }
    }

    template <class T>
    void sampleRows(const ResampleRun& run, const int32_t* offsets, const SamplePair* pairs,
        int32_t samples, int32_t gridRows, void* rowBuffer)
    {
        // A large grid of 16-bit values overflows 32 bits; smaller sums keep the cheaper
        // 32-bit division.
        const uint64_t largest = uint64_t { std::numeric_limits<T>::max() } * samples + samples;
        if (largest <= std::numeric_limits<uint32_t>::max())
            sampleRows<T, uint32_t>(run, offsets, pairs, samples, gridRows, rowBuffer);
        else
            sampleRows<T, uint64_t>(run, offsets, pairs, samples, gridRows, rowBuffer);
    }

} // namespace

void ResampleSparsedAverage(const ResampleRun& run)
{
    if (run.sx < 2 || run.sy < 2)
        VL_Throw(VLE_BAD_ARGUMENT, "Resampling error: invalid scale.", __FILE__, 69);
    const bool channelsValid = run.channels >= 1 && run.channels <= 5;
    if (run.depth == 8 && !channelsValid)
        VL_Throw(VLE_BAD_ARGUMENT, "Resampling error: invalid format.", __FILE__, 82);
    if (run.depth == 16 && !channelsValid)
        VL_Throw(VLE_BAD_ARGUMENT, "Resampling error: invalid format.", __FILE__, 91);
    if (run.depth != 8 && run.depth != 16)
        VL_Throw(
            VLE_BAD_ARGUMENT, "Resampling error: 8- and 16-bit dibs are supported.", __FILE__, 94);

    // The grid leaves one pixel of the footprint out on each axis; at scale 2 it is a
    // single sample.
    const auto gridColumns = static_cast<int32_t>(run.sx - 1);
    const auto gridRows = static_cast<int32_t>(run.sy - 1);
    const int64_t grid = static_cast<int64_t>(gridColumns) * gridRows;
    const int64_t samples
        = run.sparseSamples > 0 && run.sparseSamples <= grid ? run.sparseSamples : grid;
    const int64_t step = grid / samples;

    const auto width = static_cast<size_t>(run.destinationArea.width());
    // Row pointers and the samples' pointers into them come first, so that they are aligned.
    const size_t pointers = sizeof(void*) * (static_cast<size_t>(gridRows) + samples);
    uint8_t* buffer = run.workBuffer(pointers + 8 * static_cast<size_t>(samples) + 4 * width);
    void* rows = buffer;
    auto* pairs = reinterpret_cast<SamplePair*>(buffer + pointers);
    auto* offsets = reinterpret_cast<int32_t*>(pairs + samples);

    for (int64_t k = 0; k < samples; ++k) {
        const int64_t v = k * step;
        pairs[k] = { static_cast<int32_t>(run.channels * (v % gridColumns)),
            static_cast<int32_t>(v / gridColumns) };
    }
    for (size_t i = 0; i < width; ++i) {
        const double x = std::ceil(static_cast<double>(i) * run.sx + run.sourceArea.left() - 1e-6);
        offsets[i] = run.channels
            * std::clamp(static_cast<int32_t>(x), run.sourceRect.left(),
                run.sourceRect.right() - gridColumns);
    }

    if (run.depth == 8)
        sampleRows<uint8_t>(run, offsets, pairs, static_cast<int32_t>(samples), gridRows, rows);
    else
        sampleRows<uint16_t>(run, offsets, pairs, static_cast<int32_t>(samples), gridRows, rows);
}

} // namespace VL
