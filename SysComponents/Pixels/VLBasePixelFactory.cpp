/*
 * Hands out pixel cursors from one pool per cursor class and takes them back. instantiate picks
 * the pool by the format's mode and bit depth, and the caller still has to create the cursor it
 * receives. On the way back dispose cleans the cursor and finds its pool by class and membership,
 * without needing the format.
 */
#include "VLBasePixelFactory.h"

#include "CCParams.h"
#include "PixelFormat.h"

namespace VL {

namespace {

    template <class T>
    bool heldBy(const TSysComponentCache<T, VLBasePixelFactory::kChunkSize>& pool,
        const SysComponent* component)
    {
        // A null component or one of another class fails the cast; a cursor of the right class
        // still has to be held by this very pool.
        const T* object = dynamic_cast<const T*>(component);
        return object && pool.holds(object);
    }

    template <class T>
    bool giveBack(
        TSysComponentCache<T, VLBasePixelFactory::kChunkSize>& pool, SysComponent* component)
    {
        if (!heldBy(pool, component))
            return false;
        // The static cast relies on heldBy having confirmed the class.
        pool.release(static_cast<T*>(component));
        return true;
    }

} // namespace

VLE_SYS_COMPONENT VLBasePixelFactory::id() const { return VLC_PIXEL; }

SysComponent* VLBasePixelFactory::instantiate(const ComponentCreationParams* params) const
{
    if (!params || params->id() != VLC_PIXEL)
        return nullptr;
    const PixelFormat* format = static_cast<const CCParams_Pixel*>(params)->format;
    if (!format)
        return nullptr;
    const VLE_DIB_MODE mode = format->mode();
    if (mode >= 9 && mode <= 11)
        return nullptr;
    // Tested before the depth, because an indexed format of depth 8 would otherwise get a cursor
    // from the direct 8-bit pool.
    if (mode == VLE_DIB_MODE_INDEXED)
        return m_poolIndexed.acquire();
    switch (format->bitDepth()) {
    case 8:
        return m_pool08.acquire();
    case 16:
        return m_pool16.acquire();
    case 32:
        return m_pool32.acquire();
    case 64:
        return m_poolReal.acquire();
    default:
        return nullptr;
    }
}

// The cursor goes back by its class, not by its format: a cursor whose create failed has
// no format but must still return to its pool.
void VLBasePixelFactory::dispose(SysComponent* component) const
{
    if (!component || component->id() != VLC_PIXEL)
        return;
    // Cleanup comes before the release, so that the cursor no longer holds a format when it is
    // back in the pool.
    VL_IgnoreError(
        component->cleanup(), "the cursor goes back to its pool whatever cleanup answers");
    // The chain stops at the first pool that accepts the cursor; a component found in none of them
    // is not released.
    giveBack(m_pool08, component) || giveBack(m_pool16, component) || giveBack(m_pool32, component)
        || giveBack(m_poolReal, component) || giveBack(m_poolIndexed, component);
}

void VLBasePixelFactory::clearCache() const
{
    m_pool08.clear();
    m_pool16.clear();
    m_pool32.clear();
    m_poolReal.clear();
    m_poolIndexed.clear();
}

uint64_t VLBasePixelFactory::getCacheSize() const
{
    return m_pool08.cacheSize() + m_pool16.cacheSize() + m_pool32.cacheSize()
        + m_poolReal.cacheSize() + m_poolIndexed.cacheSize();
}

bool VLBasePixelFactory::internalOnly() const { return true; }

bool VLBasePixelFactory::ownsComponent(const SysComponent* component) const
{
    return heldBy(m_pool08, component) || heldBy(m_pool16, component) || heldBy(m_pool32, component)
        || heldBy(m_poolReal, component) || heldBy(m_poolIndexed, component);
}

} // namespace VL
