/*
 * Tests the whole glow effect from its settings to its pixels: repair and editing of the layer
 * list, the records a context keeps of the layers it accepts, the graph the designer builds from
 * them, the mixing of painted layers, and finished images. In the graph, layer 0 is painted from
 * the source in 16 bits, later layers are painted from layer 0 and a blurred copy of it, and the
 * mix adds their changes to layer 0. The rendering tests reach both ends of this by one filter
 * name: a single input leads to the designer, several inputs to the mix.
 */
#include "RF_GlowEffect.h"

#include "GlowTestSupport_p.h"
#include "RF_GlowEffectPriv.h"
#include "RowFilterTestGraph.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VL {
namespace rf_glow_effect_test {

    namespace vt = VL::Test;
    using namespace VL::GlowTest;
    using Glow = RF_GlowEffect::RFC_GlowEffect;

    TEST(GlowSettingsTest, ANewContextHasABackgroundAnInnerAndAnOuterGlow)
    {
        const RF_GlowEffect::GlowCmdContext ctx(false);
        const Settings* root = ctx.getSettings();
        // The loop below indexes three layers, so a wrong count has to end the test here.
        ASSERT_EQ(root->getChildCount(kLayer), 3);
        const int types[] = { -1, 0, 1 };
        // With size 0, full strength and no colour, the background layer passes the source on
        // unchanged, so a new effect shows its inner and outer glow on the plain picture.
        const int sizes[] = { 0, 20, 20 };
        for (int i = 0; i < 3; ++i) {
            const Settings& l = layer(ctx, i);
            EXPECT_STREQ(l.getKey(), "Glow layers");
            EXPECT_EQ(value<int>(l, "Glow type"), types[i]);
            EXPECT_EQ(value<int>(l, "Glow size"), sizes[i]);
            EXPECT_EQ(value<int>(l, "Strength"), 100);
            EXPECT_TRUE(l.isEnabled());
            // Child group 0 of a layer holds the shape filters and group 1 the colorization. Both
            // exist from the start but are switched off. The settings of Jitter and of
            // Pixelization are present side by side; the filter name selects which of them
            // applies.
            EXPECT_FALSE(l.getChild(0, 0)->isEnabled()) << "shape filters";
            EXPECT_FALSE(l.getChild(1, 0)->isEnabled()) << "colorization";
            EXPECT_STREQ(value<const char*>(l, "Glow shape filter"), "Pixelization");
            EXPECT_STREQ(value<const char*>(l, "Pattern"), "52d7e6adb14c764daf7dba246b88902a");
            EXPECT_EQ(value<int>(*l.getChild(0, 0)->getChild("Jitter", 0), "Radius"), 10);
            EXPECT_EQ(value<int>(*l.getChild(0, 0)->getChild("Pixelization", 0), "Width"), 10);
        }
        const TRgbQuad<double> bg = value<TRgbQuad<double>>(*root, "Background color");
        EXPECT_DOUBLE_EQ(bg.g, 0.8);
        EXPECT_EQ(ctx.getCmdID(), djb2("Glow effect"));
    }

