/*
 * Runs chains of test filters over a small grey image and compares the pixels with a plain
 * reference computed one position at a time. A Graph holds source, parent context and
 * configuration; addChain fills the configuration, and an executor built on it runs the whole
 * frame, strips or one area. References are functions of a position, so they can also be read
 * beyond the frame, where outlet margins reach. The probe filter keeps its records and its failing
 * row in static members, so tests clear or reset them around a run. After both good and failed
 * runs the configuration has to be out of execution mode.
 */
#include "RowFilterExecutor.h"

#include "RowFilterTestFilters_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace VL {
namespace row_filter_executor_test {

    namespace vt = VL::Test;

    using VL::Test::DibPtr;
    using VL::Test::FormatPtr;
    using Plane = std::function<uint32_t(int x, int y)>;

    // Width and height differ, so swapped axes show up. Six rows do not divide by 4 either, so
    // strips of 4 end with a shorter one of 2 rows.
    constexpr int kWidth = 7;
    constexpr int kHeight = 6;

    // Gives neighbouring pixels different values that fit the depth. The remainder is at most 250,
    // and 250 x 97 = 24250 fits in 16 bits. Pixel (1, 1) holds 37 + 11 + 5 = 53 at depth 8 and 53
    // x 97 = 5141 at depth 16.
    uint32_t sample(int x, int y, int depth)
    {
        const uint32_t v = uint32_t(x * 37 + y * 11 + 5) % 251;
        return depth == 8 ? v : v * 97;
    }

