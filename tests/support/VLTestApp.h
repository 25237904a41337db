#pragma once
// The application object of the test programs. `VL::appInstance()` returns the module's
// one instance, started like the plug-in's; tests that need a fresh registry, a stopped
// application or a teardown build a VLTestApp of their own.

#include "TUid.h"
#include "VLBaseApp.h"

#include <mutex>
#include <utility>
#include <vector>

namespace VL::Test {

/// Test application: fixed identity texts; its factory hook registers the std-backed
/// mutex, thread and time factories. A fresh object has an empty registry: call
/// `VL_StartupApplication` on it to register what the module registers at load. Resources
/// by 16-byte id are those a test hands over with `setResource`.
class VLTestApp : public VLBaseApp {
public:
    explicit VLTestApp(MemoryAllocator* allocator = nullptr);
    ~VLTestApp() override;

    const char* getOrganizationName() override;
    const char* getApplicationName() override;
    const char* getVersion(bool full) override;
    const char* getHomePage() override;
    const char* getSupportPage() override;
    const char* getLegalNotice() override;
    void Sys_RegisterExternalFactories() override;
    using VLBaseApp::Sys_GetResource;
    /// The resource last set for `id`, else null.
    void* Sys_GetResource(const TUid<16>& id) override;
    /// Answers `resource` for `id` from now on; the caller keeps it alive until it sets null.
    void setResource(const TUid<16>& id, void* resource);

    /// Runs the teardown now; the object then answers as a stopped application.
    using VLBaseApp::teardown;

private:
    std::mutex m_resourceMutex;
    std::vector<std::pair<TUid<16>, void*>> m_resources;
};

} // namespace VL::Test
