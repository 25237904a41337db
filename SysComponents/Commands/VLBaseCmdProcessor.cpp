#include "VLBaseCmdProcessor.h"

#include "CCParams.h"
#include "DIBCmdContext.h"
#include "DIBCommand.h"
#include "EventListener.h"
#include "ProgressWatch.h"
#include "SysComponentFactory.h"
#include "VLApplication.h"
#include "VLCreate.h"

#include <new>

namespace VL {

namespace {

    /// The code an exception ends a run with; never success.
    VLE_ERROR_CODE failureCode(const VLSysException& e)
    {
        return e.code != VLE_SUCCESS ? e.code : VLE_UNKNOWN_EXCEPTION;
    }

    /// Inside a catch block: the code of the exception being handled (VLE_ALLOC_ERROR for memory
    /// that could not be had, VLE_UNKNOWN_EXCEPTION for another foreign one), recorded as the
    /// application's last error.
    VLE_ERROR_CODE reportCurrentException(const SysComponent* source)
    {
        VLE_ERROR_CODE code = VLE_UNKNOWN_EXCEPTION;
        try {
            throw;
        } catch (const VLSysException& e) {
            code = failureCode(e);
        } catch (const std::bad_alloc&) {
            code = VLE_ALLOC_ERROR;
        } catch (...) {
            code = VLE_UNKNOWN_EXCEPTION;
        }
        VL_GetApplication()->setLastError(code, source);
        return code;
    }

    /// Releases a W_Mutex taken with tryLock when the scope ends.
    class TryLockGuard {
    public:
        explicit TryLockGuard(W_Mutex& mutex)
            : m_mutex(mutex)
            , m_locked(mutex.tryLock())
        {
        }
        TryLockGuard(const TryLockGuard&) = delete;
        TryLockGuard& operator=(const TryLockGuard&) = delete;
        ~TryLockGuard()
        {
            if (m_locked)
                m_mutex.unlock();
        }
        bool locked() const { return m_locked; }