    TEST(GlowSettingsTest, RepairLeavesOneBackgroundLayerFirstAndAtMostEight)
    {
        struct Case {
            const char* name;
            std::vector<int> types;
            std::vector<int> repairedTypes;
            std::vector<int> repairedTags; ///< 0 marks the background layer the repair added
        };
        // Tags number the given layers from 1, so they show which layers survived and not just
        // which types. With several backgrounds the first, tag 2, moves to the front while tags 4
        // and 6 are dropped. Eight layers without a background become nine when one is added, so
        // the last, tag 8, goes. The layers that stay keep their order.
        const Case cases[] = {
            { "empty list", {}, { -1 }, { 0 } },
            { "no background", { 1, 2 }, { -1, 1, 2 }, { 0, 1, 2 } },
            { "background in the middle", { 0, 1, -1, 3 }, { -1, 0, 1, 3 }, { 3, 1, 2, 4 } },
            { "several backgrounds", { 0, -1, 1, -1, 2, -1 }, { -1, 0, 1, 2 }, { 2, 1, 3, 5 } },
            { "ten layers", { -1, 0, 1, 2, 3, 0, 1, 2, 3, 0 }, { -1, 0, 1, 2, 3, 0, 1, 2 },
                { 1, 2, 3, 4, 5, 6, 7, 8 } },
            // Counted again after the background layer was added: never more than eight.
            { "eight without background", { 0, 1, 2, 3, 0, 1, 2, 3 }, { -1, 0, 1, 2, 3, 0, 1, 2 },
                { 0, 1, 2, 3, 4, 5, 6, 7 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Layers l(c.types);
            l.ctx.verifyParameters();
            EXPECT_EQ(l.types(), c.repairedTypes);
            EXPECT_EQ(l.tags(), c.repairedTags);
        }
        RF_GlowEffect::GlowCmdContext ctx(false);
        ctx.verifyParameters(nullptr); // nothing to repair, nothing to crash on
    }

    TEST(GlowSettingsTest, InsertLayerTakesOnlyTemplateLayersAndAppendsOutOfRangeIndexes)
    {
        Layers l({ 0, 1 });
        // The list edits the context's settings in place, which is why l.types() sees the
        // insertions at the end.
        GlowLayerList list(l.ctx.getSettings());
        EXPECT_FALSE(list.insertLayer(nullptr, 0));
        // This node has a glow type but was not made from the layer template, and that is enough
        // to be refused. A null layer and a list without settings are refused in the same way,
        // with false.
        vt::SettingsPtr foreign = vt::makeSettings();
        vt::addParameter(*foreign, 17, "Glow type", 2);
        EXPECT_FALSE(list.insertLayer(foreign, 0));
        EXPECT_FALSE(GlowLayerList(nullptr).insertLayer(foreign, 0));

        // The list grows from {0, 1} to {0, 1, 3} and {0, 1, 3, 2}, because -7 and 99 both mean
        // the end. Index 1 then puts the background between 0 and 1. Inserting does not move a
        // background layer to the front; that is left to verifyParameters.
        ASSERT_NE(list.addLayer(-7, 3), nullptr);
        ASSERT_NE(list.addLayer(99, 2), nullptr);
        ASSERT_NE(list.addLayer(1, -1), nullptr);
        EXPECT_EQ(l.types(), (std::vector<int> { 0, -1, 1, 3, 2 }));
    }

    TEST(GlowSettingsTest, DecodersMapUnknownValuesToTheDefaults)
    {
        // A type outside -1 to 3 becomes 2, the soft glow, so a stored number the code does not
        // know still paints something. -1 is a real type, the background, and no error mark.
        // Filter names match whatever their case, and an unknown or null name means Pixelization.
        EXPECT_EQ(decodeGlowType(7), 2);
        EXPECT_EQ(decodeGlowType(-5), 2);
        EXPECT_EQ(decodeGlowType(-1), -1);
        EXPECT_EQ(decodeGlowType(3), 3);
        EXPECT_EQ(decodeGlowColorSource(3), GCS_Color);
        EXPECT_EQ(decodeGlowColorSource(2), GCS_Gradient);
        EXPECT_EQ(glowShapeFilterFromName("JITTER"), GSF_Jitter);
        EXPECT_EQ(glowShapeFilterFromName("pixelization"), GSF_Pixelization);
        EXPECT_EQ(glowShapeFilterFromName("Blur"), GSF_Pixelization);
        EXPECT_EQ(glowShapeFilterFromName(""), GSF_Pixelization);
        EXPECT_EQ(glowShapeFilterFromName(nullptr), GSF_Pixelization);
        EXPECT_STREQ(glowShapeFilterName(GSF_Jitter), "Jitter");
    }

    vt::ContextPtr glowContext(const Settings* settings)
    {
        // The context refers to the caller's layer nodes and keeps no copy of them: glowSettings
        // returns the very address of the node. The settings must therefore outlive the returned
        // context. Null is allowed and gives a context with nothing to paint.
        vt::ContextPtr context(glowFilter()->createContext(nullptr));
        EXPECT_EQ(context->setSettings(settings), VLE_SUCCESS);
        return context;
    }

    TEST(GlowContextTest, AcceptsEnabledLayersWithStrengthAndEveryBackgroundLayer)
    {
        Layers l({ -1, 0, 1, 2, 3 });
        layer(l.ctx, 0).setEnabled(false); // a disabled background layer still counts
        layer(l.ctx, 2).setEnabled(false);
        set(layer(l.ctx, 3), "Strength", 0);
        set(*l.ctx.getSettings(), "Background color", TRgbQuad<double> { 0.25, 0.5, 0.75, 1.0 });
        const vt::ContextPtr owner = glowContext(l.ctx.getSettings());
        const auto& glow = dynamic_cast<const Glow&>(*owner);
        // Records are numbered by accepted layers, not by their place in the list. Of the five
        // layers, 0, 1 and 4 are accepted; layer 2 is disabled and layer 3 has strength 0. Record
        // 2 therefore belongs to layer 4, as the check of glowSettings confirms.
        ASSERT_EQ(glow.effectsNum(), 3);
        EXPECT_EQ(glow.glowType(0), -1);
        EXPECT_EQ(glow.glowType(1), 0);
        EXPECT_EQ(glow.glowType(2), 3);
        EXPECT_EQ(glow.backgroundIndex(), 0);
        EXPECT_EQ(glow.backgroundColor().b, 0.75);
        // Queries past the last record read record 7, a record never filled.
        EXPECT_EQ(glow.glowType(9), 2);
        EXPECT_EQ(glow.glowSettings(2), &layer(l.ctx, 4));
        double sigma = 0;
        glow.proxySettings(1)->getParameter("Sigma blur")->getValue(sigma);
        EXPECT_EQ(sigma, 10.0);
    }

    TEST(GlowContextTest, KeepsTheFirstEightLayersAndSkipsWhatChangesNothing)
    {
        // One layer more than there are records. The ninth, of type 3, is left out, and record 7
        // is the eighth, of type 2.
        Layers nine({ -1, 0, 1, 2, 3, 0, 1, 2, 3 });
        const vt::ContextPtr owner = glowContext(nine.ctx.getSettings());
        const auto& glow = dynamic_cast<const Glow&>(*owner);
        EXPECT_EQ(glow.effectsNum(), 8);
        EXPECT_EQ(glow.glowType(7), 2);

        struct Case {
            const char* name;
            int size;
            int strength;
            bool colorize;
            bool skipped;
        };
        // A background layer may be skipped when it would just copy its source, which takes size
        // 0, full strength and no colour together. The other rows each break one of these three
        // conditions.
        const Case cases[] = {
            { "copying background", 0, 100, false, true },
            { "blurred background", 1, 100, false, false },
            { "half-strength background", 0, 50, false, false },
            { "coloured background", 0, 100, true, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Layers l({ -1, 1 });
            set(layer(l.ctx, 0), "Glow size", c.size);
            set(layer(l.ctx, 0), "Strength", c.strength);
            layer(l.ctx, 0).getChild(1, 0)->setEnabled(c.colorize);
            // With the second layer switched off the background is the only one left, so skipAll
            // must give the same answer as skipEffect(0).
            layer(l.ctx, 1).setEnabled(false);
            const vt::ContextPtr o = glowContext(l.ctx.getSettings());
            const auto& g = dynamic_cast<const Glow&>(*o);
            EXPECT_EQ(g.skipEffect(0), c.skipped);
            EXPECT_EQ(g.skipAll(), c.skipped);
        }
        // The temporary context lives until the end of the full expression, so the reference made
        // by the cast is valid for this one call but could not be kept.
        EXPECT_TRUE(dynamic_cast<const Glow&>(*glowContext(nullptr)).skipAll());
    }

    TEST(GlowContextTest, ALayerWithoutColourOrShapeNodesReadsThemAsOff)
    {
        // The node has a type and a strength but neither a glow size nor child groups. The size
        // then reads as 20, and the missing groups read as switched off, so fromSettings must not
        // rely on finding them.
        vt::SettingsPtr bare = vt::makeSettings();
        vt::addParameter(*bare, 17, "Glow type", 1);
        vt::addParameter(*bare, 19, "Strength", 40);
        bare->setEnabled(true);
        Glow::__GECtx record;
        record.fromSettings(bare);
        EXPECT_TRUE(record.enabled);
        EXPECT_EQ(record.glowType, 1);
        EXPECT_EQ(record.glowSize, 20);
        EXPECT_EQ(record.strength, 40);
        EXPECT_FALSE(record.colorize);
        EXPECT_FALSE(record.distortGlowShape);
        EXPECT_EQ(record.shapeFilter, GSF_Pixelization);

        // Assignment gives the copy blur settings of its own. With a shared pointer, a change made
        // through one record would show in the other.
        Glow::__GECtx copy;
        copy = record;
        ASSERT_NE(copy.proxySettings, nullptr);
        EXPECT_NE(copy.proxySettings, record.proxySettings);
    }

    /// The graph the glow designer builds for a layer set and an input and output format.
    struct Designed {
        Designed(const Settings* settings, VLE_DIB_MODE inMode, int inDepth, VLE_DIB_MODE outMode,
            int outDepth)
        {
            const vt::FormatPtr in = vt::makeFormat(inMode, uint8_t(inDepth));
            const vt::FormatPtr out = vt::makeFormat(outMode, uint8_t(outDepth));
            const vt::SpecPtr spec = vt::makeSpec({ in }, { out });
            // The designer works from the context, so the settings and the spec must both be in it
            // before design is called.
            context = glowContext(settings);
            EXPECT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
            const vt::DescriptorPtr designer(glowFilter()->createDescriptor(*spec));
            // ASSERT macros cannot be used in a constructor, so the null check is an EXPECT
            // followed by a return. The config then stays empty and the callers' checks of its
            // units fail as well.
            EXPECT_NE(designer, nullptr);
            if (designer == nullptr)
                return;
            EXPECT_EQ(designer->getId(), int(djb2("RFD_GlowEffectDesigner")));
            EXPECT_EQ(designer->design(config, *context), VLE_SUCCESS);
        }

        /// The producer of input `n` of `unit`, or null.
        static const RowFilterConfig::__PCU* feeder(const RowFilterConfig::__PCU& unit, int n)
        {
            // Units are not linked directly: an input leads to a DCU, and the owner of that DCU is
            // the unit that writes it. An unconnected input gives null, which the function below
            // accepts, so the two calls can be nested.
            const RowFilterConfig::__DCU* dcu = unit.getInDCU(n);
            return dcu != nullptr ? dcu->getOwner() : nullptr;
        }
        static bool is(const RowFilterConfig::__PCU* unit, const char* variant)
        {
            // A variant's id is the djb2 hash of its class name. The text must match that name
            // exactly; a misspelt one compiles but finds no unit.
            return unit != nullptr && unit->getDescriptor()->getId() == int(djb2(variant));
        }
        /// The units of a variant, in the order the designer added them.
        std::vector<const RowFilterConfig::__PCU*> units(const char* variant) const
        {
            // The pointers lead into config and are valid as long as this object lives.
            std::vector<const RowFilterConfig::__PCU*> out;
            for (const auto& [id, unit] : config.getPCUs())
                if (is(unit.get(), variant))
                    out.push_back(unit.get());
            return out;
        }

        // Declared before config and so destroyed after it: the context outlives the graph that
        // was designed from it.
        vt::ContextPtr context;
        RowFilterConfig config;
    };

    /// The units the glow designer builds, by variant, for an input and output format.
    std::map<std::string, int> designedUnits(const Settings* settings, VLE_DIB_MODE inMode,
        int inDepth, VLE_DIB_MODE outMode, int outDepth, bool* outletFedByPriv = nullptr)
    {
        Designed designed(settings, inMode, inDepth, outMode, outDepth);
        // A unit of a variant not listed here is counted as "other". Comparing the whole map
        // therefore also catches units the designer should not have added, not just wrong numbers
        // of the expected ones.
        const char* variants[] = { "RFD_Copy", "RFD_FormatConverter", "RFD_GaussianBlur",
            "RFD_GlowEffect16_Rgb", "RFD_GlowEffect16_Grey", "RFD_GlowMixFunctor_Rgb_16_08",
            "RFD_GlowMixFunctor_Rgb_16_16", "RFD_Pixelization_16", "RFD_Jitter_16" };
        std::map<std::string, int> units;
        for (const auto& [id, unit] : designed.config.getPCUs()) {
            std::string name = "other";
            for (const char* v : variants)
                if (Designed::is(unit.get(), v))
                    name = v;
            ++units[name];
        }
        // The graph is destroyed when this function returns, so the question about the outlet has
        // to be answered here. Only the RGB painter counts as a direct feed; a converter or a mix
        // at the outlet gives false.
        if (outletFedByPriv != nullptr)
            *outletFedByPriv = Designed::is(
                Designed::feeder(designed.config.getOutlet(), 0), "RFD_GlowEffect16_Rgb");
        return units;
    }

    TEST(GlowDesignerTest, DesignsTheGraphsOfTheLayerSets)
    {
        using Units = std::map<std::string, int>;
        {
            SCOPED_TRACE("every layer skipped");
            Layers l({ -1, 1 });
            set(layer(l.ctx, 0), "Glow size", 0);
            layer(l.ctx, 1).setEnabled(false);
            // With nothing to paint, equal formats need a plain copy, while grey into RGB still
            // needs a conversion. Neither graph contains a painter or a blur.
            EXPECT_EQ(designedUnits(l.ctx.getSettings(), VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_RGB, 8),
                (Units { { "RFD_Copy", 1 } }));
            EXPECT_EQ(designedUnits(l.ctx.getSettings(), VLE_DIB_MODE_GREY, 8, VLE_DIB_MODE_RGB, 8),
                (Units { { "RFD_FormatConverter", 1 } }));
        }
        {
            SCOPED_TRACE("the default layers on 8-bit RGB: one blur shared by layers 1 and 2");
            // The one converter raises the 8-bit source to the 16 bits the painters work in. None
            // is needed at the end, because the mix writes 8 bits itself. The background has size
            // 0 and takes no blur.
            const RF_GlowEffect::GlowCmdContext ctx(false);
            EXPECT_EQ(designedUnits(ctx.getSettings(), VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_RGB, 8),
                (Units { { "RFD_FormatConverter", 1 }, { "RFD_GaussianBlur", 1 },
                    { "RFD_GlowEffect16_Rgb", 3 }, { "RFD_GlowMixFunctor_Rgb_16_08", 1 } }));
        }
        {
            SCOPED_TRACE("layers of different sizes and a distorted shape");
            // Layer 0 reads the grey source and takes the grey painter; the other three read its
            // RGB result and take the RGB painter. Layers 1 and 2 keep the same default size and
            // share a blur, while size 6 needs a second one. The jitter of layer 2 is a unit of
            // its own and so does not prevent the sharing. Sixteen bits in and out need no
            // converter.
            Layers l({ -1, 1, 2, 3 });
            set(layer(l.ctx, 0), "Glow size", 0);
            set(layer(l.ctx, 3), "Glow size", 6);
            layer(l.ctx, 2).getChild(0, 0)->setEnabled(true);
            set(layer(l.ctx, 2), "Glow shape filter", "jitter");
            EXPECT_EQ(
                designedUnits(l.ctx.getSettings(), VLE_DIB_MODE_GREY, 16, VLE_DIB_MODE_BGR, 16),
                (Units { { "RFD_GaussianBlur", 2 }, { "RFD_GlowEffect16_Grey", 1 },
                    { "RFD_GlowEffect16_Rgb", 3 }, { "RFD_Jitter_16", 1 },
                    { "RFD_GlowMixFunctor_Rgb_16_16", 1 } }));
        }
        {
            SCOPED_TRACE("one layer with an 8-bit output goes through a converter");
            // One layer leaves nothing to add up, so no mix is built. The painter writes 16 bits
            // only, so a converter takes the place of the mix at the end, besides the one that
            // raises the source to 16 bits.
            Layers l({ -1 });
            set(layer(l.ctx, 0), "Strength", 50);
            // Starts as the opposite of the expected answer, so the check fails if the helper does
            // not write it.
            bool direct = true;
            EXPECT_EQ(designedUnits(
                          l.ctx.getSettings(), VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_BGR, 8, &direct),
                (Units { { "RFD_FormatConverter", 2 }, { "RFD_GaussianBlur", 1 },
                    { "RFD_GlowEffect16_Rgb", 1 } }));
            EXPECT_FALSE(direct);
        }
        {
            SCOPED_TRACE("one layer with a 16-bit output feeds the outlet directly");
            Layers l({ -1 });
            set(layer(l.ctx, 0), "Strength", 50);
            bool direct = false;
            EXPECT_EQ(designedUnits(
                          l.ctx.getSettings(), VLE_DIB_MODE_RGB, 16, VLE_DIB_MODE_RGB, 16, &direct),
                (Units { { "RFD_GaussianBlur", 1 }, { "RFD_GlowEffect16_Rgb", 1 } }));
            EXPECT_TRUE(direct);
        }
    }

    TEST(GlowDesignerTest, LaterLayersReadLayerZeroAndShareOneBlurOfIt)
    {
        const RF_GlowEffect::GlowCmdContext ctx(false);
        Designed d(ctx.getSettings(), VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_RGB, 8);
        const auto converters = d.units("RFD_FormatConverter");
        const auto blurs = d.units("RFD_GaussianBlur");
        const auto layers = d.units("RFD_GlowEffect16_Rgb");
        const auto mixes = d.units("RFD_GlowMixFunctor_Rgb_16_08");
        // The units are taken by index from here on, so wrong counts have to end the test first.
        ASSERT_EQ(converters.size(), 1u);
        ASSERT_EQ(blurs.size(), 1u);
        ASSERT_EQ(layers.size(), 3u);
        ASSERT_EQ(mixes.size(), 1u);
        const RowFilterConfig::__PCU* mix = mixes[0];
        EXPECT_EQ(Designed::feeder(d.config.getOutlet(), 0), mix);
        EXPECT_EQ(mix->getContext()->getSettings(), ctx.getSettings());
        // The inputs of the mix follow the order of the layers. This matters because input 0 is
        // the picture itself, while the others are read as changes to it. The mix holds the root
        // settings, each painter the node of its own layer.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const RowFilterConfig::__PCU* painter = Designed::feeder(*mix, i);
            ASSERT_NE(painter, nullptr);
            EXPECT_EQ(painter->getContext()->getSettings(), &layer(ctx, i));
        }
        // At size 0 the first painter gets the converted source twice, as the picture and as its
        // own glow shape.
        const RowFilterConfig::__PCU* base = Designed::feeder(*mix, 0);
        EXPECT_EQ(Designed::feeder(*base, 0), converters[0]);
        EXPECT_EQ(Designed::feeder(*base, 1), converters[0]) << "size 0: no blur";
        EXPECT_EQ(Designed::feeder(*blurs[0], 0), base);
        // Layers 1 and 2 have the default glow size 20, and the sigma of their blur is half of
        // that.
        double sigma = 0;
        blurs[0]->getContext()->getSettings()->getParameter("Sigma blur")->getValue(sigma);
        EXPECT_EQ(sigma, 10.0);
        for (int i = 1; i < 3; ++i) {
            SCOPED_TRACE(i);
            const RowFilterConfig::__PCU* painter = Designed::feeder(*mix, i);
            // Input 0 is the picture a layer changes, input 1 its glow shape. Both come from layer
            // 0 and not from the layer before, so the later layers do not depend on one another
            // and their changes can simply be added.
            EXPECT_EQ(Designed::feeder(*painter, 0), base);
            EXPECT_EQ(Designed::feeder(*painter, 1), blurs[0]);
        }
    }

    TEST(GlowDesignerTest, AcceptsEightAndSixteenBitGreyOrRgbIntoRgb)
    {
        struct Case {
            VLE_DIB_MODE in;
            int inDepth;
            VLE_DIB_MODE out;
            int outDepth;
            bool accepted;
        };
        // The depths of input and output need not agree, as the second row shows, and either
        // channel order will do for the output. A grey output, a CMYK input and 32-bit channels
        // are refused.
        const Case cases[] = {
            { VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_RGB, 8, true },
            { VLE_DIB_MODE_GREY, 16, VLE_DIB_MODE_BGR, 8, true },
            { VLE_DIB_MODE_RGB, 16, VLE_DIB_MODE_GREY, 16, false },
            { VLE_DIB_MODE_CMYK, 8, VLE_DIB_MODE_RGB, 8, false },
            { VLE_DIB_MODE_RGB, 32, VLE_DIB_MODE_RGB, 32, false },
        };
        const RF_GlowEffect::RFD_GlowEffectDesigner designer;
        for (const Case& c : cases) {
            const vt::FormatPtr in = vt::makeFormat(c.in, uint8_t(c.inDepth));
            const vt::FormatPtr out = vt::makeFormat(c.out, uint8_t(c.outDepth));
            EXPECT_EQ(designer.supportedIODataSpec(*vt::makeSpec({ in }, { out })), c.accepted)
                << c.in << "/" << c.inDepth << " -> " << c.out << "/" << c.outDepth;
        }
    }

    TEST(GlowMixTest, AddsTheChangesOfEveryLayerToTheFirst)
    {
        struct Case {
            const char* name;
            std::vector<uint32_t> layers;
            uint32_t sixteen;
            uint32_t eight;
        };
        // A layer after the first stands for the change value - 0x8000. First row: 0x5000 + 0 +
        // 0x1000 = 0x6000, in 8 bits 24576 >> 7 = 192. Second row: 0x8000 + 0x7FFF is cut to
        // 0x8000, the full scale of the finished picture, although a single layer may go up to
        // 0xFFFF. Third row: 0x1000 - 0x4000 is negative and becomes 0. In 8 bits 0x8000 >> 7
        // would be 256, so full scale is lowered to 255.
        const Case cases[] = {
            { "changes add up", { 0x5000, 0x8000, 0x9000 }, 0x6000, 192 },
            { "clamped to full scale", { 0x8000, 0xFFFF }, 0x8000, 255 },
            { "clamped to zero", { 0x1000, 0x4000 }, 0, 0 },
            { "just below full scale", { 0x7FFF, 0x8000 }, 0x7FFF, 255 },
        };
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<vt::DibPtr> images;
            std::vector<const DIBitmap*> inputs;
            for (uint32_t v : c.layers) {
                images.push_back(vt::makeImage(*rgb16, 3, 2, [v](int, int, int) { return v; }));
                inputs.push_back(images.back());
            }
            for (const int depth : { 16, 8 }) {
                glowFilter();
                const vt::FormatPtr out = vt::makeFormat(VLE_DIB_MODE_BGR, uint8_t(depth));
                const std::vector<vt::DibPtr> result
                    = vt::renderUnit("Glow effect", inputs, { out });
                ASSERT_EQ(result.size(), 1u);
                // Looks at the last pixel of the 3 by 2 image, which a loop that ended early would
                // miss.
                for (int e = 0; e < 3; ++e)
                    EXPECT_EQ(vt::element(*result[0], 2, 1, e), depth == 16 ? c.sixteen : c.eight)
                        << depth;
            }
        }
    }

    TEST(GlowMixTest, SkipsALeadingAlphaAndLeavesAlphaUnwritten)
    {
        struct Case {
            const char* name;
            bool inAlpha, inTrailing, outAlpha, outTrailing;
        };
        const Case cases[] = {
            { "leading alpha in and out", true, false, true, false },
            { "trailing alpha in and out", true, true, true, true },
            { "no alpha in, leading alpha out", false, true, true, false },
            { "leading alpha in, none out", true, false, false, true },
        };
        glowFilter();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr in
                = vt::makeFormat(VLE_DIB_MODE_RGB, 16, c.inAlpha, false, c.inTrailing);
            // Index of the alpha element, or -1, which no element number equals, for a format
            // without alpha.
            const int inAlphaAt = !c.inAlpha ? -1 : (c.inTrailing ? 3 : 0);
            // Alpha gets a value unlike the colours. If a leading alpha were taken for the first
            // colour, that channel would come out as 0x1234 + 0x1234 - 0x8000, clamped to 0,
            // instead of 0x5000 + 0x1000 = 0x6000.
            std::vector<vt::DibPtr> layers;
            for (const uint32_t v : { 0x5000u, 0x9000u })
                layers.push_back(vt::makeImage(*in, 3, 2,
                    [v, inAlphaAt](int, int, int e) { return e == inAlphaAt ? 0x1234u : v; }));
            for (const int depth : { 16, 8 }) {
                const vt::FormatPtr out = vt::makeFormat(
                    VLE_DIB_MODE_RGB, uint8_t(depth), c.outAlpha, false, c.outTrailing);
                const std::vector<vt::DibPtr> result
                    = vt::renderUnit("Glow effect", { layers[0], layers[1] }, { out });
                ASSERT_EQ(result.size(), 1u);
                const int outAlphaAt = !c.outAlpha ? -1 : (c.outTrailing ? 3 : 0);
                // Four elements exist with alpha and three without. The colours must have the same
                // value wherever the alpha sits, so input and output may place it differently.
                for (int e = 0; e < (c.outAlpha ? 4 : 3); ++e)
                    EXPECT_EQ(vt::element(*result[0], 1, 1, e),
                        e == outAlphaAt ? 0u : (depth == 16 ? 0x6000u : 192u))
                        << depth << " bits, element " << e;
            }
        }
    }

