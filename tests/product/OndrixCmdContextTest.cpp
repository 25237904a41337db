// The product's command context as a framework context: its construction order, its
// normalisation hook and what it tells the framework about itself.

#include "OndrixCmdContext.h"

#include "OndrixCmd.h"

#include "Parameter.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLBaseCmdContext.h"

#include <gtest/gtest.h>

namespace VL {
namespace ondrix_cmd_context_test {

    // The first Curve group under Generator is curve 1. The pointer belongs to the tree, so it
    // must not outlive it, and a missing group or parameter shows up as a null dereference.
    Parameter* curve1FrequencyX(Settings& tree)
    {
        return tree.getChild("Generator", 0)->getChild("Curve", 0)->getParameter("Frequency x");
    }

    // Starts at -1, a value no check here expects, so a read that leaves v unwritten fails the
    // comparison.
    double valueOf(const Parameter* p)
    {
        double v = -1;
        p->getValue(v);
        return v;
    }

    TEST(OndrixCmdContextTest, StartsFromInitialValuesAndNormalisesWhenLinked)
    {
        OndrixCmdContext source;
        // The clone is owned here, so the edits below change neither the source context nor the
        // declared defaults.
        SysCompAutoPtr<Settings> initial(source.getSettings()->clone());
        ASSERT_FALSE(initial.isNull());
        curve1FrequencyX(*initial)->setValue(0.0); // below the 0.01 limit
        // Set through the Rendering group but read back from the root below, so the checks also
        // rely on the root lookup reaching it.
        initial->getChild("Rendering", 0)->getParameter("Scale")->setValue(2.0);

        OndrixCmdContext copied(false, false, initial);
        EXPECT_EQ(valueOf(curve1FrequencyX(*copied.getSettings())), 0.0) << "copied as it is";
        EXPECT_EQ(valueOf(copied.getSettings()->getParameter("Scale")), 2.0);
        // Unlinked construction keeps 0.0; only this explicit call raises it to the 0.01 limit.
        copied.normalizeParameters();
        EXPECT_EQ(valueOf(curve1FrequencyX(*copied.getSettings())), 0.01);

        // The test program's application keeps no persistent settings: linking only
        // normalises.
        OndrixCmdContext linked(true, false, initial);
        EXPECT_EQ(valueOf(curve1FrequencyX(*linked.getSettings())), 0.01);
        EXPECT_EQ(valueOf(linked.getSettings()->getParameter("Scale")), 2.0);

        OndrixCmdContext plain;
        EXPECT_EQ(valueOf(curve1FrequencyX(*plain.getSettings())), 2.2) << "declared default";
    }

    TEST(OndrixCmdContextTest, IsTheCommandsWholeImageContext)
    {
        OndrixCmdContext context;
        OndrixCmd command;
        EXPECT_EQ(context.getCmdID(), command.getCmdID());
        // OndrixCmd::setContext rejects a context that carries the base identifier.
        EXPECT_NE(context.getCmdID(), VLBaseCmdContext::kBaseCmdID);
        EXPECT_FALSE(context.supportPartialProc());
        EXPECT_FALSE(context.isCaching());
        EXPECT_EQ(context.update(), VLE_SUCCESS) << "no bitmaps yet";
        EXPECT_EQ(context.renderCacheEntry(), nullptr);
        EXPECT_EQ(context.masterParams().rendering.quality, 1);
        // Above the range: 9 is clamped to 4, and masterParams() shows it without a separate
        // refresh.
        context.setQuality(9);
        EXPECT_EQ(context.masterParams().rendering.quality, 4);
    }

} // namespace
} // namespace VL
