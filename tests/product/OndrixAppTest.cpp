// The product's application object: identity texts, accepted formats, the command factory,
// contexts seeded from the built-in default preset and the persistent settings, and the
// host render's context preparation. Each test builds an application of its own; the test
// program's `appInstance` stays the test application.

#include "OndrixApp.h"

#include "DefaultPresetValues.h"
#include "OndrixCmd.h"
#include "OndrixCmdContext.h"
#include "OndrixTestSupport_p.h"

#include "Parameter.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "SysComponentFactory.h"
#include "VLCreate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>

namespace VL {
namespace ondrix_app_test {

    TEST(OndrixAppTest, NamesAndVersionTexts)
    {
        OndrixApp app;
        EXPECT_STREQ(app.getOrganizationName(), "Ondrix");
        EXPECT_STREQ(app.getApplicationName(), "Ondrix");
        // This library is built without a version text: the fall-backs.
        EXPECT_STREQ(app.getVersion(true), "1.190");
        EXPECT_STREQ(app.getVersion(false), "1.1");
        EXPECT_STREQ(app.appPathValueName(), "Application Path(x64)");
        EXPECT_EQ(app.preferredColorModel(), VLE_DIB_MODE_RGB);
        // A neutral placeholder in the reserved ".example" domain: the logo links to it.
        EXPECT_STREQ(app.getHomePage(), "https://ondrix.example/");
        EXPECT_NE(std::string(app.getSupportPage()), "");

        EXPECT_EQ(
            OndrixApp::rightsNotice(2031), "Copyright (C) 2014-2031 Ondrix. All rights reserved.");
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        EXPECT_EQ(app.getLegalNotice(), OndrixApp::rightsNotice(local.tm_year + 1900));
    }

    TEST(OndrixAppTest, AcceptsRgbAtEightAndSixteenBits)
    {
        struct Case {
            const char* name;
            VLE_DIB_MODE mode;
            int depth;
            bool alpha;
            bool expected;
        };
        const Case cases[] = {
            { "RGB 8", VLE_DIB_MODE_RGB, 8, false, true },
            { "BGR 16 with alpha", VLE_DIB_MODE_BGR, 16, true, true },
            { "RGB 32", VLE_DIB_MODE_RGB, 32, false, false },
            { "grey 8", VLE_DIB_MODE_GREY, 8, false, false },
            { "CMYK 8", VLE_DIB_MODE_CMYK, 8, false, false },
        };
        OndrixApp app;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SysCompAutoPtr<PixelFormat> format(
                VL_CreatePixelFormat(c.mode, uint8_t(c.depth), c.alpha, false, true));
            ASSERT_FALSE(format.isNull());
            EXPECT_EQ(app.acceptsInputFormat(*format), c.expected);
        }
    }

