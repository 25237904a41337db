#include "QtSystemFactories.h"

#include "CCParams.h"
#include "VLPluginApp.h"
#include "VLStartup.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace VL {

namespace qt_system_factories_test {

    /// A plug-in application with nothing of a product: enough to run its start-up hooks.
    class BarePluginApp : public VLPluginApp {
    public:
        const char* getOrganizationName() override { return "Bare"; }
        const char* getApplicationName() override { return "Bare"; }
        const char* getHomePage() override { return ""; }
        const char* getSupportPage() override { return ""; }
        const char* getLegalNotice() override { return ""; }
        SysComponentFactory* createCommandFactory() override { return nullptr; }
        VLBaseCmdContext* createCmdContext() override { return nullptr; }
        uint8_t runMainSession() override { return 0; }
        void showAbout() override { }
        bool acceptsInputFormat(const PixelFormat&) override { return false; }
    };

    /// Made by `app`, given back when the holder goes.
    template <class Record> struct Made {
        explicit Made(VLBaseApp& app)
            : app(app)
            , component(app.instantiate(&record))
        {
        }
        ~Made()
        {
            if (component != nullptr) {
                EXPECT_EQ(VLE_DISPOSED, app.dispose(component));
            }
        }
        VLBaseApp& app;
        Record record;
        SysComponent* component;
    };

    TEST(QtSystemFactoriesTest, ReplaceTheSystemFactoriesOfAStartedApplication)
    {
        VL::Test::VLTestApp app;
        VL_StartupApplication(app); // std-backed system components, framework settings
        {
            Made<CCParams_Settings> before(app);
            EXPECT_EQ(dynamic_cast<Qt_VLSettings*>(before.component), nullptr);
        }
        VL_RegisterQtFactories(app);
        Made<CCParams_Mutex> mutex(app);
        Made<CCParams_Thread> thread(app);
        Made<CCParams_Time> time(app);
        Made<CCParams_Settings> settings(app);
        EXPECT_NE(dynamic_cast<Qt_VLMutex*>(mutex.component), nullptr);
        EXPECT_NE(dynamic_cast<Qt_VLThread*>(thread.component), nullptr);
        EXPECT_NE(dynamic_cast<Qt_VLTime*>(time.component), nullptr);
        EXPECT_NE(dynamic_cast<Qt_VLSettings*>(settings.component), nullptr);
        EXPECT_EQ(app.Sys_GetLastError(), VLE_SUCCESS);
    }

    TEST(QtSystemFactoriesTest, ThePluginApplicationsStartUpRegistersThemOnce)
    {
        BarePluginApp app;
        VL_StartupApplication(app);
        Made<CCParams_Settings> settings(app);
        EXPECT_NE(dynamic_cast<Qt_VLSettings*>(settings.component), nullptr);

        // A given-back mutex is the next one handed out, as long as its factory stays: a second
        // registration would have put a new factory with a new pool in the slot.
        CCParams_Mutex record;
        SysComponent* mutex = app.instantiate(&record);
        ASSERT_NE(dynamic_cast<Qt_VLMutex*>(mutex), nullptr);
        EXPECT_EQ(VLE_DISPOSED, app.dispose(mutex));
        app.registerQtFactories();
        app.Sys_RegisterExternalFactories();
        SysComponent* again = app.instantiate(&record);
        EXPECT_EQ(again, mutex);
        EXPECT_EQ(VLE_DISPOSED, app.dispose(again));
    }

    TEST(QtSystemFactoriesTest, TheMutexPoolGrowsByHundreds)
    {
        // The pool's own lock is its first object besides the first one handed out, so the
        // hundredth mutex handed out is the pool's 101st object.
        Qt_VLMutexFactory factory;
        std::vector<SysComponent*> mutexes;
        for (int i = 0; i < 99; ++i)
            mutexes.push_back(factory.instantiate(nullptr));
        EXPECT_EQ(factory.getCacheSize(), 100 * sizeof(Qt_VLMutex));
        mutexes.push_back(factory.instantiate(nullptr));
        EXPECT_EQ(factory.getCacheSize(), 200 * sizeof(Qt_VLMutex));
        for (SysComponent* mutex : mutexes)
            factory.dispose(mutex);
    }

} // namespace

} // namespace VL