    /// The layer set rendered through the designer by the reference executor, whole and in
    /// strips (which must agree).
    vt::DibPtr renderGlow(
        const Settings* settings, const DIBitmap& source, const PixelFormat& outFormat)
    {
        // The spec has one input, which makes the filter design a whole graph instead of mixing
        // ready layers. As with other helpers that return an image, a failure comes back as null
        // and the caller has to check for it.
        const vt::SpecPtr spec = vt::makeSpec({ source.getPixelFormat() }, { &outFormat });
        RowFilterConfig config;
        vt::wireUnit(config, "Glow effect", *spec, [&](RowFilterContext& c) {
            EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
            EXPECT_EQ(c.setSettings(settings), VLE_SUCCESS);
        });
        std::vector<vt::DibPtr> out
            = vt::renderWholeAndStrips(config, { &source }, { &outFormat }, source.size());
        return out.empty() ? vt::DibPtr() : out[0];
    }

    uint32_t sample(int x, int y, int e)
    {
        // The modulus 0x8001 keeps values from 0 to 0x8000, full scale included. The value depends
        // on nothing but the position, so a test can recompute a source channel instead of reading
        // it back: (1, 2, 1) gives 2917 + 3086 + 4099 = 10102.
        return uint32_t((x * 2917 + y * 1543 + e * 4099) % 0x8001);
    }

