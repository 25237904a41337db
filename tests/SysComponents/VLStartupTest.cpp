/*
 * Checks the order in which start-up fills an application and calls its hooks, and that the
 * module-wide start-up happens a single time. A recording application notes each hook as it runs,
 * and its factory hook also tries the registry to learn what was registered before it. The first
 * test starts such an application directly; the second relies on the module's own application
 * being up already.
 */
#include "VLStartup.h"

#include "CCParams.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VL {
namespace vl_startup_test {

    /// Records the start-up hooks in the order they run, and what the registry already
    /// served when the factory hook ran.
    class HookRecordingApp : public VL::Test::VLTestApp {
    public:
        void Sys_RegisterExternalFactories() override
        {
            CCParams_SharedData sharedData;
            SysComponent* component = instantiate(&sharedData);
            sharedDataBeforeHook = component != nullptr;
            EXPECT_EQ(VLE_DISPOSED, dispose(component));
            hooks.push_back("factories");
            // The base hook still has to run: it supplies the mutex, thread and time factories the
            // first test asks for.
            VL::Test::VLTestApp::Sys_RegisterExternalFactories();
        }
        void Sys_RegisterExternalRowFilters() override { hooks.push_back("row filters"); }
        void Sys_LoadResources() override { hooks.push_back("resources"); }

        std::vector<std::string> hooks;
        bool sharedDataBeforeHook = false;
    };

    TEST(VLStartupTest, RegistersTheFrameworkFirstThenRunsEachHookOnce)
    {
        HookRecordingApp app;
        VL_StartupApplication(app);
        // Comparing the whole list catches a missing, repeated or misplaced hook alike.
        EXPECT_EQ(
            app.hooks, (std::vector<std::string> { "factories", "row filters", "resources" }));
        EXPECT_TRUE(app.sharedDataBeforeHook);

        // The hook's system factories are in place.
        const CCParams_Mutex mutex;
        const CCParams_Thread thread;
        const CCParams_Time time(1, 2, 3, 4);
        for (const ComponentCreationParams* params :
            std::vector<const ComponentCreationParams*> { &mutex, &thread, &time }) {
            SCOPED_TRACE(params->id());
            SysComponent* component = app.instantiate(params);
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component->id(), params->id());
            EXPECT_EQ(app.dispose(component), VLE_DISPOSED);
        }
        EXPECT_EQ(app.Sys_GetLastError(), VLE_SUCCESS);
    }

    TEST(VLStartupTest, ModuleStartUpRunsOnce)
    {
        VLBaseApp* module = appInstance(); // already started by the accessor
        HookRecordingApp other;
        // The module is up by now, so this call leaves `other` untouched: no hook runs and no
        // mutex factory is registered, hence the null below.
        VL_FrameworkStartup(other);
        EXPECT_TRUE(other.hooks.empty());
        CCParams_Mutex mutex;
        EXPECT_EQ(other.instantiate(&mutex), nullptr);
        SysComponent* served = module->instantiate(&mutex);
        EXPECT_NE(served, nullptr);
        EXPECT_EQ(VLE_DISPOSED, module->dispose(served));
    }

} // namespace
} // namespace VL
