#pragma once
// Whether a selector call is in progress, and on which thread. Every procedure the host hands
// to a plug-in checks it: a record or a procedure used after its call returned, or a host-thread
// callback used from another thread, ends the process with a message instead of corrupting it.

#include "OXHostFailLoudly.h"

#include <atomic>
#include <string>
#include <thread>

/// The state of the selector call in progress. Owned by `OXHost`; read from any thread.
class OXHostCallState {
public:
    void begin(int selector)
    {
        m_thread = std::this_thread::get_id();
        m_selector.store(selector);
        m_inCall.store(true);
    }
    void end() { m_inCall.store(false); }

    bool inCall() const { return m_inCall.load(); }
    int selector() const { return m_selector.load(); }

    /// For procedures any thread may call during a selector call (handles, buffers).
    void requireCall(const char* procedure) const
    {
        if (!inCall())
            oxhostFailLoudly(std::string(procedure)
                + " was called after its selector call had "
                  "returned");
    }
    /// For callbacks that only the thread that called the plug-in may use.
    void requireHostThread(const char* procedure) const
    {
        requireCall(procedure);
        if (std::this_thread::get_id() != m_thread)
            oxhostFailLoudly(std::string(procedure)
                + " was called from a thread other than the "
                  "host's");
    }

private:
    std::atomic<bool> m_inCall { false };
    std::atomic<int> m_selector { -1 };
    std::thread::id m_thread;
};
