#pragma once

#include "SysComponentFactory.h"
#include "TSysComponentCache.h"
#include "VLPixel_DataAccessor.h"
#include "VLPixel_IndexedDataAccessor.h"

#include <cstdint>

namespace VL {

/// The factory of pixel cursors (kind 9, internal-only): one pool per cursor class, each
/// grown 100 at a time; the creation record's format picks the pool.
class VLBasePixelFactory final : public SysComponentFactory {
public:
    static constexpr int32_t kChunkSize = 100;

    VLBasePixelFactory() = default;

    VLE_SYS_COMPONENT id() const override;
    /// Null for a missing record or format, a format of mode 9..11, or a direct format of
    /// a depth other than 8, 16, 32 or 64. Throws as the pools do.
    SysComponent* instantiate(const ComponentCreationParams* params) const override;
    /// Cleans the cursor up and returns it to the pool it came from; other components are
    /// ignored.
    void dispose(SysComponent* component) const override;
    void clearCache() const override;
    uint64_t getCacheSize() const override;
    bool internalOnly() const override;
    bool ownsComponent(const SysComponent* component) const override;

private:
    template <class T> using Pool = TSysComponentCache<T, kChunkSize>;

    mutable Pool<VLPixel_DataAccessor08> m_pool08;
    mutable Pool<VLPixel_DataAccessor16> m_pool16;
    mutable Pool<VLPixel_DataAccessor32> m_pool32;
    mutable Pool<VLPixel_RealDataAccessor> m_poolReal;
    mutable Pool<VLPixel_IndexedDataAccessor> m_poolIndexed;
};

} // namespace VL
