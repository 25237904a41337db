// The grain tables, the octave blend and the "Film Grain Generator" kernels against a slow
// reference that reads the synthetic grain data directly.
#include "RF_FilmGrainGenerator.h"

#include "EffectTestSupport_p.h"
#include "FilmGrainGenerator.h"
#include "FilmGrainTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace VL {
namespace rf_film_grain_generator_test {

    namespace vt = VL::Test;
    using Generator = RF_FilmGrainGenerator::RFC_FilmGrainGenerator;

    // Octaves run from 0 to 14. The raw data stores this many tables for a level one after
    // another, so the constant is also the stride between levels in rawThreshold().
    constexpr int kOctaves = 15;

    /// Threshold c of level `level`, octave `octave`, read from the raw data.
    int rawThreshold(int level, int octave, int c)
    {
        // A table takes 3072 bytes, and the tables are ordered by level first, then by octave.
        // Level 1, octave 3 is table 1 * 15 + 3 = 18 and starts at byte 55296.
        const uint8_t* table
            = vt::syntheticGrainData().data() + (size_t(level) * kOctaves + octave) * 3072;
        uint16_t t;
        // The 256 thresholds are 16-bit values in the last 512 bytes of the table: c = 255 is read
        // at 2560 + 510 = 3070, its final two bytes. Copying the bytes avoids a misaligned read
        // and takes the value in the byte order of the machine.
        std::memcpy(&t, table + 2560 + 2 * c, 2);
        return t;
    }

    /// The thresholds of `level` blended as the octave blend says (high weighted w / 4096).
    std::vector<int> blendedThresholds(int level, const OctaveBlend& blend)
    {
        // The weights add up to 4096, so adding 2048 before the shift rounds to the nearest
        // integer. With weights 1536 and 2560, thresholds 100 and 200 give 162.5, which becomes
        // 163. The largest sum, 65535 * 4096 + 2048, still fits a 32-bit int.
        std::vector<int> t(256);
        for (int c = 0; c < 256; ++c)
            t[c] = (rawThreshold(level, blend.lowOctave, c) * blend.lowWeight
                       + rawThreshold(level, blend.highOctave, c) * blend.highWeight + 2048)
                >> 12;
        return t;
    }

    /// The class of `r` under thresholds t: class 0 spans 0..t[0], class c spans t[c-1]..t[c],
    /// the lower class wins on a shared end, and a class without values has no span.
    int classUnder(const std::vector<int>& t, int r)
    {
        // The strict comparison gives a shared end to the lower class: with t = { 10, 20, ... }, r
        // = 10 is class 0 and r = 11 is class 1. The bound on c makes 255 the class of whatever
        // lies above t[254], so t[255] is never compared here.
        int c = 0;
        while (c < 255 && r > t[c])
            ++c;
        // This is reached with r = 0 when class 0 is empty. The first loop stops at once because 0
        // is not above t[0], so the leading zero thresholds are skipped here: t = { 0, 0, 5, ... }
        // puts r = 0 in class 2, where r = 1 lands as well.
        if (c == 0 && t[0] == 0)
            while (c < 255 && t[c] == 0)
                ++c;
        return c;
    }

    // Looks r up in the thresholds of a single octave, without blending. The mixers and the
    // preview blend the classes found this way, while the final pass blends the thresholds first
    // and looks up once; the two orders can give different classes.
    int rawClass(int level, int octave, int r)
    {
        std::vector<int> t(256);
        for (int c = 0; c < 256; ++c)
            t[c] = rawThreshold(level, octave, c);
        return classUnder(t, r);
    }

    uint16_t positionNoise(int seed, int x, int y)
    {
        // A new generator for each call leaves no state from an earlier position, so the value can
        // depend on nothing but the seed and the coordinates. That is what lets the tests ask for
        // pixels in any order.
        PixelNoiseGenerator generator;
        generator.setSeed(seed);
        return generator.noise(x, y);
    }

    class FilmGrainGeneratorTest : public ::testing::Test {
    protected:
        // Runs before each test of the fixture, so a test that withdraws the data with
        // supplyGrainData(false) need not restore it for the next one.
        void SetUp() override { vt::supplyGrainData(); }
    };

