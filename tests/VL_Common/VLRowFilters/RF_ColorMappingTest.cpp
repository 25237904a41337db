/*
 * Checks the "Color mapping" filter: the lookup table its context builds, the rows it writes, the
 * formats it accepts and the parameters it declares. An I/O spec fixes the depths, the settings
 * then fill the table, and samples are looked up in it channel by channel. That order matters:
 * settings without an input are refused, and a change of depth leaves the table unusable until
 * settings are given again. Mapping prepares a context in this order for direct lookups, while
 * render() sends bitmaps through a complete graph, and the rendering test holds one against the
 * other. The filters must be registered before either looks one up.
 */
#include "RF_ColorMapping.h"

#include "EffectRowFilters.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "Pixel.h"
#include "RowFilterExecutor.h"
#include "RowFilterRegistry.h"
#include "RowFilterTestImages.h"
#include "Settings.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace VL {
namespace rf_color_mapping_test {

    namespace vt = VL::Test;

    using SpecPtr = SysCompAutoPtr<IODataSpec>;
    using SettingsPtr = SysCompAutoPtr<Settings>;
    using Context = RF_ColorMapping::RFC_ColorMapping;
    using Row = Context::Row;

    // Builds a spec with exactly one input and one output. The factory takes arrays of format
    // pointers, hence the two arrays of length one.
    SpecPtr makeSpec(const PixelFormat& in, const PixelFormat& out)
    {
        const PixelFormat* inputs[] = { &in };
        const PixelFormat* outputs[] = { &out };
        return SpecPtr(VL_CreateIODataSpec(inputs, outputs, 1, 1));
    }

    /// The command context's settings with `change` applied to the named double.
    SettingsPtr mappingSettings(const char* name = nullptr, double value = 0.0)
    {
        // The settings are cloned because the command context is local. Without a name the clone
        // keeps the declared defaults, which the curve tests rely on.
        RF_ColorMapping::ColorMappingCmdContext command(false);
        SettingsPtr settings(command.getSettings()->clone());
        if (name != nullptr)
            settings->getParameter(name)->setValue(value, false);
        return settings;
    }

    // "Invert" is a bool and so cannot go through mappingSettings(), whose value is a double.
    SettingsPtr withInvert(bool invert)
    {
        SettingsPtr settings = mappingSettings();
        settings->getParameter("Invert")->setValue(invert, false);
        return settings;
    }

    // Makes the filter available to findRowFilter(). The application instance comes first, then
    // the registration. Creating several of these in one process is fine, as a repeated
    // registration adds nothing; the last test checks that.
    struct EffectFilters {
        EffectFilters()
        {
            appInstance();
            VL_RegisterEffectRowFilters();
        }
    };

    /// A context of the registered filter set up for `in` -> `out` and `settings`.
    struct Mapping : EffectFilters {
        // The base class is constructed before the members, so the filters are registered by the
        // time the initialiser of context looks one up. The spec is set before the settings
        // because the size of the table follows from the input depth. With null settings the
        // context stays without a table.
        Mapping(const PixelFormat& in, const PixelFormat& out, const Settings* settings)
            : spec(makeSpec(in, out))
            , context(
                  dynamic_cast<Context*>(findRowFilter("Color mapping")->createContext(nullptr)))
        {
            EXPECT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
            if (settings != nullptr) {
                EXPECT_EQ(context->setSettings(settings), VLE_SUCCESS);
            }
        }
        // The context is a raw pointer owned by this struct and released here, so hand a Mapping
        // on by reference and not by value.
        ~Mapping()
        {
            if (context != nullptr)
                VL_MemFree(context);
        }
        // Looks up one grey value in all three columns, which gives the complete table row for it.
        Row row(unsigned int v) const
        {
            Row out {};
            context->toRGB(v, out);
            return out;
        }
        SpecPtr spec;
        Context* context;
    };

    // Writes the three colours as one string, so that a failed comparison shows the whole triple.
    // Alpha is left out.
    std::string text(const Row& r)
    {
        return "(" + std::to_string(r.r) + ", " + std::to_string(r.g) + ", " + std::to_string(r.b)
            + ")";
    }

