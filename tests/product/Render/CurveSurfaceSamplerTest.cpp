#include "CurveSurfaceSampler.h"

#include "CurveSignal.h"
#include "DG_RenderingBuffer.h"
#include "HelperThreads.h"
#include "OneProcessor.h"
#include "ProductTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace curve_surface_sampler_test {

using namespace VL;

TEST(CurveSurfaceSamplerTest, ProportionsFitACentredFrame)
{
    struct Case {
        const char* name;
        int w, h, proportions;
        FigureFrame expected; // X, Y, ox, oy
    };
    const Case cases[] = {
        { "full image", 101, 51, 0, { 100, 50, 0, 0 } },
        { "square in a wide image", 101, 51, 1, { 50, 50, 25, 0 } },
        { "square in a tall image", 51, 101, 1, { 50, 50, 0, 25 } },
        { "values above 5 are square", 101, 51, 6, { 50, 50, 25, 0 } },
        { "unknown values are square", 101, 51, 17, { 50, 50, 25, 0 } },
        // 50 * 0.75 = 37.5 rounds away from zero to 38; (101 - 38 - 1) / 2 = 31.
        { "3:4 rounds half away from zero", 101, 51, 2, { 38, 50, 31, 0 } },
        // 50 / (4/3) = 37.5 -> 38.
        { "4:3 in a tall image", 51, 101, 3, { 50, 38, 0, 31 } },
        // 100 / 0.618... = 161.8 > 50: X = round(50 * 0.618...) = 31; ox = 69 / 2 = 34.
        { "golden below one", 101, 51, 4, { 31, 50, 34, 0 } },
        // r = 1.618... < q = 2: X = round(80.9) = 81; ox = 19 / 2 = 9.
        { "golden above one", 101, 51, 5, { 81, 50, 9, 0 } },
        { "one-pixel image", 1, 1, 1, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FigureFrame f = fitProportions(c.w, c.h, c.proportions);
        EXPECT_EQ(f.extentX, c.expected.extentX);
        EXPECT_EQ(f.extentY, c.expected.extentY);
        EXPECT_EQ(f.offsetX, c.expected.offsetX);
        EXPECT_EQ(f.offsetY, c.expected.offsetY);
    }
}

TEST(CurveSurfaceSamplerTest, GridSizeFollowsQuality)
{
    EXPECT_EQ(gridPointCount(0) + 4, 196);
    EXPECT_EQ(gridPointCount(1) + 4, 388);
    EXPECT_EQ(gridPointCount(3) + 4, 772);
    EXPECT_EQ(gridPointCount(4) + 4, 964);
    EXPECT_EQ(gridPointCount(9), gridPointCount(4));
}

TEST(CurveSurfaceSamplerTest, SineExtremesLandOnThePixelCentresOfTheFrame)
{
    // A constant sine of -1 or 1 (phase -pi/2 or pi/2, no s or t term) maps onto the first
    // and the last pixel centre at scale 1, and onto the centre shrunk by the scale.
    const float halfPi = 1.5707964f;
    PointGrid grid(196, 196, 2048);
    const FigureFrame full = fitProportions(64, 48, 0);
    sampleGrid(grid, AxisVector { -halfPi, 0, 0 }, AxisVector { halfPi, 0, 0 }, full, 1.0);
    EXPECT_NEAR(grid.at(0, 0).target.x(), 0.0f, 1e-4f);
    EXPECT_NEAR(grid.at(195, 195).target.y(), 47.0f, 1e-4f);

    sampleGrid(grid, AxisVector { halfPi, 0, 0 }, AxisVector { -halfPi, 0, 0 }, full, 0.5);
    // 31.5 + 31.5 * 0.5 and 23.5 - 23.5 * 0.5.
    EXPECT_NEAR(grid.at(7, 9).target.x(), 47.25f, 1e-4f);
    EXPECT_NEAR(grid.at(7, 9).target.y(), 11.75f, 1e-4f);
}

TEST(CurveSurfaceSamplerTest, PreviewsLeaveAProcessorToTheWindow)
{
    // Previews: one processor fewer, so that the GUI thread and the display server find one
    // free; final renders take every processor. On one processor a preview still has its own
    // thread.
    const int32_t all = availableProcessors();
    EXPECT_EQ(renderThreadCount(true), std::max(all - 1, 1));
    EXPECT_EQ(renderThreadCount(false), all);

    const VL::Test::OneProcessor pin;
    ASSERT_TRUE(pin.pinned());
    EXPECT_EQ(renderThreadCount(true), 1);
    EXPECT_EQ(renderThreadCount(false), 1);
}

TEST(CurveSurfaceSamplerTest, GridParametersSpanZeroToOneInsideTheMargins)
{
    // f = sin(s * pi/2) is 0 at s = 0 and 1 at s = 1: columns 2 and n + 1 must land on the
    // frame's centre and right edge, and the margins outside them.
    const float halfPi = 1.5707964f;
    PointGrid grid(196, 196, 2048);
    const FigureFrame frame = fitProportions(201, 101, 0);
    sampleGrid(grid, AxisVector { 0, halfPi, 0 }, AxisVector { 0, 0, halfPi }, frame, 1.0);
    EXPECT_NEAR(grid.at(0, 2).target.x(), 100.0f, 1e-3f);
    EXPECT_NEAR(grid.at(0, 193).target.x(), 200.0f, 1e-3f);
    EXPECT_LT(grid.at(0, 1).target.x(), 100.0f);
    EXPECT_NEAR(grid.at(2, 0).target.y(), 50.0f, 1e-3f);
    EXPECT_NEAR(grid.at(193, 0).target.y(), 100.0f, 1e-3f);
}

TEST(CurveSurfaceSamplerTest, SamplingSetsEveryPointWhole)
{
    // A grid made unset holds whatever its memory held: sampling must write every source as
    // well as every target, on any number of threads, as it does on an indexed grid.
    const AxisVector xJob { 0.4f, 2.0f, -1.5f };
    const AxisVector yJob { -1.1f, 0.7f, 3.0f };
    const FigureFrame frame = fitProportions(64, 48, 0);
    PointGrid indexed(14, 14, 2048);
    ASSERT_TRUE(sampleGrid(indexed, xJob, yJob, frame, 0.9));
    for (int threads : { 1, 3 }) {
        SCOPED_TRACE(threads);
        PointGrid grid(14, 14, 2048, PointGrid::Points::Unset);
        ASSERT_TRUE(grid.isValid());
        const float nan = std::nanf("");
        grid.fill(PointMapping { TPoint2D<float>(nan, nan), TPoint2D<float>(nan, nan) });
        ASSERT_TRUE(sampleGrid(grid, xJob, yJob, frame, 0.9, threads));
        for (int row = 0; row < 14; ++row)
            for (int col = 0; col < 14; ++col) {
                const PointMapping& p = grid.at(row, col);
                EXPECT_EQ(p.source.x(), float(col)) << row << ", " << col;
                EXPECT_EQ(p.source.y(), float(row)) << row << ", " << col;
                EXPECT_EQ(p.target.x(), indexed.at(row, col).target.x()) << row << ", " << col;
                EXPECT_EQ(p.target.y(), indexed.at(row, col).target.y()) << row << ", " << col;
            }
    }
}

TEST(CurveSurfaceSamplerTest, ACancelRequestStopsTheGridWithinARowOfPoints)
{
    // Targets start at 0 and the sine puts every sampled one inside 16..47: the rows a poll
    // stopped keep their 0.
    const float halfPi = 1.5707964f;
    const AxisVector xJob { halfPi, 1.0f, 0.5f };
    const AxisVector yJob { 0.3f, 0.0f, 2.0f };
    const FigureFrame frame = fitProportions(64, 48, 0);
    PointGrid whole(12, 12, 2048);
    ASSERT_TRUE(sampleGrid(whole, xJob, yJob, frame, 0.5));
    struct Case {
        const char* name;
        int threads;
        int32_t requestAfterPolls;
        int sampledRows;
    };
    const Case cases[] = {
        { "requested before the grid", 4, 0, 0 },
        { "requested after three rows, one thread", 1, 3, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointGrid grid(12, 12, 2048);
        PollingProgress watch;
        watch.requestAfterPolls = c.requestAfterPolls;
        EXPECT_FALSE(sampleGrid(grid, xJob, yJob, frame, 0.5, c.threads, &watch));
        EXPECT_EQ(watch.taken, 1) << "one report took the cancel";
        EXPECT_TRUE(watch.starts.empty()) << "the grid sets no range";
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 12; ++col) {
                const TPoint2D<float> expected
                    = row < c.sampledRows ? whole.at(row, col).target : TPoint2D<float>(0, 0);
                EXPECT_EQ(grid.at(row, col).target.x(), expected.x()) << row << ", " << col;
                EXPECT_EQ(grid.at(row, col).target.y(), expected.y()) << row << ", " << col;
            }
    }
}

TEST(CurveSurfaceSamplerTest, JobBoundsFollowTheirWeights)
{
    const PlaneVector px { 2, 0, -1 };
    const BentAxisJob bent { AxisVector {}, px, 0.25f, 0.75f };
    EXPECT_FLOAT_EQ(bent.lo(), -1.0f);
    EXPECT_FLOAT_EQ(bent.hi(), 1.0f);
    const MixedAxisJob mixed { AxisVector {}, AxisVector {}, 0.3f, 0.7f };
    EXPECT_FLOAT_EQ(mixed.hi(), 1.0f);
    EXPECT_FLOAT_EQ(mixed.lo(), -1.0f);
    const MixedBentAxisJob mixedBent { mixed, PlaneVector { 0, 2, -1 }, 0.5f, 0.5f };
    EXPECT_FLOAT_EQ(mixedBent.hi(), 1.0f);
    EXPECT_FLOAT_EQ(mixedBent.lo(), -1.0f);
    // The plane alone maps s = 0..1 onto -1..1.
    EXPECT_FLOAT_EQ(px.value(0, 0.3f), -1.0f);
    EXPECT_FLOAT_EQ(px.value(1, 0.3f), 1.0f);
    // A bent job at s = t = 0 with sin = 0 is the plane's share only.
    EXPECT_FLOAT_EQ(bent.value(0, 0), -0.75f);
}

/// `values` of a job along one row against `value` at each point, bit for bit (-0 and 0 are
/// told apart), for rows of `count` points running from s0 in steps of ds.
template <typename Job>
void expectRowAsPoints(const Job& job, int count, float s0, float ds, float t)
{
    std::vector<float> s(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j)
        s[size_t(j)] = s0 + float(j) * ds;
    std::vector<float> row(size_t(count), std::nanf(""));
    std::vector<float> scratch(size_t(count), std::nanf(""));
    job.values(s.data(), t, row.data(), scratch.data(), count);
    for (int j = 0; j < count; ++j) {
        const float point = job.value(s[size_t(j)], t);
        EXPECT_EQ(std::memcmp(&row[size_t(j)], &point, sizeof point), 0)
            << "point " << j << " of " << count << ": " << row[size_t(j)] << " against " << point;
    }
}

TEST(CurveSurfaceSamplerTest, RowValuesEqualPointValuesToTheBit)
{
    // The grid takes a whole row of each job at once; any change of order in its arithmetic
    // changes pictures. Lengths around the vector width, large arguments whose sines round
    // differently after any reordering, and -0 from a zero coefficient at negative t.
    const AxisVector a { 0.37f, 41.3f, -17.9f };
    const AxisVector b { -2.2f, -0.0f, 29.75f };
    const AxisVector zero { 0.0f, 0.0f, 0.0f };
    const PlaneVector px { 2.0f, 0.0f, -1.0f };
    const PlaneVector odd { 0.3f, -1.7f, 0.11f };
    const BentAxisJob bent { a, odd, 0.95f, 0.05f };
    const MixedAxisJob mixed { a, b, 0.45f, 0.55f };
    const MixedBentAxisJob mixedBent { mixed, px, 0.95f, 0.050000012f };
    const MixedBentAxisJob flat { MixedAxisJob { zero, zero, 0.5f, 0.5f }, odd, 1.0f, 0.0f };
    for (const int count : { 1, 3, 4, 5, 9, 196 })
        for (const float t : { -0.0104712f, 0.0f, 0.61f, 1.0104712f }) {
            SCOPED_TRACE(testing::Message() << count << " points at t " << t);
            const float ds = 1.0f / 193.0f;
            expectRowAsPoints(a, count, -2.0f * ds, ds, t);
            expectRowAsPoints(zero, count, -2.0f * ds, ds, t);
            expectRowAsPoints(bent, count, -2.0f * ds, ds, t);
            expectRowAsPoints(mixed, count, -2.0f * ds, ds, t);
            expectRowAsPoints(mixedBent, count, -2.0f * ds, ds, t);
            expectRowAsPoints(flat, count, -2.0f * ds, ds, t);
        }
}

TEST(CurveSurfaceSamplerTest, CacheIgnoresOnlyTheColourChoices)
{
    RenderCacheState cache;
    MasterParams p;
    EXPECT_TRUE(needsRender(nullptr, p));
    cache.params = p;
    EXPECT_TRUE(needsRender(&cache, p)) << "not valid yet";
    cache.valid = true;
    EXPECT_FALSE(needsRender(&cache, p));

    MasterParams colours = p;
    colours.rendering.curveColor = TRgba<unsigned int>(1, 2, 3, 4);
    colours.rendering.backgroundColor = TRgba<unsigned int>(9, 9, 9, 9);
    colours.rendering.colorBoost = 0.5;
    colours.rendering.colorizeBackground = true;
    colours.rendering.transparentBackground = true;
    EXPECT_FALSE(needsRender(&cache, colours));

    MasterParams other = p;
    other.rendering.quality = 2;
    EXPECT_TRUE(needsRender(&cache, other));
    other = p;
    other.rendering.intensity = 8;
    EXPECT_TRUE(needsRender(&cache, other));
    other = p;
    other.workingArea.edgeFuzziness = 0.5;
    EXPECT_TRUE(needsRender(&cache, other));
    other = p;
    other.generator.curve1.skew = 0.5;
    EXPECT_TRUE(needsRender(&cache, other));
}

/// A small render of the default parameters through the single-curve sampler.
class SamplerRenderTest : public testing::Test {
protected:
    static constexpr int kW = 48;
    static constexpr int kH = 36;

    SamplerRenderTest()
        : buffer(kW, kH)
        , source(kW, kH, 8, true, false)
        , output(kW, kH, 8, true, false)
    {
        source.fillWith([](int x, int y, int c) { return (x * 5 + y * 3 + c * 40) % 256; });
        params.rendering.quality = 0;
        const CurveSignal s = curveSurfaceSignal(params.generator.curve1);
        x = axisVectorX(s);
        y = axisVectorY(s);
    }

    bool render(RenderCacheState* cache, OXProgress* watch)
    {
        output.copyFrom(source);
        SamplerTarget target;
        target.buffer = &buffer;
        target.input = source.view();
        target.output = output.view();
        target.cache = cache;
        return sampleCurveSurface(x, y, params, target, watch);
    }

    DG_RenderingBuffer buffer;
    TestImage source;
    TestImage output;
    MasterParams params;
    AxisVector x;
    AxisVector y;
};

TEST_F(SamplerRenderTest, RendersLightIntoTheImage)
{
    ASSERT_TRUE(render(nullptr, nullptr));
    uint64_t total = 0;
    for (int yy = 0; yy < kH; ++yy)
        for (int xx = 0; xx < kW; ++xx)
            total += buffer.at(yy, xx);
    EXPECT_GT(total, 0u);
    EXPECT_NE(output.bytes, source.bytes);
}

/// Records the stages of the sampler's runs that began while it lives, one bit each.
class StageLog {
public:
    StageLog()
    {
        s_began.store(0);
        m_previous = setRenderStageHook(&hook);
    }
    StageLog(const StageLog&) = delete;
    StageLog& operator=(const StageLog&) = delete;
    ~StageLog() { setRenderStageHook(m_previous); }
    static unsigned began() { return s_began.load(); }
    static unsigned bit(RenderStage stage) { return 1u << unsigned(stage); }

private:
    static void hook(RenderStage stage, OXProgress*) { s_began.fetch_or(bit(stage)); }
    static inline std::atomic<unsigned> s_began { 0 };
    RenderStageHook m_previous = nullptr;
};

TEST_F(SamplerRenderTest, ACachedBufferIsConvertedAgainWithoutRasterising)
{
    RenderCacheState cache;
    RecordingProgress first;
    ASSERT_TRUE(render(&cache, &first));
    EXPECT_TRUE(cache.valid);
    // Rasterisation reports one step per row of cells; the conversion gets no watch.
    EXPECT_EQ(first.starts, std::vector<int32_t>({ 191 }));

    params.rendering.curveColor = TRgba<unsigned int>(255, 128, 0, 0);
    RecordingProgress second;
    {
        const StageLog stages;
        ASSERT_TRUE(render(&cache, &second));
        EXPECT_EQ(StageLog::began(), StageLog::bit(RenderStage::Conversion))
            << "neither a grid nor a rasterisation for a cached buffer";
    }
    EXPECT_EQ(second.starts, std::vector<int32_t>({ kH })) << "only the conversion ran";
    const std::vector<uint8_t> cached = output.bytes;

    buffer.clear();
    ASSERT_TRUE(render(nullptr, nullptr));
    EXPECT_EQ(output.bytes, cached) << "the cached render shows the new colour";
}

TEST_F(SamplerRenderTest, ACancelledRasterisationInvalidatesTheCache)
{
    RenderCacheState cache;
    RecordingProgress cancelled;
    cancelled.cancelAfter = 3;
    EXPECT_FALSE(render(&cache, &cancelled));
    EXPECT_FALSE(cache.valid);
    EXPECT_EQ(output.bytes, source.bytes) << "nothing converted";

    RecordingProgress again;
    ASSERT_TRUE(render(&cache, &again));
    EXPECT_EQ(again.starts, std::vector<int32_t>({ 191 })) << "rasterised again";
}

/// Shows a cancel request to the polls of `PollingProgress` as the chosen stage begins.
class CancelAtStage {
public:
    explicit CancelAtStage(RenderStage stage)
    {
        s_stage = stage;
        m_previous = setRenderStageHook(&hook);
    }
    CancelAtStage(const CancelAtStage&) = delete;
    CancelAtStage& operator=(const CancelAtStage&) = delete;
    ~CancelAtStage() { setRenderStageHook(m_previous); }

private:
    static void hook(RenderStage stage, OXProgress* watch)
    {
        if (stage == s_stage && watch != nullptr)
            static_cast<PollingProgress*>(watch)->request();
    }
    static inline RenderStage s_stage = RenderStage::Grid;
    RenderStageHook m_previous = nullptr;
};

TEST_F(SamplerRenderTest, ACancelDuringTheGridLeavesBufferAndCacheAsTheyWere)
{
    RenderCacheState cache;
    ASSERT_TRUE(render(&cache, nullptr));
    const MasterParams rendered = params;
    const std::vector<uint32_t> counts(buffer.data(), buffer.data() + buffer.count());

    params.rendering.intensity *= 2.0;
    PollingProgress watch;
    {
        CancelAtStage cancel(RenderStage::Grid);
        EXPECT_FALSE(render(&cache, &watch));
    }
    EXPECT_EQ(watch.taken, 1);
    EXPECT_TRUE(watch.starts.empty()) << "nothing was rasterised";
    EXPECT_TRUE(cache.valid) << "the buffer still holds what the cache state says";
    EXPECT_FALSE(needsRender(&cache, rendered));
    EXPECT_TRUE(std::equal(counts.begin(), counts.end(), buffer.data()));
    EXPECT_EQ(output.bytes, source.bytes) << "nothing converted";
}

TEST_F(SamplerRenderTest, ACancelDuringTheConversionIsAnsweredWithoutProgress)
{
    // After a rasterisation the conversion sets no range and reports no steps, yet it hears
    // a cancel and the watch answers it; the rasterised buffer stays valid in the cache.
    RenderCacheState cache;
    PollingProgress watch;
    {
        CancelAtStage cancel(RenderStage::Conversion);
        EXPECT_TRUE(render(&cache, &watch));
    }
    EXPECT_EQ(watch.taken, 1);
    EXPECT_EQ(watch.starts, std::vector<int32_t>({ 191 }));
    EXPECT_EQ(watch.steps, 191);
    EXPECT_TRUE(cache.valid);
}

TEST_F(SamplerRenderTest, MissingBufferFails)
{
    RenderCacheState cache;
    cache.valid = true;
    cache.params = params;
    SamplerTarget target;
    target.input = source.view();
    target.output = output.view();
    target.cache = &cache;
    EXPECT_FALSE(sampleCurveSurface(x, y, params, target, nullptr));
    EXPECT_FALSE(cache.valid);
}

TEST_F(SamplerRenderTest, AllFourSamplersAgreeWhenTheyDescribeTheSameSurface)
{
    // The mixed sampler with all weight on curve 1, the bent sampler with bending 1 and the
    // mixed bent sampler with both reduce to the single-curve surface.
    ASSERT_TRUE(render(nullptr, nullptr));
    const std::vector<uint8_t> single = output.bytes;

    auto run = [&](const auto& xJob, const auto& yJob, auto sampler) {
        output.copyFrom(source);
        SamplerTarget target;
        target.buffer = &buffer;
        target.input = source.view();
        target.output = output.view();
        EXPECT_TRUE(sampler(xJob, yJob, params, target, nullptr));
        return output.bytes;
    };
    const PlaneVector px { 2, 0, -1 };
    const PlaneVector py { 0, 2, -1 };
    EXPECT_EQ(
        run(BentAxisJob { x, px, 1, 0 }, BentAxisJob { y, py, 1, 0 }, &sampleCurveSurfaceBent),
        single);
    EXPECT_EQ(
        run(MixedAxisJob { x, x, 1, 0 }, MixedAxisJob { y, y, 1, 0 }, &sampleCurveSurfaceMixed),
        single);
    EXPECT_EQ(run(MixedBentAxisJob { MixedAxisJob { x, x, 1, 0 }, px, 1, 0 },
                  MixedBentAxisJob { MixedAxisJob { y, y, 1, 0 }, py, 1, 0 },
                  &sampleCurveSurfaceMixedBent),
        single);
}

} // namespace
