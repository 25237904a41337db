#include "GridRasteriser.h"

#include "AxisJobs.h"
#include "CurveSignal.h"
#include "CurveSurfaceSampler.h"
#include "DG_Grid2D.h"
#include "DG_RenderingBuffer.h"
#include "DefaultJobs_p.h"
#include "ProductTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace grid_rasteriser_test {

using namespace VL;

/// A grid whose targets are the affine map x = x0 + (u - 2) * sx, y = y0 + (v - 2) * sy, so
/// that the cell of points (2, 2)..(3, 3) spans (x0, y0)..(x0 + sx, y0 + sy) and cubic
/// interpolation reproduces the map.
PointGrid affineGrid(int width, int height, float x0, float y0, float sx, float sy)
{
    PointGrid grid(width, height, 2048);
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u)
            grid.at(v, u).target = TPoint2D<float>(x0 + float(u - 2) * sx, y0 + float(v - 2) * sy);
    return grid;
}

/// `affineGrid` with every target y moved by up to `bend` in a wave across rows and columns:
/// cells whose insides swing beyond their corners.
PointGrid bentGrid(int width, int height, float x0, float y0, float sx, float sy, float bend)
{
    PointGrid grid = affineGrid(width, height, x0, y0, sx, sy);
    for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
            PointMapping& p = grid.at(v, u);
            p.target = TPoint2D<float>(
                p.target.x(), p.target.y() + bend * std::sin(1.7f * float(u) + 2.3f * float(v)));
        }
    return grid;
}

uint64_t total(const DG_RenderingBuffer& b)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < b.count(); ++i)
        sum += b.data()[i];
    return sum;
}

struct RasterRun {
    DG_RenderingBuffer buffer;
    RasterParams params;

    RasterRun(int w, int h, int quality, float factor)
        : buffer(w, h)
    {
        params.buffer = &buffer;
        params.energyFactor = factor;
        params.quality = quality;
    }
    bool run(PointGrid& grid)
    {
        DG_Grid2D g(&grid);
        return rasteriseGrid(g, params);
    }
};

TEST(GridRasteriserTest, FootprintFollowsQuality)
{
    EXPECT_FLOAT_EQ(rasterFootprint(0), 10.8f);
    EXPECT_FLOAT_EQ(rasterFootprint(1), 5.4f);
    EXPECT_FLOAT_EQ(rasterFootprint(2), 2.7f);
    EXPECT_FLOAT_EQ(rasterFootprint(3), 1.35f);
    EXPECT_FLOAT_EQ(rasterFootprint(4), 1.35f);
}

TEST(GridRasteriserTest, ASmallCellIsOneDepositWithTheWholeEnergy)
{
    // One cell, (3, 3)..(4, 4), in an 8 x 8 image: E = 8 * 8 * 0.001 * 255 * 256 = 4177.92,
    // deposited at (3.5, 3.5): each share is E / 4 = 1044.48, the first rounded, all -> 1044.
    PointGrid grid = affineGrid(6, 6, 3, 3, 1, 1);
    RasterRun r(8, 8, 0, 0.001f);
    uint64_t deposits = 0;
    r.params.depositCount = &deposits;
    ASSERT_TRUE(r.run(grid));
    EXPECT_EQ(deposits, 1u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool lit = (x == 3 || x == 4) && (y == 3 || y == 4);
            EXPECT_EQ(r.buffer.at(y, x), lit ? 1044u : 0u) << x << ", " << y;
        }
}

TEST(GridRasteriserTest, EnergyScalesWithImageAreaCellCountAndScale)
{
    // Two cells side by side, scale 2: E = 8 * 8 * 0.001 * 65280 / 2 * 4 = 8355.84 per cell.
    PointGrid grid = affineGrid(7, 6, 1, 3, 1, 1);
    RasterRun r(8, 8, 0, 0.001f);
    r.params.scale = 2.0;
    ASSERT_TRUE(r.run(grid));
    // Each deposit loses less than one count per truncated share.
    EXPECT_NEAR(double(total(r.buffer)), 2 * 8355.84, 8.0);
}

