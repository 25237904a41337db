/*
 * Makes and takes back components through a table of factories indexed by kind. `instantiate`
 * calls the slot's factory under that slot's mutex and then runs the component's `create` outside
 * it; `dispose` looks up the factory that owns the component and hands it back. `registerFactory`
 * fills the slots, and the mutex factory also supplies the mutexes that guard them. Once an
 * allocation error or the teardown sets `m_stopped`, these calls are refused. The teardown then
 * empties the slots, dependants first and the mutex slot last.
 */
#include "VLBaseApp.h"

#include "Mutex.h"
#include "SysComponentFactory.h"
#include "VLMemoryManager.h"
#include "VLSystemLogger.h"

#include <new>
#include <vector>

namespace VL {

namespace {

    constexpr int kSlotCount = VLC_SLOT_COUNT;

    /// Kinds that have a registry slot: 0..24 (slot 24 names no kind and stays empty).
    bool isValidKind(int32_t kind) { return static_cast<uint32_t>(kind) < kSlotCount; }

    /// Locks a registry mutex for a scope; null locks nothing.
    class SlotLock {
    public:
        explicit SlotLock(Mutex* mutex)
            : m_mutex(mutex)
        {
            if (m_mutex != nullptr)
                m_mutex->lock();
        }
        ~SlotLock()
        {
            if (m_mutex != nullptr)
                m_mutex->unlock();
        }
        SlotLock(const SlotLock&) = delete;
        SlotLock& operator=(const SlotLock&) = delete;

    private:
        Mutex* m_mutex;
    };

} // namespace

Application* VL_GetApplication() { return appInstance(); }

VLBaseApp::VLBaseApp(MemoryAllocator* allocator)
    : m_systemLogger(std::make_unique<__SystemLogger>())
{
    try {
        m_memoryManager = new VLMemoryManager(*this);
    } catch (const std::bad_alloc&) {
        // Recorded before the flag is set, since `setLastError` ignores calls once the application
        // is stopped.
        setLastError(VLE_ALLOC_ERROR, nullptr);
        m_stopped = true;
        return;
    }
    if (allocator != nullptr)
        VL_CannotFail(m_memoryManager->setMemoryAllocator(allocator),
            "the manager has handed out nothing yet");
}

VLBaseApp::~VLBaseApp()
{
    teardown();
    m_systemLogger.reset();
}

SysComponent* VLBaseApp::instantiate(const ComponentCreationParams* params)
{
    if (m_stopped || params == nullptr)
        return nullptr;
    const int32_t kind = params->id();
    if (!isValidKind(kind)) {
        setLastError(VLE_INSTANTIATION_ERROR, nullptr);
        VL_Throw(VLE_INSTANTIATION_ERROR, "Component instantiation error: bad ID number.", __FILE__,
            178);
    }
    __SafeFactory& slot = m_registry[kind];
    if (slot.factory == nullptr)
        return nullptr;

    // Fills in a slot mutex that is still missing, for instance because making it failed earlier.
    // The test is repeated under the mutex slot's lock, as another thread may have filled it
    // meanwhile. That lock ends with this block, before the slot's own mutex is taken.
    if (slot.mutex == nullptr && m_registry[VLC_MUTEX].factory != nullptr) {
        SlotLock lock(m_registry[VLC_MUTEX].mutex);
        if (slot.mutex == nullptr)
            slot.mutex = newMutexFrom(m_registry[VLC_MUTEX].factory);
    }

    SysComponent* component = nullptr;
    {
        SlotLock lock(slot.mutex);
        // A factory's exception becomes null here, so that both failures share the path below,
        // which throws after the slot mutex is released.
        try {
            component = slot.factory->instantiate(params);
        } catch (const VLSysException&) {
            component = nullptr;
        }
    }
    if (component == nullptr) {
        setLastError(VLE_INSTANTIATION_ERROR, nullptr);
        VL_Throw(VLE_INSTANTIATION_ERROR, "Component instantiation error.", __FILE__, 217);
    }

    // Runs without the slot mutex, so `create` can ask for further components, even of its own
    // kind, while this thread holds no slot.
    const VLE_ERROR_CODE result = component->create(*params);
    if (result == VLE_SUCCESS)
        return component;
    // The recorded code is VLE_INSTANTIATION_ERROR, while the exception below carries `create`'s
    // own result.
    setLastError(VLE_INSTANTIATION_ERROR, nullptr);
    VL_IgnoreError(dispose(component), "the creation failure is what is thrown");
    VL_Throw(result, "Component instantiation error: component creation failed.", __FILE__, 228);
}

VLE_ERROR_CODE VLBaseApp::dispose(SysComponent* component)
{
    if (m_stopped)
        return VLE_NOT_READY;
    if (component == nullptr)
        return VLE_BAD_ARGUMENT;
    SysComponentFactory* factory = factoryOf(component);
    if (factory == nullptr)
        return VLE_BAD_ARGUMENT;
    factory->dispose(component);
    return VLE_DISPOSED;
}

// Asks the current factory first, then the replaced ones of the same kind. A component that none
// of them claims falls back to the current factory, so null means only a kind out of range or an
// empty slot.
SysComponentFactory* VLBaseApp::factoryOf(const SysComponent* component) const
{
    const int32_t kind = component->id();
    if (!isValidKind(kind))
        return nullptr;
    SysComponentFactory* current = m_registry[kind].factory;
    if (current == nullptr || current->ownsComponent(component))
        return current;
    // Newest replacement first: a component goes back to the factory that made it.
    for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it)
        if ((*it)->id() == kind && (*it)->ownsComponent(component))
            return *it;
    return current;
}

