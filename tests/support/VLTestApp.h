#pragma once
// The application object of the test programs. `VL::appInstance()` returns the module's
// one instance, started like the plug-in's; tests that need a fresh registry, a stopped
// application or a teardown build a VLTestApp of their own.

#include "TUid.h"
#include "VLBaseApp.h"

#include <memory>

namespace VL::Test {

/// Test application: fixed identity texts; its factory hook registers the std-backed
/// mutex, thread and time factories, its row-filter hook runs the installed external
/// registration, and it answers the resources that tests supply. A fresh object has an empty
/// registry: call `VL_StartupApplication` on it to register what the module registers at load.
/// Resources may be supplied and read from any thread.
class VLTestApp : public VLBaseApp {
public:
    /// Registers the application's own row filters (the effect filters).
    using RowFilterRegistration = void (*)();

    /// Installs what every test application's row-filter hook runs (null: nothing). Install
    /// it before the module's application is first used.
    static void setExternalRowFilterRegistration(RowFilterRegistration registration);

    explicit VLTestApp(MemoryAllocator* allocator = nullptr);
    ~VLTestApp() override;

    const char* getOrganizationName() override;
    const char* getApplicationName() override;
    const char* getVersion(bool full) override;
    const char* getHomePage() override;
    const char* getSupportPage() override;
    const char* getLegalNotice() override;
    void Sys_RegisterExternalFactories() override;
    void Sys_RegisterExternalRowFilters() override;
    using VLBaseApp::Sys_GetResource;
    /// The data supplied under that name or id, or null.
    void* Sys_GetResource(const char* name) override;
    void* Sys_GetResource(const TUid<16>& id) override;

    /// Supplies `data` (not owned; it must outlive its use) under `name` or `id`; null
    /// withdraws it.
    void setResource(const char* name, void* data);
    void setResource(const TUid<16>& id, void* data);

    /// Runs the teardown now; the object then answers as a stopped application.
    using VLBaseApp::teardown;
    /// Serves again after a case that ran out of memory on purpose.
    using VLBaseApp::resumeAfterMemoryError;

private:
    struct Resources;
    std::unique_ptr<Resources> m_resources;
};

/// The module's test application.
VLTestApp& testApp();

} // namespace VL::Test
