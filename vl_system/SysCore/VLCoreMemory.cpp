// The memory manager, the plain allocator and the VL_MemAlloc entry points.
#include "VLMemoryManager.h"

#include "MemoryAllocator.h"
#include "MutexLocker.h"
#include "VLApplication.h"
#include "VLMemAlloc.h"
#include "W_Mutex.h"

#include <cstddef>
#include <limits>
#include <map>

namespace VL {

struct VLMemoryManager::Private {
    explicit Private(Application& owner)
        : owner(owner)
    {
    }

    Application& owner;
    MemoryAllocator* userAllocator = nullptr;
    W_Mutex mutex;
    uint64_t totalBytes = 0;
    bool used = false;
    std::map<void*, __BaseBlockHdr*> blocks;
};

VLMemoryManager::Locker::Locker(VLMemoryManager& manager)
    : m_manager(manager)
{
    m_manager.d->mutex.lock();
}

VLMemoryManager::Locker::~Locker() { m_manager.d->mutex.unlock(); }

VLMemoryManager::VLMemoryManager(Application& owner)
    : d(std::make_unique<Private>(owner))
{
}

VLMemoryManager::~VLMemoryManager()
{
    // Never waits: a thread that holds the lock now keeps the remaining blocks alive.
    // Each block is taken out under the lock and destroyed outside it, because destructors
    // of managed objects may free other blocks through this manager.
    try {
        while (d->mutex.tryLock()) {
            if (d->blocks.empty() || d->blocks.begin()->second == nullptr) {
                d->mutex.unlock();
                break;
            }
            __BaseBlockHdr* header = d->blocks.begin()->second;
            d->blocks.erase(d->blocks.begin());
            d->mutex.unlock();
            destroyBlock(header);
        }
    } catch (const VLSysException&) {
        // The lock could not be made: the remaining blocks stay allocated.
    }
}

void VLMemoryManager::destroyBlock(__BaseBlockHdr* header)
{
    const bool fromUser = header->rawBlock != nullptr;
    void* raw = header->rawBlock;
    header->release(fromUser);
    if (fromUser)
        d->userAllocator->free(raw);
    delete header;
}

MemoryAllocator* VLMemoryManager::beginAllocation()
{
    d->used = true;
    return d->userAllocator;
}

void VLMemoryManager::fail(VLE_ERROR_CODE code, int32_t line, const char* message)
{
    d->owner.setLastError(code, this);
    VL_Throw(code, message, __FILE__, line);
}

bool VLMemoryManager::blockSize(uint64_t count, uint64_t size, uint64_t& bytes)
{
    // No allocator can hand out more than the largest object size; the 8 extra bytes asked
    // of a user allocator must still fit.
    constexpr uint64_t limit
        = static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) - 8;
    if (count > limit / size)
        return false;
    bytes = count * size;
    return true;
}

void VLMemoryManager::giveBack(void* raw, MemoryAllocator* user)
{
    if (user != nullptr)
        user->free(raw);
    else
        ::operator delete(raw);
}

void VLMemoryManager::registerBlock(__BaseBlockHdr* header)
{
    try {
        d->blocks.emplace(header->object, header);
    } catch (const std::bad_alloc&) {
        destroyBlock(header);
        fail(VLE_ALLOC_ERROR, 106, "Memory allocation error.");
    }
    d->totalBytes += header->byteSize;
}

VLE_ERROR_CODE VLMemoryManager::free(void* object)
{
    __BaseBlockHdr* header = nullptr;
    {
        Locker lock(*this);
        if (object == nullptr)
            return VLE_BAD_ARGUMENT;
        auto it = d->blocks.find(object);
        if (it == d->blocks.end()) {
            d->owner.setLastError(VLE_NO_MEMORY_RECORD, this);
            return VLE_BAD_ARGUMENT;
        }
        header = it->second;
        d->totalBytes -= header->byteSize;
        d->blocks.erase(it);
    }
    destroyBlock(header);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLMemoryManager::setMemoryAllocator(MemoryAllocator* allocator)
{
    Locker lock(*this);
    if (d->used)
        return VLE_NOT_IMPLEMENTED;
    d->userAllocator = allocator;
    return VLE_SUCCESS;
}

const MemoryAllocator* VLMemoryManager::getMemoryAllocator() const { return d->userAllocator; }

uint64_t VLMemoryManager::getTotalBytes() const
{
    MutexLocker lock(d->mutex);
    return d->totalBytes;
}

void* VLBaseMemAllocator::allocate(uint64_t size) { return ::operator new(size); }

void VLBaseMemAllocator::free(void* block) { ::operator delete(block); }

VLMemoryManager* VL_GetMemoryManager() { return VL_GetApplication()->getMemoryManager(); }

void VL_MemFree(void* object)
{
    if (object == nullptr)
        return;
    if (VLMemoryManager* manager = VL_GetMemoryManager())
        VL_StopOnCorruption(manager->free(object),
            "a block the manager does not know is recorded as its last error");
}

} // namespace VL
