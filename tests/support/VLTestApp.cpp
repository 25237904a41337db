#include "VLTestApp.h"

#include "StdSystemComponents.h"
#include "VLStartup.h"

#include <atomic>
#include <mutex>
#include <new>
#include <thread>

namespace VL::Test {

VLTestApp::VLTestApp(MemoryAllocator* allocator)
    : VLBaseApp(allocator)
{
}

VLTestApp::~VLTestApp() = default;

const char* VLTestApp::getOrganizationName() { return "VL Test"; }

const char* VLTestApp::getApplicationName() { return "VL Test"; }

const char* VLTestApp::getVersion(bool full) { return full ? "1.0000" : "1.0"; }

const char* VLTestApp::getHomePage() { return "https://example.invalid/"; }

const char* VLTestApp::getSupportPage() { return "https://example.invalid/support"; }

const char* VLTestApp::getLegalNotice() { return "Test application."; }

void VLTestApp::Sys_RegisterExternalFactories() { registerStdSystemFactories(*this); }

void* VLTestApp::Sys_GetResource(const TUid<16>& id)
{
    std::lock_guard<std::mutex> lock(m_resourceMutex);
    for (const auto& [key, resource] : m_resources)
        if (key == id)
            return resource;
    return nullptr;
}

void VLTestApp::setResource(const TUid<16>& id, void* resource)
{
    std::lock_guard<std::mutex> lock(m_resourceMutex);
    std::erase_if(m_resources, [&id](const auto& entry) { return entry.first == id; });
    if (resource != nullptr)
        m_resources.emplace_back(id, resource);
}

namespace {

    /// Runs the teardown of the module's test application at exit but keeps the object:
    /// statics destroyed later may still give components back, and then meet a stopped
    /// application instead of a destroyed one.
    struct AppHolder {
        ~AppHolder()
        {
            if (app)
                app->teardown();
        }
        VLTestApp* app = nullptr;
    };

    AppHolder& holder()
    {
        static AppHolder h;
        return h;
    }

    std::atomic<VLTestApp*> g_ready { nullptr };
    std::atomic<std::thread::id> g_builder {};
    VLTestApp* g_building = nullptr; // read only by the building thread
    std::mutex g_buildMutex;

} // namespace

} // namespace VL::Test

namespace VL {

// Tests may make their first call from several threads at once, unlike the plug-in, whose
// first call happens during the module's static initialisation. Other threads wait until
// the application is built and started; calls from the building thread itself (the
// memory manager asks for its mutex while the object is under construction) get the
// object under construction, as the plug-in's accessor does.
VLBaseApp* appInstance()
{
    using namespace Test;
    if (VLTestApp* app = g_ready.load(std::memory_order_acquire))
        return app;
    if (g_builder.load(std::memory_order_relaxed) == std::this_thread::get_id())
        return g_building;
    std::lock_guard<std::mutex> lock(g_buildMutex);
    if (VLTestApp* app = g_ready.load(std::memory_order_acquire))
        return app;
    AppHolder& h = holder();
    g_builder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    void* storage = ::operator new(sizeof(VLTestApp));
    g_building = static_cast<VLTestApp*>(storage);
    new (storage) VLTestApp;
    h.app = g_building;
    VL_FrameworkStartup(*g_building);
    g_builder.store(std::thread::id {}, std::memory_order_relaxed);
    g_ready.store(g_building, std::memory_order_release);
    return g_building;
}

} // namespace VL