    // The braces of an expected blend list low octave, low weight, high octave, high weight.
    struct BlendCase {
        const char* name;
        double c;
        OctaveBlend expected;
    };

    TEST(OctaveBlendTest, PicksTheOctavesAroundTheGrainFactor)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // A factor between 2^n and 2^(n+1) is placed linearly between octaves n and n + 1: 26 lies
        // 10/16 of the way from 16 to 32, so the high weight is 2560 and the low one 1536. For
        // 16383 the share is 4095.5, and the odd half goes to the low octave. From 16384 up both
        // octaves are 14, so that no octave 15 is ever addressed.
        const BlendCase cases[] = {
            { "finest", 1.0, { 0, 4096, 1, 0 } },
            { "below range", 0.25, { 0, 4096, 1, 0 } },
            { "not a number", nan, { 0, 4096, 1, 0 } },
            { "power of two", 2.0, { 1, 4096, 2, 0 } },
            { "halfway", 3.0, { 1, 2048, 2, 2048 } },
            { "granularity 10, scale 65", 26.0, { 4, 1536, 5, 2560 } },
            { "just below the top", 16383.0, { 13, 1, 14, 4095 } },
            { "top", 16384.0, { 14, 4096, 14, 0 } },
            { "above range", 16901.0, { 14, 4096, 14, 0 } },
            { "infinite", inf, { 14, 4096, 14, 0 } },
        };
        for (const BlendCase& c : cases) {
            SCOPED_TRACE(c.name);
            OctaveBlend blend;
            blend.set(c.c);
            EXPECT_EQ(blend.lowOctave, c.expected.lowOctave);
            EXPECT_EQ(blend.lowWeight, c.expected.lowWeight);
            EXPECT_EQ(blend.highOctave, c.expected.highOctave);
            EXPECT_EQ(blend.highWeight, c.expected.highWeight);
        }
    }

    TEST_F(FilmGrainGeneratorTest, MissingDataFailsWithCodeTwo)
    {
        // Undoes what SetUp() has just supplied; the constructor below has to notice.
        vt::supplyGrainData(false);
        try {
            // The object is built directly instead of through instance(), so tables loaded by an
            // earlier test cannot hide the missing data.
            FilmGrainGenerator generator;
            ADD_FAILURE() << "built without data";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_NO_RESOURCE);
            EXPECT_STREQ(e.message, "Film grain generator error.");
            // The exception's line number is compared as a fixed value, like the code and the
            // message, so it has to stay 299 even when the code that throws moves.
            EXPECT_EQ(e.line, 299);
        }
    }

    TEST_F(FilmGrainGeneratorTest, SettingsInPreviewNeedTheGrainDataToo)
    {
        // An earlier test of this process may have loaded the tables.
        FilmGrainGenerator::resetForTests();
        // A preview pass builds no tables of its own, but its kernels read the process ones:
        // the missing data is reported by the settings, not thrown out of a kernel.
        vt::supplyGrainData(false);
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        // The context is put together by hand to pin the failure to one call: creation, the
        // preview flag and the data spec stay outside the try block and must succeed, and only
        // setSettings() may throw.
        vt::ContextPtr context(findRowFilter("Film Grain Generator")->createContext(nullptr));
        context->setPreviewMode(true);
        ASSERT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
        try {
            EXPECT_EQ(VLE_SUCCESS, context->setSettings(vt::grainSettings(10, 65)));
            ADD_FAILURE() << "accepted without grain data";
        } catch (const VLSysException& e) {
            EXPECT_EQ(e.code, VLE_NO_RESOURCE);
        }
    }

    TEST_F(FilmGrainGeneratorTest, MixersBlendTheClassesOfTwoOctaves)
    {
        const FilmGrainGenerator& generator = FilmGrainGenerator::instance();
        // A factor of 3.0 gives octaves 1 and 2 a weight of 2048 each, while 8.0 is a power of two
        // and gives octave 3 the full 4096. The first exercises the blend, the second must
        // reproduce one octave exactly.
        OctaveBlend halfway;
        halfway.set(3.0);
        OctaveBlend pure;
        pure.set(8.0);
        for (int level : { 1, 40, 127 }) {
            // Both ends of the 16-bit noise range are included; 0 also reaches the rule for empty
            // leading classes in classUnder().
            for (int r : { 0, 1, 9000, 32768, 65535 }) {
                SCOPED_TRACE("level " + std::to_string(level) + ", r " + std::to_string(r));
                const RandomMixGenerator& mixer = generator.mixer(level);
                EXPECT_EQ(mixer.sampleClass(pure, r), rawClass(level, 3, r));
                // An index holds the class times 128 plus the top seven bits of r, so it stays
                // within the 128 entries of its class. For r = 9000 the offset is 17, and class 3
                // would give 3 * 128 + 17 = 401.
                EXPECT_EQ(mixer.sampleIndex(pure, r), (r >> 9) + rawClass(level, 3, r) * 128);
                // With equal weights the sum of the classes can be weighted once. Classes 3 and 4
                // add up to 7, and (7 * 2048 + 2048) >> 12 is 4: a half rounds up.
                const int sum = rawClass(level, 1, r) + rawClass(level, 2, r);
                EXPECT_EQ(mixer.sampleClass(halfway, r), (sum * 2048 + 2048) >> 12);
            }
        }
    }

    // One set of inputs with the grain factor c and the octaves expected from it; scaleFactor is
    // handed to the context, not to the settings.
    struct FactorCase {
        const char* name;
        int granularity;
        int scale;
        double scaleFactor;
        double c;
        OctaveBlend octaves;
    };

    TEST_F(FilmGrainGeneratorTest, GrainFactorComesFromGranularityScaleAndScaleFactor)
    {
        // The factor is (65 / scale)^2 * (50 / granularity)^2 + 1, with scale multiplied by the
        // scale factor. Granularity 10 at scale 65 gives 25 + 1 = 26; at half size the 25 becomes
        // 100, hence 101, which lies 37/64 of the way from octave 6 to 7 (weight 2368). The
        // defaults give 169 * 100 + 1 = 16901, past the top octave.
        const FactorCase cases[] = {
            { "granularity 10, scale 65", 10, 65, 1.0, 26.0, { 4, 1536, 5, 2560 } },
            { "granularity 50, scale 65", 50, 65, 1.0, 2.0, { 1, 4096, 2, 0 } },
            { "defaults", 5, 5, 1.0, 16901.0, { 14, 4096, 14, 0 } },
            { "half-size preview", 10, 65, 0.5, 101.0, { 6, 1728, 7, 2368 } },
        };
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        for (const FactorCase& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::SettingsPtr settings = vt::grainSettings(c.granularity, c.scale);
            const vt::ContextPtr context
                = vt::makeContext("Film Grain Generator", *spec, settings, c.scaleFactor);
            const auto& own = dynamic_cast<const Generator&>(*context);
            EXPECT_NEAR(own.grainFactor(), c.c, 1e-9);
            EXPECT_EQ(own.octaves().lowOctave, c.octaves.lowOctave);
            EXPECT_EQ(own.octaves().lowWeight, c.octaves.lowWeight);
            EXPECT_EQ(own.octaves().highOctave, c.octaves.highOctave);
            EXPECT_TRUE(own.tablesBuilt());
            // Compares a whole table of the context with the raw data blended by the expected
            // weights. The high weight is checked through this, as it enters the thresholds.
            const std::vector<int> t = blendedThresholds(64, c.octaves);
            // Copying the 256 values behind the pointer into a vector makes the comparison one of
            // contents, not of addresses.
            EXPECT_EQ(std::vector<int>(
                          own.grainTable(64).thresholds(), own.grainTable(64).thresholds() + 256),
                t);
        }
    }

    TEST_F(FilmGrainGeneratorTest, TablesAreRebuiltOnlyWhenStale)
    {
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::SpecPtr spec8 = vt::makeSpec(*grey8, *grey8);
        const vt::SpecPtr spec16 = vt::makeSpec(*grey16, *grey16);
        // The grain factors are 26 for this one and 7.25 for granularity 20, so the octave blends
        // differ and tables built for one are stale for the other.
        const vt::SettingsPtr coarse = vt::grainSettings(10, 65);
        const vt::SettingsPtr fine = vt::grainSettings(20, 65);

        {
            SCOPED_TRACE("same settings twice");
            // makeContext() has already applied the settings once, which is the first build.
            // Applying equal settings again must leave the count at 1, and a new granularity must
            // raise it to 2.
            vt::ContextPtr context = vt::makeContext("Film Grain Generator", *spec8, coarse);
            ASSERT_EQ(context->setSettings(coarse), VLE_SUCCESS);
            EXPECT_EQ(dynamic_cast<Generator&>(*context).rebuildCount(), 1);
            ASSERT_EQ(context->setSettings(fine), VLE_SUCCESS);
            EXPECT_EQ(dynamic_cast<Generator&>(*context).rebuildCount(), 2);
        }
        {
            SCOPED_TRACE("a preview pass leaves the tables unbuilt");
            vt::ContextPtr context
                = vt::makeContext("Film Grain Generator", *spec8, coarse, 1.0, true);
            auto& own = dynamic_cast<Generator&>(*context);
            EXPECT_FALSE(own.tablesBuilt());
            EXPECT_EQ(own.rebuildCount(), 0);
            // Clearing the flag is not enough to get tables: the settings must be applied again.
            // They equal the previous ones, so a test for changed settings alone would wrongly
            // skip this first build.
            context->setPreviewMode(false);
            ASSERT_EQ(context->setSettings(coarse), VLE_SUCCESS);
            EXPECT_TRUE(own.tablesBuilt());
            EXPECT_EQ(own.rebuildCount(), 1);
        }
        {
            SCOPED_TRACE("a depth change in preview ends the preview");
            vt::ContextPtr context
                = vt::makeContext("Film Grain Generator", *spec8, coarse, 1.0, true);
            // The new depth arrives while the preview is on. The following setSettings() must then
            // leave preview mode and build the tables, although nobody cleared the flag.
            ASSERT_EQ(context->setIODataSpec(spec16), VLE_SUCCESS);
            ASSERT_EQ(context->setSettings(coarse), VLE_SUCCESS);
            EXPECT_FALSE(context->getPreviewMode());
            EXPECT_TRUE(dynamic_cast<Generator&>(*context).tablesBuilt());
        }
    }

    TEST_F(FilmGrainGeneratorTest, MissingSeedKeepsThePreviousOne)
    {
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        vt::ContextPtr context = vt::makeContext("Film Grain Generator", *spec, nullptr);
        // Gives seed and scale values other than their defaults, so that keeping a value and
        // falling back to the default can be told apart below.
        ASSERT_EQ(context->setSettings(vt::grainSettings(10, 65, 9)), VLE_SUCCESS);
        vt::SettingsPtr noSeed = vt::makeSettings();
        vt::addParameter(*noSeed, 0, "Granularity", 10);
        ASSERT_EQ(context->setSettings(noSeed), VLE_SUCCESS);
        const auto& own = dynamic_cast<const Generator&>(*context);
        // The two absent parameters are treated differently: the seed stays at 9 from the earlier
        // call, while the scale does not stay at 65 but returns to its default of 5.
        EXPECT_EQ(own.seed(), 9);
        EXPECT_EQ(own.scale(), 5);
    }

    TEST_F(FilmGrainGeneratorTest, BadSettingsAreRefused)
    {
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        const vt::SettingsPtr settings = vt::grainSettings(10, 65);
        // Each case takes away one precondition of setSettings() and keeps the other, so the
        // refusal has a single cause.
        struct Case {
            const char* name;
            bool withSpec;
            bool withSettings;
            int line;
        };
        for (const Case& c : { Case { "null settings", true, false, 698 },
                 Case { "no input format", false, true, 702 } }) {
            SCOPED_TRACE(c.name);
            vt::ContextPtr context(findRowFilter("Film Grain Generator")->createContext(nullptr));
            if (c.withSpec) {
                ASSERT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
            }
            try {
                EXPECT_EQ(VLE_SUCCESS,
                    context->setSettings(c.withSettings ? settings.operator->() : nullptr));
                ADD_FAILURE() << "accepted";
            } catch (const VLSysException& e) {
                EXPECT_EQ(e.code, VLE_BAD_ARGUMENT);
                // Both refusals carry the same error code; the line number tells which check
                // fired, 698 for the null settings and 702 for the missing input format.
                EXPECT_EQ(e.line, c.line);
            }
        }
    }

    TEST_F(FilmGrainGeneratorTest, AcceptsEqualGreyFormatsWithoutPremultipliedAlpha)
    {
        RF_FilmGrainGenerator::RFD_FilmGrainGenerator descriptor;
        // The braces give mode, depth, alpha and premultiplied alpha for input and output, then
        // the expected verdict. Plain alpha passes and premultiplied alpha does not, so the fourth
        // flag alone decides between those two rows.
        vt::expectAccepts(descriptor,
            {
                { "grey 8", { VLE_DIB_MODE_GREY, 8 }, { VLE_DIB_MODE_GREY, 8 }, true },
                { "grey 16", { VLE_DIB_MODE_GREY, 16 }, { VLE_DIB_MODE_GREY, 16 }, true },
                { "grey 8 with alpha", { VLE_DIB_MODE_GREY, 8, true },
                    { VLE_DIB_MODE_GREY, 8, true }, true },
                { "premultiplied alpha", { VLE_DIB_MODE_GREY, 8, true, true },
                    { VLE_DIB_MODE_GREY, 8, true, true }, false },
                { "grey 32", { VLE_DIB_MODE_GREY, 32 }, { VLE_DIB_MODE_GREY, 32 }, false },
                { "RGB", { VLE_DIB_MODE_RGB, 8 }, { VLE_DIB_MODE_RGB, 8 }, false },
                { "depths differ", { VLE_DIB_MODE_GREY, 8 }, { VLE_DIB_MODE_GREY, 16 }, false },
            });
    }

    /// The expected output of one sample under the slow reference.
    struct Reference {
        // Depth and preview select one of four calculations, and blend must be set before the
        // first call.
        int depth;
        bool preview;
        OctaveBlend blend;

        int grain(int level, int r) const
        {
            // Preview looks r up in each octave and blends the two classes; the final pass blends
            // the thresholds and looks r up once. Both round to nearest.
            const int cls = preview
                ? (rawClass(level, blend.highOctave, r) * blend.highWeight
                      + rawClass(level, blend.lowOctave, r) * blend.lowWeight + 2048)
                    >> 12
                : classUnder(blendedThresholds(level, blend), r);
            // With 8 bits the class itself is the output value. With 16 bits it is spread over 128
            // values, and the top seven bits of r choose one of them.
            if (depth == 8)
                return cls;
            if (!preview)
                return (r >> 9) + cls * 128;
            // The 16-bit preview blends the full indices, not the rounded class from above, and so
            // keeps the fraction. Classes 3 and 4 at equal weights with offset 0 give (384 + 512)
            // / 2 = 448, where the rounded class 4 would give 512.
            const int high = (r >> 9) + rawClass(level, blend.highOctave, r) * 128;
            const int low = (r >> 9) + rawClass(level, blend.lowOctave, r) * 128;
            return (high * blend.highWeight + low * blend.lowWeight + 2048) >> 12;
        }

        int operator()(int v, int r) const
        {
            // Levels 0 to 127 are looked up directly and the upper half is mirrored: 200 becomes
            // 255 - grain(55). The reference therefore reads no tables above level 127.
            if (depth == 8)
                return v < 128 ? grain(v, r) : 255 - grain(255 - v, r);
            // White is 0x8000 in 16 bits and larger inputs are cut to it, so 0x9000 acts like
            // 0x8000.
            v = std::min(v, 0x8000);
            // Dividing by 128 would give white level 256; subtracting v >> 15 brings just that
            // value back to 255. 0x3F80 is level 127, the last direct one, and 0x4000 is level
            // 128, which is mirrored to 127.
            const int level = (v >> 7) - (v >> 15);
            return level < 128 ? grain(level, r) : 0x8000 - grain(255 - level, r);
        }
    };

    TEST_F(FilmGrainGeneratorTest, KernelsFollowTheReference)
    {
        constexpr int kWidth = 8;
        constexpr int kHeight = 4;
        constexpr int kSeed = 3;
        // Column x takes entry x, so both arrays must have kWidth entries. The values sit around
        // the mirror point, 127 and 128 or 0x3F80 and 0x4000, and at the ends of the range; 0x9000
        // tests the cut to white.
        const int values8[] = { 0, 1, 64, 127, 128, 129, 200, 255 };
        const int values16[] = { 0, 200, 0x3F80, 0x4000, 0x6000, 0x7FFF, 0x8000, 0x9000 };
        struct Case {
            const char* name;
            int depth;
            bool preview;
        };
        for (const Case& c : { Case { "8 bits", 8, false }, Case { "16 bits", 16, false },
                 Case { "8 bits, preview", 8, true }, Case { "16 bits, preview", 16, true } }) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(c.depth));
            const vt::DibPtr source = vt::makeImage(*grey, kWidth, kHeight,
                [&](int x, int, int) { return uint32_t(c.depth == 8 ? values8[x] : values16[x]); });
            const vt::SettingsPtr settings = vt::grainSettings(10, 65, kSeed);
            const vt::DibPtr result = vt::renderFilter(
                "Film Grain Generator", *source, *grey, settings, 1.0, c.preview);
            Reference reference { c.depth, c.preview, {} };
            // 26 is the grain factor of granularity 10 and scale 65 at full size, so it has to
            // change together with the settings above.
            reference.blend.set(26.0);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // The four rows hold the same inputs, so the noise is what varies from row to
                    // row.
                    const int r = positionNoise(kSeed, x, y);
                    ASSERT_EQ(int(vt::element(*result, x, y, 0)),
                        reference(int(vt::element(*source, x, y, 0)), r))
                        << "pixel (" << x << ", " << y << ")";
                }
        }
    }

    TEST_F(FilmGrainGeneratorTest, GreyGrainIsTheSameWithAlpha)
    {
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr greyAlpha = vt::makeFormat(VLE_DIB_MODE_GREY, 8, true);
        auto value = [](int x, int y) { return uint32_t(x * 29 + y * 71) % 256; };
        const vt::DibPtr plain
            = vt::makeImage(*grey, 9, 5, [&](int x, int y, int) { return value(x, y); });
        // Element 0 is the grey value and the other is alpha. The constant 77 differs from most
        // greys, so a kernel that stepped through the elements wrongly would show up in the
        // comparison.
        const vt::DibPtr withAlpha = vt::makeImage(
            *greyAlpha, 9, 5, [&](int x, int y, int e) { return e == 0 ? value(x, y) : 77u; });
        const vt::SettingsPtr settings = vt::grainSettings(50, 65, 1);
        const vt::DibPtr expected
            = vt::renderFilter("Film Grain Generator", *plain, *grey, settings);
        const vt::DibPtr result
            = vt::renderFilter("Film Grain Generator", *withAlpha, *greyAlpha, settings);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(vt::element(*result, x, y, 0), vt::element(*expected, x, y, 0))
                    << "pixel (" << x << ", " << y << ")";
    }

    TEST_F(FilmGrainGeneratorTest, MeanFollowsTheInput)
    {
        constexpr int kSide = 64;
        struct Case {
            const char* name;
            int depth;
            int granularity;
            int value;
            double tolerance;
        };
        // The 16-bit inputs are level * 128 + 64, the middle of a level: 40 * 128 + 64 = 5184.
        // Their tolerance of 500 is a little under four levels, comparable to the 8-bit ones.
        const Case cases[] = {
            { "dark, coarse", 8, 50, 10, 3.0 },
            { "mid, coarse", 8, 50, 128, 4.0 },
            { "light, coarse", 8, 50, 240, 3.0 },
            { "mid, finer", 8, 10, 100, 3.0 },
            { "16 bits, dark", 16, 50, 40 * 128 + 64, 500.0 },
            { "16 bits, light", 16, 10, 200 * 128 + 64, 500.0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(c.depth));
            const vt::DibPtr source = vt::makeImage(
                *grey, kSide, kSide, [&](int, int, int) { return uint32_t(c.value); });
            const vt::DibPtr result = vt::renderFilter(
                "Film Grain Generator", *source, *grey, vt::grainSettings(c.granularity, 65, 5));
            double sum = 0.0;
            double squares = 0.0;
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    const double v = vt::element(*result, x, y, 0);
                    sum += v;
                    squares += v * v;
                }
            const double n = kSide * kSide;
            const double mean = sum / n;
            EXPECT_NEAR(mean, c.value, c.tolerance);
            // The mean of the squares minus the square of the mean is the variance. Without this
            // check an unchanged copy of the flat input would pass, since its mean is exact.
            EXPECT_GT(squares / n - mean * mean, 1.0) << "no grain";
        }
    }

    TEST(ScaledNoiseGridTest, GrowsWithTheScaleAboutTheCentre)
    {
        constexpr int kCx = 20;
        constexpr int kCy = 11;
        const ScaledNoiseGrid step1(kCx, kCy, 1.0f, 4);
        // A step of 0.5 moves half a grid point per pixel, so grid points lie two pixels apart:
        // the value at offset 2a from the centre must equal the step-1 value at offset a.
        const ScaledNoiseGrid half(kCx, kCy, 0.5f, 4);
        int between = 0;
        int betweenSame = 0;
        for (int b = -6; b <= 6; ++b)
            for (int a = -6; a <= 6; ++a) {
                // At step 1 the grid must agree with the unscaled noise of the same seed, pixel
                // for pixel.
                EXPECT_EQ(step1.noise(kCx + a, kCy + b), positionNoise(4, kCx + a, kCy + b));
                EXPECT_EQ(half.noise(kCx + 2 * a, kCy + 2 * b), step1.noise(kCx + a, kCy + b))
                    << "offset (" << a << ", " << b << ")";
                ++between;
                // Counts the pixels halfway between two grid points that equal their left
                // neighbour. Chance matches are tolerated, up to 15 of the 169 pairs; plain
                // repetition would match them all.
                betweenSame += half.noise(kCx + 2 * a + 1, kCy + 2 * b)
                    == half.noise(kCx + 2 * a, kCy + 2 * b);
            }
        EXPECT_LT(betweenSame, between / 10) << "pixels between grid points repeat their value";
    }

    TEST_F(FilmGrainGeneratorTest, GrainAgreesAcrossStripsAndTiles)
    {
        // Both noises address pixels by frame position; the scaled grid is centred on the
        // frame (13 x 9: centre (7, 5)), whatever part of it a run covers.
        constexpr int kWidth = 13;
        constexpr int kHeight = 9;
        constexpr int kSeed = 2;
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::DibPtr source = vt::makeImage(
            *grey, kWidth, kHeight, [](int x, int y, int) { return uint32_t(x * 17 + y * 9); });
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        const vt::SettingsPtr settings = vt::grainSettings(30, 20, kSeed);
        // Scale 20 makes a grid four pixels wide.
        const ScaledNoiseGrid grid(7, 5, 0.25f, kSeed);
        Reference reference { 8, false, {} };
        // The same formula as in the factor test, for scale 20 and granularity 30: 10.5625 *
        // 2.7778 + 1 is about 30.34, so octaves 4 and 5 are blended.
        reference.blend.set(std::pow(65.0 / 20, 2) * std::pow(50.0 / 30, 2) + 1);
        vt::DibPtr results[2];
        for (const bool scaled : { false, true }) {
            SCOPED_TRACE(scaled ? "scaled noise" : "row noise");
            vt::ContextPtr context = vt::makeContext("Film Grain Generator", *spec, settings);
            // The flag must be set here, because the context is moved into the configuration below
            // and can't be reached through this pointer afterwards.
            dynamic_cast<Generator&>(*context).setSimulateSpatialScale(scaled);
            RowFilterConfig config;
            vt::wireUnit(config, "Film Grain Generator", *spec, std::move(context));
            const vt::DibPtr whole = vt::renderWholeAndStrips(config, *source, *grey);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const int r = scaled ? grid.noise(x, y) : positionNoise(kSeed, x, y);
                    ASSERT_EQ(int(vt::element(*whole, x, y, 0)),
                        reference(int(vt::element(*source, x, y, 0)), r))
                        << "pixel (" << x << ", " << y << ")";
                }

            // The right and bottom ends are exclusive, so the tile covers 7 x 5 pixels and starts
            // away from the origin. Noise counted from the tile's corner instead of the frame's
            // would differ from the whole image.
            const Rect tile(4, 3, 11, 8);
            vt::DibPtr tiled = vt::makeBlank(*grey, kWidth, kHeight);
            vt::RowFilterExecutor executor(config);
            ASSERT_EQ(executor.runArea({ source }, { tiled }, tile), VLE_SUCCESS);
            for (int y = tile.top(); y < tile.bottom(); ++y)
                for (int x = tile.left(); x < tile.right(); ++x)
                    ASSERT_EQ(vt::element(*tiled, x, y, 0), vt::element(*whole, x, y, 0))
                        << "pixel (" << x << ", " << y << ")";
            // The bool serves as the index: 0 holds the row noise, 1 the scaled noise.
            results[scaled] = whole;
        }
        // compareImages() gives an empty text for equal images, so this demands a difference: the
        // flag must really change the grain.
        EXPECT_NE(vt::compareImages(*results[0], *results[1]), "");
    }

    TEST_F(FilmGrainGeneratorTest, KernelsRunOnlyWithSettingsForTheRowFormat)
    {
        // The kernel's depth comes from the settings: a unit without settings, or one whose
        // format changed after them, must not read 8-bit rows as 16-bit ones.
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::SpecPtr spec8 = vt::makeSpec(*grey8, *grey8);
        const vt::SpecPtr spec16 = vt::makeSpec(*grey16, *grey16);
        const vt::SettingsPtr settings = vt::grainSettings(10, 65);
        const vt::DibPtr source
            = vt::makeImage(*grey8, 7, 4, [](int x, int y, int) { return uint32_t(30 * x + y); });
        struct Case {
            const char* name;
            const Settings* settings;
        };
        for (const Case& c : { Case { "no settings", nullptr },
                 Case { "settings made for 16 bits", settings.operator->() } }) {
            SCOPED_TRACE(c.name);
            vt::ContextPtr context = vt::makeContext("Film Grain Generator", *spec16, c.settings);
            // The format changes after the settings were applied, and they are not applied again.
            // In the first case there were none to begin with.
            ASSERT_EQ(context->setIODataSpec(spec8), VLE_SUCCESS);
            RowFilterConfig config;
            vt::wireUnit(config, "Film Grain Generator", *spec8, std::move(context));
            vt::DibPtr target = vt::makeBlank(*grey8, 7, 4);
            vt::RowFilterExecutor executor(config);
            // Setup and wiring go through, so the mismatch has to be reported when the rows are
            // run.
            EXPECT_EQ(executor.runStrips({ source }, { target }, 0), VLE_DATASPEC_MISMATCH);
        }
    }

    TEST_F(FilmGrainGeneratorTest, UnbuiltTablesAreNeverRead)
    {
        // Settings applied in preview leave the context's own tables unbuilt: when the preview
        // flag is cleared afterwards, the grain still comes from the process tables.
        const vt::FormatPtr grey = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SpecPtr spec = vt::makeSpec(*grey, *grey);
        const vt::SettingsPtr settings = vt::grainSettings(10, 65, 3);
        const vt::DibPtr source = vt::makeImage(
            *grey, 9, 5, [](int x, int y, int) { return uint32_t(28 * x + 3 * y); });
        const vt::DibPtr preview
            = vt::renderFilter("Film Grain Generator", *source, *grey, settings, 1.0, true);
        vt::ContextPtr context
            = vt::makeContext("Film Grain Generator", *spec, settings, 1.0, true);
        context->setPreviewMode(false);
        // Guards the premise: if clearing the flag built the tables, the comparison below would no
        // longer test the fallback.
        ASSERT_FALSE(dynamic_cast<Generator&>(*context).tablesBuilt());
        RowFilterConfig config;
        vt::wireUnit(config, "Film Grain Generator", *spec, std::move(context));
        const vt::DibPtr result = vt::renderWholeAndStrips(config, *source, *grey);
        // The expected image is the preview one. The process tables are read by blending classes,
        // which need not match the blended thresholds of a final pass.
        EXPECT_EQ(vt::compareImages(*preview, *result), "");
    }

    TEST_F(FilmGrainGeneratorTest, ForeignContextIsRejected)
    {
        // A valid context, but of another filter: the descriptor has to check the type it is given
        // and report the mismatch by its return value.
        vt::ContextPtr foreign(findRowFilter("Copy")->createContext(nullptr));
        RF_FilmGrainGenerator::RFD_FilmGrainGenerator descriptor;
        EXPECT_EQ(descriptor(*foreign), VLE_CONTEXT_REJECTED);
    }

} // namespace
} // namespace VL
