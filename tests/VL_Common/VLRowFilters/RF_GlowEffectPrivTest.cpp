/*
 * Tests a single layer of the glow effect in isolation: how an id text becomes sixteen bytes,
 * which formats the two painters accept, and what colour a layer paints from a source image and a
 * glow image. The painting tests build a layer set, change its settings by name and give one layer
 * node and two flat images to renderLayer; hasColumns then compares the result with channel values
 * worked out by hand. Patterns and gradients reach the painter through the shared test
 * application, so ResourceSet registers them before the render and withdraws them when the case
 * ends.
 */
#include "RF_GlowEffectPriv.h"

#include "GlowTestSupport_p.h"
#include "RowFilterTestGraph.h"
#include "VLColorGradient.h"
#include "VLColorPattern.h"
#include "VLSolidColor.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace VL {
namespace rf_glow_effect_priv_test {

    namespace vt = VL::Test;
    using namespace VL::GlowTest;
    using Rgb = std::array<uint32_t, 3>;

    // Full scale of a 16-bit channel is 0x8000 here, not 0xFFFF, so a product of two channels is
    // scaled back with >> 15. For the layers that paint a change the same number is the neutral
    // value: lower results darken, higher ones, up to 0xFFFF, brighten.
    constexpr uint32_t kFull = 32768;
    constexpr Rgb kWhite { kFull, kFull, kFull };

    std::string hex(const TUid<16>& id)
    {
        // Two lower-case digits per byte in storage order, so ids compare as text and a failed
        // check prints a readable value.
        std::string out;
        // Room for two digits and the terminating zero that snprintf writes.
        char pair[3];
        for (uint8_t b : id.bytes) {
            std::snprintf(pair, sizeof pair, "%02x", b);
            out += pair;
        }
        return out;
    }

    TEST(GlowUidTest, ReadsThirtyTwoHexDigitsAndRepeatsAPairThatDoesNotScan)
    {
        // Null and the texts of another length than 32 give zero bytes throughout. In a text of
        // the right length a pair that does not scan keeps the value of the byte before it, or
        // zero at the start: "52zzqqad" gives 52 52 52 ad. A pair whose first digit alone is valid
        // still counts, so "5g" reads as 05.
        struct Case {
            const char* name;
            const char* text;
            const char* expected;
        };
        const Case cases[] = {
            { "null", nullptr, "00000000000000000000000000000000" },
            { "empty", "", "00000000000000000000000000000000" },
            { "31 digits", "52d7e6adb14c764daf7dba246b88902", "00000000000000000000000000000000" },
            { "33 digits", "52d7e6adb14c764daf7dba246b88902a0",
                "00000000000000000000000000000000" },
            { "the default pattern id", "52d7e6adb14c764daf7dba246b88902a",
                "52d7e6adb14c764daf7dba246b88902a" },
            { "capitals", "517B4212E8B5416D8F45A33BD17AD43F", "517b4212e8b5416d8f45a33bd17ad43f" },
            { "first pair not hexadecimal", "zzd7e6adb14c764daf7dba246b88902a",
                "00d7e6adb14c764daf7dba246b88902a" },
            { "later pairs repeat the byte before", "52zzqqadb14c764daf7dba246b8890-x",
                "525252adb14c764daf7dba246b889090" },
            { "one digit of a pair", "5g00000000000000000000000000000f",
                "0500000000000000000000000000000f" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(hex(VL_ParseGlowUid(c.text)), c.expected);
        }
    }

    TEST(GlowPrivTest, VariantsTakeTwoSixteenBitInputsOfTheirKindIntoSixteenBitRgb)
    {
        // No row expects both variants to accept, so the choice of painter is unambiguous. The
        // refused rows depart from the accepted ones in the output kind, in unlike inputs, in a
        // depth or in the number of inputs.
        struct Case {
            const char* name;
            std::vector<VLE_DIB_MODE> inputs;
            int inDepth;
            VLE_DIB_MODE out;
            int outDepth;
            bool grey;
            bool rgb;
        };
        const Case cases[] = {
            { "grey into RGB", { VLE_DIB_MODE_GREY, VLE_DIB_MODE_GREY }, 16, VLE_DIB_MODE_RGB, 16,
                true, false },
            { "RGB into BGR", { VLE_DIB_MODE_RGB, VLE_DIB_MODE_RGB }, 16, VLE_DIB_MODE_BGR, 16,
                false, true },
            { "grey output", { VLE_DIB_MODE_GREY, VLE_DIB_MODE_GREY }, 16, VLE_DIB_MODE_GREY, 16,
                false, false },
            { "mixed inputs", { VLE_DIB_MODE_RGB, VLE_DIB_MODE_GREY }, 16, VLE_DIB_MODE_RGB, 16,
                false, false },
            { "8-bit", { VLE_DIB_MODE_RGB, VLE_DIB_MODE_RGB }, 8, VLE_DIB_MODE_RGB, 8, false,
                false },
            { "8-bit output", { VLE_DIB_MODE_RGB, VLE_DIB_MODE_RGB }, 16, VLE_DIB_MODE_RGB, 8,
                false, false },
            { "one input", { VLE_DIB_MODE_RGB }, 16, VLE_DIB_MODE_RGB, 16, false, false },
        };
        const RF_GlowEffectPriv::RFD_GlowEffect16_Grey grey;
        const RF_GlowEffectPriv::RFD_GlowEffect16_Rgb rgb;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Owns the formats that inputs lists as plain pointers, so it has to live until both
            // variants have been asked about the spec.
            std::vector<vt::FormatPtr> owned;
            std::vector<const PixelFormat*> inputs;
            for (VLE_DIB_MODE mode : c.inputs) {
                owned.push_back(vt::makeFormat(mode, uint8_t(c.inDepth)));
                inputs.push_back(owned.back());
            }
            const vt::FormatPtr out = vt::makeFormat(c.out, uint8_t(c.outDepth));
            const vt::SpecPtr spec = vt::makeSpec(inputs, { out });
            EXPECT_EQ(grey.supportedIODataSpec(*spec), c.grey);
            EXPECT_EQ(rgb.supportedIODataSpec(*spec), c.rgb);
        }
    }