bool VLBaseApp::holdsFactory(const SysComponentFactory* factory) const
{
    for (const __SafeFactory& slot : m_registry)
        if (slot.factory == factory)
            return true;
    for (const SysComponentFactory* replaced : m_replaced)
        if (replaced == factory)
            return true;
    return false;
}

void VLBaseApp::registerFactory(SysComponentFactory* factory)
{
    // A factory already held, current or replaced, is left alone: deleting it as refused, or
    // entering it twice, would end in a second delete at teardown.
    if (factory == nullptr || holdsFactory(factory))
        return;
    if (m_stopped) {
        delete factory;
        return;
    }
    const int32_t kind = factory->id();
    if (!isValidKind(kind)) {
        setLastError(VLE_BAD_ARGUMENT, nullptr);
        delete factory;
        return;
    }
    __SafeFactory& slot = m_registry[kind];
    if (slot.factory != nullptr) {
        if (factory->internalOnly()) {
            setLastError(VLE_NOT_IMPLEMENTED, nullptr);
            delete factory;
            return;
        }
        // Components the old factory handed out stay valid: it keeps its pool until
        // teardown and takes its own components back.
        m_replaced.push_back(slot.factory);
    }
    slot.factory = factory;

    // The first mutex factory makes 26 mutexes if each attempt succeeds: the global one that the
    // teardown locks, and one for each of the 25 slots, filled or not. Slots that have a mutex
    // keep it when a later mutex factory arrives.
    if (kind == VLC_MUTEX) {
        m_globalMutex = newMutexFrom(factory);
        for (__SafeFactory& each : m_registry)
            if (each.mutex == nullptr)
                each.mutex = newMutexFrom(factory);
    }
}

// Goes straight to the factory, because `instantiate` returns null for null parameters; `create`
// is not called on the mutex.
Mutex* VLBaseApp::newMutexFrom(SysComponentFactory* mutexFactory)
{
    try {
        return static_cast<Mutex*>(mutexFactory->instantiate(nullptr));
    } catch (const VLSysException&) {
        // The slot works unguarded, as before any mutex factory was registered.
        return nullptr;
    }
}

