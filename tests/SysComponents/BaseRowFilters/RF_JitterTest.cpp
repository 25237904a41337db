/*
 * Checks the jitter filter against a slow reference, displaced, which works out an output element
 * from the source frame and two noise fields. The table in cases() feeds jitterSettings,
 * sourceImage and vt::AreaRender, and the rendered window is then compared element by element.
 * Other tests compare renderings with each other: windows with the whole frame, radius 0 with the
 * source, radius 400 with radius 299. The last two tests render nothing and query the context, the
 * command context and the descriptor instead. The common rule is that a pixel's displacement
 * depends on its place in the frame, not on the window that produced it.
 */
#include "RF_Jitter.h"

#include "FilterReferenceSupport_p.h"
#include "OctaveNoise.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VL {
namespace rf_jitter_test {

    namespace vt = VL::Test;

    // displaced reads these sizes for the centre of the noise fields (6, 4) and for clamping, so
    // it is valid only for frames of exactly this size.
    constexpr int kWidth = 12;
    constexpr int kHeight = 9;

    // The member order matters, because the tables fill it by position: { 6, 2, -3 } is radius 6,
    // smoothness 2, seed -3. An empty {} keeps the values given here, which differ from the
    // filter's own defaults of 10, 50 and 0.
    struct Jitter {
        int radius = 3;
        int smoothness = 4;
        int seed = 5;
    };

    // The ids and names must agree with those the command context declares, which
    // CommandContextAndVariants checks.
    vt::SettingsPtr jitterSettings(const Jitter& j)
    {
        vt::SettingsPtr settings = vt::makeSettings();
        vt::addParameter(*settings, 0, "Radius", j.radius);
        vt::addParameter(*settings, 1, "Smoothness", j.smoothness);
        vt::addParameter(*settings, 2, "Seed", j.seed);
        return settings;
    }

    vt::DibPtr sourceImage(const PixelFormat& format)
    {
        return vt::mixedImage(format, kWidth, kHeight);
    }

    /// a / b rounded toward minus infinity (b > 0).
    int floorDiv(int a, int b) { return a / b - (a % b < 0 ? 1 : 0); }

    /// Element e of the pixel that the filter writes at extended column i of row y of a
    /// window whose first extended pixel sits at frame position (ox, oy): the two fields
    /// centred on the frame, read at the frame position, give the displacement, whole pixels
    /// across, interpolated between two rows down, read from the frame extended by its
    /// nearest pixels.
    uint32_t displaced(const DIBitmap& frame, const Jitter& j, int ox, int oy, int i, int y, int e)
    {
        // Both fields get the same geometry and row; the seed alone tells them apart.
        OctaveNoise across(0);
        OctaveNoise down(0);
        for (OctaveNoise* field : { &across, &down }) {
            // The cell size is smoothness + 1, so smoothness 0 still gives a cell of one pixel.
            field->setup(
                kWidth / 2, kHeight / 2, j.smoothness + 1.0, j.smoothness + 1.0, 2, 0.61, 1.91);
            // The row is a frame row, not a window row; with a window row, two windows over the
            // same pixels would expect different displacements.
            field->setRow(oy + y);
        }
        across.setSeed(j.seed);
        // With equal seeds both fields would return the same values, dx would equal dy, and pixels
        // would move along one diagonal only.
        down.setSeed(j.seed + 1);
        // The product is divided by 8 to give 1/4096 of a pixel. At radius 3 a field value of
        // -1001 gives -3003 / 8, rounded down to -376; plain integer division would give -375.
        const int dx = floorDiv(across.value(ox + i) * j.radius, 8);
        const int dy = floorDiv(down.value(ox + i) * j.radius, 8);
        // Whole pixels to the left or right; rows in 1/4096 of a pixel.
        const int xi = floorDiv(dx, 4096);
        // Rounding down keeps fy within 0 to 4095 for upward moves too: dy = -1000 gives yi = -1
        // and fy = 3096, a point between the row above and the pixel's own row.
        const int yi = floorDiv(dy, 4096);
        const int fy = dy - yi * 4096;
        // The row is relative to the extended window and becomes a frame row here. Clamping
        // happens after the displacement is added, so a move past the border reads the border
        // pixel.
        auto sample = [&](int row) {
            return int(vt::element(frame, std::clamp(ox + i + xi, 0, kWidth - 1),
                std::clamp(oy + row, 0, kHeight - 1), e));
        };
        // Samples are signed because the difference may be negative. With p0 = 10, p1 = 7 and fy =
        // 2048 the product is -6144, which rounds down to -2 and gives 8. The product fits an int
        // for the 8 and 16 bit samples used here.
        const int p0 = sample(y + yi);
        const int p1 = sample(y + yi + 1);
        return uint32_t(p0 + floorDiv((p1 - p0) * fy, 4096));
    }

