#pragma once

#include "SysComponentFactory.h"
#include "TSysComponentCache.h"
#include "VLBasePixelInterpolator.h"

#include <cstdint>

namespace VL {

/// The factory of pixel interpolators (kind 10, internal-only): one pool per channel depth,
/// each grown 10 at a time; the record's input format picks the pool.
class VLBasePixelInterpolatorFactory final : public SysComponentFactory {
public:
    static constexpr int32_t kChunkSize = 10;

    VLBasePixelInterpolatorFactory() = default;

    VLE_SYS_COMPONENT id() const override;
    /// An uncreated interpolator of the input depth (8, 16 or 64); null for a missing record
    /// or format, formats of different depths, a mode outside 1..7 or another depth. Throws
    /// as the pools do.
    SysComponent* instantiate(const ComponentCreationParams* params) const override;
    /// Cleans the interpolator up and returns it to the pool it came from, whether or not its
    /// create got as far as making formats; other components are ignored.
    void dispose(SysComponent* component) const override;
    void clearCache() const override;
    uint64_t getCacheSize() const override;
    bool internalOnly() const override;
    bool ownsComponent(const SysComponent* component) const override;

private:
    template <class T> using Pool = TSysComponentCache<T, kChunkSize>;

    mutable Pool<VLPixInterpolator08> m_pool08;
    mutable Pool<VLPixInterpolator16> m_pool16;
    mutable Pool<VLPixInterpolator64> m_pool64;
};

} // namespace VL