TEST(GridRasteriserTest, ACellWiderThanHalfTheFootprintGivesTwoPointsSideBySide)
{
    // Top and bottom 0.6 f = 6.48 long, sides 1: points at x = (6 + 2 * 7.48) / 8 = 2.62 and
    // (3 * 14.96 + 2) / 8 = 5.86, both at y = 3.5.
    PointGrid grid = affineGrid(6, 6, 1, 3, 6.48f, 1);
    RasterRun r(10, 8, 0, 0.001f);
    ASSERT_TRUE(r.run(grid));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool lit = (y == 3 || y == 4) && (x == 2 || x == 3 || x == 5 || x == 6);
            EXPECT_EQ(r.buffer.at(y, x) != 0, lit) << x << ", " << y;
        }
    // 80 * 0.001 * 65280 / 2 per point.
    const double half = 80 * 0.001 * 65280 / 2;
    const double left
        = r.buffer.at(3, 2) + r.buffer.at(3, 3) + r.buffer.at(4, 2) + r.buffer.at(4, 3);
    EXPECT_NEAR(left, half, 4.0);
    EXPECT_NEAR(double(total(r.buffer)), 2 * half, 8.0);
}

TEST(GridRasteriserTest, TheLongestEdgeChoosesTheCut)
{
    constexpr CellCut tb = CellCut::TopAndBottom;
    constexpr CellCut lr = CellCut::LeftAndRight;
    struct Case {
        const char* name;
        float left, top, right, bottom;
        CellCut cut;
    };
    constexpr Case cases[] = {
        { "bottom longest", 1, 2, 3, 4, tb },
        { "bottom longest, right next", 1, 1, 3.9f, 4, tb },
        { "bottom ties right", 1, 1, 4, 4, tb },
        { "all equal", 2, 2, 2, 2, tb },
        { "right longest", 1, 2, 5, 4, lr },
        { "right ties top", 1, 5, 5, 4, lr },
        { "top longest", 1, 5, 3, 4, tb },
        { "top ties left", 5, 5, 3, 4, tb },
        { "left longest", 6, 5, 3, 4, lr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseCut(c.left, c.top, c.right, c.bottom), c.cut);
    }
}

TEST(GridRasteriserTest, SplitsCutAcrossTheLongestEdge)
{
    // A 12 x 4 cell (quality 0: f^2 = 116.64, f^2 / 4 = 29.16) is cut through its top and
    // bottom into two 6 x 4 halves, each two points side by side: x = 1.5, 4.5, 7.5, 10.5 on
    // row y = 2. Cutting the other way would put points on rows 1 and 3. The 4 x 12 cell is
    // its transpose.
    struct Case {
        const char* name;
        float sx, sy;
        bool wide;
    };
    for (const Case c : { Case { "wide", 12, 4, true }, Case { "tall", 4, 12, false } }) {
        SCOPED_TRACE(c.name);
        PointGrid grid = affineGrid(6, 6, 0, 0, c.sx, c.sy);
        RasterRun r(14, 14, 0, 0.01f);
        ASSERT_TRUE(r.run(grid));
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) {
                const int along = c.wide ? x : y;
                const int across = c.wide ? y : x;
                const bool lit = across == 2 && along <= 11 && along % 3 != 0;
                EXPECT_EQ(r.buffer.at(y, x) != 0, lit) << x << ", " << y;
            }
    }
}

TEST(GridRasteriserTest, HigherQualitySplitsLongCellsFiner)
{
    // A cell 30 pixels wide and 1 high. Quality 0 cuts it into pieces of 7.5 pixels, each
    // two points 3.75 apart, which leaves columns dark; quality 3 cuts it below 1.35 pixels
    // and lights every column it covers. Both keep the cell's energy.
    for (int quality : { 0, 3 }) {
        SCOPED_TRACE(quality);
        PointGrid grid = affineGrid(6, 6, 1, 2, 30, 1);
        RasterRun r(34, 5, quality, 0.1f);
        uint64_t deposits = 0;
        r.params.depositCount = &deposits;
        ASSERT_TRUE(r.run(grid));
        // Quality 0: four 7.5 x 1 pieces of two points side by side. Quality 3: 32 pieces of
        // 0.9375 x 1, both sides above f / 2 = 0.675, so four points each.
        EXPECT_EQ(deposits, quality == 0 ? 8u : 128u);
        int dark = 0;
        for (int x = 2; x <= 30; ++x)
            dark += r.buffer.at(2, x) == 0 ? 1 : 0;
        if (quality == 0)
            EXPECT_GT(dark, 5);
        else
            EXPECT_EQ(dark, 0);
        const double energy = 34 * 5 * 0.1 * 65280;
        EXPECT_NEAR(double(total(r.buffer)), energy, energy * 1e-3);
    }
}

