/*
 * Checks the pixelization filter against blockMean, which averages the frame-aligned cell around a
 * pixel directly. One test renders the whole frame and strips, another renders windows at odd
 * places; both must show the same cells, since the grid starts at the frame's origin and not at
 * the window's. Small hand-worked cells fix the rounding, and cells of one pixel must copy the
 * source. The remaining tests cover the failure on an empty row, the way settings and scale become
 * cell sizes and an aperture, and the settings that the command declares.
 */
#include "RF_Pixelization.h"

#include "FilterReferenceSupport_p.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace VL {
namespace rf_pixelization_test {

    namespace vt = VL::Test;

    // Neither size a multiple of the cells below: cells cross the frame's right and lower
    // edges.
    constexpr int kWidth = 13;
    // With cells of 4 x 3, the last column of cells holds one real column (12) and the last row of
    // cells two real rows (9 and 10).
    constexpr int kHeight = 11;

    // The value types matter as well as ids and names: the sizes are passed as int and the flag as
    // bool, and a size of another type is treated as missing.
    vt::SettingsPtr cellSettings(int width, int height, bool square = false)
    {
        vt::SettingsPtr settings = vt::makeSettings();
        vt::addParameter(*settings, 0, "Width", width);
        vt::addParameter(*settings, 1, "Height", height);
        vt::addParameter(*settings, 2, "Square pixels", square);
        return settings;
    }

    vt::DibPtr sourceImage(const PixelFormat& format)
    {
        return vt::mixedImage(format, kWidth, kHeight);
    }

    /// Element e of pixel (x, y): the rounded mean of the cell of the frame grid that holds
    /// it, samples beyond the frame taken from its nearest pixel (as the executor extends
    /// the frame), divided by the whole cell.
    uint32_t blockMean(const DIBitmap& source, int cellW, int cellH, int x, int y, int e)
    {
        // Integer division finds the cell's first column: x = 7 with cells of 5 gives 5. This
        // holds only for x and y of 0 or more, as a negative position would round toward zero into
        // the wrong cell.
        const int left = x / cellW * cellW;
        const int top = y / cellH * cellH;
        uint64_t sum = 0;
        // The loops run over the whole cell even past the frame. Only the upper side needs
        // clamping, as left and top are never negative. In a 4 pixel wide cell at column 12,
        // column 12 is counted four times.
        for (int cy = top; cy < top + cellH; ++cy)
            for (int cx = left; cx < left + cellW; ++cx)
                sum += vt::element(source, std::min(cx, kWidth - 1), std::min(cy, kHeight - 1), e);
        const uint64_t area = uint64_t(cellW) * cellH;
        // Adding half the area rounds halves up: for an area of 4, sum 1 gives 3 / 4 = 0 and sum 2
        // gives 4 / 4 = 1.
        return uint32_t((sum + area / 2) / area);
    }

    // The width and height are the settings before scaling, cellW and cellH the sizes after it.
    // The reference uses the latter, so a wrong pair here would make both the size check and the
    // pixel check fail.
    struct Case {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
        bool ignoreAlpha;
        int width, height;
        double scale;
        int cellW, cellH; ///< the cells the settings must give
        std::vector<int> written; ///< elements the filter writes
    };

