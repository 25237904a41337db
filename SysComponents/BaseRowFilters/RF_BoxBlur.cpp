#include "RF_BoxBlur.h"

#include "RowFilterSupport.h"
#include "VLHash.h"
#include "VLMemAlloc.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace VL {

namespace {

    /// (S + floor(D / 2)) / D for sums of samples up to `maxSample`, by a multiplication with
    /// the reciprocal of D rounded up at 2^shift: exact because 2^shift exceeds the largest
    /// rounded sum times D, which keeps the reciprocal's error below 1/D over every sum. The
    /// shift is at least 32, so that the quotient is the high half of a 32 x 32-bit product
    /// shifted right by the rest, four at a time with SSE2.
    class RoundedMean32 {
    public:
        using Column = uint32_t;
        using Window = uint32_t;

        RoundedMean32(uint32_t divisor, uint32_t maxSample)
            : m_half(divisor / 2)
        {
            const uint64_t largest = uint64_t(maxSample) * divisor + m_half;
            int shift = 32;
            while ((uint64_t(1) << shift) <= largest * divisor)
                ++shift;
            const uint64_t factor = ((uint64_t(1) << shift) + divisor - 1) / divisor;
            // Below 2^32 / D + 1 at shift 32, else below 2 x largest + 1: under 2^32 for 8-bit
            // samples and for 16-bit ones up to aperture 255.
            assert(factor <= UINT32_MAX);
            m_factor = uint32_t(factor);
            m_rest = shift - 32;
        }

        uint32_t operator()(uint32_t sum) const
        {
            return uint32_t((uint64_t(sum + m_half) * m_factor) >> 32) >> m_rest;
        }

        /// out[i] = mean of sums[i] for `count` samples of 8 or 16 bits.
        template <class T> void row(const uint32_t* sums, T* out, ptrdiff_t count) const
        {
            static_assert(sizeof(T) <= 2);
            ptrdiff_t i = 0;
#ifdef __SSE2__
            const __m128i half = _mm_set1_epi32(int(m_half));
            const __m128i factor = _mm_set1_epi32(int(m_factor));
            const __m128i rest = _mm_cvtsi32_si128(m_rest);
            const __m128i oddLanes = _mm_set_epi32(-1, 0, -1, 0);
            auto quotients = [&](const uint32_t* at) {
                const __m128i rounded
                    = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), half);
                const __m128i even = _mm_srli_epi64(_mm_mul_epu32(rounded, factor), 32);
                const __m128i odd
                    = _mm_and_si128(_mm_mul_epu32(_mm_srli_epi64(rounded, 32), factor), oddLanes);
                return _mm_srl_epi32(_mm_or_si128(even, odd), rest);
            };
            if constexpr (sizeof(T) == 1) {
                // Means of 8-bit samples fit the signed packs.
                for (; i + 16 <= count; i += 16) {
                    const __m128i low
                        = _mm_packs_epi32(quotients(sums + i), quotients(sums + i + 4));
                    const __m128i high
                        = _mm_packs_epi32(quotients(sums + i + 8), quotients(sums + i + 12));
                    _mm_storeu_si128(
                        reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
                }
            } else {
                // Means reach 32768, one beyond the signed packs: packed less 32768, then
                // the top bit flipped back.
                const __m128i bias = _mm_set1_epi32(32768);
                const __m128i flip = _mm_set1_epi16(-32768);
                for (; i + 8 <= count; i += 8) {
                    const __m128i words = _mm_packs_epi32(_mm_sub_epi32(quotients(sums + i), bias),
                        _mm_sub_epi32(quotients(sums + i + 4), bias));
                    _mm_storeu_si128(
                        reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(words, flip));
                }
            }
#endif
            for (; i < count; ++i)
                out[i] = T((*this)(sums[i]));
        }