// Bypasses `dispose`, which answers VLE_NOT_READY once the teardown has set `m_stopped`. The mutex
// slot must still have its factory here.
void VLBaseApp::giveMutexBack(Mutex* mutex)
{
    if (mutex == nullptr || m_registry[VLC_MUTEX].factory == nullptr)
        return;
    if (SysComponentFactory* factory = factoryOf(mutex))
        factory->dispose(mutex);
}

void VLBaseApp::setLastError(VLE_ERROR_CODE code, const SysComponent*)
{
    // Later codes are dropped, so the allocation error that stopped the application stays
    // readable.
    if (m_stopped)
        return;
    if (code == VLE_ALLOC_ERROR || code == VLE_ALLOCATOR_FAILED)
        m_stopped = true;
    m_lastError.store(code);
}

VLE_ERROR_CODE VLBaseApp::Sys_GetLastError() const { return m_lastError; }

bool VLBaseApp::isStopped() const { return m_stopped; }

void VLBaseApp::resumeAfterMemoryError()
{
    // After the teardown the slots are empty and the memory manager is gone, so there is nothing
    // to serve with.
    if (m_tornDown)
        return;
    m_lastError.store(VLE_SUCCESS);
    m_stopped = false;
}

VLMemoryManager* VLBaseApp::getMemoryManager() { return m_memoryManager; }

VLBaseApp::__SystemLogger& VLBaseApp::getSystemLogger() { return *m_systemLogger; }

void VLBaseApp::Sys_ReservedHook() { }

void VLBaseApp::Sys_RegisterExternalFactories() { }

void VLBaseApp::Sys_RegisterExternalRowFilters() { }

void VLBaseApp::Sys_LoadResources() { }

void* VLBaseApp::Sys_GetResource(const TUid<16>&) { return nullptr; }

void* VLBaseApp::Sys_GetResource(const char*) { return nullptr; }

void VLBaseApp::Sys_VarArgsHook(int, ...) { }

void VLBaseApp::emptySlot(int kind)
{
    __SafeFactory& slot = m_registry[kind];
    // Comes before the deletions: for the mutex slot itself, the factory that made this mutex is
    // among those deleted below.
    giveMutexBack(slot.mutex);
    // The replaced factories of the kind go with the slot, newest first.
    std::vector<SysComponentFactory*> replaced;
    // Takes the kind's factories out of `m_replaced` before deleting them, so no later lookup
    // reaches a deleted one.
    std::erase_if(m_replaced, [&](SysComponentFactory* factory) {
        if (factory->id() != kind)
            return false;
        replaced.push_back(factory);
        return true;
    });
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        (*it)->clearCache();
        delete *it;
    }
    if (slot.factory != nullptr) {
        if (slot.factory->getCacheSize() != 0)
            slot.factory->clearCache();
        delete slot.factory;
    }
    slot = __SafeFactory {};
}

void VLBaseApp::teardown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;

    Mutex* global = m_globalMutex;
    if (global != nullptr)
        global->lock();
    m_stopped = true;

    // Dependants before what they depend on: commands' processors, watches, settings and
    // parameters, bitmaps and pixel machinery, then the rest, shared data last but one and
    // the mutexes last of all.
    constexpr int kFirst[] = { 23, 17, 16, 15, 13, 12, 11, 8, 7, 6 };
    for (int kind : kFirst)
        emptySlot(kind);
    for (int kind = 0; kind < kSlotCount; ++kind) {
        bool done = kind == VLC_MUTEX || kind == VLC_SHARED_DATA;
        for (int first : kFirst)
            done = done || kind == first;
        if (!done)
            emptySlot(kind);
    }
    emptySlot(VLC_SHARED_DATA);

    delete m_memoryManager;
    m_memoryManager = nullptr;

    // Released before the mutex slot is emptied, because clearing that factory's pool destroys the
    // global mutex too.
    if (global != nullptr)
        global->unlock();
    m_globalMutex = nullptr;
    emptySlot(VLC_MUTEX);
}

} // namespace VL
