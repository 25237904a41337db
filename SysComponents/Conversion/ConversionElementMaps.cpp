// The element maps of the conversion steps: every channel copy, reorder, depth cast and added
// alpha of the copy, alpha and mode steps runs through `mapElements`.
#include "AtomicAssistants_p.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define VL_HAVE_SSSE3_SHUFFLE 1
#endif

namespace VL::ConversionSteps {

namespace {

// The hot layouts get loops whose element positions are compile-time constants, so that the
// compiler can turn them into vector shuffles; where the platform allows, each is also built
// for AVX2 and the better one is picked when the module loads.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)                     \
    && !defined(__SANITIZE_THREAD__)
#define VL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VL_VECTOR_CLONES
#endif

    template <int SourceStep, int... From> struct TFixedMap {
        static constexpr int kSourceStep = SourceStep;
        static constexpr int kTargetStep = sizeof...(From);
        static constexpr int8_t kFrom[sizeof...(From)] = { int8_t(From)... };

        static bool matches(const ElementMap& map)
        {
            if (map.sourceStep != uint32_t(kSourceStep) || map.targetStep != uint32_t(kTargetStep))
                return false;
            for (int j = 0; j < kTargetStep; ++j)
                if (map.from[j] != kFrom[j])
                    return false;
            return true;
        }
    };

    /// One target element: cast from its source element, full scale, or (kept) its own value
    /// read back, so that every element of the pixel is written and whole pixels can be stored.
    template <class In, class Out> Out element(const In* s, const Out* d, int8_t from, uint32_t j)
    {
        if (from >= 0)
            return castDepth<In, Out>(s[from]);
        return from == kOpaqueElement ? fullScale<Out>() : d[j];
    }

    template <class In, class Out, class Fixed>
    VL_VECTOR_CLONES void mapFixed(const In* source, Out* target, uint32_t count)
    {
        constexpr int SS = Fixed::kSourceStep;
        constexpr int TS = Fixed::kTargetStep;
        for (uint32_t p = 0; p < count; ++p) {
            const In* s = source + std::size_t(p) * SS;
            Out* d = target + std::size_t(p) * TS;
            Out v[TS];
            for (int j = 0; j < TS; ++j)
                v[j] = element<In, Out>(s, d, Fixed::kFrom[j], uint32_t(j));
            for (int j = 0; j < TS; ++j)
                d[j] = v[j];
        }
    }

    /// The fixed layouts: same order, the two RGB orders swapped, alpha dropped, added or moved,
    /// grey spread over R, G and B.
    using FixedMaps = std::tuple< //
        TFixedMap<1, 0>, TFixedMap<2, 0, 1>, TFixedMap<3, 0, 1, 2>, TFixedMap<4, 0, 1, 2, 3>,
        TFixedMap<5, 0, 1, 2, 3, 4>, TFixedMap<3, 2, 1, 0>, TFixedMap<4, 2, 1, 0, 3>,
        TFixedMap<4, 0, 1, 2>, TFixedMap<4, 2, 1, 0>, TFixedMap<4, 1, 2, 3>, TFixedMap<4, 3, 2, 1>,
        TFixedMap<3, 0, 1, 2, -1>, TFixedMap<3, 2, 1, 0, -1>, TFixedMap<3, 0, 1, 2, -2>,
        TFixedMap<3, 2, 1, 0, -2>, TFixedMap<3, -1, 0, 1, 2>, TFixedMap<3, -2, 0, 1, 2>,
        TFixedMap<4, 3, 0, 1, 2>, TFixedMap<4, 1, 2, 3, 0>, TFixedMap<1, 0, 0, 0>,
        TFixedMap<2, 0, 0, 0, 1>, TFixedMap<2, 1, 0>>;

#ifdef VL_HAVE_SSSE3_SHUFFLE
    /// Byte-shuffle masks for 16 three-byte pixels: output vector v takes byte l from input
    /// vector i where bytes[v][i][l] says so; a byte with its top bit set gives 0, so the three
    /// shuffles of each output are or'ed.
    struct ShuffleMasks3 {
        alignas(16) int8_t bytes[3][3][16] = {};

        constexpr ShuffleMasks3() = default;
        constexpr ShuffleMasks3(int a, int b, int c)
        {
            const int from[3] = { a, b, c };
            for (int v = 0; v < 3; ++v)
                for (int i = 0; i < 3; ++i)
                    for (int l = 0; l < 16; ++l) {
                        const int j = 16 * v + l;
                        const int src = 3 * (j / 3) + from[j % 3];
                        bytes[v][i][l] = src / 16 == i ? int8_t(src % 16) : int8_t(-128);
                    }
        }
    };

    /// The masks of every order of three bytes, at index 3 * first + second.
    struct ShuffleTable3 {
        ShuffleMasks3 masks[9];
        constexpr ShuffleTable3()
        {
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    if (a != b)
                        masks[3 * a + b] = ShuffleMasks3(a, b, 3 - a - b);
        }
    };
    constexpr ShuffleTable3 kShuffleTable3;

