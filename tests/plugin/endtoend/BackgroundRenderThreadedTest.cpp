// The background render in process: the plug-in application renders on its processor's worker
// while this thread, playing the host, answers progress, abort and advanceState. Small enough
// for ThreadSanitizer.

#include "CurveSurfaceSampler.h"
#include "FailingAllocations.h"
#include "OXProgress.h"
#include "OndrixApp.h"
#include "PSHostCallState.h"
#include "VLTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace background_render_threaded_test {

/// A host with one opaque RGB 8-bit document and no selection, served through the 16-bit
/// rectangles. Output buffers start as the document's pixels and are committed at the next
/// advanceState and after Start.
class TinyHost {
public:
    TinyHost(int width, int height)
        : document(size_t(width) * size_t(height) * 3)
        , m_width(width)
        , m_height(height)
    {
        for (size_t i = 0; i < document.size(); ++i)
            document[i] = uint8_t(i * 7 % 251);
        s_host = this;
        record.advanceState = &advance;
        record.progressProc = &progress;
        record.abortProc = &abort;
        record.imageMode = OX_MODE_RGB;
        record.planes = 3;
        record.imageSize = { int16_t(height), int16_t(width) };
        record.filterRect = { 0, 0, int16_t(height), int16_t(width) };
    }
    ~TinyHost() { s_host = nullptr; }

    /// Start's image work as the selector handler runs it; the host result.
    int16_t start(VL::VLPluginApp& app)
    {
        int16_t result = 0;
        intptr_t data = 0;
        VL::beginHostCall(OX_SELECTOR_START, &record, &data, &result);
        app.processHostImage(false);
        VL::endHostCall();
        commit();
        return result;
    }

    FilterRecord record {};
    std::vector<uint8_t> document;
    std::vector<std::pair<int32_t, int32_t>> reports;
    int abortAfterCalls = -1;
    /// When set, the abort callback also answers what it answers.
    std::function<bool()> abortWhen;
    int abortCalls = 0;

private:
    static int16_t advance()
    {
        TinyHost& h = *s_host;
        h.commit();
        h.serve(h.record.inRect, h.m_in, h.record.inData, h.record.inRowBytes);
        h.serve(h.record.outRect, h.m_out, h.record.outData, h.record.outRowBytes);
        h.m_outRect = h.record.outRect;
        return 0;
    }
    static void progress(int32_t done, int32_t total) { s_host->reports.emplace_back(done, total); }
    static OXBool abort()
    {
        TinyHost& h = *s_host;
        const int call = h.abortCalls++;
        return (h.abortAfterCalls >= 0 && call >= h.abortAfterCalls)
            || (h.abortWhen && h.abortWhen());
    }

    void serve(const OXRect16& r, std::vector<uint8_t>& buffer, void*& data, int32_t& rowBytes)
    {
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0) {
            data = nullptr;
            return;
        }
        rowBytes = w * 3;
        buffer.resize(size_t(rowBytes) * size_t(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(buffer.data() + size_t(y) * size_t(rowBytes), pixel(r.left, r.top + y),
                size_t(rowBytes));
        data = buffer.data();
    }
    void commit()
    {
        const OXRect16 r = m_outRect;
        const int w = r.right - r.left;
        for (int y = 0; y < r.bottom - r.top && w > 0; ++y)
            std::memcpy(
                pixel(r.left, r.top + y), m_out.data() + size_t(y) * size_t(w) * 3, size_t(w) * 3);
        m_outRect = {};
    }
    uint8_t* pixel(int x, int y)
    {
        return document.data() + (size_t(y) * size_t(m_width) + size_t(x)) * 3;
    }

    static inline TinyHost* s_host = nullptr;
    int m_width;
    int m_height;
    std::vector<uint8_t> m_in;
    std::vector<uint8_t> m_out;
    OXRect16 m_outRect {};
};

TEST(BackgroundRenderThreadedTest, RendersAgainAtEveryStartWithProgressToTheEnd)
{
    VL::OndrixApp app;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first Start" : "second Start of the same application");
        TinyHost host(340, 30); // two tiles across
        const std::vector<uint8_t> before = host.document;
        ASSERT_EQ(host.start(app), 0);
        EXPECT_NE(host.document, before);
        ASSERT_FALSE(host.reports.empty());
        EXPECT_EQ(host.reports.back().first, host.reports.back().second);
        EXPECT_GE(host.abortCalls, 1) << "the host is asked for abort at least once";
    }
}