TEST(GridRasteriserTest, CellsStretchedBeyondTheTableResolutionStopSplitting)
{
    // A cell 30000 pixels wide at quality 3: after eleven cuts a piece spans one table step
    // (1/2048 of the cell, 14.6 pixels) and no cut can place a new point inside it, so each
    // piece is deposited as four points instead of being cut again without end.
    PointGrid grid = affineGrid(6, 6, 1, 2, 30000, 1);
    RasterRun r(30002, 5, 3, 0.1f);
    uint64_t deposits = 0;
    r.params.depositCount = &deposits;
    ASSERT_TRUE(r.run(grid));
    EXPECT_EQ(deposits, 2048u * 4u);
    const double energy = 30002.0 * 5 * 0.1 * 65280;
    EXPECT_NEAR(double(total(r.buffer)), energy, energy * 1e-3);
}

TEST(GridRasteriserTest, TheRampWeightsEveryDeposit)
{
    // Square area, fuzz 1: the single cell's point has source (2.5, 2.5), half a step inside
    // both the left and the top edge, so its weight is S(0.5) * S(0.5) = 0.25.
    PointGrid grid = affineGrid(6, 6, 3, 3, 1, 1);
    RasterRun plain(8, 8, 0, 0.01f);
    ASSERT_TRUE(plain.run(grid));
    RasterRun faded(8, 8, 0, 0.01f);
    for (float& w : faded.params.fuzzWidths)
        w = 1.0f;
    ASSERT_TRUE(faded.run(grid));
    EXPECT_NEAR(double(total(faded.buffer)), double(total(plain.buffer)) / 4, 4.0);
}

TEST(GridRasteriserTest, CancelStopsAfterTheCurrentRowOfCells)
{
    // Two rows of cells: the first lands around y = 7.5, the second around y = 10.5.
    PointGrid grid = affineGrid(6, 7, 3, 6, 1, 3);
    RasterRun r(8, 16, 0, 0.001f);
    RecordingProgress watch;
    watch.cancelAfter = 0; // cancelled before the run starts
    r.params.watch = &watch;
    EXPECT_FALSE(r.run(grid));
    EXPECT_EQ(watch.starts, std::vector<int32_t>({ 2 }));
    EXPECT_EQ(watch.steps, 1);
    uint64_t firstRow = 0;
    uint64_t secondRow = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            (y < 9 ? firstRow : secondRow) += r.buffer.at(y, x);
    EXPECT_GT(firstRow, 0u);
    EXPECT_EQ(secondRow, 0u);

    RecordingProgress counting;
    r.params.watch = &counting;
    EXPECT_TRUE(r.run(grid));
    EXPECT_EQ(counting.steps, 2);
}

