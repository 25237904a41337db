#pragma once

#include "Time.h"

#include <QTime>

#include <cstdint>

namespace VL {

/// The plug-in's time component (kind 4) over a QTime: a local time of day with millisecond
/// resolution, null when made and when set from parts out of range. A null time reads 0 in
/// every part and counts as midnight in `elapsed`. One thread at a time.
class Qt_VLTime : public Time {
public:
    /// Local milliseconds since midnight (0..86399999).
    using Clock = int32_t (*)();

    Qt_VLTime() = default;
    Qt_VLTime(const Qt_VLTime&) = delete;
    Qt_VLTime& operator=(const Qt_VLTime&) = delete;
    virtual ~Qt_VLTime() = default;

    /// VLE_BAD_ARGUMENT for a record of another kind.
    VLE_ERROR_CODE create(const ComponentCreationParams& params) override;
    VLE_ERROR_CODE copy(const Time& other) override;
    void current() override;
    /// Milliseconds from the stored time to now, plus 86400000 when negative (the clock passed
    /// midnight since).
    int32_t elapsed() const override;
    int32_t hour() const override;
    int32_t minute() const override;
    int32_t second() const override;
    int32_t msecond() const override;

    /// Replaces the clock of every Qt_VLTime (null: the local time of day), so that tests can
    /// drive it. Any thread may call it.
    static void setClock(Clock clock);

private:
    void set(int32_t hour, int32_t minute, int32_t second, int32_t msecond);

    QTime m_time;
};

} // namespace VL