    TEST(OndrixAppTest, CommandFactoryMakesTheCommand)
    {
        OndrixApp app;
        std::unique_ptr<SysComponentFactory> factory(app.createCommandFactory());
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->id(), VLC_DIB_COMMAND);
        EXPECT_FALSE(factory->internalOnly());
        SysComponent* made = factory->instantiate(nullptr);
        auto* command = dynamic_cast<OndrixCmd*>(made);
        ASSERT_NE(command, nullptr);
        std::unique_ptr<OndrixCmdContext> context(app.createCmdContext());
        EXPECT_EQ(command->getCmdID(), context->getCmdID());
        // djb2 of "Ondrix", worked out by hand: 5381 * 33 + 'O', and so on, modulo 2^32.
        EXPECT_EQ(command->getCmdID(), 3357925049u);
        factory->dispose(made);
    }

    using Test::underwater;

    MasterParams paramsOf(OndrixCmdContext& context)
    {
        MasterParams p;
        context.getMasterParams(p);
        return p;
    }

    TEST(OndrixAppTest, ContextsStartFromTheDefaultPreset)
    {
        OndrixApp app;
        EXPECT_EQ(app.defaultPresetSettings(), nullptr) << "read on the first context";
        std::unique_ptr<OndrixCmdContext> context(app.createCmdContext());
        ASSERT_NE(context, nullptr);
        ASSERT_NE(app.defaultPresetSettings(), nullptr);
        EXPECT_EQ(paramsOf(*context), underwater());
        EXPECT_TRUE(context->getSettings()->getChild("Working area", 0)->isEnabled());

        // Later contexts are independent copies.
        std::unique_ptr<OndrixCmdContext> second(app.createCmdContext());
        VL::Test::editParams(*second, [](MasterParams& p) { p.rendering.scale = 0.2; });
        EXPECT_EQ(paramsOf(*context), underwater());
    }

    TEST(OndrixAppTest, PersistentSettingsOverrideThePresetWhereTheyDiffer)
    {
        OndrixApp app;
        EXPECT_EQ(app.appSettings(), nullptr);
        // The test program's settings have no store behind them: an empty per-user store.
        app.loadAppSettings();
        Settings* stored = app.appSettings();
        ASSERT_NE(stored, nullptr);
        {
            std::unique_ptr<OndrixCmdContext> context(app.createCmdContext());
            EXPECT_EQ(paramsOf(*context), underwater()) << "empty store: the preset's values";
        }

        // A stored scale and a non-finite stored frequency, which the context normalises to
        // the declared default.
        stored->getChild("Rendering", 0)->getParameter("Scale")->setValue(2.5);
        stored->getChild("Generator", 0)
            ->getChild("Curve", 1)
            ->getParameter("Frequency x")
            ->setValue(std::numeric_limits<double>::quiet_NaN());
        std::unique_ptr<OndrixCmdContext> context(app.createCmdContext());
        MasterParams expected = underwater();
        expected.rendering.scale = 2.5;
        expected.generator.curve2.signal.frequencyX = 2.2;
        EXPECT_EQ(paramsOf(*context), expected);

        app.loadAppSettings();
        EXPECT_EQ(app.appSettings(), stored) << "made once, then only read again";
    }

    /// Exposes the background render's context slot.
    class HostApp : public OndrixApp {
    public:
        void setHostContext(VLBaseCmdContext* context) { m_cmdContext = context; }
    };

    TEST(OndrixAppTest, HostRendersAtQualityThree)
    {
        HostApp app;
        app.prepareHostContext(); // no context: nothing to do
        OndrixCmdContext* context = app.createCmdContext();
        EXPECT_EQ(context->masterParams().rendering.quality, 1);
        app.setHostContext(context); // the application owns it from here
        app.prepareHostContext();
        EXPECT_EQ(context->masterParams().rendering.quality, 3);
        EXPECT_EQ(paramsOf(*context).rendering.quality, 3);
    }

    TEST(OndrixAppTest, TheEnvironmentNeverChangesTheHostQuality)
    {
        // A host run renders at quality 3 whatever the process environment holds and whatever
        // quality the context had; other qualities are set in process only.
        const char* const values[] = { "0", "4", "5", "-1", "high" };
        HostApp app;
        OndrixCmdContext* context = app.createCmdContext();
        app.setHostContext(context);
        for (const char* value : values) {
            SCOPED_TRACE(value);
            setenv("OX_HOST_QUALITY", value, 1);
            context->setQuality(0);
            app.prepareHostContext();
            EXPECT_EQ(context->masterParams().rendering.quality, 3);
        }
        unsetenv("OX_HOST_QUALITY");
        context->setQuality(4);
        EXPECT_EQ(context->masterParams().rendering.quality, 4) << "in process";
    }

    TEST(OndrixAppTest, UnknownResourceIdentifiersGiveNull)
    {
        OndrixApp app;
        TUid<16> none;
        EXPECT_EQ(app.Sys_GetResource(none), nullptr);
        TUid<16> unknown;
        for (int i = 0; i < 16; ++i)
            unknown.bytes[i] = uint8_t(0xA0 + i);
        EXPECT_EQ(app.Sys_GetResource(unknown), nullptr);
    }

} // namespace
} // namespace VL