TEST(BackgroundRenderThreadedTest, AnAbortCancelsTheWorkerAndWritesNothing)
{
    VL::OndrixApp app;
    TinyHost host(64, 48);
    host.abortAfterCalls = 0;
    const std::vector<uint8_t> before = host.document;
    EXPECT_EQ(host.start(app), OX_RESULT_USER_CANCELLED);
    EXPECT_EQ(host.document, before);
    EXPECT_EQ(host.abortCalls, 1) << "the host is not polled again after its abort";
    EXPECT_FALSE(app.isResultReady());
}

/// Holds the render at the start of one stage until the host's abort has reached the watch,
/// so that the stage itself must hear the cancel; records the stages that began.
class HoldAtStage {
public:
    explicit HoldAtStage(VL::RenderStage stage)
    {
        s_stage = stage;
        s_reached.store(false);
        s_began.store(0);
        m_previous = VL::setRenderStageHook(&hook);
    }
    HoldAtStage(const HoldAtStage&) = delete;
    HoldAtStage& operator=(const HoldAtStage&) = delete;
    ~HoldAtStage() { VL::setRenderStageHook(m_previous); }

    /// Whether the held stage has begun: the host answers its abort from then on.
    static bool reached() { return s_reached.load(); }
    /// One bit per stage that began, by its order.
    static unsigned began() { return s_began.load(); }

private:
    static void hook(VL::RenderStage stage, VL::OXProgress* watch)
    {
        s_began.fetch_or(1u << unsigned(stage));
        if (stage != s_stage || watch == nullptr)
            return;
        s_reached.store(true);
        // The host polls its abort at least every few tens of milliseconds; a bound keeps a
        // broken chain from hanging the test, which then fails on what it sees.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!watch->cancelRequested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static inline VL::RenderStage s_stage = VL::RenderStage::Grid;
    static inline std::atomic<bool> s_reached { false };
    static inline std::atomic<unsigned> s_began { 0 };
    VL::RenderStageHook m_previous = nullptr;
};

TEST(BackgroundRenderThreadedTest, AnAbortInEachStageEndsTheRunThereAndWritesNothing)
{
    struct Case {
        const char* name;
        VL::RenderStage stage;
        unsigned began; // the stages that began, one bit each
    };
    const Case cases[] = {
        { "grid", VL::RenderStage::Grid, 0b001 },
        { "rasterisation", VL::RenderStage::Rasterisation, 0b011 },
        { "conversion", VL::RenderStage::Conversion, 0b111 },
    };
    VL::OndrixApp app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TinyHost host(64, 48);
        const HoldAtStage hold(c.stage);
        host.abortWhen = [] { return HoldAtStage::reached(); };
        const std::vector<uint8_t> before = host.document;
        EXPECT_EQ(host.start(app), OX_RESULT_USER_CANCELLED);
        EXPECT_EQ(host.document, before);
        EXPECT_EQ(HoldAtStage::began(), c.began) << "the run ended in the stage it was aborted in";
        EXPECT_FALSE(app.isResultReady());
    }
    // The cancel ends with its run: the next Start renders.
    TinyHost host(64, 48);
    const std::vector<uint8_t> before = host.document;
    EXPECT_EQ(host.start(app), 0);
    EXPECT_NE(host.document, before);
}

TEST(BackgroundRenderThreadedTest, NoMemoryForTheRenderIsAMemoryErrorAndWritesNothing)
{
    VL::OndrixApp app;
    TinyHost host(64, 48);
    const std::vector<uint8_t> before = host.document;
    {
        // From the size of the rendering buffer on: the document's bitmaps are smaller.
        VL::Test::FailingAllocations failing(size_t(64) * 48 * sizeof(uint32_t));
        EXPECT_EQ(host.start(app), OX_RESULT_MEMORY);
    }
    // The refusals stop this program's application when they reach its memory manager: later
    // tests of the program need it serving (the in-process renders make bitmaps through it).
    VL::Test::testApp().resumeAfterMemoryError();
    EXPECT_EQ(host.document, before);
    EXPECT_FALSE(app.isResultReady());
}

} // namespace