    // The format may have three elements at most, because the element number indexes the colour;
    // an alpha element would read past the end of Rgb. Four columns are enough to show a two-pixel
    // pattern tile twice.
    vt::DibPtr uniform(const PixelFormat& format, const Rgb& colour, int width = 4, int height = 3)
    {
        return vt::makeImage(
            format, width, height, [colour](int, int, int e) { return colour[size_t(e)]; });
    }

    /// One "Glow effect priv" unit for a layer node, painting `source` with the glow shape
    /// `glow` (16-bit RGB) into 16-bit RGB, whole and in strips.
    vt::DibPtr renderLayer(const Settings* layerNode, const DIBitmap& source, const DIBitmap& glow)
    {
        glowFilter();
        const vt::FormatPtr out = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        // The order of the inputs matters and must be the same here and in the image list below: 0
        // is the source, 1 the glow shape. Swapped, a soft layer would give 0x8000 + source -
        // glow, which is the result of a sharp one.
        const vt::SpecPtr spec
            = vt::makeSpec({ source.getPixelFormat(), glow.getPixelFormat() }, { out });
        RowFilterConfig config;
        vt::wireUnit(config, "Glow effect priv", *spec, [&](RowFilterContext& c) {
            EXPECT_EQ(c.setIODataSpec(spec), VLE_SUCCESS);
            EXPECT_EQ(c.setSettings(layerNode), VLE_SUCCESS);
        });
        std::vector<vt::DibPtr> result
            = vt::renderWholeAndStrips(config, { &source, &glow }, { out }, source.size());
        // ASSERT macros return without a value and cannot be used in a function that returns an
        // image. A failed render is therefore passed on as a null image, and callers must test
        // isNull before they read pixels.
        return result.empty() ? vt::DibPtr() : result[0];
    }

