#include "OndrixRenderCache.h"

#include "MutexLocker.h"
#include "VLApplication.h"

#include <algorithm>
#include <vector>

namespace VL {

namespace {

    /// A listed entry, with its address and size kept beside it: the entry may go on
    /// another thread while the list is read.
    struct CacheNode {
        const RenderCacheEntry* key;
        Size size;
        std::weak_ptr<RenderCacheEntry> entry;
    };

    /// The entries in order of creation; entries whose last hold went are dropped by the
    /// next acquisition.
    std::vector<CacheNode>& cacheNodes()
    {
        static std::vector<CacheNode> nodes;
        return nodes;
    }

    W_Mutex& cacheLock()
    {
        // The application is made before the lock so that it outlives it: the lock's
        // component goes back to the application when the lock is destroyed at exit.
        static VLBaseApp* const app = appInstance();
        static W_Mutex lock;
        (void)app;
        return lock;
    }

} // namespace

RenderCacheEntry::RenderCacheEntry(const Size& size)
    : buffer(size.cx(), size.cy())
    , size(size)
{
}

RenderCacheHold acquireRenderCache(const Size& size)
{
    MutexLocker lock(cacheLock());
    std::vector<CacheNode>& nodes = cacheNodes();
    std::erase_if(nodes, [](const CacheNode& node) { return node.entry.expired(); });
    for (const CacheNode& node : nodes) {
        // Its last hold may have gone since: then a new entry is made.
        if (node.size == size) {
            if (RenderCacheHold hold = node.entry.lock())
                return hold;
        }
    }
    // The entry's memory stays until its node goes, so no two listed nodes share an address.
    auto made = std::make_shared<RenderCacheEntry>(size);
    if (!made->buffer.isValid())
        return nullptr;
    nodes.push_back(CacheNode { made.get(), size, made });
    return made;
}

int32_t renderCacheReferences(const RenderCacheEntry* entry)
{
    MutexLocker lock(cacheLock());
    for (const CacheNode& node : cacheNodes()) {
        if (node.key == entry && !node.entry.expired())
            return static_cast<int32_t>(node.entry.use_count());
    }
    return 0;
}

} // namespace VL
