// The probe twin's test-only exports. They never start the module's load sequence: before
// it has run they answer nothing.

#include "OXModuleProbe.h"

#include "CCParams.h"
#include "ModuleServices.h"
#include "PSHostCallState.h"
#include "PSMemAllocator.h"
#include "Qt_VLMutex.h"
#include "Qt_VLSettings.h"
#include "Qt_VLThread.h"
#include "Qt_VLTime.h"
#include "RowFilter.h"
#include "RowFilterContext.h"
#include "RowFilterRegistry.h"
#include "VLBaseApp.h"
#include "VLErrors.h"
#include "VLMemAlloc.h"
#include "VLMemoryManager.h"

#include <cstring>

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// in a build that hides its symbols.
#define OX_PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The record's type tells the application which component to make. A null component and one of
// another class both give 0, since dynamic_cast of null is null. The class is tested before the
// component is disposed of.
template <class Component, class Record> int32_t makes(VL::VLBaseApp& app)
{
    Record record;
    VL::SysComponent* component = app.instantiate(&record);
    const bool made = dynamic_cast<Component*>(component) != nullptr;
    if (component != nullptr)
        VL_IgnoreError(
            app.dispose(component), "the probe only reports whether the component was made");
    return made ? 1 : 0;
}

} // namespace

OX_PROBE_EXPORT void OXModuleProbe_facts(OXModuleProbeFacts* facts)
{
    using namespace VL;
    *facts = OXModuleProbeFacts {};
    // The facts were cleared first, so an unloaded module reports loaded as 0 along with
    // everything else.
    if (VL_ModuleHandle() == nullptr)
        return;
    facts->loaded = 1;
    VLBaseApp& app = *appInstance();
    PSMemAllocator& allocator = PSMemAllocator::instance();
    const VLMemoryManager* manager = app.getMemoryManager();
    facts->allocatorInstalled
        = manager != nullptr && manager->getMemoryAllocator() == &allocator ? 1 : 0;
    facts->settingsAreQt = makes<Qt_VLSettings, CCParams_Settings>(app);
    facts->mutexIsQt = makes<Qt_VLMutex, CCParams_Mutex>(app);
    facts->threadIsQt = makes<Qt_VLThread, CCParams_Thread>(app);
    facts->timeIsQt = makes<Qt_VLTime, CCParams_Time>(app);
    // Read after the four trial components, so an error they leave behind shows up in it.
    facts->lastError = app.Sys_GetLastError();
    facts->hostBlocks = allocator.hostBlockCount();
    facts->heapBlocks = allocator.heapBlockCount();
    // Copies at most one byte less than the field holds; the last byte stays zero from the
    // clearing above, so a long version is cut but still terminated.
    if (const char* version = app.getVersion(false))
        std::strncpy(facts->shortVersion, version, sizeof facts->shortVersion - 1);
}

OX_PROBE_EXPORT int32_t OXModuleProbe_allocateInFilterCall(
    const FilterRecord* record, int32_t count)
{
    using namespace VL;
    if (VL_ModuleHandle() == nullptr || record == nullptr)
        return -1;
    PSMemAllocator& allocator = PSMemAllocator::instance();
    // The result is the growth over this count, so blocks the host already held do not matter: 3
    // before and 8 after gives 5.
    const size_t before = allocator.hostBlockCount();
    allocator.beginFilterCall(*record);
    for (int32_t i = 0; i < count; ++i)
        VL_MemAlloc<char>(64); // left to the exit sequence
    allocator.endFilterCall();
    return int32_t(allocator.hostBlockCount() - before);
}

// Returns 0 when the filter is found, the exception's code when the lookup throws VLSysException,
// and -1 before the module is loaded.
OX_PROBE_EXPORT int32_t OXModuleProbe_findRowFilter(const char* name)
{
    using namespace VL;
    if (VL_ModuleHandle() == nullptr)
        return -1;
    try {
        findRowFilter(name);
        return 0;
    } catch (const VLSysException& e) {
        return e.code;
    }
}

OX_PROBE_EXPORT int32_t OXModuleProbe_makeRowFilterContext(const char* name)
{
    using namespace VL;
    if (VL_ModuleHandle() == nullptr)
        return -1;
    try {
        // An unknown name throws in the lookup, before a context exists, so nothing is left to
        // free.
        VL_MemFree(findRowFilter(name)->createContext(nullptr));
        return 0;
    } catch (const VLSysException& e) {
        return e.code;
    }
}

OX_PROBE_EXPORT void* OXModuleProbe_moduleHandleInCall(
    FilterRecord* record, const void* pluginRef, int32_t* code)
{
    using namespace VL;
    *code = -1;
    if (VL_ModuleHandle() == nullptr)
        return nullptr;
    // These locals back the host call and must outlive it, until endHostCall.
    intptr_t data = 0;
    int16_t result = 0;
    beginHostCall(OX_SELECTOR_CONTINUE, record, &data, &result);
    void* handle = nullptr;
    try {
        handle = VL_ModuleHandle(pluginRef);
        *code = 0;
    } catch (const VLSysException& e) {
        *code = e.code;
    }
    // Reached on success and after a caught VLSysException alike, so the call is closed both ways;
    // handle is still null in the second case.
    endHostCall();
    return handle;
}
