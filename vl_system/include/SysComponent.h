#pragma once
// The component model's two roots. Components are made only through the application
// object from a creation record and given back through it; they have no virtual
// destructor because only their factory, which knows the concrete class, destroys them.

#include "VLErrors.h"

#include <cstdint>

namespace VL {

/// Component kinds; the value is also the kind's registry slot (0..24, slot 24 unused).
enum VLE_SYS_COMPONENT : int32_t {
    VLC_MEMORY_MANAGER = 0,
    VLC_MUTEX = 1,
    VLC_THREAD_CONTEXT = 2,
    VLC_THREAD = 3,
    VLC_TIME = 4,
    VLC_SHARED_DATA = 5,
    VLC_PIXEL_FORMAT = 6,
    VLC_COLOR = 7,
    VLC_PALETTE = 8,
    VLC_PIXEL = 9,
    VLC_PIXEL_INTERPOLATOR = 10,
    VLC_PIXEL_FORMAT_CONVERTER = 11,
    VLC_DIB_FILE_CODEC = 12,
    VLC_DIBITMAP = 13,
    VLC_DIB_STATISTICS = 14,
    VLC_PARAMETER = 15,
    VLC_SETTINGS = 16,
    VLC_PROGRESS_WATCH = 17,
    VLC_DIB_CMD_TILE_MANAGER = 18,
    VLC_IO_DATA_SPEC = 19,
    VLC_IO_CMD_DATA = 20,
    VLC_DIB_COMMAND = 21,
    VLC_DIB_CMD_CONTEXT = 22,
    VLC_DIB_CMD_PROCESSOR = 23,
    VLC_SLOT_COUNT = 25,
};

/// Abstract base of the creation records; each names the kind to create.
class ComponentCreationParams {
public:
    virtual VLE_SYS_COMPONENT id() const = 0;

protected:
    ComponentCreationParams() = default;
    ComponentCreationParams(const ComponentCreationParams&) = default;
    ComponentCreationParams& operator=(const ComponentCreationParams&) = default;
    ~ComponentCreationParams() = default;
};

/// Abstract base of every component interface. `create` runs on every hand-out from a
/// pool, `cleanup` on every give-back.
class SysComponent {
public:
    virtual VLE_SYS_COMPONENT id() const = 0;
    virtual VLE_ERROR_CODE create(const ComponentCreationParams& params);
    virtual SysComponent* clone() const;
    virtual VLE_ERROR_CODE cleanup();
    /// On success `text` is an array the caller releases with delete[].
    virtual VLE_ERROR_CODE toString(char*& text) const;
    virtual VLE_ERROR_CODE fromString(const char* text);

protected:
    SysComponent() = default;
    SysComponent(const SysComponent&) = default;
    SysComponent& operator=(const SysComponent&) = default;
    ~SysComponent() = default;
};

} // namespace VL