    private:
        uint32_t m_half;
        uint32_t m_factor = 0;
        int m_rest = 0;
    };

    /// The same for 64-bit window sums: a real estimate of the quotient, off by at most one,
    /// corrected with the remainder.
    class RoundedMean64 {
    public:
        using Column = uint32_t;
        using Window = uint64_t;

        explicit RoundedMean64(uint32_t divisor)
            : m_divisor(divisor)
            , m_half(divisor / 2)
            , m_inverse(1.0 / divisor)
        {
        }

        uint64_t operator()(uint64_t sum) const
        {
            const uint64_t rounded = sum + m_half;
            uint64_t quotient = uint64_t(double(rounded) * m_inverse);
            if (quotient * m_divisor > rounded)
                --quotient;
            else if (rounded - quotient * m_divisor >= m_divisor)
                ++quotient;
            return quotient;
        }

    private:
        uint64_t m_divisor;
        uint64_t m_half;
        double m_inverse;
    };

    class RealMean {
    public:
        using Column = double;
        using Window = double;

        explicit RealMean(uint32_t divisor)
            : m_divisor(divisor)
        {
        }

        double operator()(double sum) const { return sum / m_divisor; }

    private:
        double m_divisor;
    };

    /// out[i] = mean of windows[i] for `count` contiguous samples.
    template <class T, class Mean>
    void meanRow(const Mean& mean, const typename Mean::Window* windows, T* out, ptrdiff_t count)
    {
        for (ptrdiff_t i = 0; i < count; ++i)
            out[i] = T(mean(windows[i]));
    }

    template <class T>
    void meanRow(const RoundedMean32& mean, const uint32_t* windows, T* out, ptrdiff_t count)
    {
        mean.row(windows, out, count);
    }

    /// Pixels of a row per block: a block's column sums, window sums and means are made in
    /// turn while they are in the first-level cache.
    constexpr int kBlock = 512;

    /// The window sums of pixels `from` .. `to` - 1 (from >= 1), kLanes lanes side by side,
    /// into windows[0 .. (to - from) x kLanes + 3]: each is the one before (`carry`, kLanes
    /// lanes then spare ones, left at the last) plus the entering column minus the leaving
    /// one. Reads the column sums up to pixel to - 1 + 2 x radius, and the one after it.
    template <int kLanes, class Column, class Window>
    void runningSums(
        const Column* sums, int radius, int from, int to, Window (&carry)[4], Window* windows)
    {
        static_assert(kLanes <= 4);
        const Column* entering = sums + 2 * radius * kLanes;
        int x = from;
#ifdef __SSE2__
        constexpr bool kVector
            = std::is_same_v<Column, uint32_t> && std::is_same_v<Window, uint32_t> && kLanes >= 2;
        if constexpr (kVector) {
            // The lanes of a pixel advance together in one vector; lanes beyond kLanes carry
            // the next pixel's sums, which its own step then overwrites.
            auto load = [](const uint32_t* at) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            };
            __m128i vector = load(carry);
            for (; x < to; ++x) {
                __m128i step
                    = _mm_sub_epi32(load(entering + x * kLanes), load(sums + (x - 1) * kLanes));
                // Keeps the compiler from reassociating the sum into two dependent operations
                // per pixel: the chain from pixel to pixel is one addition.
                __asm__("" : "+x"(step));
                vector = _mm_add_epi32(vector, step);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(windows + (x - from) * kLanes), vector);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(carry), vector);
        }