    /// Three-byte pixels reordered 16 at a time with byte shuffles: the order every RGB image
    /// changes between the host's and the framework's. The compiler's own vectors for this
    /// pattern are about half as fast.
    __attribute__((target("ssse3"))) uint32_t shuffleBytes3(
        const uint8_t* source, uint8_t* target, const int8_t (&from)[3], uint32_t count)
    {
        const ShuffleMasks3& masks = kShuffleTable3.masks[3 * from[0] + from[1]];
        __m128i m[3][3];
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 3; ++i)
                m[v][i] = _mm_load_si128(reinterpret_cast<const __m128i*>(masks.bytes[v][i]));
        uint32_t done = 0;
        for (; done + 16 <= count; done += 16) {
            const uint8_t* s = source + std::size_t(done) * 3;
            uint8_t* d = target + std::size_t(done) * 3;
            __m128i in[3];
            for (int i = 0; i < 3; ++i)
                in[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * i));
            __m128i out[3];
            for (int v = 0; v < 3; ++v)
                out[v] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], m[v][0]),
                                          _mm_shuffle_epi8(in[1], m[v][1])),
                    _mm_shuffle_epi8(in[2], m[v][2]));
            for (int v = 0; v < 3; ++v)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * v), out[v]);
        }
        return done;
    }

    bool haveSsse3()
    {
        static const bool have = [] {
            __builtin_cpu_init();
            return __builtin_cpu_supports("ssse3") != 0;
        }();
        return have;
    }
#endif

    /// Pixels the byte shuffle converted (from the row's start); 0 where it does not apply.
    template <class In, class Out>
    uint32_t mapShuffled(const In* source, Out* target, const ElementMap& map, uint32_t count)
    {
#ifdef VL_HAVE_SSSE3_SHUFFLE
        if constexpr (std::is_same_v<In, uint8_t> && std::is_same_v<Out, uint8_t>) {
            const int8_t from[3] = { map.from[0], map.from[1], map.from[2] };
            const bool permutation = map.sourceStep == 3 && map.targetStep == 3 && from[0] >= 0
                && from[1] >= 0 && from[2] >= 0 && from[0] != from[1] && from[1] != from[2]
                && from[0] != from[2];
            // Overlapping rows would be read after they were written.
            const bool apart = source + 3 * std::size_t(count) <= target
                || target + 3 * std::size_t(count) <= source;
            if (permutation && apart && haveSsse3())
                return shuffleBytes3(source, target, from, count);
        }
#endif
        (void)source;
        (void)target;
        (void)map;
        (void)count;
        return 0;
    }

} // namespace

template <class In, class Out>
void mapElements(const In* source, Out* target, const ElementMap& map, uint32_t count)
{
    if (const uint32_t shuffled = mapShuffled(source, target, map, count); shuffled > 0) {
        source += std::size_t(shuffled) * map.sourceStep;
        target += std::size_t(shuffled) * map.targetStep;
        count -= shuffled;
    }
    const bool done = std::apply(
        [&](auto... fixed) {
            return ((decltype(fixed)::matches(map)
                        && (mapFixed<In, Out, decltype(fixed)>(source, target, count), true))
                || ...);
        },
        FixedMaps {});
    if (done)
        return;
    const uint32_t elements = std::min(map.targetStep, ElementMap::kMaxElements);
    for (uint32_t p = 0; p < count; ++p) {
        const In* s = source + std::size_t(p) * map.sourceStep;
        Out* d = target + std::size_t(p) * map.targetStep;
        Out v[ElementMap::kMaxElements] = {};
        for (uint32_t j = 0; j < elements; ++j)
            v[j] = element<In, Out>(s, d, map.from[j], j);
        for (uint32_t j = 0; j < elements; ++j)
            d[j] = v[j];
    }
}

template void mapElements(const uint8_t*, uint8_t*, const ElementMap&, uint32_t);
template void mapElements(const uint8_t*, uint16_t*, const ElementMap&, uint32_t);
template void mapElements(const uint8_t*, uint32_t*, const ElementMap&, uint32_t);
template void mapElements(const uint16_t*, uint8_t*, const ElementMap&, uint32_t);
template void mapElements(const uint16_t*, uint16_t*, const ElementMap&, uint32_t);
template void mapElements(const uint16_t*, uint32_t*, const ElementMap&, uint32_t);
template void mapElements(const uint32_t*, uint8_t*, const ElementMap&, uint32_t);
template void mapElements(const uint32_t*, uint16_t*, const ElementMap&, uint32_t);
template void mapElements(const uint32_t*, uint32_t*, const ElementMap&, uint32_t);
template void mapElements(const double*, double*, const ElementMap&, uint32_t);

} // namespace VL::ConversionSteps