TEST(GridRasteriserTest, ACancelRequestStopsInsideARowOfCells)
{
    // Two rows of 198 cells of one pixel each, one deposit per cell: a stop between reports
    // shows as a row drawn in part.
    constexpr uint64_t kCellsPerRow = 198;
    PointGrid grid = affineGrid(203, 7, 3, 3, 1, 1);
    struct Case {
        const char* name;
        int threads;
        int32_t requestAfterPolls;
        uint64_t fewestDeposits;
        uint64_t mostDeposits;
        size_t copyCounts = 0;
    };
    const Case cases[] = {
        { "requested before the run, one thread", 1, 0, 0, 0 },
        { "requested before the run, bands", 4, 0, 0, 0, 1 },
        { "requested before the run, copies", 4, 0, 0, 0 },
        { "requested inside the first row, one thread", 1, 1, 1, kCellsPerRow - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RasterRun r(210, 16, 0, 0.001f);
        r.params.threads = c.threads;
        r.params.copyCounts = c.copyCounts;
        uint64_t deposits = 0;
        r.params.depositCount = &deposits;
        PollingProgress watch;
        watch.requestAfterPolls = c.requestAfterPolls;
        r.params.watch = &watch;
        EXPECT_FALSE(r.run(grid));
        EXPECT_GE(deposits, c.fewestDeposits);
        EXPECT_LE(deposits, c.mostDeposits);
        EXPECT_EQ(watch.steps, 0) << "no row of cells was finished";
        EXPECT_EQ(watch.taken, 1) << "one report took the cancel";
        if (c.threads == 1) {
            EXPECT_EQ(deposits == 0, total(r.buffer) == 0);
        }
    }
}

/// A grid sampled from a spread, skewed curve over a w x h image at quality 0: cells of every
/// size, some off the image.
PointGrid curveGrid(int w, int h)
{
    Lissajous1dParams c;
    c.signal = { 3.3, 1.7, 0.4, -1.1 };
    c.spread = 0.8;
    c.skew = 0.3;
    const CurveSignal s = curveSurfaceSignal(c);
    const int n = gridPointCount(0);
    PointGrid grid(n + 4, n + 4, 2048);
    sampleGrid(grid, axisVectorX(s), axisVectorY(s), fitProportions(w, h, 0), 1.3);
    return grid;
}

/// `curveGrid` with a target that is not a number and one that is infinite: the cells around
/// them may reach any row.
PointGrid curveGridNotFinite(int w, int h)
{
    PointGrid grid = curveGrid(w, h);
    const int v = grid.height() / 2;
    const int u = grid.width() / 3;
    grid.at(v, u).target = TPoint2D<float>(grid.at(v, u).target.x(), std::nanf(""));
    grid.at(v + 7, 2 * u).target
        = TPoint2D<float>(grid.at(v + 7, 2 * u).target.x(), std::numeric_limits<float>::infinity());
    return grid;
}

/// A render's counts and its deposits.
struct Rendered {
    std::vector<uint32_t> counts;
    uint64_t deposits = 0;
};

Rendered renderedBy(const RasterRun& r, uint64_t deposits)
{
    return Rendered { std::vector<uint32_t>(r.buffer.data(), r.buffer.data() + r.buffer.count()),
        deposits };
}

/// Renders with `render`(threads) on one thread and on each of `threads`: every one must give
/// the serial counts and deposits. Gives the serial render.
template <typename Render>
Rendered expectTheSerialCounts(const Render& render, const std::vector<int>& threads)
{
    const Rendered serial = render(1);
    EXPECT_GT(serial.deposits, 0u);
    for (const int t : threads) {
        SCOPED_TRACE(t);
        const Rendered shared = render(t);
        EXPECT_EQ(shared.deposits, serial.deposits);
        EXPECT_TRUE(shared.counts == serial.counts);
    }
    return serial;
}

TEST(GridRasteriserThreadedTest, SharedRowsGiveTheSerialCounts)
{
    // Saturating additions of non-negative shares commute: any number of threads gives the
    // serial counts, including where counts saturate (the top rows start near the limit), and
    // the progress ends at one step per row of cells.
    struct Case {
        const char* name;
        int w, h;
        PointGrid grid;
        int quality;
        float factor;
        int areaShape;
        float fuzz;
        int rowsNearLimit;
        uint32_t belowLimit;
        std::vector<int> threads;
        size_t blockCounts = 0;
        /// Bands unless a case says otherwise.
        size_t copyCounts = 1;
    };
    Case cases[] = {
        { "a curve through a circle", 90, 60, curveGrid(90, 60), 1, 2.0f, 1, 20.0f, 8, 50000u,
            { 2, 4, 7 } },
        // Every thread draws rows of cells into a copy of the buffer of its own, which are
        // then added up.
        { "a curve through a circle, copies", 90, 60, curveGrid(90, 60), 1, 2.0f, 1, 20.0f, 8,
            50000u, { 2, 4, 7 }, 0, 0 },
        { "a curve with targets that are not finite, copies", 90, 60, curveGridNotFinite(90, 60), 1,
            2.0f, 1, 20.0f, 8, 50000u, { 2, 7 }, 0, 0 },
        // No room for any block of counts: the cells across the cuts are drawn after the bands
        // by the stretches of rows around the cuts, and only cuts of rows share out the work.
        { "a curve through a circle, no blocks", 90, 60, curveGrid(90, 60), 1, 2.0f, 1, 20.0f, 8,
            50000u, { 2, 4, 7 }, 1 },
        { "a curve with targets that are not finite", 90, 60, curveGridNotFinite(90, 60), 1, 2.0f,
            1, 20.0f, 8, 50000u, { 2, 4, 7 } },
        // Nearly all the work is in cells that cross the cuts between bands, drawn whole into
        // the block of each cut alongside the bands: threads without work take half of the
        // cells left of a cut into blocks of their own, added to the cut's block.
        { "cells far taller than the bands", 100, 400,
            affineGrid(405, 10, 0.3f, 0.6f, 0.25f, 97.0f), 3, 0.5f, 0, 0.0f, 4, 20u, { 2, 3, 6 } },
        // Room for blocks of split cells (a few thousand counts) but not for the blocks of
        // the cuts (some 14000 counts or more): stretches draw the cells across the cuts, and
        // threads without work take half of the cells left around a cut.
        { "cells far taller than the bands, stretches", 100, 400,
            affineGrid(405, 10, 0.3f, 0.6f, 0.25f, 97.0f), 3, 0.5f, 0, 0.0f, 4, 20u, { 2, 3, 6 },
            12000 },
        // The same cells bent: a stretch that meets a cell it does not count passes the parts
        // of it that cannot reach its rows, by bounds that must hold inside the bends too.
        { "bent cells far taller than the bands, stretches", 100, 400,
            bentGrid(405, 10, 0.3f, 0.6f, 0.25f, 97.0f, 60.0f), 3, 0.5f, 0, 0.0f, 4, 20u,
            { 2, 3, 6, 9 }, 12000 },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto render = [&](int threads) {
            RasterRun r(c.w, c.h, c.quality, c.factor);
            r.params.threads = threads;
            r.params.blockCounts = c.blockCounts;
            r.params.copyCounts = c.copyCounts;
            r.params.areaShape = c.areaShape;
            for (float& f : r.params.fuzzWidths)
                f = c.fuzz;
            for (int y = 0; y < c.rowsNearLimit; ++y)
                for (int x = 0; x < c.w; ++x)
                    r.buffer.at(y, x) = 4294967295u - uint32_t(x) * c.belowLimit;
            uint64_t deposits = 0;
            r.params.depositCount = &deposits;
            RecordingProgress watch;
            r.params.watch = &watch;
            EXPECT_TRUE(r.run(c.grid));
            EXPECT_EQ(watch.steps, c.grid.height() - 5) << "one step per row of cells";
            return renderedBy(r, deposits);
        };
        const Rendered serial = expectTheSerialCounts(render, c.threads);
        // Some count that started below the limit reached it.
        int saturated = 0;
        for (int y = 0; y < c.rowsNearLimit; ++y)
            for (int x = 1; x < c.w; ++x)
                saturated += serial.counts[size_t(y * c.w + x)] == 4294967295u ? 1 : 0;
        EXPECT_GT(saturated, 0);
    }
}

TEST(GridRasteriserThreadedTest, EveryShapeSharedOutGivesTheSerialCounts)
{
    // The rows are cut into bands by the work they hold; a cell that reaches several bands is
    // drawn whole into the block of the first cut it crosses, or split by each stretch it
    // reaches, and counted once. Or the threads draw into copies of the buffer. Thin and wide
    // documents, a curve dense in a few rows, and thread counts that divide nothing evenly,
    // at every footprint.
    struct Case {
        const char* name;
        int w, h;
        int quality;
        double scale;
    };
    const Case cases[] = {
        { "wide", 200, 7, 0, 1.3 },
        { "thin", 3, 160, 1, 1.3 },
        { "one row", 50, 1, 2, 1.3 },
        { "two rows", 40, 2, 3, 1.3 },
        { "curve beyond the image", 60, 45, 2, 4.0 },
    };
    Lissajous1dParams c;
    c.signal = { 7.1, 2.3, 0.9, -0.4 };
    c.spread = 0.6;
    c.skew = 0.5;
    const CurveSignal s = curveSurfaceSignal(c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int n = gridPointCount(0);
        PointGrid grid(n + 4, n + 4, 2048);
        sampleGrid(grid, axisVectorX(s), axisVectorY(s), fitProportions(k.w, k.h, 0), k.scale);
        const auto render = [&](int threads, bool clear, size_t blockCounts, size_t copyCounts) {
            RasterRun r(k.w, k.h, k.quality, 0.5f);
            r.params.threads = threads;
            r.params.clear = clear;
            r.params.blockCounts = blockCounts;
            r.params.copyCounts = copyCounts;
            // Stale counts where the buffer is cleared; where it is not, counts near the
            // limit in the upper half.
            std::fill(r.buffer.data(), r.buffer.data() + r.buffer.count() / 2,
                clear ? 123456u : 4294967295u - 70000u);
            uint64_t deposits = 0;
            r.params.depositCount = &deposits;
            EXPECT_TRUE(r.run(grid));
            return renderedBy(r, deposits);
        };
        // Bands with the cells across the cuts whole into blocks of counts, or clipped by
        // stretches; or copies of the buffer, one per thread.
        const struct {
            const char* name;
            size_t blockCounts;
            size_t copyCounts;
        } sharings[] = { { "blocks", 0, 1 }, { "stretches", 1, 1 }, { "copies", 0, 0 } };
        for (const auto& sharing : sharings)
            for (const bool clear : { true, false }) {
                SCOPED_TRACE(clear ? "cleared" : "added to");
                SCOPED_TRACE(sharing.name);
                const Rendered serial = expectTheSerialCounts(
                    [&](int threads) {
                        return render(threads, clear, sharing.blockCounts, sharing.copyCounts);
                    },
                    { 2, 3, 7 });
                EXPECT_TRUE(std::any_of(serial.counts.begin(), serial.counts.end(),
                    [](uint32_t count) { return count != 0 && count != 123456u; }));
            }
    }
}

/// FNV-1a over the counts, row by row, and the number of deposits.
uint64_t digestOf(const DG_RenderingBuffer& b, uint64_t deposits)
{
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            h ^= (word >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (size_t i = 0; i < b.count(); ++i)
        mix(b.data()[i]);
    mix(deposits);
    return h;
}

TEST(GridRasteriserTest, CountsOfRepresentativeRendersMatchTheirRecordedDigests)
{
    // Every count and the number of deposits, as the rasteriser made them when these digests
    // were recorded: a faster rasteriser must leave them all as they are. The default preset's
    // surface at every quality, other proportions, bending, scales (curves beyond the image),
    // and each ramp: the preset's fading square, a circle, and none.
    struct Case {
        const char* name;
        int w, h;
        int quality;
        int proportions;
        double scale;
        float bending;
        int areaShape;
        float fuzz;
        uint64_t digest;
    };
    const Case cases[] = {
        { "preset q0", 160, 120, 0, 0, 1.0, -1.0f, -1, -1.0f, 0x46d9c5a1c33fd094ull },
        { "preset q1", 160, 120, 1, 0, 1.0, -1.0f, -1, -1.0f, 0xe164f49d2d38e2e3ull },
        { "preset q2", 160, 120, 2, 0, 1.0, -1.0f, -1, -1.0f, 0x4900d6811dce7428ull },
        { "preset q3", 160, 120, 3, 0, 1.0, -1.0f, -1, -1.0f, 0x031740ee497cc6e3ull },
        { "preset q4", 160, 120, 4, 0, 1.0, -1.0f, -1, -1.0f, 0x125b12d1fc86b501ull },
        { "preset 320 x 200", 320, 200, 3, 0, 1.0, -1.0f, -1, -1.0f, 0xae1291c1739cfea5ull },
        { "thin, square frame", 61, 257, 2, 1, 1.0, -1.0f, -1, -1.0f, 0x8298eff905ba8921ull },
        { "unbent, golden frame", 211, 97, 1, 5, 0.8, 0.0f, -1, -1.0f, 0x31a8f84bdc63d3f8ull },
        { "fully bent, beyond the image", 120, 90, 3, 0, 3.0, 1.0f, -1, -1.0f,
            0x8de1e7c520f54a21ull },
        { "circle", 150, 150, 1, 0, 1.0, -1.0f, 1, 0.5f, 0x6b8e0be78486a2caull },
        { "circle, high quality", 128, 96, 4, 0, 1.3, 0.5f, 1, 0.1f, 0x1031d28a7c2d7220ull },
        { "no ramp", 150, 110, 2, 0, 1.0, -1.0f, 0, 0.0f, 0xbe5ac20e270ddd79ull },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VL::Test::DefaultJobs jobs;
        const RenderingParams& rp = jobs.params.rendering;
        if (c.bending >= 0.0f) {
            for (MixedBentAxisJob* job : { &jobs.x, &jobs.y }) {
                job->mixWeight = c.bending;
                job->planeWeight = 1.0f - c.bending;
            }
        }
        const int n = gridPointCount(c.quality);
        PointGrid grid(n + 4, n + 4, 2048);
        sampleGrid(grid, jobs.x, jobs.y, fitProportions(c.w, c.h, c.proportions), c.scale);
        RasterRun r(c.w, c.h, c.quality, std::fabs(float(rp.intensity) / 100.0f));
        r.params.scale = c.scale;
        r.params.areaShape = c.areaShape >= 0 ? c.areaShape : jobs.params.workingArea.areaShape;
        const float fuzz = c.fuzz >= 0.0f ? c.fuzz : float(jobs.params.workingArea.edgeFuzziness);
        std::fill(
            std::begin(r.params.fuzzWidths), std::end(r.params.fuzzWidths), fuzz * float(n) * 0.5f);
        uint64_t deposits = 0;
        r.params.depositCount = &deposits;
        ASSERT_TRUE(r.run(grid));
        EXPECT_GT(total(r.buffer), 0u);
        const uint64_t digest = digestOf(r.buffer, deposits);
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(digest));
        EXPECT_EQ(digest, c.digest) << "digest " << hex << ", " << deposits << " deposits";
    }
}

TEST(GridRasteriserThreadedTest, ThinDocumentsKeepTheCountsOfEveryPiece)
{
    // Squeezed onto a few rows, the cells are cut as finely as on a square document into pieces
    // too weak for a count; those are passed. The counts were recorded before any piece was
    // passed, with the deposits then made: on one thread or several (a single row shares its
    // cells out through copies) every count stays as it was, where pieces are passed and where
    // the pieces are strong enough that none is.
    struct Case {
        const char* name;
        int w, h;
        int quality;
        float factor;
        int areaShape; ///< -1: the preset's fading square
        uint64_t digest; ///< of the counts
        uint64_t allDeposits; ///< made when no piece was passed
        bool passes; ///< whether some pieces are passed
    };
    const Case cases[] = {
        { "one row", 2400, 1, 0, 0.001f, -1, 0xbc4a75b5b43eda32ull, 596144u, true },
        { "one row, brighter", 2400, 1, 0, 0.02f, -1, 0xb5c9cd0d6fc01d9dull, 596144u, false },
        { "one column", 1, 2400, 0, 0.002f, -1, 0xe9c074a8b9ee0ac3ull, 2297074u, true },
        { "three rows", 1500, 3, 1, 0.001f, -1, 0xdac1a382bbfdb8b6ull, 1010286u, true },
        { "one row, circle", 1800, 1, 0, 0.002f, 1, 0x15d82d84ebfc01c9ull, 293811u, false },
        { "one row, no ramp", 1800, 1, 1, 0.001f, 0, 0xd5933440ffdd33caull, 1177244u, true },
    };
    VL::Test::DefaultJobs jobs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = gridPointCount(c.quality);
        PointGrid grid(n + 4, n + 4, 2048);
        sampleGrid(grid, jobs.x, jobs.y, fitProportions(c.w, c.h, 0), 1.0);
        const float fuzz = c.areaShape == 0 ? 0.0f : float(jobs.params.workingArea.edgeFuzziness);
        const auto render = [&](int threads) {
            RasterRun r(c.w, c.h, c.quality, c.factor);
            r.params.threads = threads;
            r.params.areaShape = c.areaShape >= 0 ? c.areaShape : jobs.params.workingArea.areaShape;
            std::fill(std::begin(r.params.fuzzWidths), std::end(r.params.fuzzWidths),
                fuzz * float(n) * 0.5f);
            uint64_t deposits = 0;
            r.params.depositCount = &deposits;
            EXPECT_TRUE(r.run(grid));
            return renderedBy(r, deposits);
        };
        const Rendered serial = expectTheSerialCounts(render, { 3 });
        uint64_t sum = 0;
        for (const uint32_t count : serial.counts)
            sum += count;
        EXPECT_GT(sum, 0u);
        DG_RenderingBuffer counts(c.w, c.h);
        std::copy(serial.counts.begin(), serial.counts.end(), counts.data());
        const uint64_t digest = digestOf(counts, 0);
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%016llxull", static_cast<unsigned long long>(digest));
        EXPECT_EQ(digest, c.digest) << "digest " << hex << ", " << serial.deposits << " deposits";
        if (c.passes)
            EXPECT_LT(serial.deposits, c.allDeposits) << "no piece was passed";
        else
            EXPECT_EQ(serial.deposits, c.allDeposits);
    }
}

