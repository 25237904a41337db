/*
 * Keeps a byte buffer alive for as long as some holder points at its record. `create` and both
 * forms of `attach` replace the holder's share when they need another record, while `detach`,
 * `cleanup` and the destructor only give the share up. These paths meet in `letGo`, where the last
 * holder frees the record. Apart from the count, a record's fields stay fixed once a holder has
 * it.
 */
#include "VLBaseSharedData.h"

#include "CCParams.h"
#include "MutexLocker.h"
#include "VLApplication.h"
#include "VLMemAlloc.h"

#include <functional>

namespace VL {

namespace {

    VLE_ERROR_CODE reportNoData(const SysComponent* source)
    {
        VL_GetApplication()->setLastError(VLE_NO_SHARED_DATA, source);
        return VLE_NO_SHARED_DATA;
    }

} // namespace

VLBaseSharedData::~VLBaseSharedData()
{
    VL_StopOnCorruption(
        detach(), "a broken share count is already recorded; a destructor reports nothing");
}

// The count starts at 1 for the holder that asks, so the caller stores the record without counting
// itself again.
VLBaseSharedData::__RefData* VLBaseSharedData::newRecord(void* buffer, uint64_t size, bool owned)
{
    __RefData* record = VL_MemAlloc<__RefData>(1);
    if (!record)
        return nullptr;
    record->count.store(1, std::memory_order_relaxed);
    record->data = buffer;
    record->size = size;
    record->owned = owned;
    return record;
}

// The exchange loop lowers the count only from a value above 0, and a failed exchange reloads
// `count` for the next try. On an error `m_record` stays set, and the callers that go on overwrite
// it.
VLE_ERROR_CODE VLBaseSharedData::letGo()
{
    if (!m_record)
        return VLE_SUCCESS;
    // Other holders of the record change the count under their own mutexes, so the
    // count itself is the only thing they agree on.
    int32_t count = m_record->count.load(std::memory_order_relaxed);
    do {
        if (count <= 0)
            return reportNoData(this);
    } while (!m_record->count.compare_exchange_weak(
        count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    // `count` still holds the value before the decrement, so 1 means this was the last share. With
    // two holders the first sees 2 and only forgets the record. Foreign buffers are left to their
    // owner.
    if (count == 1) {
        if (m_record->owned)
            VL_MemFree(m_record->data);
        VL_MemFree(m_record);
    }
    m_record = nullptr;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseSharedData::create(const ComponentCreationParams& params)
{
    if (params.id() != VLC_SHARED_DATA)
        return VLE_BAD_ARGUMENT;
    const auto& request = static_cast<const CCParams_SharedData&>(params);
    if (request.size == 0)
        return VLE_SUCCESS;

    MutexLocker locker(m_mutex);
    // A record that is large enough is kept with its contents and its sharers: asking for 100
    // bytes while holding 4096 changes nothing, and `size` still answers 4096.
    if (m_record && m_record->size >= request.size && !request.force)
        return VLE_SUCCESS;
    VL_StopOnCorruption(
        letGo(), "a broken share count is already recorded; the record is replaced");
    __RefData* record = newRecord(nullptr, request.size, true);
    if (!record)
        return VLE_ALLOC_ERROR;
    char* buffer = nullptr;
    // The record is not in `m_record` yet, so nothing else would free it if the allocation throws.
    try {
        buffer = VL_MemAlloc<char>(request.size);
    } catch (...) {
        VL_MemFree(record);
        throw;
    }
    if (!buffer) {
        VL_MemFree(record);
        return VLE_ALLOC_ERROR;
    }
    record->data = buffer;
    m_record = record;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseSharedData::cleanup() { return detach(); }

void* VLBaseSharedData::data() { return m_record ? m_record->data : nullptr; }

const void* VLBaseSharedData::data() const { return m_record ? m_record->data : nullptr; }

uint64_t VLBaseSharedData::size() const { return m_record ? m_record->size : 0; }

VLE_ERROR_CODE VLBaseSharedData::attach(void* buffer, uint64_t size)
{
    if (!buffer || size == 0)
        return reportNoData(this);
    MutexLocker locker(m_mutex);
    VL_StopOnCorruption(
        letGo(), "a broken share count is already recorded; the record is replaced");
    m_record = newRecord(buffer, size, false);
    return m_record ? VLE_SUCCESS : VLE_ALLOC_ERROR;
}

VLE_ERROR_CODE VLBaseSharedData::attach(const SharedData& other)
{
    const auto* source = dynamic_cast<const VLBaseSharedData*>(&other);
    if (!source)
        return VLE_BAD_ARGUMENT;
    // Going on would lock the same mutex twice.
    if (source == this)
        return VLE_SUCCESS;

    // Lock in address order: two holders attaching to each other from two threads must
    // not wait for each other.
    const bool thisFirst = std::less<const void*>()(this, source);
    MutexLocker first(thisFirst ? m_mutex : source->m_mutex);
    MutexLocker second(thisFirst ? source->m_mutex : m_mutex);
    // Holders of one record, or two empty holders, have nothing to change, and the count must not
    // rise.
    if (m_record == source->m_record)
        return VLE_SUCCESS;
    if (!source->m_record)
        return reportNoData(this);
    __RefData* shared = source->m_record;
    // The source holds the record under its locked mutex, so the count cannot reach 0
    // before this share is counted.
    shared->count.fetch_add(1, std::memory_order_relaxed);
    VL_StopOnCorruption(
        letGo(), "a broken share count is already recorded; the shared record replaces it");
    m_record = shared;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseSharedData::detach()
{
    MutexLocker locker(m_mutex);
    return letGo();
}

} // namespace VL
