#pragma once
// The clock component: a time of day with millisecond resolution.

#include "SysComponent.h"

#include <cstdint>

namespace VL {

/// Time-of-day component (kind 4), made from a `CCParams_Time` (hour, minute, second,
/// msecond). Out-of-range parts make the time null; a null time reads 0 in every part.
class Time : public SysComponent {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_TIME; }
    /// Sets the time from a `CCParams_Time`.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override = 0;
    /// Takes the other's hour, minute, second and msecond.
    virtual VLE_ERROR_CODE copy(const Time& other) = 0;
    /// Sets the time to the current local time.
    virtual void current() = 0;
    /// Milliseconds from the stored time to now, wrapped across midnight.
    virtual int32_t elapsed() const = 0;
    virtual int32_t hour() const = 0;
    virtual int32_t minute() const = 0;
    virtual int32_t second() const = 0;
    virtual int32_t msecond() const = 0;

protected:
    Time() = default;
    Time(const Time&) = default;
    Time& operator=(const Time&) = default;
    ~Time() = default;
};

} // namespace VL