    /// The source at any position, edge pixels repeated beyond the frame.
    Plane clampedSource(int depth)
    {
        return [depth](int x, int y) {
            return sample(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1), depth);
        };
    }

    // Integer mean of the 3 x 3 neighbourhood, with the fraction dropped: a sum of 53 gives 5. The
    // plane is captured by value, so results can be nested after the argument is gone. Each level
    // multiplies the reads by 9, which makes three nested boxes 729 source reads per pixel and is
    // a reason to keep the image small.
    Plane box3(Plane in)
    {
        return [in](int x, int y) {
            uint32_t sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += in(x + dx, y + dy);
            return sum / 9;
        };
    }

    // Moves the picture down by one row. At y = 0 it asks its input for row -1, and that input is
    // evaluated there and not clamped: after a box, row -1 is a mean of source rows already
    // clamped to row 0, which differs from the box's own row 0. Filters in a chain must therefore
    // compute their margin rows instead of repeating their edge.
    Plane rowAbove(Plane in)
    {
        return [in](int x, int y) { return in(x, y - 1); };
    }

    // The filter names are in running order, while the reference nests the other way round: the
    // filter that runs first is the innermost call.
    struct Chain {
        const char* name;
        std::vector<const char*> filters;
        std::function<Plane(Plane)> reference;
    };

    const std::vector<Chain>& chains()
    {
        // The nested designer filters must act as one box however deep they are, so Nest3 alone
        // equals box3, and Nest2 between two boxes gives three boxes in all. The two mixed orders
        // check that row above and box are not swapped.
        static const std::vector<Chain> all = {
            { "box", { "Test Box3" }, [](Plane p) { return box3(p); } },
            { "box of box", { "Test Box3", "Test Box3" }, [](Plane p) { return box3(box3(p)); } },
            { "row above, then box", { "Test Row Above", "Test Box3" },
                [](Plane p) { return box3(rowAbove(p)); } },
            { "box, then row above", { "Test Box3", "Test Row Above" },
                [](Plane p) { return rowAbove(box3(p)); } },
            { "designer three deep", { "Test Nest3" }, [](Plane p) { return box3(p); } },
            { "designer between boxes", { "Test Box3", "Test Nest2", "Test Box3" },
                [](Plane p) { return box3(box3(box3(p))); } },
        };
        return all;
    }

    // Members are initialised in the order they are declared, and source reads format, so format
    // has to stay above it. Filters are registered in the constructor because addChain looks them
    // up by name; this happens again for each Graph, so registration has to tolerate repeats.
    struct Graph {
        explicit Graph(int depth)
            : depth(depth)
            , format(vt::makeFormat(VLE_DIB_MODE_GREY, uint8_t(depth)))
            , source(vt::makeImage(*format, kWidth, kHeight,
                  [depth](int x, int y, int) { return sample(x, y, depth); }))
        {
            vt::registerTestFilters();
        }

        DibPtr blank() { return vt::makeBlank(*format, kWidth, kHeight); }

        int depth;
        FormatPtr format;
        DibPtr source;
        RowFilterContext parent;
        RowFilterConfig config;
    };

    /// Empty when every pixel of `dib`'s rows and columns -margin .. size-1+margin equals the
    /// plane; else the first mismatch.
    std::string compareToPlane(const DIBitmap& dib, int margin, const Plane& expected)
    {
        // With a margin above 0 this reads at negative positions and past the size, so the caller
        // must pass a view whose memory really reaches that far, such as an executor result with
        // at least that margin.
        for (int y = -margin; y < dib.height() + margin; ++y)
            for (int x = -margin; x < dib.width() + margin; ++x)
                if (vt::element(dib, x, y, 0) != expected(x, y))
                    return "(" + std::to_string(x) + ", " + std::to_string(y)
                        + "): " + std::to_string(vt::element(dib, x, y, 0)) + " instead of "
                        + std::to_string(expected(x, y));
        return {};
    }

    TEST(RowFilterExecutorTest, ChainsMatchTheirReferenceWholeAndInStrips)
    {
        for (int depth : { 8, 16 }) {
            for (const Chain& chain : chains()) {
                for (int margin : { 0, 2 }) {
                    SCOPED_TRACE(std::string(chain.name) + ", depth " + std::to_string(depth)
                        + ", outlet margin " + std::to_string(margin));
                    Graph s(depth);
                    vt::addChain(s.config, s.parent, chain.filters, s.format);
                    // One executor serves the whole run and the three strip runs after it, so a
                    // run must leave nothing behind that changes the next.
                    vt::RowFilterExecutor executor(s.config);
                    const Plane expected = chain.reference(clampedSource(depth));

                    DibPtr whole = s.blank();
                    // A strip height of 0 means the whole area in one go.
                    ASSERT_EQ(executor.runStrips({ s.source }, { whole }, 0, margin), VLE_SUCCESS);
                    EXPECT_EQ(compareToPlane(*whole, 0, expected), "");
                    // The outlet's rows reach `margin` beyond the area, also beyond the frame.
                    ASSERT_NE(executor.result(0), nullptr);
                    EXPECT_GE(executor.resultMargin(0), margin);
                    EXPECT_EQ(compareToPlane(*executor.result(0), margin, expected), "");

                    for (int strip : { 1, 2, 4 }) {
                        SCOPED_TRACE("strips of " + std::to_string(strip));
                        DibPtr strips = s.blank();
                        ASSERT_EQ(executor.runStrips({ s.source }, { strips }, strip, margin),
                            VLE_SUCCESS);
                        // The whole image has already been matched with the reference, so
                        // comparing strips with it is enough and shows any seam where two strips
                        // meet.
                        EXPECT_EQ(vt::compareImages(*whole, *strips), "");
                    }
                    EXPECT_FALSE(s.config.isExecutionMode());
                }
            }
        }
    }

    TEST(RowFilterExecutorTest, GivesEveryUnitTheAreaAndItsMarginAndRunsRowsInOrder)
    {
        Graph s(8);
        // The probe feeds a 3 x 3 box: its margin covers the box's margin plus 1.
        vt::addChain(s.config, s.parent, { "Test Probe", "Test Box3" }, s.format);
        vt::RowFilterExecutor executor(s.config);
        vt::Probe::records.clear();
        DibPtr out = s.blank();
        // The rectangle's right and bottom are exclusive, so this covers rows 2 to 4, three rows.
        // The outlet margin of 1 plus the box's 1 gives the probe a margin of 2. Its rows then run
        // from -2 to 3 - 1 + 2 = 4, and its origin is (0 - 2, 2 - 2) = (-2, 0).
        ASSERT_EQ(executor.runArea({ s.source }, { out }, Rect(0, 2, kWidth, 5), 1), VLE_SUCCESS);

        ASSERT_EQ(vt::Probe::records.size(), 1u);
        const vt::ProbeRecord& r = vt::Probe::records[0];
        EXPECT_EQ(r.margin, 2);
        EXPECT_EQ(r.size, Size(kWidth, 3));
        EXPECT_EQ(r.frameSize, Size(kWidth, kHeight));
        EXPECT_EQ(r.origin.x(), -2); // the first extended pixel: origin minus margin
        EXPECT_EQ(r.origin.y(), 0);
        EXPECT_EQ(r.rows, (std::vector<int> { -2, -1, 0, 1, 2, 3, 4 }));
        EXPECT_EQ(
            r.firstRows, (std::vector<bool> { true, false, false, false, false, false, false }));

        // Rows outside the area are left alone.
        const Plane expected = box3(clampedSource(8));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_EQ(vt::element(*out, x, y, 0), (y >= 2 && y < 5) ? expected(x, y) : 0u)
                    << x << ", " << y;
    }

    TEST(RowFilterExecutorTest, AnAreaReadsItsNeighboursInsideTheFrameAndEdgesBeyondIt)
    {
        // Areas touching no edge, the left edge and the right edge, each with an outlet
        // margin that reaches beyond the frame on that side.
        const Rect areas[] = { Rect(2, 1, 5, 4), Rect(0, 2, 3, 6), Rect(4, 0, kWidth, 3) };
        for (int depth : { 8, 16 }) {
            for (const Rect& area : areas) {
                SCOPED_TRACE("depth " + std::to_string(depth) + ", area from ("
                    + std::to_string(area.left()) + ", " + std::to_string(area.top()) + ")");
                Graph s(depth);
                vt::addChain(s.config, s.parent, { "Test Box3", "Test Row Above" }, s.format);
                vt::RowFilterExecutor executor(s.config);
                DibPtr out = s.blank();
                ASSERT_EQ(executor.runArea({ s.source }, { out }, area, 3), VLE_SUCCESS);
                const Plane full = rowAbove(box3(clampedSource(depth)));
                // The view counts from the area's corner and the reference from the frame's, so
                // the corner is added. For the area at (2, 1), view column -3 is frame column -1,
                // already outside the frame.
                const Plane expected = [&](int x, int y) { return full(x + area.left(), y + area.top()); };
                ASSERT_NE(executor.result(0), nullptr);
                const DIBitmap& view = *executor.result(0);
                EXPECT_EQ(view.width(), area.width());
                EXPECT_EQ(view.height(), area.height());
                EXPECT_EQ(compareToPlane(view, 3, expected), "");
            }
        }
    }

    TEST(RowFilterExecutorTest, StopsAtTheFirstFailingRow)
    {
        Graph s(8);
        vt::addChain(s.config, s.parent, { "Test Probe", "Test Probe" }, s.format);
        vt::RowFilterExecutor executor(s.config);
        vt::Probe::records.clear();
        vt::Probe::failAtRow = 1;
        DibPtr out = s.blank();
        const VLE_ERROR_CODE code = executor.runStrips({ s.source }, { out }, 0);
        // Reset before the first assertion, because a failing ASSERT leaves the test at once and
        // the static value would then make later probe runs fail. No run here has a row -1000.
        vt::Probe::failAtRow = -1000;

        EXPECT_EQ(code, VLE_DATASPEC_MISMATCH);
        ASSERT_EQ(vt::Probe::records.size(), 1u); // the second unit never ran
        // Without a margin the rows start at 0. The failing row 1 is recorded too, and nothing
        // follows it.
        EXPECT_EQ(vt::Probe::records[0].rows, (std::vector<int> { 0, 1 }));
        EXPECT_EQ(executor.result(0), nullptr);
        EXPECT_FALSE(s.config.isExecutionMode());
    }

    TEST(RowFilterExecutorTest, RefusesWhatItCannotRun)
    {
        Graph s(8);
        const uint32_t id = vt::addChain(s.config, s.parent, { "Test Box3" }, s.format);
        vt::RowFilterExecutor executor(s.config);
        const FormatPtr grey16 = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        DibPtr wrongFormat = vt::makeBlank(*grey16, kWidth, kHeight);
        DibPtr out = s.blank();

        EXPECT_EQ(executor.runStrips({ wrongFormat }, { out }, 0), VLE_DATASPEC_MISMATCH);
        EXPECT_EQ(executor.runStrips({}, {}, 0), VLE_BAD_ARGUMENT);
        // One column wider than the frame is enough for a refusal: areas are not cut down to fit.
        EXPECT_EQ(
            executor.runArea({ s.source }, { out }, Rect(0, 0, kWidth + 1, 1)), VLE_BAD_ARGUMENT);
        // The context accepts this mode and the executor refuses it at run time. The change stays
        // with the filter, so it comes after the other refusals.
        EXPECT_EQ(VLE_SUCCESS,
            s.config.getPCU(id)->getContext()->setDibExtensionMode(VLE_DIB_EXT_MODE(0)));
        EXPECT_EQ(executor.runStrips({ s.source }, { out }, 0), VLE_UNSUPPORTED);

        // A refused run leaves the graph open for changes.
        EXPECT_FALSE(s.config.isExecutionMode());
        EXPECT_NO_THROW(s.config.addFilter(
            s.parent, "Test Box3", nullptr, s.format, s.format, RowFilterConfig::kRootId, false));
    }

} // namespace
} // namespace VL
