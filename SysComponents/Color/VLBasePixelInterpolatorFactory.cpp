/*
 * Hands out pixel interpolators from three pools, one per channel depth, and takes them back. A
 * request is checked first, then the common depth of its two formats picks the pool to acquire
 * from. On return the component is cleaned up and offered to the pools in turn until one
 * recognises it as its own. The same recognition test answers the question of ownership.
 */
#include "VLBasePixelInterpolatorFactory.h"

#include "PixelFormat.h"
#include "PixelInterpolator.h"

namespace VL {

namespace {

    template <class T>
    bool heldBy(const TSysComponentCache<T, VLBasePixelInterpolatorFactory::kChunkSize>& pool,
        const SysComponent* component)
    {
        // The cast gives null for a null component or one of another class, so the pool is asked
        // about a real T or not at all.
        const T* object = dynamic_cast<const T*>(component);
        return object && pool.holds(object);
    }

    template <class T>
    bool giveBack(TSysComponentCache<T, VLBasePixelInterpolatorFactory::kChunkSize>& pool,
        SysComponent* component)
    {
        if (!heldBy(pool, component))
            return false;
        // The static cast relies on heldBy having just proved the class.
        pool.release(static_cast<T*>(component));
        return true;
    }

    bool isColourMode(VLE_DIB_MODE mode)
    {
        // Relies on the enum keeping the colour modes side by side; instantiate refuses a mode
        // outside this range.
        return mode >= VLE_DIB_MODE_GREY && mode <= VLE_DIB_MODE_HSV;
    }

} // namespace

VLE_SYS_COMPONENT VLBasePixelInterpolatorFactory::id() const { return VLC_PIXEL_INTERPOLATOR; }

SysComponent* VLBasePixelInterpolatorFactory::instantiate(
    const ComponentCreationParams* params) const
{
    // The id must be checked before the cast below, which does no check of its own.
    if (!params || params->id() != VLC_PIXEL_INTERPOLATOR)
        return nullptr;
    const auto* record = static_cast<const CCParams_PixelInterpolator*>(params);
    const PixelFormat* input = record->input;
    const PixelFormat* output = record->output;
    if (!input || !output || input->bitDepth() != output->bitDepth())
        return nullptr;
    if (!isColourMode(input->mode()) || !isColourMode(output->mode()))
        return nullptr;
    // The depths were found equal above, so looking at the input's is enough.
    switch (input->bitDepth()) {
    case 8:
        return m_pool08.acquire();
    case 16:
        return m_pool16.acquire();
    case 64:
        return m_pool64.acquire();
    default:
        return nullptr;
    }
}

// The interpolator goes back by its class, not by its input format: one whose create failed
// before it made its formats must still return to its pool.
void VLBasePixelInterpolatorFactory::dispose(SysComponent* component) const
{
    if (!component || component->id() != VLC_PIXEL_INTERPOLATOR)
        return;
    VL_IgnoreError(
        component->cleanup(), "the component goes back to its pool whatever cleanup answers");
    // The chain stops at the first pool that takes the component, so it is released once.
    giveBack(m_pool08, component) || giveBack(m_pool16, component) || giveBack(m_pool64, component);
}

void VLBasePixelInterpolatorFactory::clearCache() const
{
    m_pool08.clear();
    m_pool16.clear();
    m_pool64.clear();
}

uint64_t VLBasePixelInterpolatorFactory::getCacheSize() const
{
    return m_pool08.cacheSize() + m_pool16.cacheSize() + m_pool64.cacheSize();
}

bool VLBasePixelInterpolatorFactory::internalOnly() const { return true; }

bool VLBasePixelInterpolatorFactory::ownsComponent(const SysComponent* component) const
{
    return heldBy(m_pool08, component) || heldBy(m_pool16, component)
        || heldBy(m_pool64, component);
}

} // namespace VL
