// The plug-in application's version texts and its persistent-settings link.

#include "VLPluginApp.h"

#include "Parameter.h"
#include "QtSystemFactories.h"
#include "Settings.h"
#include "TBaseFactory.h"
#include "VLBaseApp.h"
#include "VLBaseCmdContext.h"
#include "VLBaseSettings.h"
#include "VLCreate.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

namespace VL {
namespace vl_plugin_app_test {

    /// A plug-in application whose module version and fresh contexts the test chooses.
    class ScriptedPluginApp : public VLPluginApp {
    public:
        // The store test opens its settings as "VL Test" for organisation and application, so
        // changing this name or the next one means changing that test as well.
        const char* getOrganizationName() override { return "Test"; }
        const char* getApplicationName() override { return "Test"; }
        const char* getHomePage() override { return ""; }
        const char* getSupportPage() override { return ""; }
        const char* getLegalNotice() override { return ""; }
        SysComponentFactory* createCommandFactory() override { return nullptr; }
        /// A context whose tree holds "Scale" = `freshScale`, or what `makeTree` adds.
        VLBaseCmdContext* createCmdContext() override
        {
            // Counts the contexts asked for, so a test can show that a second loadAppSettings
            // builds no second one.
            ++contextsMade;
            auto* context = new VLBaseCmdContext;
            // makeTree replaces the default "Scale" parameter instead of adding to it, so a tree
            // built by it must bring along whatever the test reads later.
            if (makeTree)
                makeTree(*context->getSettings());
            else
                EXPECT_EQ(VLE_SUCCESS,
                    context->getSettings()->addParameter(1, "Scale", VL_MakeParameter(freshScale)));
            return context;
        }
        uint8_t runMainSession() override { return 0; }
        void showAbout() override { }
        bool acceptsInputFormat(const PixelFormat&) override { return false; }

        // When empty, readModuleVersion reports failure and leaves the caller's four numbers
        // untouched.
        std::optional<std::array<uint16_t, 4>> version;
        // Takes precedence over `version`, which is then ignored.
        bool compiledVersion = false; ///< read the version the library was built with
        // Read when a context is made, so a later change shows only if another context is created.
        double freshScale = 1.5;
        int contextsMade = 0;
        int versionReads = 0;
        std::function<void(Settings&)> makeTree;

    protected:
        bool readModuleVersion(uint16_t v[4]) override
        {
            // Counted before the outcome is known, so a failed read counts too.
            ++versionReads;
            if (compiledVersion)
                return VLPluginApp::readModuleVersion(v);
            if (!version)
                return false;
            for (int i = 0; i < 4; ++i)
                v[i] = (*version)[i];
            return true;
        }
    };

    double scaleOf(const Settings& settings)
    {
        // None of the tests stores -1, so a read that delivers nothing shows up as a wrong value.
        double value = -1;
        settings.getParameter("Scale")->getValue(value);
        return value;
    }

    TEST(VLPluginAppTest, FormatsTheModuleVersion)
    {
        struct Case {
            const char* name;
            std::optional<std::array<uint16_t, 4>> version;
            const char* shortText;
            const char* fullText;
        };
        // The short text is the first two numbers. The full text puts a dot after the first number
        // only and joins the rest: 12, 3, 45, 6 gives "12." followed by "3", "45" and "6", which
        // is "12.3456".
        const Case cases[] = {
            { "1.1.9.0", std::array<uint16_t, 4> { 1, 1, 9, 0 }, "1.1", "1.190" },
            { "12.3.45.6", std::array<uint16_t, 4> { 12, 3, 45, 6 }, "12.3", "12.3456" },
            { "no version", std::nullopt, nullptr, nullptr },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ScriptedPluginApp app;
            app.version = c.version;
            // Compares only whether a text exists, so both a missing text and an unexpected one
            // fail here.
            EXPECT_EQ(app.getVersion(false) == nullptr, c.shortText == nullptr);
            if (c.shortText != nullptr) {
                EXPECT_STREQ(app.getVersion(false), c.shortText);
                EXPECT_STREQ(app.getVersion(true), c.fullText);
            } else {
                EXPECT_EQ(app.getVersion(true), nullptr);
            }
            // getVersion has been called three times with a version and twice without one. A
            // single read in both cases means that the failure is remembered as well as the text.
            EXPECT_EQ(app.versionReads, 1) << "the module is read once";
        }
    }

    TEST(VLPluginAppTest, TheModuleVersionIsTheProjectsVersion)
    {
        // The texts the project's version gives, put together by the build.
        ScriptedPluginApp app;
        // Passes readModuleVersion on to the base class, so the numbers come from the built
        // library and not from the test.
        app.compiledVersion = true;
        ASSERT_NE(app.getVersion(false), nullptr) << "the library carries no version";
        EXPECT_STREQ(app.getVersion(false), OX_PROJECT_SHORT_VERSION);
        EXPECT_STREQ(app.getVersion(true), OX_PROJECT_FULL_VERSION);
    }

