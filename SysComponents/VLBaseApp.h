#pragma once
// The application object's base: the 25-slot factory registry, the memory manager, the
// system logger and the last error with its stopped state.
//
// Threads: `instantiate`, `dispose`, `setLastError`, `Sys_GetLastError` and
// `getMemoryManager` may be called from any thread. Factories are registered while the
// module loads, on one thread. A slot's mutex may be held while slot 1's mutex is taken,
// never the reverse.

#include "VLApplication.h"

#include <atomic>
#include <memory>
#include <vector>

namespace VL {

class MemoryAllocator;
class Mutex;
class SysComponentFactory;
class VLMemoryManager;

/// Base of the module's application object; the derived application supplies the identity
/// texts and the start-up hooks. Components are made and given back only through it.
class VLBaseApp : public Application {
public:
    /// One registry slot: the kind's factory (owned) and the mutex held while it
    /// instantiates (made from the mutex factory).
    struct __SafeFactory {
        SysComponentFactory* factory = nullptr;
        Mutex* mutex = nullptr;
    };
    class __MemoryLogEvent;
    class __SystemLogger;

    /// `allocator` becomes the memory manager's user allocator; not owned.
    explicit VLBaseApp(MemoryAllocator* allocator = nullptr);
    /// Runs the teardown (unless it already ran), then destroys the system logger.
    virtual ~VLBaseApp();
    VLBaseApp(const VLBaseApp&) = delete;
    VLBaseApp& operator=(const VLBaseApp&) = delete;

    /// Null when stopped, for a null record or when the kind has no factory. Throws
    /// VLSysException (code VLE_INSTANTIATION_ERROR recorded) for a kind outside 0..24, when the
    /// factory yields nothing and when the component's `create` fails.
    SysComponent* instantiate(const ComponentCreationParams* params) override;
    /// VLE_DISPOSED when handed to its factory; VLE_NOT_READY when stopped; VLE_BAD_ARGUMENT for
    /// null, for a kind outside 0..24 and for a kind without factory, which are left untouched. A
    /// component made by a factory that was since replaced goes back to that factory.
    VLE_ERROR_CODE dispose(SysComponent* component) override;
    /// Takes ownership in every case: a factory that is refused (stopped, kind outside
    /// 0..24: code VLE_BAD_ARGUMENT, internal-only for an occupied slot: code VLE_NOT_IMPLEMENTED)
    /// is deleted. A replaced factory stays alive, with its pool untouched, until teardown, so that
    /// components it handed out stay valid and go back to it.
    void registerFactory(SysComponentFactory* factory) override;
    void Sys_ReservedHook() override;
    void Sys_RegisterExternalFactories() override;
    void Sys_RegisterExternalRowFilters() override;
    void Sys_LoadResources() override;
    void* Sys_GetResource(const TUid<16>& id) override;
    void* Sys_GetResource(const char* name) override;
    VLMemoryManager* getMemoryManager() override;
    void Sys_VarArgsHook(int first, ...) override;
    /// Ignored when stopped; VLE_ALLOC_ERROR and VLE_ALLOCATOR_FAILED stop the application.
    /// `source` is not used.
    void setLastError(VLE_ERROR_CODE code, const SysComponent* source) override;
    VLE_ERROR_CODE Sys_GetLastError() const override;

    /// The logger of memory events; lives as long as the application object.
    __SystemLogger& getSystemLogger();
    bool isStopped() const;

protected:
    /// Stops the application, deletes every factory (clearing their pools, which destroys
    /// components still held by users) and the memory manager. Runs once; the destructor
    /// runs it too. An application kept alive after its teardown answers as stopped.
    void teardown();
    /// Serves again after an allocation error stopped the application (not after teardown);
    /// the last error becomes VLE_SUCCESS. For programs that keep one application across
    /// independent runs, such as the tests.
    void resumeAfterMemoryError();

private:
    void emptySlot(int kind);
    void giveMutexBack(Mutex* mutex);
    SysComponentFactory* factoryOf(const SysComponent* component) const;
    bool holdsFactory(const SysComponentFactory* factory) const;
    Mutex* newMutexFrom(SysComponentFactory* mutexFactory);

    VLMemoryManager* m_memoryManager = nullptr;
    std::atomic<VLE_ERROR_CODE> m_lastError { VLE_SUCCESS };
    std::unique_ptr<__SystemLogger> m_systemLogger;
    __SafeFactory m_registry[VLC_SLOT_COUNT];
    std::atomic<bool> m_stopped { false };
    Mutex* m_globalMutex = nullptr;
    /// Factories replaced in their slot, oldest first; deleted at teardown.
    std::vector<SysComponentFactory*> m_replaced;
    bool m_tornDown = false;
};

} // namespace VL
