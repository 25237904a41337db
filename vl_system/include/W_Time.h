#pragma once
// Handle over a Time component (see W_Mutex.h for the handle conventions).

#include "VLErrors.h"

#include <cstdint>

namespace VL {

class CCParams_Time;
class Time;

/// A time of day. Without a component every reading is 0 and setters do nothing.
/// Belongs to one thread at a time.
class W_Time {
public:
    W_Time();
    W_Time(int32_t hour, int32_t minute, int32_t second, int32_t msecond);
    /// A new component holding the other's time.
    W_Time(const W_Time& other);
    /// Copies the other's time when both have a component.
    W_Time& operator=(const W_Time& other);
    virtual ~W_Time();

    VLE_ERROR_CODE create(const CCParams_Time& params);
    VLE_ERROR_CODE copy(const Time& other);
    void current();
    /// Milliseconds since the stored time (wrapped across midnight).
    int32_t elapsed() const;
    int32_t hour() const;
    int32_t minute() const;
    int32_t second() const;
    int32_t msecond() const;

protected:
    /// Replaces the component by a new one holding the given time.
    void instantiateTime(int32_t hour, int32_t minute, int32_t second, int32_t msecond);

private:
    void makeTime(int32_t hour, int32_t minute, int32_t second, int32_t msecond);

    Time* m_time = nullptr;
};

} // namespace VL