    TEST(GlowEffectTest, AHalfStrengthBackgroundLayerBlendsTheImageWithTheBackgroundColour)
    {
        glowFilter();
        // At size 0 the glow shape is the source itself, so each result channel is a blend of two
        // known values and can be checked exactly, with no blur involved.
        Layers l({ -1 });
        set(layer(l.ctx, 0), "Glow size", 0);
        set(layer(l.ctx, 0), "Strength", 50);
        set(*l.ctx.getSettings(), "Background color", TRgbQuad<double> { 1.0, 0.5, 0.0, 1.0 });
        // The one layer paints the input's alpha layout; an output with another one must
        // still be reached.
        struct Case {
            const char* name;
            bool inAlpha;
            bool outAlpha;
        };
        const Case cases[] = {
            { "no alpha", false, false },
            { "alpha out only", false, true },
            { "alpha in only", true, false },
            { "alpha in and out", true, true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr in = vt::makeFormat(VLE_DIB_MODE_RGB, 16, c.inAlpha);
            const vt::FormatPtr out = vt::makeFormat(VLE_DIB_MODE_RGB, 16, c.outAlpha);
            const vt::DibPtr source = vt::makeImage(*in, 7, 5, sample);
            const vt::DibPtr result = renderGlow(l.ctx.getSettings(), *source, *out);
            ASSERT_FALSE(result.isNull());
            // Mode 2 stores red, green, blue: the background (32768, 16384, 0) by element.
            const int bg[] = { 32768, 16384, 0 };
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x)
                    for (int e = 0; e < 3; ++e) {
                        const int s = int(sample(x, y, e));
                        // Strength 50 is a weight of 16384 out of 32768. A green sample of 4099
                        // gives (4099 - 16384) x 16384 >> 15 = -6143 and so 16384 - 6143 = 10241.
                        // The shift rounds -6142.5 down, where a division would round towards zero
                        // and be one off. The sum needs signed numbers because the sample may lie
                        // below the background.
                        const int expected = bg[e] + (((s - bg[e]) * 16384) >> 15);
                        ASSERT_EQ(int(vt::element(*result, x, y, e)), expected)
                            << x << "," << y << "," << e;
                    }
        }
    }