    private:
        W_Mutex& m_mutex;
        bool m_locked;
    };

} // namespace

VLBaseCmdProcessor::VLBaseCmdProcessor()
{
    // Built while the processor's pool grows: a watch that cannot be made now is made by the
    // first `start`.
    m_watch = VL_TryCreate(VL_CreateProgressWatch, 0, nullptr).component;
}

VLBaseCmdProcessor::~VLBaseCmdProcessor()
{
    // Waiting fails only on the worker thread itself, where a processor is never destroyed.
    cancel();
    wait();
    if (m_watch != nullptr)
        VL_DisposeComponent(m_watch);
}

VLE_ERROR_CODE VLBaseCmdProcessor::cleanup()
{
    // Stopping is best effort: with nothing running there is nothing to stop.
    cancel();
    wait();
    releaseCommand();
    m_listener = nullptr;
    return VLE_SUCCESS;
}

void VLBaseCmdProcessor::releaseCommand()
{
    if (m_factory != nullptr && m_command != nullptr)
        m_factory->dispose(m_command);
    m_factory = nullptr;
    m_command = nullptr;
}

bool VLBaseCmdProcessor::onWorkerThread() const
{
    return m_workerId.load() == std::this_thread::get_id();
}

VLE_ERROR_CODE VLBaseCmdProcessor::start(
    SysComponentFactory* commandFactory, DIBCmdContext* context)
{
    // A call from inside the run (a listener's callback) would wait for itself.
    if (onWorkerThread())
        return VLE_NOT_READY;
    if (commandFactory == nullptr || context == nullptr)
        return VLE_BAD_ARGUMENT;
    TryLockGuard lock(m_mutex);
    if (!lock.locked())
        return VLE_NOT_READY;
    // Cannot fail: the worker thread was refused above.
    wait();

    VLE_ERROR_CODE result = VLE_SUCCESS;
    try {
        result = prepareCommand(commandFactory, context);
    } catch (const VLSysException& e) {
        result = failureCode(e);
        releaseCommand();
    }
    if (result != VLE_SUCCESS)
        return result;

    m_worker.setThreadContext(*this);
    m_worker.start(m_priority.load(), m_watch);
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseCmdProcessor::prepareCommand(
    SysComponentFactory* commandFactory, DIBCmdContext* context)
{
    if (commandFactory != m_factory || m_command == nullptr) {
        VL_IgnoreError(cleanup(), "whatever was bound goes before the new command is taken");
        if (commandFactory->id() != VLC_DIB_COMMAND)
            return VLE_BAD_ARGUMENT;
        SysComponent* made = commandFactory->instantiate(nullptr);
        auto* command = dynamic_cast<DIBCommand*>(made);
        if (command == nullptr) {
            if (made != nullptr)
                commandFactory->dispose(made);
            return VLE_INSTANTIATION_ERROR;
        }
        m_factory = commandFactory;
        m_command = command;
    }
    if (m_watch == nullptr) {
        m_watch = VL_CreateProgressWatch(0, nullptr);
        if (m_watch == nullptr)
            return VLE_INSTANTIATION_ERROR;
    }
    const VLE_ERROR_CODE bound = m_command->create(CCParams_DIBCommand(*context));
    if (bound != VLE_SUCCESS) {
        releaseCommand();
        return bound;
    }
    // A cancel that reached the watch after the last run's last report belongs to that run;
    // a command that polls for a cancel before its first report must not hear it.
    VL_IgnoreError(m_watch->cleanup(), "a cancel left from the last run must not reach this one");
    m_listener = context->getListener();
    VL_CannotFail(m_watch->setListener(m_listener), "any listener, or none, is taken");
    return VLE_SUCCESS;
}

VLE_ERROR_CODE VLBaseCmdProcessor::run(ProgressWatch* watch)
{
    m_workerId.store(std::this_thread::get_id());
    VLE_ERROR_CODE result = VLE_SUCCESS;
    try {
        result = runCommand(watch);
    } catch (...) {
        // Only a listener's own call can get here: the command's exceptions are handled
        // inside, where the listener still hears `onFinish`.
        result = reportCurrentException(this);
    }
    m_workerId.store(std::thread::id());
    return result;
}

VLE_ERROR_CODE VLBaseCmdProcessor::runCommand(ProgressWatch* watch)
{
    if (m_listener != nullptr && !m_listener->onStart(watch)) {
        // Also for a declined start the listener hears that the run is over.
        m_listener->onFinish(VLE_CANCELLED, 0);
        return VLE_CANCELLED;
    }
    m_timer.current();

    VLE_ERROR_CODE result = VLE_NOT_READY;
    try {
        if (m_command != nullptr) {
            DIBCmdContext* context = m_command->getContext();
            // Without its saved outputs the context could not give back what lies outside
            // the mask: the command does not run.
            result = context != nullptr ? context->beforeRun(true) : VLE_SUCCESS;
            if (result == VLE_SUCCESS) {
                result = m_command->run(watch);
                if (context != nullptr)
                    VL_IgnoreError(context->afterRun(),
                        "a mask that does not fit restores nothing; the run's result stands");
            }
        }
    } catch (...) {
        result = reportCurrentException(this);
    }

    const int32_t elapsed = m_timer.elapsed();
    m_lastTime.store(elapsed);
    if (m_listener != nullptr)
        m_listener->onFinish(result, static_cast<uint32_t>(elapsed));
    return result;
}

void VLBaseCmdProcessor::setPriority(VLE_THREAD_PRIORITY priority) { m_priority.store(priority); }

bool VLBaseCmdProcessor::cancel()
{
    if (!isRunning() || m_watch == nullptr)
        return false;
    m_watch->cancel();
    return true;
}

bool VLBaseCmdProcessor::wait()
{
    if (onWorkerThread())
        return false;
    m_worker.wait();
    return true;
}

bool VLBaseCmdProcessor::isRunning() const { return m_worker.isRunning(); }

int32_t VLBaseCmdProcessor::lastRunTime() const { return m_lastTime.load(); }

} // namespace VL