    // One rendering set-up with the elements it should change. Elements absent from moved are
    // expected to be 0 in the output, not a copy of the source.
    struct Case {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
        // Places alpha after the colours. With alpha first the colours are elements 1 to 3, which
        // is why that case lists { 1, 2, 3 } as moved.
        bool trailing;
        bool ignoreAlpha;
        VLE_DIB_COLOR_CHANNEL channel;
        Jitter jitter;
        std::vector<int> moved; ///< elements the filter writes
    };

    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    const std::vector<Case>& cases()
    {
        static const std::vector<Case> all = {
            { "grey 8", VLE_DIB_MODE_GREY, 8, false, true, true, VLE_CH_ALL, {}, { 0 } },
            { "grey 16, radius 6", VLE_DIB_MODE_GREY, 16, false, true, true, VLE_CH_ALL,
                { 6, 2, -3 }, { 0 } },
            { "RGB 8 moves its samples together", VLE_DIB_MODE_RGB, 8, false, true, true,
                VLE_CH_ALL, { 4, 9, 11 }, { 0, 1, 2 } },
            { "RGB 8, green only", VLE_DIB_MODE_RGB, 8, false, true, true, VLE_CH_GREEN, {},
                { 1 } },
            { "alpha first, not processed", VLE_DIB_MODE_RGB, 8, true, false, true, VLE_CH_ALL, {},
                { 1, 2, 3 } },
            { "RGBA 16, alpha processed", VLE_DIB_MODE_RGB, 16, true, true, false, VLE_CH_ALL,
                { 2, 0, 1 }, { 0, 1, 2, 3 } },
        };
        return all;
    }

