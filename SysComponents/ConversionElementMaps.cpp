// The element maps of the conversion steps: every channel copy, reorder, depth cast and added
// alpha of the copy, alpha and mode steps runs through `mapElements`.
#include "AtomicAssistants_p.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace VL::ConversionSteps {

namespace {

// The hot layouts get loops whose element positions are compile-time constants, so that the
// compiler can turn them into vector shuffles; where the platform allows, each is also built
// for AVX2 and the better one is picked when the module loads.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)                 \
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

} // namespace

template <class In, class Out>
void mapElements(const In* source, Out* target, const ElementMap& map, uint32_t count)
{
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
