#include "OndrixRenderCache.h"

#include "MutexLocker.h"
#include "VLApplication.h"

#include <algorithm>
#include <vector>

namespace VL {

namespace {

    struct CacheNode {
        RenderCacheEntry* entry;
        int32_t references;
    };

    /// The entries in order of creation.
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

    std::vector<CacheNode>::iterator nodeOf(const RenderCacheEntry* entry)
    {
        std::vector<CacheNode>& nodes = cacheNodes();
        return std::find_if(nodes.begin(), nodes.end(),
            [entry](const CacheNode& node) { return node.entry == entry; });
    }

} // namespace

RenderCacheEntry::RenderCacheEntry(const Size& size)
    : buffer(size.cx(), size.cy())
    , size(size)
{
}

RenderCacheEntry* acquireRenderCache(const Size& size)
{
    MutexLocker lock(cacheLock());
    std::vector<CacheNode>& nodes = cacheNodes();
    for (CacheNode& node : nodes) {
        if (node.entry->size == size) {
            ++node.references;
            return node.entry;
        }
    }
    auto* entry = new RenderCacheEntry(size);
    if (!entry->buffer.isValid()) {
        delete entry;
        return nullptr;
    }
    nodes.push_back(CacheNode { entry, 1 });
    return entry;
}

void releaseRenderCache(RenderCacheEntry* entry)
{
    if (entry == nullptr)
        return;
    RenderCacheEntry* dead = entry;
    {
        MutexLocker lock(cacheLock());
        const auto node = nodeOf(entry);
        if (node != cacheNodes().end()) {
            if (--node->references > 0)
                dead = nullptr;
            else
                cacheNodes().erase(node);
        }
    }
    // Outside the list's lock: the entry's mutex component goes back to the application.
    delete dead;
}

int32_t renderCacheReferences(const RenderCacheEntry* entry)
{
    MutexLocker lock(cacheLock());
    const auto node = nodeOf(entry);
    return node != cacheNodes().end() ? node->references : 0;
}

} // namespace VL