    TEST(RF_ColorMappingTest, DefaultTableHoldsTheLogisticCurves)
    {
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const SettingsPtr settings = mappingSettings();
        Mapping m(*grey8, *rgb8, settings);
        // 8-bit input has one row for each value from 0 to 255.
        ASSERT_EQ(m.context->tableSize(), 256u);
        // Red in row 0 with shift 0.2 is 255.9999 / (1 + e^2.1) = 27.9, cut to 27. Green with
        // shift 0.4 gives 3.8, cut to 3, and blue with shift 0.7 stays below 1.
        EXPECT_EQ(text(m.row(0)), "(27, 3, 0)");
        EXPECT_EQ(text(m.row(128)), "(245, 190, 28)");
        EXPECT_EQ(text(m.row(255)), "(255, 255, 245)");
        // Every row against the curve computed here: F / (1 + e^(-k (x - shift))).
        const double shifts[3] = { 0.2, 0.4, 0.7 };
        for (unsigned int v = 0; v < 256; ++v) {
            const Row r = m.row(v);
            const unsigned int got[3] = { r.r, r.g, r.b };
            for (int j = 0; j < 3; ++j) {
                // The steepness 10.5 belongs to the default contrast. The factor lies just below
                // 256, so cutting off the fraction can give 255 but never 256, which would not fit
                // into 8 bits.
                const double want = 255.9999 / (1 + std::exp(-10.5 * (v / 255.0 - shifts[j])));
                ASSERT_EQ(got[j], unsigned(want)) << "row " << v << " column " << j;
            }
        }
    }

    TEST(RF_ColorMappingTest, TablesFollowContrastInvertAndDepths)
    {
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);

        // With a contrast of zero the exponent is zero for every input, so each curve is constant
        // at half its height: 255.9999 / 2 is cut to 127, and 16-bit output gives 16384, half of
        // the full scale 32768.
        const SettingsPtr flat = mappingSettings("Color contrast", 0.0);
        Mapping flat8(*grey8, *rgb8, flat);
        Mapping flat16(*grey8, *rgb16, flat);
        for (unsigned int v : { 0u, 77u, 255u }) {
            EXPECT_EQ(text(flat8.row(v)), "(127, 127, 127)");
            EXPECT_EQ(text(flat16.row(v)), "(16384, 16384, 16384)");
        }

        // A steepness beyond the doubles: steps at the shifts, each midpoint value on its shift.
        const SettingsPtr steep = mappingSettings("Color contrast", 1e307);
        Mapping step(*grey8, *rgb8, steep);
        EXPECT_EQ(text(step.row(0)), "(0, 0, 0)");
        // 51 / 255 is exactly the red shift 0.2 and 102 / 255 the green shift 0.4, so the exponent
        // is zero there however steep the curve is. The blue shift 0.7 would fall on 178.5,
        // between two rows, and has no such value to test.
        EXPECT_EQ(step.row(51).r, 127u);
        EXPECT_EQ(step.row(102).g, 127u);
        EXPECT_EQ(text(step.row(255)), "(255, 255, 255)");

        // Inverting mirrors the scale and not the colours: row 0 of the inverted table is row 255
        // of the straight one, (255, 255, 245).
        Mapping straight(*grey8, *rgb8, withInvert(false));
        Mapping inverted(*grey8, *rgb8, withInvert(true));
        for (unsigned int v = 0; v < 256; ++v)
            ASSERT_EQ(text(inverted.row(v)), text(straight.row(255 - v))) << v;
        // Without an "Invert" the scale is turned around.
        SettingsPtr noInvert = mappingSettings();
        // A removed "Invert" does not act like its declared default of false but like true, so
        // settings that lack the parameter give a different picture from fresh ones.
        ASSERT_EQ(noInvert->removeParameter("Invert"), VLE_SUCCESS);
        Mapping missing(*grey8, *rgb8, noInvert);
        EXPECT_EQ(text(missing.row(0)), text(inverted.row(0)));