    // Checks the cell sizes inside the set-up callback and the pixels after rendering, so a
    // failure shows whether the settings or the averaging went wrong.
    TEST(RF_PixelizationTest, CellsHoldTheRoundedBlockMeansWholeAndInStrips)
    {
        // In the last case one cell of 20 x 14 covers everything: 280 samples are averaged, of
        // which 143 are real pixels and the rest repeat the right and lower borders.
        const Case cases[] = {
            { "grey 8, 4 x 3", VLE_DIB_MODE_GREY, 8, false, true, 4, 3, 1.0, 4, 3, { 0 } },
            { "grey 16, 5 x 5", VLE_DIB_MODE_GREY, 16, false, true, 5, 5, 1.0, 5, 5, { 0 } },
            { "RGB 8, 3 x 4", VLE_DIB_MODE_RGB, 8, false, true, 3, 4, 1.0, 3, 4, { 0, 1, 2 } },
            { "RGBA 16, alpha ignored", VLE_DIB_MODE_RGB, 16, true, true, 2, 6, 1.0, 2, 6,
                { 0, 1, 2 } },
            { "RGBA 8, alpha too", VLE_DIB_MODE_RGB, 8, true, false, 6, 2, 1.0, 6, 2,
                { 0, 1, 2, 3 } },
            // Scaled cells: 2.5 rounds to 3; at scale 2 the cells outgrow the settings, and
            // the margin must still hold them whole.
            { "grey 8 at scale 0.25", VLE_DIB_MODE_GREY, 8, false, true, 10, 10, 0.25, 3, 3,
                { 0 } },
            { "BGR 8 at scale 2", VLE_DIB_MODE_BGR, 8, false, true, 3, 2, 2.0, 6, 4, { 0, 1, 2 } },
            { "a cell larger than the frame", VLE_DIB_MODE_GREY, 8, false, true, 20, 14, 1.0, 20,
                14, { 0 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::FormatPtr format = vt::makeFormat(c.mode, uint8_t(c.depth), c.alpha);
            const vt::DibPtr source = sourceImage(*format);
            const vt::SettingsPtr settings = cellSettings(c.width, c.height);
            const vt::SpecPtr spec = vt::makeSpec({ format }, { format });
            RowFilterConfig config;
            vt::wireUnit(config, "Pixelization", *spec, [&](RowFilterContext& context) {
                context.setIgnoreAlpha(c.ignoreAlpha);
                // The scale precedes the settings, so the sizes read back below include it: 10 *
                // 0.25 = 2.5 becomes 3.
                EXPECT_EQ(VLE_SUCCESS, context.setScaleFactor(c.scale));
                EXPECT_EQ(VLE_SUCCESS, context.setIODataSpec(spec));
                EXPECT_EQ(VLE_SUCCESS, context.setSettings(settings));
                auto& own = dynamic_cast<RF_Pixelization::RFC_Pixelization&>(context);
                EXPECT_EQ(own.width(), c.cellW);
                EXPECT_EQ(own.height(), c.cellH);
            });
            const std::vector<vt::DibPtr> out
                = vt::renderWholeAndStrips(config, { source }, { format }, source->size());
            // The comparison below reads out[0], so the test stops unless there is exactly one
            // output.
            ASSERT_EQ(out.size(), 1u);
            const int elements = int(format->planesNum());
            int differences = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int e = 0; e < elements; ++e) {
                        // Elements the filter skips, such as an ignored alpha, are expected to be
                        // 0 and not the source value.
                        const bool written
                            = std::find(c.written.begin(), c.written.end(), e) != c.written.end();
                        const uint32_t want
                            = written ? blockMean(*source, c.cellW, c.cellH, x, y, e) : 0;
                        const uint32_t got = vt::element(*out[0], x, y, e);
                        if (want != got && ++differences <= 3)
                            ADD_FAILURE() << "(" << x << ", " << y << ") element " << e << ": "
                                          << got << " instead of " << want;
                    }
            EXPECT_EQ(differences, 0);
        }
    }

    // A window that starts inside a cell must still show the mean of the complete cell, including
    // the pixels left of and above the window.
    TEST(RF_PixelizationTest, WindowsAnywhereInTheFrameCutTheSameCells)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::DibPtr source = sourceImage(*format);
        const vt::SettingsPtr settings = cellSettings(5, 5);
        // A window starting inside a band (row 7, column 3) and one starting on a cell.
        for (const Rect& area : { Rect(3, 7, 12, 11), Rect(5, 5, 13, 10), Rect(1, 2, 4, 3) }) {
            for (int margin : { 0, 2 }) {
                SCOPED_TRACE("window at (" + std::to_string(area.left()) + ", "
                    + std::to_string(area.top()) + "), margin " + std::to_string(margin));
                const vt::AreaRender render("Pixelization", *source, settings, area, margin);
                const DIBitmap* result = render.result();
                // The loop bounds below cut the window to the frame, which also keeps negative
                // positions away from blockMean. For the window at (1, 2) with margin 2, x starts
                // at max(-2, -1) = -1, which is frame column 0.
                ASSERT_NE(result, nullptr);
                // Pixels inside the frame, the margin's included.
                for (int y = std::max(-margin, -area.top());
                     y < std::min(area.height() + margin, kHeight - area.top()); ++y)
                    for (int x = std::max(-margin, -area.left());
                         x < std::min(area.width() + margin, kWidth - area.left()); ++x)
                        for (int e = 0; e < 3; ++e)
                            ASSERT_EQ(vt::element(*result, x, y, e),
                                blockMean(*source, 5, 5, area.left() + x, area.top() + y, e))
                                << "frame (" << area.left() + x << ", " << area.top() + y << ")";
            }
        }
    }

