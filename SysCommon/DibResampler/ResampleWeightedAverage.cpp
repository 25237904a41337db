// Weighted (area) average: each destination sample averages the source pixels under its
// footprint with integer weights out of 256 per axis, so that a pixel's total weight is
// 256 x 256 and the sum divides by 65,536. Weight products come from the product table.

#include "DibResampler_p.h"

#include "VLErrors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VL {

namespace {

    using Entry = DibResampler::__WeightEntry;

    /// Rounds half away from zero.
    int roundHalfAway(double x)
    {
        return x >= 0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5);
    }

    /// Keeps one axis's taps inside the source rectangle and its weights inside the
    /// product table. Neither limit binds for areas that the checks let through, save at
    /// the last bits of a double: a footprint edge that snapped onto the rectangle's edge
    /// may leave a sliver of weight beyond it, which then goes to the edge pixel.
    struct AxisLimits {
        int32_t low;
        int32_t high;
        int32_t stride;
    };

    /// Appends a tap, or adds its weight to the last tap when that has the same offset.
    void appendOffset(Entry& entry, int32_t offset, int32_t weight)
    {
        if (entry.count > 0 && entry.taps[entry.count - 1].offset == offset) {
            Entry::Tap& last = entry.taps[entry.count - 1];
            last.weight = std::min(last.weight + weight, 256);
        } else if (entry.count == 4) {
            // Four taps cover every footprint these entries describe; keep the weight anyway.
            entry.taps[3].weight = std::min(entry.taps[3].weight + weight, 256);
        } else {
            entry.taps[entry.count++] = { offset, weight };
        }
    }

    void appendTap(Entry& entry, int32_t pixel, int32_t weight, const AxisLimits& limits)
    {
        appendOffset(entry, std::clamp(pixel, limits.low, limits.high - 1) * limits.stride,
            std::clamp(weight, 0, 256));
    }

    /// Adds the taps of the interval [a, b) with the given total and weight per whole
    /// pixel, carrying the rounding error so that the weights keep their total.
    void fillEntry(Entry& entry, double a, double b, double total, double unit, double& error,
        const AxisLimits& limits)
    {
        const auto first = static_cast<int32_t>(std::floor(a + 5e-7));
        const auto last = static_cast<int32_t>(std::floor(b - 5e-7));
        if (last <= first) {
            // Also a sliver narrower than the snapping tolerance that straddles a pixel
            // edge (last < first): it belongs to one pixel, not to two full-weight ones.
            appendTap(entry, first, roundHalfAway(total), limits);
            return;
        }
        auto add = [&](int32_t pixel, double weight, bool partial) {
            const int m = roundHalfAway(error + weight);
            error += weight - m;
            if (!partial || m != 0)
                appendTap(entry, pixel, m, limits);
        };
        add(first, (first + 1 - a) * unit, true);
        for (int32_t pixel = first + 1; pixel < last; ++pixel)
            add(pixel, unit, false);
        add(last, (b - last) * unit, true);
    }

    bool sameTaps(const Entry& a, const Entry& b)
    {
        if (a.count != b.count)
            return false;
        for (int32_t t = 0; t < a.count; ++t)
            if (a.taps[t].offset != b.taps[t].offset || a.taps[t].weight != b.taps[t].weight)
                return false;
        return true;
    }

    template <class T, int C>
    void averageRows(const ResampleRun& run, const Entry* columns, const Entry* rows,
        const int32_t* const* table)
    {
        const int32_t width = run.destinationArea.width();
        const int32_t height = run.destinationArea.height();
        const int32_t top = run.destinationArea.top();
        const int32_t left = run.destinationArea.left();
        for (int32_t j = 0; j < height; ++j) {
            T* out = reinterpret_cast<T*>(run.destination.at(top + j, left));
            const Entry& vertical = rows[j];
            // Enlarging repeats rows with the same taps: copy the row already made.
            if (j > 0 && sameTaps(vertical, rows[j - 1])) {
                std::memcpy(out, run.destination.at(top + j - 1, left),
                    sizeof(T) * C * static_cast<size_t>(width));
                continue;
            }
            const T* sourceRows[4];
            const int32_t* products[4];
            int32_t taps = 0;
            for (int32_t t = 0; t < vertical.count; ++t) {
                if (vertical.taps[t].weight == 0)
                    continue;
                sourceRows[taps]
                    = reinterpret_cast<const T*>(run.source.at(vertical.taps[t].offset, 0));
                products[taps] = table[vertical.taps[t].weight];
                ++taps;
            }
            for (int32_t x = 0; x < width; ++x, out += C) {
                const Entry& horizontal = columns[x];
                uint32_t sum[C] = {};
                for (int32_t t = 0; t < taps; ++t) {
                    for (int32_t u = 0; u < horizontal.count; ++u) {
                        const auto w
                            = static_cast<uint32_t>(products[t][horizontal.taps[u].weight]);
                        const T* pixel = sourceRows[t] + horizontal.taps[u].offset;
                        for (int c = 0; c < C; ++c)
                            sum[c] += w * pixel[c];
                    }
                }
                // The weights total 65,536: bits 16 and up are the truncated average.
                for (int c = 0; c < C; ++c)
                    out[c] = static_cast<T>(sum[c] >> 16);
            }
        }
    }

    template <class T>
    void averageRows(const ResampleRun& run, const Entry* columns, const Entry* rows,
        const int32_t* const* table)
    {
        switch (run.channels) {
        case 1:
            return averageRows<T, 1>(run, columns, rows, table);
        case 2:
            return averageRows<T, 2>(run, columns, rows, table);
        case 3:
            return averageRows<T, 3>(run, columns, rows, table);
        case 4:
            return averageRows<T, 4>(run, columns, rows, table);
        default:
            return averageRows<T, 5>(run, columns, rows, table);
        }
    }

    /// The weight entries of one axis: `count` destination samples over the source interval
    /// [start, end), offsets scaled by `stride`, pixels kept inside [low, high).
    void buildWeightEntries(Entry* entries, int32_t count, double start, double end, int32_t stride,
        int32_t low, int32_t high)
    {
        std::memset(entries, 0, sizeof(Entry) * static_cast<size_t>(count));
        if (std::fabs(end - start) < 1e-6)
            return;
        const AxisLimits limits { low, high, stride };
        const double step = (end - start) / count;
        double a = start;
        if (step <= 2) {
            // One error runs along the whole axis, so neighbouring samples share the rounding.
            double error = 0;
            const double unit = 256 / step;
            for (int32_t i = 0; i < count; ++i) {
                fillEntry(entries[i], a, a + step, 256, unit, error, limits);
                a += step;
            }
            return;
        }
        // Strong reductions: two unit-wide windows at one and three quarters of the footprint
        // keep the taps at four whatever the scale.
        for (int32_t i = 0; i < count; ++i) {
            double error = 0;
            const double q = a + step / 4;
            fillEntry(entries[i], q - 0.5, q + 0.5, 128, 128, error, limits);
            Entry second {};
            const double q2 = q + step / 2;
            fillEntry(second, q2 - 0.5, q2 + 0.5, 128, 128, error, limits);
            // The second window continues where the first ended: a shared pixel takes both
            // weights in one tap.
            for (int32_t t = 0; t < second.count; ++t)
                appendOffset(entries[i], second.taps[t].offset, second.taps[t].weight);
            a += step;
        }
    }

} // namespace