#endif
        for (; x < to; ++x) {
            for (int c = 0; c < kLanes; ++c) {
                carry[c] += Window(entering[x * kLanes + c]) - Window(sums[(x - 1) * kLanes + c]);
                windows[(x - from) * kLanes + c] = carry[c];
            }
        }
    }

    /// Box Blur over kLanes neighbouring samples from `position` in pixels of `step` samples
    /// (a constant when kStep is not 0, so that the loops vectorise for the common layouts):
    /// one channel (kLanes 1), or every sample of the pixel (kLanes = kStep). Column sums
    /// live in the context's work buffer, those of a pixel's lanes side by side: rebuilt from
    /// the aperture's rows on the first row of a pass, then moved down one row per call by
    /// the entering and the leaving row. Block by block, the lanes' window sums advance
    /// together, then the block's means are taken in a separate loop: the running sums are a
    /// serial chain per lane, the divisions are not.
    template <class T, class Mean, int kLanes, int kStep>
    VLE_ERROR_CODE boxSamples(
        RowFilterContext& context, const TRowSet<T>& rows, int position, int step, const Mean& mean)
    {
        using Column = typename Mean::Column;
        using Window = typename Mean::Window;
        const ptrdiff_t s = kStep != 0 ? kStep : step;
        const int aperture = context.getAperture();
        const int radius = aperture / 2;
        const int width = rows.width();
        const int columns = width + 2 * radius;
        // Column j of the kernel lies `radius` pixels left of extended pixel j.
        auto inputRow
            = [&](int offset) -> const T* { return rows.in(0, offset) + position - radius * s; };
        T* out = rows.out() + position;

        const bool first = context.isFirstRow();
        const T* entering = nullptr;
        const T* leaving = nullptr;
        Column* sums = nullptr;
        if (first) {
            if (!context.reserveBuffer(size_t(aperture + width + 1) * kLanes * sizeof(Column)))
                return VLE_ALLOCATOR_FAILED;
            sums = reinterpret_cast<Column*>(context.getBuffer());
            for (int k = -radius; k <= radius; ++k) {
                const T* in = inputRow(k);
                for (int j = 0; j < columns; ++j)
                    for (int c = 0; c < kLanes; ++c)
                        sums[j * kLanes + c] += Column(in[j * s + c]);
            }
        } else {
            sums = reinterpret_cast<Column*>(context.getBuffer());
            entering = inputRow(radius);
            leaving = inputRow(-radius - 1);
            if (sums == nullptr)
                return VLE_ALLOCATOR_FAILED;
        }
        // Unsigned integer sums wrap in step, so the difference lands exactly.
        auto moveDown = [&](int from, int to) {
            if (first)
                return;
            for (int j = from; j < to; ++j)
                for (int c = 0; c < kLanes; ++c)
                    sums[j * kLanes + c]
                        += Column(entering[j * s + c]) - Column(leaving[j * s + c]);
        };

        // The columns left of the first entering one, then each block's entering columns.
        moveDown(0, 2 * radius);
        Window carry[4] = {};
        Window windows[kBlock * kLanes + 4];
        for (int x0 = 0; x0 < width; x0 += kBlock) {
            const int x1 = std::min(width, x0 + kBlock);
            moveDown(x0 + 2 * radius, x1 + 2 * radius);
            int from = x0;
            if (x0 == 0) {
                for (int j = 0; j < aperture; ++j)
                    for (int c = 0; c < kLanes; ++c)
                        carry[c] += Window(sums[j * kLanes + c]);
                for (int c = 0; c < kLanes; ++c)
                    windows[c] = carry[c];
                from = 1;
            }
            runningSums<kLanes>(sums, radius, from, x1, carry, windows + (from - x0) * kLanes);
            if (kLanes == s) {
                meanRow(mean, windows, out + ptrdiff_t(x0) * kLanes, ptrdiff_t(x1 - x0) * kLanes);
            } else {
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < kLanes; ++c)
                        out[x * s + c] = T(mean(windows[(x - x0) * kLanes + c]));
            }
        }
        return VLE_SUCCESS;
    }

    template <class T, class Mean>
    VLE_ERROR_CODE boxChannelAnyStep(
        RowFilterContext& context, const TRowSet<T>& rows, int position, int step, const Mean& mean)
    {
        switch (step) {
        case 1:
            return boxSamples<T, Mean, 1, 1>(context, rows, position, step, mean);
        case 2:
            return boxSamples<T, Mean, 1, 2>(context, rows, position, step, mean);
        case 3:
            return boxSamples<T, Mean, 1, 3>(context, rows, position, step, mean);
        case 4:
            return boxSamples<T, Mean, 1, 4>(context, rows, position, step, mean);
        default:
            return boxSamples<T, Mean, 1, 0>(context, rows, position, step, mean);
        }
    }

    /// One pass over the contiguous row for one-sample pixels or when every sample of a pixel
    /// is blurred, else one per active channel, each with its own column-sum block.
    template <class T, class Mean>
    VLE_ERROR_CODE boxRow(
        RF_BoxBlur::RFC_BoxBlur& context, const TRowSet<T>& rows, const Mean& mean)
    {
        const int total = context.getChannelsNumTotal();
        if (total == 1 && context.getActiveChOffset(0) == 0)
            return boxChannelAnyStep<T>(context, rows, 0, 1, mean);
        // Active channels are distinct samples of the pixel: as many as it has means all.
        if (context.getChannelsNumActive() == total) {
            switch (total) {
            case 2:
                return boxSamples<T, Mean, 2, 2>(context, rows, 0, total, mean);
            case 3:
                return boxSamples<T, Mean, 3, 3>(context, rows, 0, total, mean);
            case 4:
                return boxSamples<T, Mean, 4, 4>(context, rows, 0, total, mean);
            default:
                break;
            }
        }
        for (int i = 0; i < total && i < RFContext_SingleIO::kMaxActiveChannels; ++i) {
            const int position = context.getActiveChOffset(i);
            if (position < 0)
                continue;
            context.swapChannelBuffer(i);
            const VLE_ERROR_CODE code = boxChannelAnyStep<T>(context, rows, position, total, mean);
            if (code != VLE_SUCCESS)
                return code;
            context.swapChannelBuffer(i);
        }
        return VLE_SUCCESS;
    }

} // namespace