    TEST(GlowEffectTest, TheDefaultLayersRenderAlikeWholeAndInStrips)
    {
        glowFilter();
        const RF_GlowEffect::GlowCmdContext ctx(false);
        struct Case {
            VLE_DIB_MODE in;
            int inDepth;
            VLE_DIB_MODE out;
            int outDepth;
        };
        const Case cases[] = {
            { VLE_DIB_MODE_RGB, 8, VLE_DIB_MODE_RGB, 8 },
            { VLE_DIB_MODE_BGR, 16, VLE_DIB_MODE_BGR, 16 },
            { VLE_DIB_MODE_GREY, 16, VLE_DIB_MODE_RGB, 16 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.in) + "/" + std::to_string(c.inDepth));
            const vt::FormatPtr in = vt::makeFormat(c.in, uint8_t(c.inDepth));
            const vt::FormatPtr out = vt::makeFormat(c.out, uint8_t(c.outDepth));
            const vt::DibPtr source = vt::makeImage(*in, 24, 9, [&c](int x, int y, int e) {
                const uint32_t v = sample(x, y, e);
                return c.inDepth == 8 ? v >> 7 : v;
            });
            const vt::DibPtr result = renderGlow(ctx.getSettings(), *source, *out);
            ASSERT_FALSE(result.isNull());
            // The inner glow darkens and the outer glow brightens; the image must change.
            bool changed = false;
            // One differing element in row 4 is enough, since this test is about strips:
            // renderGlow has already compared them with the whole image. Without this check an
            // effect that copied its input would pass too.
            for (int x = 0; x < 24 && !changed; ++x)
                changed = vt::element(*result, x, 4, 0) != vt::element(*source, x, 4, 0);
            EXPECT_TRUE(changed);
        }
    }

    /// Five layers of every kind, with spread, both shape filters and solid colours, on top
    /// of a coloured background layer.
    struct RichLayers : Layers {
        RichLayers()
            : Layers({ -1, 3, 2, 1, 0 })
        {
            struct Setting {
                int size, strength, spread;
            };
            // Row i belongs to layer i, so the rows follow the type list above: background, sharp,
            // soft, outer, inner. Layers 1 and 2 share size 3 but differ in strength and spread.
            const Setting settings[]
                = { { 4, 80, 0 }, { 3, 60, 40 }, { 3, 50, 70 }, { 5, 100, 30 }, { 2, 90, 10 } };
            for (int i = 0; i < 5; ++i) {
                set(layer(ctx, i), "Glow size", settings[i].size);
                set(layer(ctx, i), "Strength", settings[i].strength);
                set(layer(ctx, i), "Spread", settings[i].spread);
            }
            // Colours the background and the outer glow. An opacity below 255 lets part of the
            // uncoloured glow show through, so both parts of the blend count.
            for (int i : { 0, 3 }) {
                Settings& colour = colourNode(layer(ctx, i));
                colour.setEnabled(true);
                set(colour, "Color", TRgbQuad<double> { 0.2, 0.6, 1.0, 1.0 });
                set(colour, "Color source opacity", 200);
            }
            // The filter is not named here because Pixelization is the default; the inner glow
            // below has to name Jitter. Cells of 3 by 2 would reveal a mix-up of width and height.
            Settings& pixelized = *layer(ctx, 2).getChild(0, 0);
            pixelized.setEnabled(true);
            set(*pixelized.getChild("Pixelization", 0), "Width", 3);
            set(*pixelized.getChild("Pixelization", 0), "Height", 2);
            Settings& jittered = *layer(ctx, 4).getChild(0, 0);
            jittered.setEnabled(true);
            set(jittered, "Glow shape filter", "Jitter");
            set(*jittered.getChild("Jitter", 0), "Radius", 2);
            // Cells of one pixel: a smoother field sits at fractional lattice positions that
            // strips with other origins round differently.
            set(*jittered.getChild("Jitter", 0), "Smoothness", 0);
        }
    };

    TEST(GlowEffectTest, EightBitsAgreeWithSixteenBitsOnTheConvertedImage)
    {
        glowFilter();
        const RF_GlowEffect::GlowCmdContext defaults(false);
        const RichLayers rich;
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        const vt::DibPtr source8 = vt::mixedImage(*rgb8, 12, 7);
        // The designer turns an 8-bit image into 16 bits with the same converter first.
        const std::vector<vt::DibPtr> converted
            = vt::renderUnit("Format Converter", { source8 }, { rgb16 });
        ASSERT_EQ(converted.size(), 1u);
        for (const Settings* settings : { defaults.getSettings(), rich.ctx.getSettings() }) {
            SCOPED_TRACE(settings == defaults.getSettings() ? "default layers" : "rich layers");
            // Both renders bring the same 16-bit picture to the painters, this one through the
            // designer's converter and the next directly. The results may therefore differ in
            // nothing but the final step to 8 bits.
            const vt::DibPtr out8 = renderGlow(settings, *source8, *rgb8);
            const vt::DibPtr out16 = renderGlow(settings, *converted[0], *rgb16);
            ASSERT_FALSE(out8.isNull());
            ASSERT_FALSE(out16.isNull());
            // Counts the 16-bit channels that differ from their source. The comparison of the two
            // depths would also hold for an effect that changed nothing, so at least one has to
            // differ.
            int changed = 0;
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 12; ++x)
                    for (int e = 0; e < 3; ++e) {
                        // The mix's 8-bit form of a 16-bit value: 0x7FFF and 0x8000 give 255.
                        const uint32_t v = vt::element(*out16, x, y, e);
                        ASSERT_EQ(vt::element(*out8, x, y, e), (v >> 7) - (v >> 15))
                            << x << "," << y << "," << e;
                        changed += v != vt::element(*converted[0], x, y, e) ? 1 : 0;
                    }
            EXPECT_GT(changed, 0);
        }
    }

    TEST(GlowEffectTest, AGreySourceRendersAsTheRgbSourceOfEqualChannels)
    {
        glowFilter();
        const RF_GlowEffect::GlowCmdContext defaults(false);
        const RichLayers rich;
        for (const int depth : { 8, 16 }) {
            const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(depth));
            const vt::FormatPtr rgb = vt::makeFormat(VLE_DIB_MODE_RGB, uint8_t(depth));
            const vt::FormatPtr bgr = vt::makeFormat(VLE_DIB_MODE_BGR, uint8_t(depth));
            // Full scale is 255 in 8 bits but 32768 in 16, one more than 15 bits can hold; the
            // modulus full + 1 below reaches it in both depths.
            const uint32_t full = depth == 8 ? 255 : 32768;
            // Ignores the element number, so all channels of the RGB image equal the grey value.
            // At (11, 6) the sum is 87109 + 628374 + 2046 = 717529, which leaves 217 in 8 bits and
            // 29380 in 16.
            const auto level = [full](int x, int y, int) {
                return uint32_t(x * 7919 + y * 104729 + x * y * 31) % (full + 1);
            };
            const vt::DibPtr greySource = vt::makeImage(*grey, 12, 7, level);
            const vt::DibPtr rgbSource = vt::makeImage(*rgb, 12, 7, level);
            for (const Settings* settings : { defaults.getSettings(), rich.ctx.getSettings() }) {
                SCOPED_TRACE(::testing::Message()
                    << depth << " bits, "
                    << (settings == defaults.getSettings() ? "default layers" : "rich layers"));
                // For a grey source layer 0 takes the grey painter, for an RGB source the RGB
                // painter; equal images show that both compute the same. The coloured layers make
                // the output channels unlike, so a channel order mixed up on one of the two paths
                // would show as well.
                const vt::DibPtr fromGrey = renderGlow(settings, *greySource, *bgr);
                const vt::DibPtr fromRgb = renderGlow(settings, *rgbSource, *bgr);
                ASSERT_FALSE(fromGrey.isNull());
                ASSERT_FALSE(fromRgb.isNull());
                EXPECT_EQ(vt::compareImages(*fromRgb, *fromGrey), "");
            }
        }
    }

} // namespace
} // namespace VL