void ResampleWeightedAverage(const ResampleRun& run)
{
    if (run.depth != 8 && run.depth != 16)
        VL_Throw(
            VLE_BAD_ARGUMENT, "Resampling error: 8- and 16-bit dibs are supported.", __FILE__, 307);
    if (run.channels < 1 || run.channels > 5)
        VL_Throw(VLE_BAD_ARGUMENT, "Resampling error: invalid format.", __FILE__,
            run.depth == 8 ? 293 : 304);
    const int32_t* const* table = resamplerMulTable();
    if (table == nullptr)
        VL_Throw(VLE_ALLOC_ERROR, "Memory allocation error.", __FILE__, __LINE__);

    const auto width = static_cast<size_t>(run.destinationArea.width());
    const auto height = static_cast<size_t>(run.destinationArea.height());
    auto* columns = reinterpret_cast<Entry*>(run.workBuffer(sizeof(Entry) * (width + height)));
    Entry* rows = columns + width;

    buildWeightEntries(columns, run.destinationArea.width(), run.sourceArea.left(),
        run.sourceArea.right(), run.channels, run.sourceRect.left(), run.sourceRect.right());
    buildWeightEntries(rows, run.destinationArea.height(), run.sourceArea.top(),
        run.sourceArea.bottom(), 1, run.sourceRect.top(), run.sourceRect.bottom());

    if (run.depth == 8)
        averageRows<uint8_t>(run, columns, rows, table);
    else
        averageRows<uint16_t>(run, columns, rows, table);
}

} // namespace VL