RF_BoxBlur::RFC_BoxBlur::RFC_BoxBlur()
{
    VL_CannotFail(setRecursionDepth(1), "a depth of 1 is within the allowed range");
}

RF_BoxBlur::RFC_BoxBlur::~RFC_BoxBlur() { releaseChannelBuffers(); }

VLE_ERROR_CODE RF_BoxBlur::RFC_BoxBlur::setIODataSpec(const IODataSpec* spec)
{
    releaseChannelBuffers();
    return RFContext_SingleIO::setIODataSpec(spec);
}

void RF_BoxBlur::RFC_BoxBlur::swapChannelBuffer(int index)
{
    if (index < 0 || index >= kMaxActiveChannels)
        return;
    __RecData& record = m_channelBuffers[index];
    size_t size = static_cast<size_t>(record.size);
    swapBuffer(record.buffer, size);
    record.size = size;
}

void RF_BoxBlur::RFC_BoxBlur::releaseChannelBuffers()
{
    for (__RecData& record : m_channelBuffers) {
        // A block that is the work buffer at this moment is the base's to free.
        if (record.buffer != nullptr && record.buffer != getBuffer())
            VL_MemFree(record.buffer);
        record = __RecData();
    }
}

template <class T>
VLE_ERROR_CODE RF_BoxBlur::TRFD_BoxBlur<T>::processRow(RFC_BoxBlur& own, const TRowSet<T>& rows)
{
    const int aperture = own.getAperture();
    if (aperture <= 1)
        return VL_CopyRow(own, rows);
    const uint32_t area = uint32_t(aperture) * uint32_t(aperture);
    if constexpr (std::is_same_v<T, double>) {
        return boxRow<T>(own, rows, RealMean(area));
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        // 32768 x 255^2 plus the rounding half still fits 32 bits; wider windows do not.
        if (aperture >= 256)
            return boxRow<T>(own, rows, RoundedMean64(area));
        return boxRow<T>(own, rows, RoundedMean32(area, 32768));
    } else {
        return boxRow<T>(own, rows, RoundedMean32(area, 255));
    }
}

template <class T>
bool RF_BoxBlur::TRFD_BoxBlur<T>::supportedIODataSpec(const IODataSpec& spec) const
{
    return VL_IsSingleIODataSpec(spec, int(sizeof(T) * 8));
}

template class RF_BoxBlur::TRFD_BoxBlur<uint8_t>;
template class RF_BoxBlur::TRFD_BoxBlur<uint16_t>;
template class RF_BoxBlur::TRFD_BoxBlur<double>;

const char* RF_BoxBlur::name() const { return "Box Blur"; }

void RF_BoxBlur::registerDescriptors()
{
    registerDescriptor<RFD_BoxBlur_08>(int(djb2("RFD_BoxBlur_08")));
    registerDescriptor<RFD_BoxBlur_16>(int(djb2("RFD_BoxBlur_16")));
    registerDescriptor<RFD_BoxBlur_64>(int(djb2("RFD_BoxBlur_64")));
}

void RF_BoxBlur::registerContextFactory() { makeContextFactory<RFC_BoxBlur>(); }

} // namespace VL