    /// Every pixel of `image` has the colour of its column's entry in `columns`, repeated.
    ::testing::AssertionResult hasColumns(const DIBitmap& image, const std::vector<Rgb>& columns)
    {
        // Stops at the first wrong pixel, row by row, and names it. The list of columns must not
        // be empty, since its size is the divisor. With two entries and an image four wide,
        // columns 0 and 2 are held to the first entry, 1 and 3 to the second. Elements past the
        // third are not looked at.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const Rgb& want = columns[size_t(x) % columns.size()];
                const Rgb got { vt::element(image, x, y, 0), vt::element(image, x, y, 1),
                    vt::element(image, x, y, 2) };
                if (got != want)
                    return ::testing::AssertionFailure()
                        << "pixel " << x << "," << y << ": (" << got[0] << ", " << got[1] << ", "
                        << got[2] << "), expected (" << want[0] << ", " << want[1] << ", "
                        << want[2] << ")";
            }
        return ::testing::AssertionSuccess();
    }

    TEST(GlowPrivTest, SolidColourAlphaIsTheOpacityOnTheSixteenBitScale)
    {
        // An outer glow, white glow over a black source, no spread: each channel brightens by
        // (colour x alpha) >> 15 of the layer's "Color" (32768, 26215, 16384).
        struct Case {
            const char* name;
            bool colorize;
            int opacity;
            Rgb expected;
        };
        // Opacity 128 becomes 128 x 32768 / 255 = 16448, rounded down. Green then gains (26215 x
        // 16448) >> 15 = 13158 and ends at 32768 + 13158 = 45926. Opaque red would reach 65536 and
        // is capped at 0xFFFF. Opacities outside 0 to 255 act like the nearer end; 1000000000 x
        // 32768 would not fit an int, so the limit has to come before the product.
        const Case cases[] = {
            { "colorization off paints the glow itself", false, 255, { 0xFFFF, 0xFFFF, 0xFFFF } },
            { "opaque", true, 255, { 0xFFFF, 58983, 49152 } },
            { "opacity 128 gives alpha 16448", true, 128, { 49216, 45926, 40992 } },
            { "transparent", true, 0, { kFull, kFull, kFull } },
            { "an opacity past the int range is opaque", true, 1000000000,
                { 0xFFFF, 58983, 49152 } },
            { "a negative opacity is transparent", true, -7, { kFull, kFull, kFull } },
        };
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        // An outer glow is weighted by full scale minus the source. Black makes that weight 32768,
        // so the result depends on the glow's colour and alpha alone.
        const vt::DibPtr black = uniform(*rgb16, { 0, 0, 0 });
        const vt::DibPtr white = uniform(*rgb16, kWhite);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Layers l({ 1 });
            set(layer(l.ctx, 0), "Spread", 0);
            Settings& colour = colourNode(layer(l.ctx, 0));
            colour.setEnabled(c.colorize);
            set(colour, "Color source opacity", c.opacity);
            const vt::DibPtr out = renderLayer(&layer(l.ctx, 0), *black, *white);
            ASSERT_FALSE(out.isNull());
            EXPECT_TRUE(hasColumns(*out, { c.expected }));
        }
    }

    TEST(GlowPrivTest, OnlyTheBackgroundLayerReadsTheBackgroundColourOfItsParent)
    {
        // At strength 0 the background layer paints its background colour and a soft glow
        // layer that colour plus 0x8000, capped.
        Layers l({ -1, 2 });
        set(*l.ctx.getSettings(), "Background color", TRgbQuad<double> { 0.25, 0.5, 0.75, 1.0 });
        set(layer(l.ctx, 0), "Strength", 0);
        set(layer(l.ctx, 1), "Strength", 0);
        // The clone has no parent from which to read a background colour, so the painter must fall
        // back to a fixed one. It is taken after the strength was set to 0 and thus differs from
        // the first case in its missing parent alone.
        const vt::SettingsPtr lone(layer(l.ctx, 0).clone());
        ASSERT_EQ(lone->getParent(), nullptr);
        struct Case {
            const char* name;
            const Settings* node;
            Rgb expected;
        };
        // 0.25, 0.5 and 0.75 of full scale are 8192, 16384 and 24576. The soft layer has the same
        // parent but ignores that colour and uses its own: 32768 + 26215 = 58983 and 32768 + 16384
        // = 49152.
        const Case cases[] = {
            { "background layer", &layer(l.ctx, 0), { 8192, 16384, 24576 } },
            { "background layer without parent", lone, { 32768, 26215, 16384 } },
            { "soft glow layer", &layer(l.ctx, 1), { 0xFFFF, 58983, 49152 } },
        };
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        // These values appear in no expected colour, so a painter that let the image through at
        // strength 0 would be noticed.
        const vt::DibPtr image = uniform(*rgb16, { 1000, 2000, 3000 });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::DibPtr out = renderLayer(c.node, *image, *image);
            ASSERT_FALSE(out.isNull());
            EXPECT_TRUE(hasColumns(*out, { c.expected }));
        }
    }

    TEST(GlowPrivTest, TheGlowTypePicksThePainter)
    {
        // Source 8192 and glow 16384 on every channel, full strength, no spread, no colour
        // (whatever colour source the layer names).
        struct Case {
            const char* name;
            int type;
            uint32_t expected;
        };
        // Inner: (8192 x 16384) >> 15 is 4096, and 32768 - 4096 = 28672. Outer: 24576 is 32768 -
        // 8192; its product with the glow gives 12288, and 32768 + 12288 = 45056. Source and glow
        // differ so that soft and sharp cannot be confused: they land 8192 above and 8192 below
        // neutral.
        const Case cases[] = {
            { "background: the glow", -1, 16384 },
            { "inner: 0x8000 - (8192 x 16384) >> 15", 0, 28672 },
            { "outer: 0x8000 + (24576 x 16384) >> 15", 1, 45056 },
            { "soft: 0x8000 + glow - source", 2, 40960 },
            { "sharp: 0x8000 + source - glow", 3, 24576 },
            { "unknown types are soft", 7, 40960 },
        };
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        const vt::DibPtr source = uniform(*rgb16, { 8192, 8192, 8192 });
        const vt::DibPtr glow = uniform(*rgb16, { 16384, 16384, 16384 });
        for (const Case& c : cases)
            for (const int colourSource : { 0, 1, 2 }) {
                SCOPED_TRACE(::testing::Message() << c.name << ", colour source " << colourSource);
                // A fresh layer set for each pass, so no setting carries over from the previous
                // type or colour source.
                Layers l({ 2 });
                set(layer(l.ctx, 0), "Glow type", c.type);
                set(layer(l.ctx, 0), "Spread", 0);
                set(colourNode(layer(l.ctx, 0)), "Color source", colourSource);
                const vt::DibPtr out = renderLayer(&layer(l.ctx, 0), *source, *glow);
                ASSERT_FALSE(out.isNull());
                EXPECT_TRUE(hasColumns(*out, { { c.expected, c.expected, c.expected } }));
            }
    }

    // The first two are the ids a layer looks up when its pattern or gradient text is empty. The
    // third differs from both, so a hit under it proves that the layer's own text was used.
    constexpr const char* kPatternId = "52d7e6adb14c764daf7dba246b88902a";
    constexpr const char* kGradientId = "517b4212e8b5416d8f45a33bd17ad43f";
    constexpr const char* kOtherId = "00112233445566778899aabbccddeeff";

    constexpr Rgb kRed { kFull, 0, 0 };
    constexpr Rgb kBlue { 0, 0, kFull };
    constexpr Rgb kGreen { 0, kFull, 0 };
    constexpr Rgb kYellow { kFull, kFull, 0 };

    // The values index the sources array in ResourceSet::add, so both lists must keep the same
    // order.
    enum class Resource { RedBluePattern, GreenGradient, YellowGradient, OneStopGradient };

    VLSolidColor solid16(const Rgb& c)
    {
        // Sixteen bits per channel, so the Rgb values go in unscaled; full alpha makes the colour
        // opaque.
        VLSolidColor colour(16);
        colour.set(c[0], c[1], c[2], kFull);
        return colour;
    }

    VLColorGradient gradientOf(const std::vector<Rgb>& stops)
    {
        // Clearing first leaves the given stops as the only ones. Stop i sits at position i, so
        // two stops lie at 0.0 and 1.0. The lookup table is rebuilt last, once the stops it is
        // computed from are in place.
        VLColorGradient gradient;
        gradient.clearStops();
        for (size_t i = 0; i < stops.size(); ++i)
            gradient.addStop(solid16(stops[i]), double(i), false);
        gradient.rebuildLUT();
        return gradient;
    }

    /// The colour sources a case hands to the test application by id; withdrawn again at the
    /// end of the case.
    class ResourceSet {
    public:
        // Members are initialised in the order of their declaration and m_pattern is built from
        // m_tile, so m_tile must stay declared before it. The tile is one red and one blue pixel,
        // with full alpha in element 3. Green and yellow have the same colour at both stops, so
        // the gradient level cannot influence the result.
        ResourceSet()
            : m_tile(vt::makeImage(*vt::makeFormat(VLE_DIB_MODE_RGB, 16, true), 2, 1,
                [](int x, int, int e) { return e == 3 ? kFull : (x == 0 ? kRed : kBlue)[e]; }))
            , m_pattern(m_tile, false)
            , m_green(gradientOf({ kGreen, kGreen }))
            , m_yellow(gradientOf({ kYellow, kYellow }))
            , m_oneStop(gradientOf({ kGreen }))
        {
        }
        ~ResourceSet()
        {
            // A destructor body runs before the members are destroyed, so the application lets go
            // of the pointers while the sources still exist. It also keeps cases apart: the row
            // without a pattern follows one that registers a pattern under the default id.
            for (const TUid<16>& id : m_ids)
                app().setResource(id, nullptr);
        }
        void add(const char* idText, Resource resource)
        {
            RgbPattern_u32* sources[] = { &m_pattern, &m_green, &m_yellow, &m_oneStop };
            RgbPattern_u32* source = sources[int(resource)];
            // The id is made by the parser the tests above check, so the registered bytes equal
            // those of a layer that parses the same text.
            m_ids.push_back(VL_ParseGlowUid(idText));
            app().setResource(m_ids.back(), source);
        }

    private:
        static Test::VLTestApp& app() { return Test::testApp(); }

        vt::DibPtr m_tile;
        VLColorPattern m_pattern;
        VLColorGradient m_green;
        VLColorGradient m_yellow;
        VLColorGradient m_oneStop;
        std::vector<TUid<16>> m_ids;
    };

    TEST(GlowPrivTest, PatternAndGradientSourcesAreTheApplicationsResourcesById)
    {
        // A background layer at full strength over a white glow paints the colour its source
        // gives the pixel (for a gradient: level 0, its first colour); without a usable
        // source it paints the glow, white.
        struct Case {
            const char* name;
            int source;
            const char* id; ///< "Pattern" or "Gradient" text
            std::vector<std::pair<const char*, Resource>> resources;
            std::vector<Rgb> columns;
            // Rows leave these three out when they are not their subject.
            int opacity = 255;
            int scale = 100;
            bool colorize = true;
        };
        // At opacity 128 the alpha is 16448: a channel the colour lacks falls from white to 32768
        // - 16448 = 16320, a full one stays. At scale 200 the two-pixel tile covers all four
        // columns. The row with two gradients shows that the layer's own id comes before the
        // default id. A pattern found under a gradient id is not treated like a missing resource:
        // it yields red, not white.
        const Case cases[] = {
            { "pattern by its id", 1, kOtherId, { { kOtherId, Resource::RedBluePattern } },
                { kRed, kBlue } },
            { "an empty pattern text looks up the default id", 1, "",
                { { kPatternId, Resource::RedBluePattern } }, { kRed, kBlue } },
            { "no pattern resource paints without colour", 1, "", {}, { kWhite } },
            { "a gradient where a pattern is wanted paints without colour", 1, kOtherId,
                { { kOtherId, Resource::GreenGradient } }, { kWhite } },
            { "pattern at half opacity", 1, kOtherId, { { kOtherId, Resource::RedBluePattern } },
                { { kFull, 16320, 16320 }, { 16320, 16320, kFull } }, 128 },
            { "pattern at twice the scale, unsmoothed", 1, kOtherId,
                { { kOtherId, Resource::RedBluePattern } }, { kRed, kRed, kBlue, kBlue }, 255,
                200 },
            { "colorization off ignores the pattern", 1, kOtherId,
                { { kOtherId, Resource::RedBluePattern } }, { kWhite }, 255, 100, false },
            { "gradient by its id", 2, kOtherId,
                { { kOtherId, Resource::GreenGradient },
                    { kGradientId, Resource::YellowGradient } },
                { kGreen } },
            { "an unknown gradient id falls back to the default id", 2, kOtherId,
                { { kGradientId, Resource::YellowGradient } }, { kYellow } },
            { "an empty gradient text looks up the default id", 2, "",
                { { kGradientId, Resource::YellowGradient } }, { kYellow } },
            { "a pattern where a gradient is wanted gives the default red gradient", 2, kOtherId,
                { { kOtherId, Resource::RedBluePattern } }, { kRed } },
            { "a one-stop gradient paints without colour", 2, kOtherId,
                { { kOtherId, Resource::OneStopGradient } }, { kWhite } },
            { "no gradient resource paints without colour", 2, kOtherId, {}, { kWhite } },
            { "gradient at half opacity", 2, kOtherId, { { kOtherId, Resource::GreenGradient } },
                { { 16320, kFull, 16320 } }, 128 },
        };
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        // A background layer at full strength shows the glow and not the source, so these values
        // must not turn up in any result.
        const vt::DibPtr source = uniform(*rgb16, { 5000, 6000, 7000 });
        const vt::DibPtr white = uniform(*rgb16, kWhite);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ResourceSet resources;
            for (const auto& [id, resource] : c.resources)
                resources.add(id, resource);
            Layers l({ -1 });
            // Smooth scaling is turned off below because the expected columns are exact colours
            // and interpolation could blend red with blue. The id goes into the text that belongs
            // to the chosen source.
            Settings& colour = colourNode(layer(l.ctx, 0));
            colour.setEnabled(c.colorize);
            set(colour, "Color source", c.source);
            set(colour, c.source == 1 ? "Pattern" : "Gradient", c.id);
            set(colour, "Color source opacity", c.opacity);
            set(colour, "Pattern scale", c.scale);
            set(colour, "Pattern smooth scaling", false);
            const vt::DibPtr out = renderLayer(&layer(l.ctx, 0), *source, *white);
            ASSERT_FALSE(out.isNull());
            EXPECT_TRUE(hasColumns(*out, c.columns));
        }
    }

} // namespace
} // namespace VL
