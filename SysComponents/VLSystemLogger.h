#pragma once
// The application's log of memory events, exported for client code. Nothing in the
// framework appends to it.

#include "VLBaseApp.h"
#include "W_Mutex.h"
#include "W_Time.h"

#include <cstdint>
#include <deque>

namespace VL {

/// One memory event: a time stamp (made at 0:00:00.000 on construction) and three values
/// whose meaning belongs to the client that logs them.
class VLBaseApp::__MemoryLogEvent {
public:
    /// Makes the stamp; the values start at 0.
    __MemoryLogEvent() = default;
    /// Copies the stamp as W_Time does, and the values.
    __MemoryLogEvent(const __MemoryLogEvent& other) = default;
    /// Copies the stamp's time when both stamps hold a Time component, and the values.
    __MemoryLogEvent& operator=(const __MemoryLogEvent& other) = default;
    ~__MemoryLogEvent() = default;

    W_Time stamp;
    uint64_t values[3] = {};
};

/// Unbounded, oldest-first log of memory events; any thread may log and read.
class VLBaseApp::__SystemLogger {
public:
    __SystemLogger() = default;
    __SystemLogger(const __SystemLogger&) = delete;
    __SystemLogger& operator=(const __SystemLogger&) = delete;

    /// Appends a copy of the event.
    void logMemoryEvent(const __MemoryLogEvent& event);
    /// The newest event, or null; valid until the logger is destroyed.
    const __MemoryLogEvent* getLastMemoryEvent() const;

private:
    mutable W_Mutex m_mutex;
    std::deque<__MemoryLogEvent> m_events;
};

} // namespace VL