TEST(GridRasteriserThreadedTest, ABandHeldUpOnOneThreadIsCutAndGivesTheSerialCounts)
{
    // The calling thread draws slowly (every poll of its own takes a while), so the others run
    // out of bands first and take over part of the cells its band has left, into blocks of
    // counts of their own or into the lower rows of the band: the counts and the deposits stay
    // the serial ones, and the progress still ends at one step per row of cells.
    class SlowCaller : public RecordingProgress {
    public:
        bool cancelRequested() const override
        {
            if (std::this_thread::get_id() == m_caller) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
                while (std::chrono::steady_clock::now() < until) { }
            }
            return false;
        }

    private:
        std::thread::id m_caller = std::this_thread::get_id();
    };
    // Cells of about one pixel over the whole image: a cut splits few of them twice.
    constexpr int kW = 320;
    constexpr int kH = 200;
    PointGrid grid = affineGrid(205, 205, 1.5f, 1.5f, 1.55f, 0.97f);
    const auto render = [&](int threads) {
        RasterRun r(kW, kH, 3, 0.5f);
        r.params.threads = threads;
        r.params.clear = true;
        r.params.copyCounts = 1;
        uint64_t deposits = 0;
        r.params.depositCount = &deposits;
        SlowCaller watch;
        r.params.watch = &watch;
        EXPECT_TRUE(r.run(grid));
        EXPECT_EQ(watch.steps, 200);
        return renderedBy(r, deposits);
    };
    expectTheSerialCounts(render, { 2, 5 });
}