    // The frame is exactly one cell, so no border pixels are repeated and the sums can be checked
    // by hand.
    TEST(RF_PixelizationTest, RoundedMeansOfTwoByTwoCells)
    {
        // One 2 x 2 cell each: sums 1, 2 and 3 of 4 give 0, 1 and 1.
        struct Worked {
            const char* name;
            // Stored row by row: the pixel at (x, y) is at index y * 2 + x.
            uint32_t pixels[4];
            uint32_t expected;
        };
        const Worked cases[] = {
            { "0, 0, 0, 1", { 0, 0, 0, 1 }, 0 },
            { "0, 0, 1, 1", { 0, 0, 1, 1 }, 1 },
            { "0, 1, 1, 1", { 0, 1, 1, 1 }, 1 },
        };
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, 8);
        const vt::SettingsPtr settings = cellSettings(2, 2);
        for (const Worked& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::DibPtr source = vt::makeImage(
                *format, 2, 2, [&c](int x, int y, int) { return c.pixels[y * 2 + x]; });
            const vt::DibPtr out = vt::renderSingle("Pixelization", *source, settings);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    EXPECT_EQ(vt::element(*out, x, y, 0), c.expected);
        }
    }

    // Calls the descriptor on a context that no executor has prepared, and expects an error code,
    // not a crash or an exception. It is tried with one and with three colour elements.
    TEST(RF_PixelizationTest, ARowOfNoPixelsHasNoCacheAndGetsCode10)
    {
        // A context outside any run: its extended row is empty, so no band cache can be had.
        for (VLE_DIB_MODE mode : { VLE_DIB_MODE_GREY, VLE_DIB_MODE_RGB }) {
            SCOPED_TRACE(int(mode));
            const vt::FormatPtr format = vt::makeFormat(mode, 8);
            const vt::SpecPtr spec = vt::makeSpec({ format }, { format });
            const vt::ContextPtr context = vt::makeContext("Pixelization");
            ASSERT_EQ(context->setIODataSpec(spec), VLE_SUCCESS);
            const vt::SettingsPtr settings = cellSettings(4, 4);
            ASSERT_EQ(context->setSettings(settings), VLE_SUCCESS);
            // The first row to be processed lies in the top margin, hence the negative row number.
            ASSERT_EQ(context->setRow(-context->getMargin()), VLE_SUCCESS);
            ASSERT_TRUE(context->isFirstRow());
            // These assertions pin the starting conditions, a first row with no width, so that the
            // error below has a known cause.
            ASSERT_EQ(context->getExtWidth(), 0);
            const vt::DescriptorPtr descriptor(
                findRowFilter("Pixelization")->createDescriptor(*spec));
            EXPECT_EQ((*descriptor)(*context), VLE_ALLOCATOR_FAILED);
        }
    }

    // Sizes below 1 count as 1, so with height 1 all three widths give a 1 x 1 cell, whose mean is
    // the pixel itself.
    TEST(RF_PixelizationTest, CellsOfOnePixelCopyEveryByte)
    {
        // Alpha is ignored, yet the copy moves it too.
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 16, true);
        const vt::DibPtr source = sourceImage(*format);
        for (int size : { 1, 0, -3 }) {
            SCOPED_TRACE(size);
            const vt::SettingsPtr settings = cellSettings(size, 1);
            const vt::DibPtr out = vt::renderSingle("Pixelization", *source, settings);
            EXPECT_EQ(vt::compareImages(*source, *out), "");
        }
    }

    // The aperture is twice the longer cell side minus 1, because a pixel at one edge of its cell
    // needs the cell's other pixels on either side. A cell of 21 x 6 gives 2 * 21 - 1 = 41, and
    // one of 1 x 4 gives 7.
    TEST(RF_PixelizationTest, SettingsGiveCellsAndAnApertureThatHoldsThem)
    {
        struct Setting {
            const char* name;
            int width, height;
            bool square;
            double scale;
            int cellW, cellH, aperture;
        };
        // The square case ignores its height of 9 and uses the width of 4 for both sides.
        const Setting settings[] = {
            { "defaults", 10, 10, false, 1.0, 10, 10, 19 },
            { "scale 0.25: 2.5 rounds to 3", 10, 10, false, 0.25, 3, 3, 5 },
            { "width 0", 0, 4, false, 1.0, 1, 4, 7 },
            { "width 250: at most 100", 250, 10, false, 1.0, 100, 10, 199 },
            { "square pixels take the width", 4, 9, true, 1.0, 4, 4, 7 },
            { "scale 3", 7, 2, false, 3.0, 21, 6, 41 },
        };
        for (const Setting& s : settings) {
            SCOPED_TRACE(s.name);
            const vt::ContextPtr context = vt::makeContext("Pixelization");
            // The scale has to be in place before the settings for the sizes read below to reflect
            // it.
            ASSERT_EQ(context->setScaleFactor(s.scale), VLE_SUCCESS);
            const vt::SettingsPtr tree = cellSettings(s.width, s.height, s.square);
            EXPECT_EQ(context->setSettings(tree), VLE_SUCCESS);
            const auto& own = dynamic_cast<const RF_Pixelization::RFC_Pixelization&>(*context);
            EXPECT_EQ(own.width(), s.cellW);
            EXPECT_EQ(own.height(), s.cellH);
            EXPECT_EQ(own.squarePixels(), s.square);
            EXPECT_EQ(context->getAperture(), s.aperture);
        }
        // A tree without the parameters, or with other types, gives the defaults.
        const vt::ContextPtr context = vt::makeContext("Pixelization");
        const vt::SettingsPtr wrong = vt::makeSettings();
        // A floating-point width is neither rounded nor cut to 3: the parameter counts as absent
        // and the width becomes 10.
        vt::addParameter(*wrong, 0, "Width", 3.5);
        EXPECT_EQ(context->setSettings(wrong), VLE_SUCCESS);
        EXPECT_EQ(dynamic_cast<const RF_Pixelization::RFC_Pixelization&>(*context).width(), 10);
    }

    // Checks the declared names, ids and two default values, then hands the same settings to a
    // filter context to show that both sides agree.
    TEST(RF_PixelizationTest, CommandContextDeclaresItsSettings)
    {
        RF_Pixelization::CmdContext_Pixelization cmd(false);
        EXPECT_EQ(cmd.getCmdID(), djb2("Pixelization"));
        const Settings* settings = cmd.getSettings();
        ASSERT_NE(settings, nullptr);
        struct Declared {
            int id;
            const char* name;
        };
        for (const Declared& d : { Declared { 0, "Width" }, Declared { 1, "Height" },
                 Declared { 2, "Square pixels" } }) {
            const Parameter* p = settings->getParameter(d.id);
            ASSERT_NE(p, nullptr);
            EXPECT_STREQ(p->getName(), d.name);
        }
        // Both start values differ from the expected ones, 0 from 10 here and true from false
        // below, so a getValue that leaves its argument alone is noticed.
        int width = 0;
        settings->getParameter("Width")->getValue(width);
        EXPECT_EQ(width, 10);
        bool square = true;
        settings->getParameter("Square pixels")->getValue(square, true);
        EXPECT_FALSE(square);
        // The context takes them as they are.
        const vt::ContextPtr context = vt::makeContext("Pixelization");
        EXPECT_EQ(context->setSettings(settings), VLE_SUCCESS);
        // The default cell of 10 x 10 gives 2 * 10 - 1 = 19.
        EXPECT_EQ(context->getAperture(), 19);
    }

} // namespace
} // namespace VL
