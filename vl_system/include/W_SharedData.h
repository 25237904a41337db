#pragma once
// Handle over a SharedData component (see W_Mutex.h for the handle conventions).

#include "VLErrors.h"

#include <cstdint>

namespace VL {

class CCParams_SharedData;
class SharedData;

/// A holder of a shared byte buffer. Copies and assignments share the buffer. Operations
/// that need a component return VLE_NO_SHARED_DATA when none can be made. Belongs to one thread at
/// a time; holders of one buffer may live on different threads.
class W_SharedData {
public:
    /// A holder without a buffer.
    W_SharedData();
    /// A holder of a new buffer of `size` bytes; throws VLSysException when the buffer
    /// cannot be made.
    W_SharedData(uint64_t size, bool force);
    W_SharedData(const W_SharedData& other);
    W_SharedData& operator=(const W_SharedData& other);
    virtual ~W_SharedData();

    VLE_ERROR_CODE create(const CCParams_SharedData& params);
    VLE_ERROR_CODE attach(void* buffer, uint64_t size);
    VLE_ERROR_CODE attach(const SharedData& other);
    VLE_ERROR_CODE detach();
    VLE_ERROR_CODE cleanup();
    uint64_t size() const;
    void* data();
    const void* data() const;
    operator SharedData*();
    operator const SharedData*() const;

protected:
    /// Asks for a component when there is none.
    void instantiateSharedData(uint64_t size, bool force);

private:
    SharedData* m_data = nullptr;
};

} // namespace VL
