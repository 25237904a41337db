// The plug-in module's exported C entries and its load sequence.
//
// The load sequence runs once, on the first call of any entry (the host calls `InitModule`
// right after loading the module, or `PluginMainDll` first) or the first use of the
// application by a program that calls the exported framework directly: only then has every
// static object of the module been constructed, whatever order the translation units were
// linked in. It ends before the entry does its own work. Everything it builds is released
// when the module is unloaded, by the exit-time destructors of the objects it made: the
// application object first (its teardown deletes the factories and frees the framework's
// memory), then the host memory allocator, which was made before the application and so
// outlives it.

#include "BuiltInRowFilters.h"
#include "ModuleServices.h"
#include "OXHostInterface.h"
#include "OXHostScriptingBinder.h"
#include "OXPluginModule_p.h"
#include "PSMemAllocator.h"
#include "PSSelectorHandlers.h"
#include "UIKitStatics.h"
#include "VLBaseApp.h"
#include "VLErrors.h"
#include "VLStartup.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <type_traits>

#define OX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<std::thread::id> g_loadingThread {};

void runLoadSequence()
{
    using namespace VL;
    // The sequence's own uses of the application build it instead of waiting for the sequence.
    g_loadingThread.store(std::this_thread::get_id());
    // The allocator first: the application's memory manager takes its blocks from it, and it
    // must be destroyed after the application at unload.
    PSMemAllocator::instance();
    // The built-in row filters register after the framework's factories and before the
    // application's hooks, whose effect filters are built from them.
    VL_SetBuiltInRowFilterRegistration(&VL_RegisterBuiltInRowFilters);
    VLBaseApp* app = nullptr;
    try {
        // Builds the product's application object on the plug-in application.
        app = appInstance();
        // The framework's factories, the built-in row filters, then the application's hooks:
        // the Qt-backed factories, the effect filters and the resources.
        VL_FrameworkStartup(*app);
        // The kit's statics after the application, so that they go before it at unload.
        VL_KitStartup();
    } catch (const VLSysException& e) {
        // Loading never fails: the application keeps the code and stops serving when it is
        // fatal.
        if (app != nullptr)
            app->setLastError(e.code, nullptr);
    } catch (const std::bad_alloc&) {
        if (app != nullptr)
            app->setLastError(VLE_ALLOC_ERROR, nullptr);
    }
    VL_StoreModuleHandle();
    g_loadingThread.store(std::thread::id());
}

} // namespace

void OX_EnsureModuleLoaded()
{
    static const bool loaded = (runLoadSequence(), true);
    (void)loaded;
}

bool OX_ModuleLoadingOnThisThread() { return g_loadingThread.load() == std::this_thread::get_id(); }

OX_EXPORT void PluginMainDll(int16_t selector, void* record, intptr_t* data, int16_t* result);
OX_EXPORT void InitModule(void);
OX_EXPORT void UninitModule(void);

static_assert(std::is_same_v<decltype(&PluginMainDll), OXPluginMainProc>);
static_assert(std::is_same_v<decltype(&InitModule), OXModuleProc>);
static_assert(std::is_same_v<decltype(&UninitModule), OXModuleProc>);

void PluginMainDll(int16_t selector, void* record, intptr_t* data, int16_t* result)
{
    OX_EnsureModuleLoaded();
    // Framework memory may come from the host's buffers only while a filter selector runs.
    FilterRecord* filter
        = selector != OX_SELECTOR_ABOUT ? static_cast<FilterRecord*>(record) : nullptr;
    if (filter != nullptr)
        VL::PSMemAllocator::instance().beginFilterCall(*filter);
    VL::PS_PluginMain(selector, record, data, result, &VL::registerHostScriptingKeys);
    if (filter != nullptr)
        VL::PSMemAllocator::instance().endFilterCall();
}

void InitModule(void) { OX_EnsureModuleLoaded(); }

// Unloading releases everything through the exit-time destructors; nothing to do before.
void UninitModule(void) { }
