#pragma once
// The shared byte buffer: several holders share one reference-counted buffer.

#include "SysComponent.h"

#include <cstdint>

namespace VL {

/// Shared-buffer component (kind 5), made from a `CCParams_SharedData`. A holder is empty
/// or attached to a buffer that it shares with other holders; the last holder to let go
/// frees a buffer that `create` allocated. `data` and `size` do not lock; each holder is
/// meant to be used by one thread at a time, holders of one buffer by any threads.
class SharedData : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_SHARED_DATA; }
    /// Makes a buffer of `size` bytes (uninitialised); keeps a large enough one unless
    /// `force`. Size 0 changes nothing. VLE_ALLOC_ERROR when memory cannot be had.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override = 0;
    /// Lets go of the buffer.
    VLE_ERROR_CODE cleanup() override = 0;
    /// The buffer, or null when empty.
    virtual void* data() = 0;
    virtual const void* data() const = 0;
    /// Buffer size in bytes; 0 when empty.
    virtual uint64_t size() const = 0;
    /// Shares a foreign buffer that the framework never frees; VLE_NO_SHARED_DATA for a null buffer
    /// or size 0.
    virtual VLE_ERROR_CODE attach(void* buffer, uint64_t size) = 0;
    /// Shares the other holder's buffer; VLE_NO_SHARED_DATA when the other is empty.
    virtual VLE_ERROR_CODE attach(const SharedData& other) = 0;
    /// Lets go of the buffer; 0 also when empty.
    virtual VLE_ERROR_CODE detach() = 0;

protected:
    SharedData() = default;
    SharedData(const SharedData&) = default;
    SharedData& operator=(const SharedData&) = default;
    ~SharedData() = default;
};

} // namespace VL
