// A cancel that comes while a stage of the sampler's render is under way on several threads,
// heard by the polls of the stage's threads.

#include "CurveSignal.h"
#include "CurveSurfaceSampler.h"
#include "DG_RenderingBuffer.h"
#include "HelperThreads.h"
#include "LiveThreads.h"
#include "ProductTestImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace sampler_cancel_threaded_test {

using namespace VL;

/// Shows the request of `PollingProgress` a number of polls after the chosen stage began, and
/// records the stages that began, one bit each.
class RequestInStage {
public:
    RequestInStage(RenderStage stage, int32_t polls, PollingProgress& watch)
    {
        s_stage = stage;
        s_polls = polls;
        s_watch = &watch;
        s_began.store(0);
        m_previous = setRenderStageHook(&hook);
    }
    RequestInStage(const RequestInStage&) = delete;
    RequestInStage& operator=(const RequestInStage&) = delete;
    ~RequestInStage() { setRenderStageHook(m_previous); }
    static unsigned began() { return s_began.load(); }

private:
    static void hook(RenderStage stage, OXProgress*)
    {
        s_began.fetch_or(1u << unsigned(stage));
        if (stage == s_stage)
            s_watch->requestAfterMorePolls(s_polls);
    }
    static inline RenderStage s_stage = RenderStage::Grid;
    static inline int32_t s_polls = 0;
    static inline PollingProgress* s_watch = nullptr;
    static inline std::atomic<unsigned> s_began { 0 };
    RenderStageHook m_previous = nullptr;
};

uint64_t countsOf(const DG_RenderingBuffer& buffer)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < buffer.count(); ++i)
        sum += buffer.data()[i];
    return sum;
}

/// Rows of `a` that differ from the same rows of `b`.
int rowsChanged(const TestImage& a, const TestImage& b, int height)
{
    const size_t stride = a.bytes.size() / size_t(height);
    int changed = 0;
    for (int y = 0; y < height; ++y)
        changed += std::equal(a.bytes.begin() + ptrdiff_t(stride * y),
                       a.bytes.begin() + ptrdiff_t(stride * (y + 1)),
                       b.bytes.begin() + ptrdiff_t(stride * y))
            ? 0
            : 1;
    return changed;
}

TEST(SamplerCancelThreadedTest, ACancelMidStageStopsThatStageAndLeavesNoThreadBehind)
{
    constexpr int kW = 160;
    constexpr int kH = 120;
    MasterParams params;
    params.rendering.quality = 0;
    const CurveSignal s = curveSurfaceSignal(params.generator.curve1);
    const AxisVector x = axisVectorX(s);
    const AxisVector y = axisVectorY(s);
    TestImage source(kW, kH, 8, true, false);
    source.fillWith([](int px, int py, int c) { return (px * 5 + py * 3 + c * 40) % 256; });
    TestImage output(kW, kH, 8, true, false);
    const auto render = [&](DG_RenderingBuffer& buffer, OXProgress* watch) {
        output.copyFrom(source);
        SamplerTarget target;
        target.buffer = &buffer;
        target.input = source.view();
        target.output = output.view();
        return sampleCurveSurface(x, y, params, target, watch);
    };

    DG_RenderingBuffer whole(kW, kH);
    ASSERT_TRUE(render(whole, nullptr));
    const uint64_t allCounts = countsOf(whole);
    const int allRows = rowsChanged(output, source, kH);
    ASSERT_GT(allRows, 40) << "the whole render changes most rows";
    // A first run lets a sanitizer start the thread it keeps once any thread has been made.
    runOnThreads(2, [](int32_t) {});
    const int before = VL::Test::liveThreads();

    struct Case {
        const char* name;
        RenderStage stage;
        int32_t polls; // after the stage began; the stage polls several times as often
        bool converted; // what the sampler answers
        unsigned began; // the stages that began
    };
    const Case cases[] = {
        { "grid", RenderStage::Grid, 40, false, 0b001 },
        { "rasterisation", RenderStage::Rasterisation, 3000, false, 0b011 },
        { "conversion", RenderStage::Conversion, 30, true, 0b111 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DG_RenderingBuffer buffer(kW, kH);
        PollingProgress watch;
        bool converted = false;
        {
            const RequestInStage request(c.stage, c.polls, watch);
            converted = render(buffer, &watch);
            EXPECT_EQ(RequestInStage::began(), c.began) << "no stage after the cancelled one";
        }
        EXPECT_EQ(converted, c.converted);
        EXPECT_EQ(watch.taken, 1) << "one report took the cancel";
        EXPECT_TRUE(VL::Test::threadsAtMost(before)) << "no helper outlives the render";
        const uint64_t counts = countsOf(buffer);
        const int changed = rowsChanged(output, source, kH);
        switch (c.stage) {
        case RenderStage::Grid:
            EXPECT_EQ(counts, 0u) << "nothing rasterised";
            EXPECT_EQ(changed, 0) << "nothing converted";
            break;
        case RenderStage::Rasterisation:
            // Threads that draw into copies of a small buffer leave them out after a cancel:
            // the buffer may hold none of the deposits made before it.
            EXPECT_LT(counts, allCounts) << "the cancel stopped the deposits";
            EXPECT_EQ(changed, 0) << "nothing converted";
            break;
        case RenderStage::Conversion:
            EXPECT_EQ(counts, allCounts) << "rasterised whole";
            EXPECT_GT(changed, 0) << "the cancel came after the first rows";
            EXPECT_LT(changed, allRows) << "and stopped the rest";
            break;
        }
    }
}

} // namespace