    TEST(VLPluginAppTest, PersistentSettingsSeedLinkedTrees)
    {
        ScriptedPluginApp app;
        // Its "Scale" starts at 0.25, a value used nowhere else in this test, so it is clear
        // whether linking has overwritten it.
        VLBaseCmdContext target;
        EXPECT_EQ(
            VLE_SUCCESS, target.getSettings()->addParameter(1, "Scale", VL_MakeParameter(0.25)));
        app.linkAppSettings(target.getSettings());
        EXPECT_EQ(scaleOf(*target.getSettings()), 0.25) << "nothing to link before loading";
        app.linkAppSettings(nullptr);

        app.loadAppSettings();
        ASSERT_NE(app.appSettings(), nullptr);
        EXPECT_EQ(app.contextsMade, 1);
        EXPECT_EQ(scaleOf(*app.appSettings()), 1.5) << "a fresh context's values";

        // Three values tell the sources apart: 1.5 came from the first context, 0.5 would come
        // from a second one, and 2.75 can only be this edit.
        app.appSettings()->getParameter("Scale")->setValue(2.75);
        app.freshScale = 0.5;
        app.loadAppSettings();
        EXPECT_EQ(app.contextsMade, 1) << "made once";
        EXPECT_EQ(scaleOf(*app.appSettings()), 2.75) << "kept, then read from the store";

        // The same call that left 0.25 alone before loading now copies the persistent value over
        // it.
        app.linkAppSettings(target.getSettings());
        EXPECT_EQ(scaleOf(*target.getSettings()), 2.75);
    }

    /// Settings made in these tests persist through the store, in a temporary folder; the
    /// framework's settings come back afterwards.
    class VLPluginAppStoreTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_dir.isValid());
            // QSettings applies a path only to objects created afterwards, so this has to come
            // before anything opens the store.
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
            appInstance()->registerFactory(new Qt_VLSettingsFactory);
        }
        void TearDown() override
        {
            // The factory is registered with the application instance, which outlives the fixture.
            // Without this step later tests would go on using the Qt store.
            appInstance()->registerFactory(new TBaseFactory<VLBaseSettings, VLC_SETTINGS, 30, 0>);
        }

        // Deletes its folder when the fixture is destroyed, which is after TearDown has run.
        QTemporaryDir m_dir;
    };

    // Fills both slots of a new parameter: the second argument of setValue is true for the default
    // and false for the current value. T also fixes the parameter's type, so 1.48 and 1.0 make a
    // double.
    template <typename T> Parameter* makeParameter(T value, T defaultValue)
    {
        Parameter* p = VL_CreateParameter();
        p->setValue(defaultValue, true);
        p->setValue(value, false);
        return p;
    }

    // Reads one slot of a parameter that must exist under `node`; isDefault chooses the default
    // over the current value.
    template <typename T> T slotOf(const Settings& node, const char* name, bool isDefault)
    {
        T value {};
        node.getParameter(name)->getValue(value, isDefault);
        return value;
    }

    TEST_F(VLPluginAppStoreTest, WhatTheStoreLacksKeepsTheFreshValue)
    {
        // A fresh context holds other values than its defaults (the built-in preset's, in the
        // product), in a group "Rendering" and a disabled group "Area".
        ScriptedPluginApp app;
        app.makeTree = [](Settings& root) {
            Settings* rendering = VL_CreateSettings();
            // Current value and default differ in each parameter here, so a later check can tell
            // which slot a number came from.
            EXPECT_EQ(VLE_SUCCESS, rendering->addParameter(0, "Scale", makeParameter(1.48, 1.0)));
            EXPECT_EQ(VLE_SUCCESS, rendering->addParameter(1, "Intensity", makeParameter(100, 7)));
            EXPECT_EQ(VLE_SUCCESS,
                rendering->addParameter(2, "Curve color",
                    makeParameter(TRgbQuad<unsigned int> { 100, 149, 237, 255 },
                        TRgbQuad<unsigned int> { 0, 0, 64, 0 })));
            ASSERT_EQ(root.addChild(1, "Rendering", rendering), VLE_SUCCESS);
            Settings* area = VL_CreateSettings();
            EXPECT_EQ(VLE_SUCCESS, area->addParameter(0, "Shape", makeParameter(1, 0)));
            // Enabled by default but disabled now, so losing the current flag would show as an
            // enabled group.
            area->setEnabled(true, true);
            area->setEnabled(false, false);
            ASSERT_EQ(root.addChild(2, "Area", area), VLE_SUCCESS);
        };
        {
            // The store knows the rendering group with only its intensity; the test
            // application's version group is "1.0".
            QSettings store(QSettings::UserScope, "VL Test", "VL Test");
            // QSettings writes pending changes when it is destroyed. The enclosing block ends
            // before loadAppSettings, so the value is in the store by then.
            store.setValue("1.0/Rendering/Intensity", 50);
        }
        app.loadAppSettings();
        Settings* stored = app.appSettings();
        ASSERT_NE(stored, nullptr);
        const Settings& rendering = *stored->getChild("Rendering", 0);
        // 50 can only come from the store, as the fresh context holds 100 and the default is 7.
        EXPECT_EQ(slotOf<int>(rendering, "Intensity", false), 50) << "stored";
        EXPECT_EQ(slotOf<double>(rendering, "Scale", false), 1.48) << "not stored: kept";
        const TRgbQuad<unsigned int> colour
            = slotOf<TRgbQuad<unsigned int>>(rendering, "Curve color", false);
        // The default colour has 0 for red and 64 for blue, so 100 and 237 show that the fresh
        // colour survived.
        EXPECT_EQ(colour.r, 100u);
        EXPECT_EQ(colour.b, 237u);
        EXPECT_FALSE(stored->getChild("Area", 0)->isEnabled(false)) << "no group stored: kept";
        EXPECT_EQ(slotOf<int>(*stored->getChild("Area", 0), "Shape", false), 1);

        // The defaults stay the declared ones, for the persistent tree and the trees it seeds.
        EXPECT_EQ(slotOf<double>(rendering, "Scale", true), 1.0);
        // Loading the stored 50 changed the current slot only.
        EXPECT_EQ(slotOf<int>(rendering, "Intensity", true), 7);
        EXPECT_TRUE(stored->getChild("Area", 0)->isEnabled(true));
    }

} // namespace
} // namespace VL