TEST(GridRasteriserThreadedTest, SharedRowsStopOnACancel)
{
    PointGrid grid = curveGrid(40, 30);
    for (const size_t copyCounts : { size_t(1), size_t(0) }) {
        SCOPED_TRACE(copyCounts == 1 ? "bands" : "copies");
        RasterRun r(40, 30, 0, 0.5f);
        r.params.threads = 4;
        r.params.copyCounts = copyCounts;
        RecordingProgress watch; // not thread-safe: only the calling thread may use it
        watch.cancelAfter = 3;
        r.params.watch = &watch;
        EXPECT_FALSE(r.run(grid));
        EXPECT_EQ(watch.starts, std::vector<int32_t>({ gridPointCount(0) - 1 }));
        EXPECT_EQ(watch.steps, 3) << "no report after the cancel";
    }
}

TEST(GridRasteriserThreadedTest, BandsStopWithinABlockOfCellsOnACancelRequest)
{
    // Every thread polls, so the bands stop long before the cells are done, and the request is
    // taken once, by the calling thread. The request comes after the polls of the bands'
    // planning (one per row of cells in each of its two passes), about a hundred cells into
    // the drawing.
    PointGrid grid = curveGrid(40, 30);
    const auto render = [&](PollingProgress& watch, uint64_t& deposits) {
        RasterRun r(40, 30, 0, 0.5f);
        r.params.threads = 4;
        r.params.copyCounts = 1;
        r.params.depositCount = &deposits;
        r.params.watch = &watch;
        return r.run(grid);
    };
    PollingProgress never;
    uint64_t all = 0;
    ASSERT_TRUE(render(never, all));
    EXPECT_EQ(never.taken, 0);

    PollingProgress watch;
    watch.requestAfterPolls = 2 * gridPointCount(0) + 100;
    uint64_t deposits = 0;
    EXPECT_FALSE(render(watch, deposits));
    EXPECT_GT(deposits, 0u);
    EXPECT_LT(deposits, all / 2);
    EXPECT_EQ(watch.taken, 1);
    EXPECT_LT(watch.steps, gridPointCount(0) - 1);
}

TEST(GridRasteriserTest, InvalidInputFailsAtOnce)
{
    PointGrid grid = affineGrid(6, 6, 3, 3, 1, 1);
    RecordingProgress watch;
    RasterParams p;
    p.watch = &watch;
    DG_Grid2D noBufferGrid(&grid);
    EXPECT_FALSE(rasteriseGrid(noBufferGrid, p));

    DG_RenderingBuffer buffer(4, 4);
    p.buffer = &buffer;
    DG_Grid2D noGrid(nullptr);
    EXPECT_FALSE(rasteriseGrid(noGrid, p));
    PointGrid tooSmall(5, 5, 2048);
    DG_Grid2D small(&tooSmall);
    EXPECT_FALSE(rasteriseGrid(small, p));
    EXPECT_TRUE(watch.starts.empty());
}

} // namespace
