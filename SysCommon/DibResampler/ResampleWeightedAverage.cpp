// Weighted (area) average: each destination sample averages the source pixels under its
// footprint with integer weights out of 256 per axis, so that a pixel's total weight is
// 256 x 256 and the sum divides by 65,536. The sum is taken apart into a vertical pass over
// the source rows and a horizontal pass over its sums.

#include "DibResampler_p.h"

#include "VLErrors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    /// The work of one run after the weight entries: the vertical sums of one destination
    /// row for every source column a horizontal tap reads, then the horizontal taps over them.
    /// Both passes add exact integer products (mod 2^32, like the sum over the product table
    /// they replace), so the order of the additions does not change a bit of the result.
    struct Separable {
        const Entry* columns; ///< offsets relative to the source rectangle's left edge
        const Entry* rows;
        const int32_t* spans; ///< [begin, end) pairs of channel elements the columns read
        int32_t spanCount;
        int32_t base; ///< the first channel element of the source rectangle in a row
        void* sums; ///< one vertical sum per channel element of the source rectangle
    };

    /// Sum of weight x sample over N rows, in A. With A = uint16_t the caller has made sure
    /// that the largest possible sum fits, so that g++ vectorises on 16-bit lanes.
    template <int N, class A, class T>
    void verticalSums(A* __restrict sums, const T* const* rows, const int32_t* weights,
        int32_t begin, int32_t end)
    {
        const T* __restrict r[N];
        A w[N];
        for (int t = 0; t < N; ++t) {
            r[t] = rows[t];
            w[t] = static_cast<A>(weights[t]);
        }
        for (int32_t e = begin; e < end; ++e) {
            A sum = static_cast<A>(w[0] * static_cast<A>(r[0][e]));
            for (int t = 1; t < N; ++t)
                sum = static_cast<A>(sum + static_cast<A>(w[t] * static_cast<A>(r[t][e])));
            sums[e] = sum;
        }
    }

    /// N horizontal taps per destination pixel; entries with fewer carry taps of weight 0.
    template <int N, int C, class A, class T>
    void horizontalTaps(T* out, const A* sums, const Entry* columns, int32_t width)
    {
        for (int32_t x = 0; x < width; ++x, out += C) {
            // Taps into locals first: the 8-bit stores below may alias the entries.
            const A* at[N];
            uint32_t weight[N];
            for (int u = 0; u < N; ++u) {
                at[u] = sums + columns[x].taps[u].offset;
                weight[u] = static_cast<uint32_t>(columns[x].taps[u].weight);
            }
            uint32_t sum[C];
            for (int c = 0; c < C; ++c) {
                sum[c] = 0;
                for (int u = 0; u < N; ++u)
                    sum[c] += weight[u] * at[u][c];
            }
            // The weights total 65,536: bits 16 and up are the truncated average.
            for (int c = 0; c < C; ++c)
                out[c] = static_cast<T>(sum[c] >> 16);
        }
    }

#if defined(__SSE2__)
    /// 8-bit pixels of 3 or 4 channels over 16-bit sums: one pixel's channels side by side
    /// in 32-bit lanes, each tap's products made whole from their low and high halves. The
    /// sums of exact products are the scalar ones; the lane past a 3-channel pixel reads
    /// the next sum (the sums' space holds 32 bits per element) and is dropped.
    template <int N, int C>
    void horizontalTaps(uint8_t* out, const uint16_t* sums, const Entry* columns, int32_t width)
    {
        static_assert(C == 3 || C == 4);
        const __m128i low = _mm_set1_epi32(0xFF);
        for (int32_t x = 0; x < width; ++x, out += C) {
            __m128i sum = _mm_setzero_si128();
            for (int u = 0; u < N; ++u) {
                const __m128i weight
                    = _mm_set1_epi16(static_cast<int16_t>(columns[x].taps[u].weight));
                const __m128i at = _mm_loadl_epi64(
                    reinterpret_cast<const __m128i*>(sums + columns[x].taps[u].offset));
                const __m128i products
                    = _mm_unpacklo_epi16(_mm_mullo_epi16(at, weight), _mm_mulhi_epu16(at, weight));
                sum = _mm_add_epi32(sum, products);
            }
            // Bits 16 and up, cut to 8 bits as the scalar cast cuts them.
            const __m128i values = _mm_and_si128(_mm_srli_epi32(sum, 16), low);
            const __m128i bytes
                = _mm_packus_epi16(_mm_packs_epi32(values, values), _mm_setzero_si128());
            const auto packed = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
            std::memcpy(out, &packed, C);
        }
    }
