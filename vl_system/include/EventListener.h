#pragma once
// The callback interface through which a command run reports.

#include "VLErrors.h"

#include <cstdint>

namespace VL {

class ProgressWatch;
class Rect;

/// Hears about a command run. Every call comes from the thread that runs the command (the
/// command processor's worker); implementations marshal to their own threads themselves.
/// A `false` answer asks the run to stop. The range, progress and area calls are made while
/// the progress watch holds its lock: a listener never calls back into the watch from them.
class EventListener {
public:
    /// Before the command runs; false: the run does not start and answers VLE_CANCELLED.
    virtual bool onStart(ProgressWatch* watch) = 0;
    /// Total number of steps (rows) of the run.
    virtual bool onRange(int32_t total) = 0;
    /// Steps done; at most once per 50 ms.
    virtual bool onProgress(int32_t value) = 0;
    /// Union of the areas finished since the last call; at most once per 50 ms and at the end.
    virtual bool onArea(const Rect& area) = 0;
    /// After the command returned: its result and the run's duration in milliseconds.
    virtual void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) = 0;

    virtual ~EventListener() = default;

protected:
    EventListener() = default;
    EventListener(const EventListener&) = default;
    EventListener& operator=(const EventListener&) = default;
};

} // namespace VL
