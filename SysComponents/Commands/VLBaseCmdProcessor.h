#pragma once

#include "DIBCmdProcessor.h"
#include "W_Mutex.h"
#include "W_Thread.h"
#include "W_Time.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace VL {

class DIBCommand;
class EventListener;
class ProgressWatch;

/// The framework's command processor. Its mutex covers only `start`: a second `start`
/// waits for the running command, and only two `start` calls at the same moment give VLE_NOT_READY.
/// `cancel`, `wait`, `isRunning` and `lastRunTime` take no lock and may be called from any
/// thread. Exceptions inside the worker become the run's code and the application's last
/// error.
class VLBaseCmdProcessor : public DIBCmdProcessor {
public:
    VLBaseCmdProcessor();
    VLBaseCmdProcessor(const VLBaseCmdProcessor&) = delete;
    VLBaseCmdProcessor& operator=(const VLBaseCmdProcessor&) = delete;
    /// Cancels and waits for the run, then releases the watch.
    virtual ~VLBaseCmdProcessor();

    /// Cancels and waits for the run, gives the command back to its factory; 0.
    VLE_ERROR_CODE cleanup() override;

    /// The worker's entry: before/after steps around the command's run, timing and the
    /// listener's `onStart` and `onFinish`.
    VLE_ERROR_CODE run(ProgressWatch* watch) override;
    VLE_ERROR_CODE start(SysComponentFactory* commandFactory, DIBCmdContext* context) override;
    bool cancel() override;
    bool wait() override;
    bool isRunning() const override;
    int32_t lastRunTime() const override;
    void setPriority(VLE_THREAD_PRIORITY priority) override;

private:
    /// Binds the command and the listener; the steps of `start` that may throw.
    VLE_ERROR_CODE prepareCommand(SysComponentFactory* commandFactory, DIBCmdContext* context);
    /// Gives the command back to its factory and clears both.
    void releaseCommand();
    /// The run without its exception handling.
    VLE_ERROR_CODE runCommand(ProgressWatch* watch);
    bool onWorkerThread() const;

    W_Mutex m_mutex;
    W_Thread m_worker;
    W_Time m_timer;
    std::atomic<int32_t> m_lastTime { -1 };
    std::atomic<VLE_THREAD_PRIORITY> m_priority { VLT_PRIORITY_NORMAL };
    SysComponentFactory* m_factory = nullptr;
    DIBCommand* m_command = nullptr;
    EventListener* m_listener = nullptr;
    ProgressWatch* m_watch = nullptr;
    /// The thread inside `run`, so that a call from the worker never joins itself.
    std::atomic<std::thread::id> m_workerId {};
};

} // namespace VL