#endif

    template <int N, int C, class A, class T>
    void averageRow(const Separable& s, T* out, const T* const* rows, const int32_t* weights,
        int32_t taps, int32_t width)
    {
        A* sums = static_cast<A*>(s.sums);
        const T* shifted[4];
        for (int32_t t = 0; t < taps; ++t)
            shifted[t] = rows[t] + s.base;
        for (int32_t k = 0; k < s.spanCount; ++k) {
            const int32_t begin = s.spans[2 * k];
            const int32_t end = s.spans[2 * k + 1];
            switch (taps) {
            case 1:
                verticalSums<1>(sums, shifted, weights, begin, end);
                break;
            case 2:
                verticalSums<2>(sums, shifted, weights, begin, end);
                break;
            case 3:
                verticalSums<3>(sums, shifted, weights, begin, end);
                break;
            default:
                verticalSums<4>(sums, shifted, weights, begin, end);
                break;
            }
        }
#if defined(__SSE2__)
        if constexpr (sizeof(T) == 1 && sizeof(A) == 2 && (C == 3 || C == 4)) {
            horizontalTaps<N, C>(out, sums, s.columns, width);
            return;
        }
#endif
        horizontalTaps<N, C, A>(out, sums, s.columns, width);
    }

    template <int N, int C, class T> void averageRows(const ResampleRun& run, const Separable& s)
    {
        const int32_t width = run.destinationArea.width();
        const int32_t height = run.destinationArea.height();
        const int32_t top = run.destinationArea.top();
        const int32_t left = run.destinationArea.left();
        for (int32_t j = 0; j < height; ++j) {
            T* out = reinterpret_cast<T*>(run.destination.at(top + j, left));
            const Entry& vertical = s.rows[j];
            // Enlarging repeats rows with the same taps: copy the row already made.
            if (j > 0 && sameTaps(vertical, s.rows[j - 1])) {
                std::memcpy(out, run.destination.at(top + j - 1, left),
                    sizeof(T) * C * static_cast<size_t>(width));
                continue;
            }
            const T* sourceRows[4];
            int32_t weights[4];
            int32_t taps = 0;
            uint32_t total = 0;
            for (int32_t t = 0; t < vertical.count; ++t) {
                if (vertical.taps[t].weight == 0)
                    continue;
                sourceRows[taps]
                    = reinterpret_cast<const T*>(run.source.at(vertical.taps[t].offset, 0));
                weights[taps] = vertical.taps[t].weight;
                total += static_cast<uint32_t>(vertical.taps[t].weight);
                ++taps;
            }
            if (taps == 0) {
                // No weight at all: every sum is 0.
                std::memset(out, 0, sizeof(T) * C * static_cast<size_t>(width));
                continue;
            }
            // 8-bit samples under weights up to 257 in all sum to at most 65,535.
            if (sizeof(T) == 1 && total * 255u <= 65535u)
                averageRow<N, C, uint16_t>(s, out, sourceRows, weights, taps, width);
            else
                averageRow<N, C, uint32_t>(s, out, sourceRows, weights, taps, width);
        }
    }

    template <int N, class T> void averageRows(const ResampleRun& run, const Separable& s)
    {
        switch (run.channels) {
        case 1:
            return averageRows<N, 1, T>(run, s);
        case 2:
            return averageRows<N, 2, T>(run, s);
        case 3:
            return averageRows<N, 3, T>(run, s);
        case 4:
            return averageRows<N, 4, T>(run, s);
        default:
            return averageRows<N, 5, T>(run, s);
        }
    }

    template <class T> void averageRows(const ResampleRun& run, const Separable& s, int32_t taps)
    {
        switch (taps) {
        case 1:
            return averageRows<1, T>(run, s);
        case 2:
            return averageRows<2, T>(run, s);
        case 3:
            return averageRows<3, T>(run, s);
        default:
            return averageRows<4, T>(run, s);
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
    // The sums below are the table's products taken apart; the module still holds the
    // table, and a run reports when it cannot be made, as before.
    if (resamplerMulTable() == nullptr)
        VL_Throw(VLE_ALLOC_ERROR, "Memory allocation error.", __FILE__, __LINE__);

    const auto width = static_cast<size_t>(run.destinationArea.width());
    const auto height = static_cast<size_t>(run.destinationArea.height());
    const int32_t channels = run.channels;
    const int32_t base = run.sourceRect.left() * channels;
    const auto elements = static_cast<size_t>(run.sourceRect.width() * channels);
    // Entries, vertical sums (32 bits at most), a mark per source column element and the
    // spans: one request, as a second one may move the first.
    const size_t entryBytes = sizeof(Entry) * (width + height);
    const size_t sumBytes = (4 * elements + 15) / 16 * 16;
    const size_t spanBytes = sizeof(int32_t) * 2 * (elements + 1);
    uint8_t* buffer = run.workBuffer(entryBytes + sumBytes + spanBytes + elements);
    auto* columns = reinterpret_cast<Entry*>(buffer);
    Entry* rows = columns + width;
    void* sums = buffer + entryBytes;
    auto* spans = reinterpret_cast<int32_t*>(buffer + entryBytes + sumBytes);
    uint8_t* marks = buffer + entryBytes + sumBytes + spanBytes;

    buildWeightEntries(columns, run.destinationArea.width(), run.sourceArea.left(),
        run.sourceArea.right(), channels, run.sourceRect.left(), run.sourceRect.right());
    buildWeightEntries(rows, run.destinationArea.height(), run.sourceArea.top(),
        run.sourceArea.bottom(), 1, run.sourceRect.top(), run.sourceRect.bottom());

    // Horizontal taps relative to the sums, each entry padded with taps of weight 0 to the
    // largest count, and the elements they read marked.
    int32_t taps = 1;
    for (size_t x = 0; x < width; ++x)
        taps = std::max(taps, columns[x].count);
    std::memset(marks, 0, elements);
    for (size_t x = 0; x < width; ++x) {
        Entry& entry = columns[x];
        const int32_t spare = entry.count > 0 ? entry.taps[0].offset - base : 0;
        for (int32_t t = 0; t < 4; ++t) {
            if (t < entry.count)
                entry.taps[t].offset -= base;
            else
                entry.taps[t] = { spare, 0 };
            std::memset(marks + entry.taps[t].offset, 1, static_cast<size_t>(channels));
        }
    }
    int32_t spanCount = 0;
    for (size_t e = 0; e < elements;) {
        if (marks[e] == 0) {
            ++e;
            continue;
        }
        const size_t begin = e;
        while (e < elements && marks[e] != 0)
            ++e;
        spans[2 * spanCount] = static_cast<int32_t>(begin);
        spans[2 * spanCount + 1] = static_cast<int32_t>(e);
        ++spanCount;
    }

    const Separable separable { columns, rows, spans, spanCount, base, sums };
    if (run.depth == 8)
        averageRows<uint8_t>(run, separable, taps);
    else
        averageRows<uint16_t>(run, separable, taps);
}

} // namespace VL