        Mapping wide(*grey16, *rgb8, mappingSettings());
        // 16-bit samples run from 0 to 32768 with both ends included, which makes 32769 rows.
        ASSERT_EQ(wide.context->tableSize(), 32769u);
        // A step of 64 reaches the last row exactly, as 512 * 64 = 32768. The values must stay
        // within 8 bits however long the table is, because their range follows from the output
        // depth.
        for (unsigned int v = 0; v <= 32768; v += 64) {
            const Row r = wide.row(v);
            ASSERT_LE(std::max({ r.r, r.g, r.b }), 255u) << v;
        }
        EXPECT_EQ(text(wide.row(32768)), "(255, 255, 245)");
        // Values beyond full scale read the last row.
        EXPECT_EQ(text(wide.row(40000)), text(wide.row(32768)));
        // In this overload each channel has its own sample and reads only its own column. Red and
        // blue exceed 32768 and are limited to the last row, while green reads row 0. The target
        // starts with alpha 99 and the source has alpha 0, so the final 99 shows that alpha is
        // neither copied nor cleared.
        Row quad { 40000, 0, 65535, 0 };
        Row out { 1, 2, 3, 99 };
        wide.context->toRGB(quad, out);
        EXPECT_EQ(out.r, wide.row(32768).r);
        EXPECT_EQ(out.g, wide.row(0).g);
        EXPECT_EQ(out.b, wide.row(32768).b);
        EXPECT_EQ(out.a, 99u);
    }

    /// Renders the registered filter over `source` into a blank bitmap of `out`, whole and in
    /// strips of one row; both must agree.
    vt::DibPtr render(const DIBitmap& source, const PixelFormat& out, const Settings* settings,
        VLE_ERROR_CODE expected = VLE_SUCCESS)
    {
        const SpecPtr spec = makeSpec(*source.getPixelFormat(), out);
        RowFilter* filter = findRowFilter("Color mapping");
        RowFilterConfig config;
        RowFilterContext* context = filter->createContext(nullptr);
        RowFilterDescriptor* descriptor = filter->createDescriptor(*spec);
        // The spec has to be in place before the settings, or they would be refused and no table
        // built. Null settings leave the table out on purpose, for the test of the error path.
        EXPECT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
        if (settings != nullptr) {
            EXPECT_EQ(context->setSettings(settings), VLE_SUCCESS);
        }
        uint32_t id = 0;
        // The call stores the new unit's id in id, which the two connections below need to place
        // the unit between the root and the outlet.
        config.addPCU(descriptor, context, id);
        config.connect(int(RowFilterConfig::kRootId), 0, int(id), 0);
        config.connect(int(id), 0, int(RowFilterConfig::kOutletId), 0);
        vt::DibPtr whole = vt::makeBlank(out, source.width(), source.height());
        vt::DibPtr strips = vt::makeBlank(out, source.width(), source.height());
        vt::RowFilterExecutor executor(config);
        // A strip height of 0 runs the whole picture at once, and 1 runs it row by row. Both runs
        // use the same executor and graph, so state left over from the first would show up in the
        // second.
        EXPECT_EQ(executor.runStrips({ &source }, { whole }, 0), expected);
        EXPECT_EQ(executor.runStrips({ &source }, { strips }, 1), expected);
        EXPECT_EQ(vt::compareImages(*whole, *strips), "");
        return whole;
    }

    TEST(RF_ColorMappingTest, MapsGreyAndRgbRowsIntoTheOutputsChannels)
    {
        // render() looks the filter up without registering it, so a test that calls it has to set
        // up the filters first.
        EffectFilters filters;
        const SettingsPtr settings = mappingSettings();
        // One table serves as the reference for all the cases below, since each of them has 8-bit
        // input and output. The table depends on the depths and the settings, not on whether the
        // input is grey or RGB or on the order of its channels.
        Mapping table(
            *vt::makeFormat(VLE_DIB_MODE_GREY, 8), *vt::makeFormat(VLE_DIB_MODE_RGB, 8), settings);
        struct Case {
            const char* name;
            vt::FormatPtr in;
            vt::FormatPtr out;
        };
        const Case cases[] = {
            { "grey to RGB", vt::makeFormat(VLE_DIB_MODE_GREY, 8),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8) },
            { "grey to BGR with alpha", vt::makeFormat(VLE_DIB_MODE_GREY, 8),
                vt::makeFormat(VLE_DIB_MODE_BGR, 8, true) },
            { "BGR to RGB", vt::makeFormat(VLE_DIB_MODE_BGR, 8),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8) },
            { "RGB with alpha to RGB with leading alpha", vt::makeFormat(VLE_DIB_MODE_RGB, 8, true),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8, true, false, false) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const bool grey = c.in->mode() == VLE_DIB_MODE_GREY;
            // Each sample names its place; grey pixels hold 128 and its neighbours.
            const vt::DibPtr source = vt::makeImage(*c.in, 3, 2, [&](int x, int y, int e) {
                // The grey samples run from 127 to 130. The largest colour sample, alpha included,
                // is 80 + 90 + 39 = 209, so nothing wraps at 8 bits.
                return grey ? uint32_t(127 + x + y) : uint32_t(40 * x + 90 * y + 13 * e);
            });
            const vt::DibPtr out = render(*source, *c.out, settings);
            // The pixel objects are used only to find where a channel sits in each format. The
            // checks below can therefore name channels and hold for BGR order and leading alpha as
            // well.
            const SysCompAutoPtr<Pixel> inCursor(VL_CreatePixel(c.in, nullptr));
            const SysCompAutoPtr<Pixel> outCursor(VL_CreatePixel(c.out, nullptr));
            const int alpha = c.out->hasAlpha() ? outCursor->channelIndex(VLE_CH_ALPHA) : -1;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    unsigned int red = 0;
                    unsigned int green = 0;
                    unsigned int blue = 0;
                    auto at = [&](VLE_DIB_COLOR_CHANNEL ch) {
                        return vt::element(*source, x, y, inCursor->channelIndex(ch));
                    };
                    // A grey sample feeds all three columns, whereas an RGB pixel looks up each
                    // channel separately.
                    if (grey) {
                        red = green = blue = at(VLE_CH_GREY);
                    } else {
                        red = at(VLE_CH_RED);
                        green = at(VLE_CH_GREEN);
                        blue = at(VLE_CH_BLUE);
                    }
                    auto got = [&](VLE_DIB_COLOR_CHANNEL ch) {
                        return vt::element(*out, x, y, outCursor->channelIndex(ch));
                    };
                    EXPECT_EQ(got(VLE_CH_RED), table.row(red).r) << x << "," << y;
                    EXPECT_EQ(got(VLE_CH_GREEN), table.row(green).g) << x << "," << y;
                    EXPECT_EQ(got(VLE_CH_BLUE), table.row(blue).b) << x << "," << y;
                    // The target starts blank and its alpha must still be 0 afterwards, even in
                    // the case where the source brings non-zero alpha samples of its own.
                    if (alpha >= 0) {
                        EXPECT_EQ(vt::element(*out, x, y, alpha), 0u);
                    }
                }
        }
        // The grey sample 128 named by the table's published row.
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::DibPtr one = vt::makeImage(*grey8, 1, 1, [](int, int, int) { return 128u; });
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::DibPtr mapped = render(*one, *rgb8, settings);
        // In plain RGB the elements 0, 1 and 2 are red, green and blue, so the three numbers can
        // be read straight off row 128 of the default table.
        EXPECT_EQ(vt::element(*mapped, 0, 0, 0), 245u);
        EXPECT_EQ(vt::element(*mapped, 0, 0, 1), 190u);
        EXPECT_EQ(vt::element(*mapped, 0, 0, 2), 28u);

        // 16-bit samples beyond full scale read the last row.
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::FormatPtr rgb16 = vt::makeFormat(VLE_DIB_MODE_RGB, 16);
        Mapping wide(*grey16, *rgb16, settings);
        // The samples lie below, exactly on and above the full scale of 32768, up to the largest
        // 16-bit number.
        const uint32_t samples[] = { 0, 20000, 32768, 40000, 65535 };
        const vt::DibPtr high
            = vt::makeImage(*grey16, 5, 1, [&](int x, int, int) { return samples[x]; });
        const vt::DibPtr out16 = render(*high, *rgb16, settings);
        for (int x = 0; x < 5; ++x) {
            // The limit is applied here to the expected value only; the filter gets the raw
            // sample, so 40000 and 65535 both have to come out as row 32768.
            const Row want = wide.row(std::min(samples[x], 32768u));
            EXPECT_EQ(vt::element(*out16, x, 0, 0), want.r) << samples[x];
            EXPECT_EQ(vt::element(*out16, x, 0, 1), want.g) << samples[x];
            EXPECT_EQ(vt::element(*out16, x, 0, 2), want.b) << samples[x];
        }
    }

    TEST(RF_ColorMappingTest, RowsNeedATableBuiltForTheCurrentDepths)
    {
        EffectFilters filters;
        const vt::FormatPtr grey8 = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::FormatPtr rgb8 = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::DibPtr source
            = vt::makeImage(*grey8, 2, 1, [](int x, int, int) { return 9u * x; });
        // Never given settings: no table.
        render(*source, *rgb8, nullptr, VLE_DATASPEC_MISMATCH);

        // A table for 8-bit input does not serve 16-bit input.
        Mapping m(*grey8, *rgb8, mappingSettings());
        // The settings were given after the spec, so the table fits at first. The new spec then
        // changes the input depth without rebuilding it, which leaves 256 rows where 32769 are
        // needed.
        EXPECT_TRUE(m.context->tableMatches());
        ASSERT_EQ(m.context->setIODataSpec(makeSpec(*grey16, *rgb8)), VLE_SUCCESS);
        EXPECT_FALSE(m.context->tableMatches());
        RF_ColorMapping::RFD_ColorMapping descriptor;
        // The descriptor is applied directly to the context, with no graph or bitmaps around it,
        // and reports the mismatch as its result.
        EXPECT_EQ(descriptor(*m.context), VLE_DATASPEC_MISMATCH);
        // Giving the settings again is what rebuilds the table for the new depth.
        ASSERT_EQ(m.context->setSettings(mappingSettings()), VLE_SUCCESS);
        EXPECT_TRUE(m.context->tableMatches());
        EXPECT_EQ(m.context->tableSize(), 32769u);

        // Without an input the settings leave the table alone.
        Context fresh;
        // The size of the table depends on the input depth, so without a spec there is nothing to
        // build: the call reports that the context is not ready and the table stays empty.
        EXPECT_EQ(fresh.setSettings(mappingSettings()), VLE_NOT_READY);
        EXPECT_EQ(fresh.tableSize(), 0u);
    }

    TEST(RF_ColorMappingTest, AcceptsGreyOrRgbInAndRgbOutOfEightOrSixteenBits)
    {
        struct Case {
            const char* name;
            vt::FormatPtr in, out;
            bool accepted;
        };
        // In makeFormat() the third argument asks for alpha and the fourth makes it premultiplied.
        // Straight alpha is accepted on both sides, premultiplied alpha on neither.
        const Case cases[] = {
            { "grey 8 to RGB 16", vt::makeFormat(VLE_DIB_MODE_GREY, 8),
                vt::makeFormat(VLE_DIB_MODE_RGB, 16), true },
            { "straight alpha", vt::makeFormat(VLE_DIB_MODE_RGB, 16, true),
                vt::makeFormat(VLE_DIB_MODE_BGR, 8, true), true },
            { "premultiplied input", vt::makeFormat(VLE_DIB_MODE_RGB, 8, true, true),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8), false },
            { "premultiplied output", vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8, true, true), false },
            { "Lab output", vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                vt::makeFormat(VLE_DIB_MODE_LAB, 8), false },
            { "Lab input", vt::makeFormat(VLE_DIB_MODE_LAB, 8), vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                false },
            { "32-bit input", vt::makeFormat(VLE_DIB_MODE_GREY, 32),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8), false },
            { "64-bit output", vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                vt::makeFormat(VLE_DIB_MODE_RGB, 64), false },
        };
        const RF_ColorMapping::RFD_ColorMapping descriptor;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(descriptor.supportedIODataSpec(*makeSpec(*c.in, *c.out)), c.accepted);
        }
    }

    // There are two kinds of refusal. An unsupported depth throws an exception, while a colour
    // mode that cannot be mapped or a null spec comes back as a return value. Both carry
    // VLE_BAD_ARGUMENT, so a caller has to be ready for either form.
    TEST(RF_ColorMappingTest, ContextRefusesWhatItCannotMap)
    {
        appInstance();
        struct Case {
            const char* name;
            vt::FormatPtr in, out;
            int line;
        };
        const Case cases[] = {
            { "32-bit input", vt::makeFormat(VLE_DIB_MODE_GREY, 32),
                vt::makeFormat(VLE_DIB_MODE_RGB, 8), 113 },
            { "64-bit output", vt::makeFormat(VLE_DIB_MODE_RGB, 16),
                vt::makeFormat(VLE_DIB_MODE_RGB, 64), 124 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Context context;
            try {
                EXPECT_EQ(VLE_SUCCESS, context.setIODataSpec(makeSpec(*c.in, *c.out)));
                // Reached only if the call above returns, whatever its result, since a returned
                // error code is not enough for these cases.
                ADD_FAILURE() << "no exception";
            } catch (const VLSysException& e) {
                EXPECT_EQ(e.code, VLE_BAD_ARGUMENT);
                // The input and the output depth are refused in different places with the same
                // message, so this value is what tells which of the two checks threw.
                EXPECT_EQ(e.line, c.line);
                EXPECT_STREQ(
                    e.message, "Lumavex painter context error: invalid dataspec parameter.");
                EXPECT_STREQ(e.sourceFile, "VL_Common/VLRowFilters/RF_ColorMapping");
            }
        }
        Context context;
        EXPECT_EQ(context.setIODataSpec(makeSpec(
                      *vt::makeFormat(VLE_DIB_MODE_LAB, 8), *vt::makeFormat(VLE_DIB_MODE_RGB, 8))),
            VLE_BAD_ARGUMENT);
        // After the refusal the context holds a spec without inputs, so nothing of the rejected
        // Lab format remains in it.
        EXPECT_EQ(context.getIODataSpec()->getCount(true), 0);
        EXPECT_EQ(context.setIODataSpec(nullptr), VLE_BAD_ARGUMENT);
    }

    TEST(RF_ColorMappingTest, CommandContextNestsBrightnessContrastAndDeclaresTheCurves)
    {
        appInstance();
        RF_ColorMapping::ColorMappingCmdContext context(false);
        EXPECT_EQ(context.getCmdID(), djb2("Color mapping"));
        const Settings& settings = *context.getSettings();
        const Settings* group = settings.getChild("Brightness&Contrast", -1);
        ASSERT_NE(group, nullptr);
        // The nested group has the id 0, and the parameters of this node start at 4.
        EXPECT_EQ(group->getId(), 0);
        ASSERT_NE(group->getParameter("Brightness"), nullptr);
        ASSERT_NE(group->getParameter("Contrast"), nullptr);
        struct Declared {
            int id;
            const char* name;
            double value;
        };
        const Declared declared[] = { { 4, "Color contrast", 0.3 }, { 5, "Red shift", 0.2 },
            { 6, "Green shift", 0.4 }, { 7, "Blue shift", 0.7 } };
        for (const Declared& d : declared) {
            SCOPED_TRACE(d.name);
            const Parameter* p = settings.getParameter(d.id);
            ASSERT_NE(p, nullptr);
            EXPECT_STREQ(p->getName(), d.name);
            // The current and the default value are read in turn and must agree in a fresh
            // context. Starting from -1, which no parameter here declares, exposes a getter that
            // writes nothing.
            for (bool isDefault : { false, true }) {
                double value = -1;
                p->getValue(value, isDefault);
                EXPECT_EQ(value, d.value);
            }
        }
        const Parameter* invert = settings.getParameter(8);
        ASSERT_NE(invert, nullptr);
        EXPECT_STREQ(invert->getName(), "Invert");
        // Starts as true so that the false expected below can only come from the parameter.
        bool value = true;
        invert->getValue(value);
        EXPECT_FALSE(value);
        // The node's own parameters: ids 4 to 8, none below.
        std::vector<int> ids;
        // Walks the parameters from the first, requested with null, until null comes back. The
        // comparison of the lists covers the order as well as the ids, and any additional
        // parameter would fail it.
        for (const Parameter* p = settings.getNextParameter(nullptr); p != nullptr;
             p = settings.getNextParameter(p))
            ids.push_back(p->getId());
        EXPECT_EQ(ids, (std::vector<int> { 4, 5, 6, 7, 8 }));
    }

    TEST(RF_ColorMappingTest, EffectRegistrationRegistersEachFilterOnce)
    {
        appInstance();
        // Depending on which tests ran before, this call may or may not be the first registration.
        // The test only needs the filters to be present before it takes its measurements.
        VL_RegisterEffectRowFilters();
        RowFilter* filter = findRowFilter("Color mapping");
        EXPECT_STREQ(filter->name(), "Color mapping");
        ASSERT_EQ(filter->getPool().size(), 1u);
        // The prototype is identified by the hash of its class name, cast to int to match the type
        // of getId().
        EXPECT_EQ(filter->getPool()[0].prototype->getId(), int(djb2("RFD_ColorMapping")));
        // The second registration must keep the same filter object and leave the managed memory as
        // it was. The byte count would also reveal a duplicate that findRowFilter() does not
        // return.
        const uint64_t before = vt::managedBytes();
        VL_RegisterEffectRowFilters();
        EXPECT_EQ(findRowFilter("Color mapping"), filter);
        EXPECT_EQ(vt::managedBytes(), before);
    }

} // namespace
} // namespace VL