    // Renders the whole frame and an inner window of 7 x 2 pixels at (2, 3), each with and without
    // a margin, and compares all pixels of the extended window with displaced.
    TEST(RF_JitterTest, WindowsMatchTheDisplacedFrameAtTheirOrigins)
    {
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr format
                = vt::makeFormat(c.mode, uint8_t(c.depth), c.alpha, false, c.trailing);
            const vt::DibPtr source = sourceImage(*format);
            const vt::SettingsPtr settings = jitterSettings(c.jitter);
            const int elements = int(format->planesNum());
            for (const Rect& area : { Rect(0, 0, kWidth, kHeight), Rect(2, 3, 9, 5) }) {
                for (int margin : { 0, 2 }) {
                    SCOPED_TRACE("window at (" + std::to_string(area.left()) + ", "
                        + std::to_string(area.top()) + "), margin " + std::to_string(margin));
                    const vt::AreaRender render(
                        "Jitter", *source, settings, area, margin, c.channel, c.ignoreAlpha);
                    const DIBitmap* result = render.result();
                    // The loops below dereference the result, so the test must stop here if there
                    // is none.
                    ASSERT_NE(result, nullptr);
                    // The origin of the extended window may lie outside the frame: the whole frame
                    // with margin 2 starts at (-2, -2). Column x = -2 is then extended column 0,
                    // hence the x + margin passed to displaced.
                    const int ox = area.left() - margin;
                    const int oy = area.top() - margin;
                    int differences = 0;
                    for (int y = -margin; y < area.height() + margin; ++y)
                        for (int x = -margin; x < area.width() + margin; ++x)
                            for (int e = 0; e < elements; ++e) {
                                const bool moved
                                    = std::find(c.moved.begin(), c.moved.end(), e) != c.moved.end();
                                const uint32_t want = moved ? displaced(*source, c.jitter, ox, oy,
                                                          x + margin, y + margin, e)
                                                            : 0;
                                const uint32_t got = vt::element(*result, x, y, e);
                                // The left operand guards the increment, so differences counts
                                // every mismatch while only the first three are printed.
                                if (want != got && ++differences <= 3)
                                    ADD_FAILURE() << "(" << x << ", " << y << ") element " << e
                                                  << ": " << got << " instead of " << want;
                            }
                    EXPECT_EQ(differences, 0);
                }
            }
        }
    }

    // Uses the filter's own rendering of the whole frame as the reference, so it checks that
    // windows agree with it, not that the values are right.
    TEST(RF_JitterTest, EveryWindowSeesTheFieldOfTheWholeFrame)
    {
        // The frame is large enough for the default radius and smoothness to move pixels in
        // the middle from real neighbours; the windows' origins are odd, so their lattice
        // positions are fractions of a cell apart from each other.
        constexpr int kFrameWidth = 53;
        constexpr int kFrameHeight = 41;
        struct Setting {
            const char* name;
            int depth;
            Jitter jitter;
        };
        // The first two rows use the declared defaults at both depths. Smoothness 90 makes cells
        // of 91 pixels, wider than the 53 pixel frame.
        const Setting settings[] = {
            { "defaults, 8 bits", 8, { 10, 50, 0 } },
            { "defaults, 16 bits", 16, { 10, 50, 0 } },
            { "small odd cells", 8, { 4, 6, 7 } },
            { "cells wider than the frame", 16, { 7, 90, -3 } },
        };
        struct Window {
            const char* name;
            Rect area;
            int margin;
        };
        // Rectangles are left, top, right, bottom.
        const Window windows[] = {
            { "strip of one row", Rect(0, 17, kFrameWidth, 18), 0 },
            { "strip of three rows", Rect(0, 5, kFrameWidth, 8), 0 },
            { "last strip", Rect(0, 33, kFrameWidth, kFrameHeight), 0 },
            { "odd origin", Rect(7, 13, 26, 24), 0 },
            { "odd origin with margin", Rect(11, 3, 34, 32), 3 },
            { "column", Rect(29, 0, 30, kFrameHeight), 2 },
            { "right edge", Rect(45, 21, kFrameWidth, 30), 1 },
        };
        for (const Setting& s : settings) {
            SCOPED_TRACE(s.name);
            const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(s.depth));
            const vt::DibPtr source = vt::mixedImage(*format, kFrameWidth, kFrameHeight);
            const vt::SettingsPtr tree = jitterSettings(s.jitter);
            const vt::AreaRender whole(
                "Jitter", *source, tree, Rect(0, 0, kFrameWidth, kFrameHeight), 0);
            ASSERT_NE(whole.result(), nullptr);
            // Guards against an empty success: if the filter moved nothing, all windows would
            // agree with the whole frame trivially.
            EXPECT_NE(vt::compareImages(*source, *whole.result()), "");
            for (const Window& w : windows) {
                SCOPED_TRACE(w.name);
                const vt::AreaRender part("Jitter", *source, tree, w.area, w.margin);
                ASSERT_NE(part.result(), nullptr);
                int differences = 0;
                for (int y = -w.margin; y < w.area.height() + w.margin; ++y)
                    for (int x = -w.margin; x < w.area.width() + w.margin; ++x) {
                        const int fx = w.area.left() + x;
                        const int fy = w.area.top() + y;
                        // Margin pixels beyond the frame have no counterpart in the whole
                        // rendering. The column window with margin 2 starts at frame row -2, so
                        // its first two rows are skipped.
                        if (fx < 0 || fy < 0 || fx >= kFrameWidth || fy >= kFrameHeight)
                            continue;
                        const uint32_t want = vt::element(*whole.result(), fx, fy, 0);
                        const uint32_t got = vt::element(*part.result(), x, y, 0);
                        if (want != got && ++differences <= 3)
                            ADD_FAILURE() << "frame (" << fx << ", " << fy << "): " << got
                                          << " instead of " << want;
                    }
                EXPECT_EQ(differences, 0);
            }
        }
    }

    // Smoothness and seed are set to ordinary values, so the zero radius alone must account for
    // the unchanged image.
    TEST(RF_JitterTest, RadiusZeroCopiesEveryByte)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 16, true);
        const vt::DibPtr source = sourceImage(*format);
        const vt::SettingsPtr settings = jitterSettings({ 0, 50, 3 });
        const vt::DibPtr out = vt::renderSingle("Jitter", *source, settings);
        EXPECT_EQ(vt::compareImages(*source, *out), "");
    }

    // Smoothness 0 is the smallest cell, 0 + 1 = 1 pixel. The final check needs radius 2 to
    // displace at least one pixel visibly.
    TEST(RF_JitterTest, PixelSizedCellsAgreeInEveryStripAndMoveSomething)
    {
        // Cells of one pixel: strips see one field and it moves pixels.
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::DibPtr source = sourceImage(*format);
        const vt::SettingsPtr settings = jitterSettings({ 2, 0, 9 });
        const vt::DibPtr out = vt::renderSingle("Jitter", *source, settings);
        EXPECT_NE(vt::compareImages(*source, *out), "");
    }

    // The aperture is 2 * radius + 3, so radius 299 needs 601. Both settings share smoothness and
    // seed, which leaves the radius as the only possible cause of a difference.
    TEST(RF_JitterTest, RadiiBeyondTheWidestApertureActAs299)
    {
        // The reach of radius 400 would pass the margin of aperture 601.
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::DibPtr source = sourceImage(*format);
        const vt::SettingsPtr wide = jitterSettings({ 400, 30, 2 });
        const vt::SettingsPtr widest = jitterSettings({ 299, 30, 2 });
        // One run each over the whole frame.
        const Rect frame(0, 0, kWidth, kHeight);
        const vt::AreaRender a("Jitter", *source, wide, frame, 0);
        const vt::AreaRender b("Jitter", *source, widest, frame, 0);
        ASSERT_TRUE(a.result() != nullptr && b.result() != nullptr);
        EXPECT_EQ(vt::compareImages(*b.result(), *a.result()), "");
    }

    // Checks how the scale factor changes the settings and how the aperture follows. The aperture
    // is 2 * (radius + 1) + 1: radius 10 gives 23, and 7 * 0.5 = 3.5 rounds to 4 and gives 11.
    // Smoothness is rounded the same way, 51 * 0.5 = 25.5 to 26.
    TEST(RF_JitterTest, SettingsScaleAndLimitTheRadius)
    {
        struct Setting {
            const char* name;
            Jitter jitter;
            double scale;
            int radius, smoothness, aperture;
        };
        const Setting settings[] = {
            { "defaults", { 10, 50, 0 }, 1.0, 10, 50, 23 },
            { "half scale", { 10, 50, 0 }, 0.5, 5, 25, 13 },
            { "3.5 rounds away from zero", { 7, 51, 0 }, 0.5, 4, 26, 11 },
            { "double scale", { 10, 50, 0 }, 2.0, 20, 100, 43 },
            { "beyond the widest aperture", { 400, 50, 0 }, 1.0, 299, 50, 601 },
        };
        for (const Setting& s : settings) {
            SCOPED_TRACE(s.name);
            const vt::ContextPtr context = vt::makeContext("Jitter");
            // The scale is set before the settings, so the values read back below are already
            // scaled.
            ASSERT_EQ(context->setScaleFactor(s.scale), VLE_SUCCESS);
            const vt::SettingsPtr tree = jitterSettings(s.jitter);
            EXPECT_EQ(context->setSettings(tree), VLE_SUCCESS);
            // The cast to a reference throws if the context has another type, so a wrong context
            // cannot be read by mistake.
            const auto& own = dynamic_cast<const RF_Jitter::RFC_Jitter&>(*context);
            EXPECT_EQ(own.radius(), s.radius);
            EXPECT_EQ(own.smoothness(), s.smoothness);
            EXPECT_EQ(context->getAperture(), s.aperture);
        }
        // Missing settings take their defaults, not the values before.
        const vt::ContextPtr context = vt::makeContext("Jitter");
        // All three values differ from the defaults, so any value left over from this call would
        // show up below.
        const vt::SettingsPtr first = jitterSettings({ 3, 7, 8 });
        EXPECT_EQ(VLE_SUCCESS, context->setSettings(first));
        const vt::SettingsPtr empty = vt::makeSettings();
        EXPECT_EQ(VLE_SUCCESS, context->setSettings(empty));
        const auto& own = dynamic_cast<const RF_Jitter::RFC_Jitter&>(*context);
        EXPECT_EQ(own.radius(), 10);
        EXPECT_EQ(own.smoothness(), 50);
        EXPECT_EQ(own.seed(), 0);
    }

    // Checks the identity of the command, the settings it declares, and the choice of a descriptor
    // by sample depth.
    TEST(RF_JitterTest, CommandContextAndVariants)
    {
        RF_Jitter::CmdContext_Jitter cmd(false);
        EXPECT_EQ(cmd.getCmdID(), djb2("Jitter"));
        const Settings* settings = cmd.getSettings();
        ASSERT_NE(settings, nullptr);
        struct Declared {
            int id;
            const char* name;
            int value;
        };
        for (const Declared& d : { Declared { 0, "Radius", 10 }, Declared { 1, "Smoothness", 50 },
                 Declared { 2, "Seed", 0 } }) {
            const Parameter* p = settings->getParameter(d.id);
            ASSERT_NE(p, nullptr);
            EXPECT_STREQ(p->getName(), d.name);
            // The start value is none of the declared ones, so a getValue that writes nothing
            // fails the comparison.
            int value = -1;
            p->getValue(value, true);
            EXPECT_EQ(value, d.value);
        }

        RowFilter* filter = findRowFilter("Jitter");
        const vt::FormatPtr lab = vt::makeFormat(VLE_DIB_MODE_LAB, 16);
        const vt::DescriptorPtr descriptor(
            filter->createDescriptor(*vt::makeSpec({ lab }, { lab })));
        // The hash is cast to int to match the type of getId. The variant name carries the depth
        // but not the colour mode.
        EXPECT_EQ(descriptor->getId(), int(djb2("RFD_Jitter_16")));
        // Depth 64 must be refused with an exception when the descriptor is created, before any
        // row is processed.
        const vt::FormatPtr real = vt::makeFormat(VLE_DIB_MODE_GREY, 64);
        EXPECT_THROW(filter->createDescriptor(*vt::makeSpec({ real }, { real })), VLSysException);
    }

} // namespace
} // namespace VL
