#pragma once
// The framework's shared byte buffer: a reference-counted record that several holders
// share. The record and an owned buffer come from the memory manager.

#include "SharedData.h"
#include "W_Mutex.h"

#include <atomic>
#include <cstdint>

namespace VL {

/// Implementation of SharedData, served by its factory's pool. Every operation except
/// `data` and `size` runs under the holder's own mutex. The record's count is atomic, so
/// holders of one buffer may act from different threads at the same time; `attach` to
/// another holder locks both holders in address order.
class VLBaseSharedData : public SharedData {
public:
    /// The record that all holders of one buffer share.
    struct __RefData {
        std::atomic<int32_t> count { 0 }; ///< number of holders
        void* data = nullptr;
        uint64_t size = 0; ///< bytes
        bool owned = false; ///< allocated by `create`, freed with the record
    };

    VLBaseSharedData() = default;
    VLBaseSharedData(const VLBaseSharedData&) = delete;
    VLBaseSharedData& operator=(const VLBaseSharedData&) = delete;

    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE cleanup() override;
    void* data() override;
    const void* data() const override;
    uint64_t size() const override;
    VLE_ERROR_CODE attach(void* buffer, uint64_t size) override;
    /// VLE_BAD_ARGUMENT when the other holder is not a VLBaseSharedData.
    VLE_ERROR_CODE attach(const SharedData& other) override;
    VLE_ERROR_CODE detach() override;
    virtual ~VLBaseSharedData();

private:
    /// Drops this holder's share of the record; the caller holds the mutex.
    VLE_ERROR_CODE letGo();
    /// A fresh record with count 1; null when the memory manager is missing.
    static __RefData* newRecord(void* buffer, uint64_t size, bool owned);

    __RefData* m_record = nullptr;
    mutable W_Mutex m_mutex;
};

} // namespace VL
