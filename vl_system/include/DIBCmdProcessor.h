#pragma once
// The command processor interface: runs a command on a worker thread.

#include "Thread.h"
#include "ThreadContext.h"

#include <cstdint>

namespace VL {

class DIBCmdContext;
class SysComponentFactory;

/// Command processor component (kind 23), made with `VL_CreateCmdProcessor`. `start` makes
/// a command from a factory of kind 21, binds it to a context and runs it on the worker;
/// the run reports through the context's EventListener. One processor runs one command at
/// a time. `run` is the worker's entry and is not called by users.
///
/// Codes of `start`: 4 another thread is inside `start` (or `start` was called on the
/// worker itself), 12 no command or no watch was obtained, 16 a factory of another kind,
/// and the command's binding errors (4 busy, 21 refused).
class DIBCmdProcessor : public ThreadContext {
public:
    VLE_SYS_COMPONENT id() const override { return VLC_DIB_CMD_PROCESSOR; }

    /// Waits for a previous run, then starts a new one; the factory and the context are not
    /// owned and must outlive the run.
    virtual VLE_ERROR_CODE start(SysComponentFactory* commandFactory, DIBCmdContext* context) = 0;
    /// Asks the running command to stop; true when one was running to ask, false when none
    /// was.
    virtual bool cancel() = 0;
    /// Blocks until the worker has finished; true, or false when called on the worker itself,
    /// which cannot wait for itself.
    virtual bool wait() = 0;
    virtual bool isRunning() const = 0;
    /// Duration of the last run in milliseconds; -1 before the first.
    virtual int32_t lastRunTime() const = 0;
    /// The worker's thread priority for the runs started from now on; normal (3) unless set.
    /// A window's previews run below normal, so that the user interface and the display
    /// server keep their processors while they render.
    virtual void setPriority(VLE_THREAD_PRIORITY priority) = 0;

protected:
    DIBCmdProcessor() = default;
    DIBCmdProcessor(const DIBCmdProcessor&) = default;
    DIBCmdProcessor& operator=(const DIBCmdProcessor&) = default;
    ~DIBCmdProcessor() = default;
};

} // namespace VL
