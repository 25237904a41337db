// The product's command: which data it accepts, how it binds, which sampler draws which
// parameters, and runs on a command processor's worker in every accepted format with
// progress, cancel and codes.

#include "OndrixCmd.h"

#include "AxisJobs.h"
#include "CurveSurfaceSampler.h"
#include "DG_RenderingBuffer.h"
#include "FailingAllocations.h"
#include "OXBitmapView.h"
#include "OndrixCmdContext.h"
#include "OndrixTestSupport_p.h"
#include "Qt_VLThread.h"
#include "ThreadContext.h"

#include "IODataSpec.h"
#include "TBaseFactory.h"
#include "VLBaseCmdContext.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace VL {
namespace ondrix_cmd_test {

    using Test::BoundImages;
    using Test::editParams;
    using Test::pixelBytes;
    using Test::RenderListener;
    using Test::runCommand;
    using Test::ScriptedWatch;

    using CommandFactory = TBaseFactory<OndrixCmd, VLC_DIB_COMMAND, 1, 0>;

    constexpr int kW = 48;
    constexpr int kH = 32;
    /// Rows of cells at quality 0: n - 1 with n = 192.
    constexpr int32_t kRowsQ0 = 191;

    /// Bright, mixed curves at the coarsest quality, drawn over the source image.
    void setTestParams(OndrixCmdContext& context)
    {
        editParams(context, [](MasterParams& p) {
            p.rendering.quality = 0;
            p.rendering.intensity = 60;
            p.rendering.curveColor = TRgba<unsigned int>(250, 180, 40, 255);
            p.rendering.colorBoost = 0.5;
            p.generator.balanceX = 0.3;
            p.generator.balanceY = 0.6;
            p.generator.curve2.signal.frequencyX = 0.7;
            p.generator.curve2.signal.frequencyY = 3.1;
            p.generator.curve2.skew = 0.4;
            p.generator.curve1.spread = 0.5;
        });
    }

    /// The output of one direct run with the test parameters changed by `change`.
    template <typename F> std::vector<uint8_t> renderWith(F change)
    {
        OndrixCmdContext context;
        BoundImages images(context, kW, kH);
        setTestParams(context);
        editParams(context, change);
        EXPECT_EQ(runCommand(context), VLE_SUCCESS);
        return pixelBytes(*images.output);
    }

    SysCompAutoPtr<IODataSpec> makeSpec(
        const std::vector<PixelFormat*>& inputs, const std::vector<PixelFormat*>& outputs)
    {
        std::vector<const PixelFormat*> in(inputs.begin(), inputs.end());
        std::vector<const PixelFormat*> out(outputs.begin(), outputs.end());
        return SysCompAutoPtr<IODataSpec>(
            VL_CreateIODataSpec(in.data(), out.data(), int32_t(in.size()), int32_t(out.size())));
    }

    TEST(OndrixCmdTest, AcceptsOneRgbInputAndAnEqualOutput)
    {
        struct Format {
            VLE_DIB_MODE mode;
            int depth;
            bool alpha;
            bool premultiplied;
        };
        struct Case {
            const char* name;
            std::vector<Format> inputs;
            std::vector<Format> outputs;
            bool expected;
        };
        const Format rgb8 { VLE_DIB_MODE_RGB, 8, false, false };
        const Format bgr16a { VLE_DIB_MODE_BGR, 16, true, false };
        const Case cases[] = {
            { "RGB 8", { rgb8 }, { rgb8 }, true },
            { "BGR 16 with alpha", { bgr16a }, { bgr16a }, true },
            { "grey", { { VLE_DIB_MODE_GREY, 8, false, false } },
                { { VLE_DIB_MODE_GREY, 8, false, false } }, false },
            { "Lab", { { VLE_DIB_MODE_LAB, 8, false, false } },
                { { VLE_DIB_MODE_LAB, 8, false, false } }, false },
            { "RGB 32", { { VLE_DIB_MODE_RGB, 32, false, false } },
                { { VLE_DIB_MODE_RGB, 32, false, false } }, false },
            { "premultiplied alpha", { { VLE_DIB_MODE_RGB, 8, true, true } },
                { { VLE_DIB_MODE_RGB, 8, true, true } }, false },
            { "output of another mode", { rgb8 }, { { VLE_DIB_MODE_BGR, 8, false, false } },
                false },
            { "output of another depth", { rgb8 }, { { VLE_DIB_MODE_RGB, 16, false, false } },
                false },
            { "two inputs", { rgb8, rgb8 }, { rgb8 }, false },
            { "no output", { rgb8 }, {}, false },
        };
        OndrixCmd command;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<PixelFormat*> in;
            std::vector<PixelFormat*> out;
            for (const Format& f : c.inputs)
                in.push_back(
                    VL_CreatePixelFormat(f.mode, uint8_t(f.depth), f.alpha, f.premultiplied, true));
            for (const Format& f : c.outputs)
                out.push_back(
                    VL_CreatePixelFormat(f.mode, uint8_t(f.depth), f.alpha, f.premultiplied, true));
            SysCompAutoPtr<IODataSpec> spec = makeSpec(in, out);
            ASSERT_FALSE(spec.isNull());
            EXPECT_EQ(command.supportedIODataSpec(*spec), c.expected);
            for (PixelFormat* f : in)
                VL_DisposeComponent(f);
            for (PixelFormat* f : out)
                VL_DisposeComponent(f);
        }
    }

    TEST(OndrixCmdTest, BindingAnswersItsCodes)
    {
        OndrixCmd command;
        EXPECT_EQ(command.run(nullptr), VLE_NOT_READY) << "run before any context";

        OndrixCmdContext unbound; // no bitmaps
        EXPECT_EQ(command.setContext(unbound), VLE_CONTEXT_REJECTED);

        OndrixCmdContext grey;
        {
            SysCompAutoPtr<PixelFormat> format(
                VL_CreatePixelFormat(VLE_DIB_MODE_GREY, 8, false, false, true));
            SysCompAutoPtr<DIBitmap> in(
                VL_CreateDIB(Size(4, 4), format, nullptr, nullptr, 0, true));
            SysCompAutoPtr<DIBitmap> out(
                VL_CreateDIB(Size(4, 4), format, nullptr, nullptr, 0, true));
            const DIBitmap* inputs[] = { in };
            DIBitmap* outputs[] = { out };
            SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
            ASSERT_EQ(grey.setIOCmdData(data), VLE_SUCCESS);
            EXPECT_EQ(command.setContext(grey), VLE_CONTEXT_REJECTED);
            EXPECT_EQ(command.run(nullptr), VLE_NOT_READY) << "a refused context is not kept";
        }

        // A context of the framework's base carries another command's identifier.
        VLBaseCmdContext foreign;
        EXPECT_EQ(command.setContext(foreign), VLE_CONTEXT_REJECTED);

        OndrixCmdContext good;
        BoundImages images(good, 8, 6);
        EXPECT_EQ(command.setContext(good), VLE_SUCCESS);
        EXPECT_EQ(command.getContext(), &good);
        EXPECT_EQ(command.run(nullptr), VLE_SUCCESS);
        EXPECT_EQ(VLE_SUCCESS, command.cleanup());
        EXPECT_EQ(command.getContext(), nullptr);
        EXPECT_EQ(command.run(nullptr), VLE_NOT_READY) << "cleaned up";
    }

    TEST(OndrixCmdTest, BothCurvesOffLeaveTheOutputUntouched)
    {
        OndrixCmdContext context;
        BoundImages images(context, kW, kH);
        setTestParams(context);
        editParams(context, [](MasterParams& p) {
            p.generator.curve1.enabled = false;
            p.generator.curve2.enabled = false;
        });
        const std::vector<uint8_t> before = pixelBytes(*images.output);
        ScriptedWatch watch;
        EXPECT_EQ(runCommand(context, &watch), VLE_SUCCESS);
        EXPECT_EQ(pixelBytes(*images.output), before);
        EXPECT_TRUE(watch.ranges.empty());
    }

    TEST(OndrixCmdTest, EnabledCurvesAndBalancesChooseTheCurves)
    {
        // Both curves at balance 1 draw curve 2 alone, at balance 0 curve 1 alone: the same
        // picture as with the other curve switched off (whose balances then do not count).
        const std::vector<uint8_t> onlyCurve1
            = renderWith([](MasterParams& p) { p.generator.curve2.enabled = false; });
        const std::vector<uint8_t> onlyCurve2
            = renderWith([](MasterParams& p) { p.generator.curve1.enabled = false; });
        EXPECT_NE(onlyCurve1, onlyCurve2);
        EXPECT_EQ(
            renderWith([](MasterParams& p) { p.generator.balanceX = p.generator.balanceY = 1.0; }),
            onlyCurve2);
        EXPECT_EQ(
            renderWith([](MasterParams& p) { p.generator.balanceX = p.generator.balanceY = 0.0; }),
            onlyCurve1);
        const std::vector<uint8_t> mixed = renderWith([](MasterParams&) {});
        EXPECT_NE(mixed, onlyCurve1);
        EXPECT_NE(mixed, onlyCurve2);
    }

    TEST(OndrixCmdTest, BalancesZeroAndOneTakeXFromCurve1AndYFromCurve2)
    {
        OndrixCmdContext context;
        BoundImages images(context, kW, kH);
        setTestParams(context);
        editParams(context, [](MasterParams& p) {
            p.generator.balanceX = 0.0;
            p.generator.balanceY = 1.0;
        });
        ASSERT_EQ(runCommand(context), VLE_SUCCESS);

        // The mixed sampler with weights (1, 0) and (0, 1) has the bounds of one sine: the
        // single sampler over curve 1's x axis and curve 2's y axis draws the same pixels.
        BoundImages expected(context, kW, kH);
        context.refreshFromParameters();
        DG_RenderingBuffer buffer(kW, kH);
        SamplerTarget target = samplerTarget(&buffer, *expected.input, *expected.output, nullptr);
        ASSERT_TRUE(sampleCurveSurface(axisVectorX(context.curveSignal(0)),
            axisVectorY(context.curveSignal(1)), context.masterParams(), target, nullptr));
        EXPECT_EQ(pixelBytes(*images.output), pixelBytes(*expected.output));
    }

    TEST(OndrixCmdTest, BendingZeroDrawsTheFlatPlane)
    {
        // With bending 0 the curves have no weight: every sampler maps the grid onto the
        // plane (2s - 1, 2t - 1), which spreads the energy evenly over the image, whatever
        // the curves. White on black with no boost shows the coverage itself.
        const auto flat = [](double balanceX, bool curve2, double frequency) {
            return renderWith([=](MasterParams& p) {
                p.generator.bending = 0.0;
                p.generator.balanceX = balanceX;
                p.generator.curve2.enabled = curve2;
                p.generator.curve1.signal.frequencyX = frequency;
                p.rendering.intensity = 1;
                p.rendering.colorizeBackground = true;
                p.rendering.backgroundColor = TRgba<unsigned int>(0, 0, 0, 0);
                p.rendering.curveColor = TRgba<unsigned int>(255, 255, 255, 0);
                p.rendering.colorBoost = 0.0;
            });
        };
        const std::vector<uint8_t> single = flat(0.0, false, 2.2);
        EXPECT_EQ(flat(0.3, true, 2.2), single) << "mixed bent sampler";
        EXPECT_EQ(flat(0.0, false, 7.9), single) << "other curve";

        uint8_t lo = 255;
        uint8_t hi = 0;
        for (int y = 1; y < kH - 1; ++y) {
            for (int x = 1; x < kW - 1; ++x) {
                lo = std::min(lo, single[size_t(y * kW + x) * 3]);
                hi = std::max(hi, single[size_t(y * kW + x) * 3]);
            }
        }
        EXPECT_GT(lo, 0);
        EXPECT_LE(hi - lo, 1);
    }

    TEST(OndrixCmdTest, ReportsRasterisationRowsAndStopsOnCancel)
    {
        OndrixCmdContext context;
        BoundImages images(context, kW, kH);
        setTestParams(context);
        const std::vector<uint8_t> before = pixelBytes(*images.output);

        ScriptedWatch cancelling(5);
        EXPECT_EQ(runCommand(context, &cancelling), VLE_CANCELLED);
        EXPECT_EQ(cancelling.ranges, std::vector<int32_t> { kRowsQ0 });
        EXPECT_EQ(pixelBytes(*images.output), before) << "nothing converted after a cancel";

        // A render without cache converts without the watch: one range only.
        ScriptedWatch watch;
        EXPECT_EQ(runCommand(context, &watch), VLE_SUCCESS);
        EXPECT_EQ(watch.ranges, std::vector<int32_t> { kRowsQ0 });
        EXPECT_EQ(watch.cancels, 0);
        EXPECT_NE(pixelBytes(*images.output), before);
    }

    TEST(OndrixCmdTest, MemoryThatCannotBeHadIsNotACancel)
    {
        struct Case {
            const char* name;
            size_t failFrom; // bytes from which array allocations fail
        };
        constexpr size_t kBufferBytes = size_t(kW) * kH * sizeof(uint32_t);
        const Case cases[] = {
            { "no rendering buffer", kBufferBytes },
            { "a rendering buffer but no point grid", kBufferBytes + 1 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            OndrixCmdContext context;
            BoundImages images(context, kW, kH);
            setTestParams(context);
            const std::vector<uint8_t> before = pixelBytes(*images.output);
            ScriptedWatch watch; // never cancels
            {
                VL::Test::FailingAllocations failing(c.failFrom);
                EXPECT_EQ(runCommand(context, &watch), VLE_ALLOC_ERROR);
                EXPECT_GT(failing.refused(), 0);
            }
            EXPECT_EQ(pixelBytes(*images.output), before) << "nothing drawn";
        }
    }

    // ---- on the command processor's worker ----------------------------------------------

    struct FormatCase {
        const char* name;
        VLE_DIB_MODE mode;
        int depth;
        bool alpha;
        bool trailing;
    };

    /// Logical channel c (0 red, 1 green, 2 blue, 3 alpha) of pixel i, at the 8-bit scale
    /// for 8-bit images and at 0..32768 for 16-bit ones.
    uint32_t channelOf(const std::vector<uint8_t>& bytes, const FormatCase& f, size_t i, int c)
    {
        const int channels = f.alpha ? 4 : 3;
        const int first = f.alpha && !f.trailing ? 1 : 0;
        int index = 0;
        if (c == 3)
            index = f.trailing ? 3 : 0;
        else
            index = first + (f.mode == VLE_DIB_MODE_RGB ? c : 2 - c);
        const size_t at = i * size_t(channels) + size_t(index);
        if (f.depth == 8)
            return bytes[at];
        return uint32_t(bytes[2 * at]) | (uint32_t(bytes[2 * at + 1]) << 8);
    }

    TEST(OndrixCmdProcessorThreadedTest, RendersEveryAcceptedFormatAlike)
    {
        const FormatCase reference { "RGB 8", VLE_DIB_MODE_RGB, 8, false, true };
        const FormatCase cases[] = {
            reference,
            { "RGB 8 with trailing alpha", VLE_DIB_MODE_RGB, 8, true, true },
            { "BGR 8 with leading alpha", VLE_DIB_MODE_BGR, 8, true, false },
            { "BGR 8", VLE_DIB_MODE_BGR, 8, false, true },
            { "RGB 16", VLE_DIB_MODE_RGB, 16, false, true },
            { "BGR 16 with trailing alpha", VLE_DIB_MODE_BGR, 16, true, true },
        };
        CommandFactory factory;
        std::vector<uint8_t> expected;
        for (const FormatCase& f : cases) {
            SCOPED_TRACE(f.name);
            OndrixCmdContext context;
            BoundImages images(context, kW, kH, f.mode, f.depth, f.alpha, f.trailing);
            setTestParams(context);
            // A background colour, so that the source's own scale plays no part.
            editParams(context, [](MasterParams& p) {
                p.rendering.colorizeBackground = true;
                p.rendering.backgroundColor = TRgba<unsigned int>(10, 90, 200, 0);
            });
            RenderListener listener;
            ASSERT_EQ(VL::Test::runOnProcessor(factory, context, listener), VLE_SUCCESS);
            EXPECT_EQ(listener.results, std::vector<VLE_ERROR_CODE> { VLE_SUCCESS });
            const std::vector<uint8_t> bytes = pixelBytes(*images.output);
            if (&f == &cases[0]) {
                expected = bytes;
                continue;
            }
            const int full = f.depth == 8 ? 255 : 32768;
            int worst = 0;
            for (size_t i = 0; i < size_t(kW * kH); ++i) {
                for (int c = 0; c < 3; ++c) {
                    const int want = int(channelOf(expected, reference, i, c));
                    const int got = int(channelOf(bytes, f, i, c));
                    // 16-bit samples to the 8-bit scale, rounded.
                    const int got8 = f.depth == 8 ? got : (got * 255 + 16384) / 32768;
                    worst = std::max(worst, std::abs(got8 - want));
                }
                if (f.alpha) {
                    ASSERT_EQ(channelOf(bytes, f, i, 3), uint32_t(full)) << "pixel " << i;
                }
            }
            EXPECT_LE(worst, f.depth == 8 ? 0 : 1);
        }
    }

    TEST(OndrixCmdProcessorThreadedTest, ReportsProgressCancelAndRefusal)
    {
        CommandFactory factory;
        {
            SCOPED_TRACE("a whole render");
            OndrixCmdContext context;
            BoundImages images(context, kW, kH);
            setTestParams(context);
            RenderListener listener;
            ASSERT_EQ(VL::Test::runOnProcessor(factory, context, listener), VLE_SUCCESS);
            EXPECT_EQ(listener.ranges, std::vector<int32_t> { kRowsQ0 });
            EXPECT_EQ(listener.progress, std::vector<int32_t> { 1 });
            EXPECT_EQ(listener.results, std::vector<VLE_ERROR_CODE> { VLE_SUCCESS });
        }
        {
            SCOPED_TRACE("the listener cancels");
            OndrixCmdContext context;
            BoundImages images(context, kW, kH);
            setTestParams(context);
            const std::vector<uint8_t> before = pixelBytes(*images.output);
            RenderListener listener;
            listener.progressAnswer = false;
            ASSERT_EQ(VL::Test::runOnProcessor(factory, context, listener), VLE_SUCCESS);
            EXPECT_EQ(listener.results, std::vector<VLE_ERROR_CODE> { VLE_CANCELLED });
            EXPECT_EQ(pixelBytes(*images.output), before);
        }
        {
            SCOPED_TRACE("a context the command refuses");
            OndrixCmdContext context;
            BoundImages images(context, kW, kH, VLE_DIB_MODE_RGB, 8, true);
            SysCompAutoPtr<DIBitmap> smaller
                = VL::Test::makeRgbBitmap(kW - 1, kH, VLE_DIB_MODE_RGB, 8, true);
            const DIBitmap* inputs[] = { images.input };
            DIBitmap* outputs[] = { smaller };
            SysCompAutoPtr<IOCmdData> data(VL_CreateIOCmdData(inputs, outputs, 1, 1));
            ASSERT_EQ(context.setIOCmdData(data), VLE_SUCCESS);
            RenderListener listener;
            EXPECT_EQ(VL::Test::runOnProcessor(factory, context, listener), VLE_CONTEXT_REJECTED);
            EXPECT_TRUE(listener.results.empty());
        }
    }

    /// Calls `hook` from the first range the command reports.
    class HookedWatch : public ScriptedWatch {
    public:
        std::function<void()> hook;
        VLE_ERROR_CODE start(int32_t total) override
        {
            if (hook) {
                hook();
                hook = nullptr;
            }
            return ScriptedWatch::start(total);
        }
    };

    TEST(OndrixCmdThreadedTest, SetContextWhileRunningAnswersBusy)
    {
        OndrixCmdContext context;
        BoundImages images(context, kW, kH);
        setTestParams(context);
        OndrixCmd command;
        ASSERT_EQ(command.setContext(context), VLE_SUCCESS);
        VLE_ERROR_CODE concurrent = VLE_SUCCESS;
        HookedWatch watch;
        watch.hook = [&] {
            std::thread other([&] { concurrent = command.setContext(context); });
            other.join();
        };
        EXPECT_EQ(command.run(&watch), VLE_SUCCESS);
        EXPECT_EQ(concurrent, VLE_NOT_READY);
        EXPECT_EQ(command.setContext(context), VLE_SUCCESS) << "free again after the run";
        EXPECT_EQ(VLE_SUCCESS, command.cleanup());
    }

    // ---- runs for a caching context keep their helpers and blocks -------------------------

    /// The kernel ids of the process's threads.
    std::set<std::string> threadIds()
    {
        std::set<std::string> ids;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
            ids.insert(task.path().filename().string());
        return ids;
    }

    /// Whether, within 10 s, exactly `count` of the process's threads are not among `before`
    /// (threads that end leave the kernel's list a moment after their join).
    bool newThreadsSoon(const std::set<std::string>& before, size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::set<std::string> now = threadIds();
            const size_t added = size_t(std::count_if(now.begin(), now.end(),
                [&before](const std::string& id) { return before.count(id) == 0; }));
            if (added == count)
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    /// Binds and runs the command on a new thread, as a processor runs each command on a new
    /// run of its worker, and waits until that thread has left the kernel's list.
    VLE_ERROR_CODE runOnNewThread(OndrixCmd& command, OndrixCmdContext& context)
    {
        VLE_ERROR_CODE result = VLE_NOT_READY;
        pid_t worker = 0;
        std::thread([&] {
            worker = gettid();
            result = command.setContext(context);
            if (result == VLE_SUCCESS)
                result = command.run(nullptr);
        }).join();
        const std::string task = "/proc/self/task/" + std::to_string(worker);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::filesystem::exists(task) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return result;
    }

    TEST(OndrixCmdThreadedTest, CachingRunsKeepTheirHelpersUntilCleanup)
    {
        // A window's previews render again at every change: the helpers of one run serve the
        // next, and none is left once the command is given back, since the module may be
        // unloaded after the host's run.
        const int32_t helpers = renderThreadCount(false) - 1;
        if (helpers < 1)
            GTEST_SKIP() << "one processor: no helpers";
        OndrixCmdContext context;
        BoundImages images(context, kW, kH);
        setTestParams(context);
        // A first run lets a sanitizer start the thread it keeps once any thread has been made.
        ASSERT_EQ(runCommand(context), VLE_SUCCESS);
        const std::set<std::string> before = threadIds();

        context.setCaching(true);
        OndrixCmd command;
        ASSERT_EQ(runOnNewThread(command, context), VLE_SUCCESS);
        ASSERT_TRUE(newThreadsSoon(before, size_t(helpers))) << "one helper per render thread";
        const std::set<std::string> kept = threadIds();
        for (int run = 0; run < 3; ++run) {
            // Quality and colours change: the render rasterises again or only converts.
            editParams(context, [run](MasterParams& p) {
                p.rendering.quality = run % 2;
                p.rendering.colorBoost = 0.1 * run;
            });
            ASSERT_EQ(runOnNewThread(command, context), VLE_SUCCESS);
            EXPECT_TRUE(newThreadsSoon(kept, 0)) << "run " << run << " made helpers";
            const std::set<std::string> now = threadIds();
            EXPECT_TRUE(std::includes(now.begin(), now.end(), kept.begin(), kept.end()))
                << "run " << run << " ended helpers";
        }
        EXPECT_EQ(VLE_SUCCESS, command.cleanup());
        EXPECT_TRUE(newThreadsSoon(before, 0)) << "helpers left after the cleanup";

        // Runs for a context that does not cache keep nothing.
        context.setCaching(false);
        ASSERT_EQ(runOnNewThread(command, context), VLE_SUCCESS);
        EXPECT_TRUE(newThreadsSoon(before, 0)) << "helpers left after a run that keeps none";
        EXPECT_EQ(VLE_SUCCESS, command.cleanup());
    }

    TEST(OndrixCmdThreadedTest, KeptBlocksRenderAsFreshOnes)
    {
        // The grid's and the rasteriser's blocks of one render hold its values when the next
        // takes them: a render after one at another quality (bigger blocks, then smaller, then
        // bigger again) must equal the same render made from fresh blocks.
        constexpr int kWide = 160;
        constexpr int kHigh = 120;
        OndrixCmdContext context;
        BoundImages images(context, kWide, kHigh);
        setTestParams(context);
        context.setCaching(true);
        OndrixCmd command;
        for (const int32_t quality : { 3, 1, 4, 0, 1, 2 }) {
            SCOPED_TRACE(quality);
            const auto change = [quality](MasterParams& p) {
                p.rendering.quality = quality;
                p.rendering.intensity = 40 + 5 * quality;
            };
            editParams(context, change);
            ASSERT_EQ(runOnNewThread(command, context), VLE_SUCCESS);

            OndrixCmdContext fresh;
            BoundImages freshImages(fresh, kWide, kHigh);
            setTestParams(fresh);
            editParams(fresh, change);
            ASSERT_EQ(runCommand(fresh), VLE_SUCCESS);
            EXPECT_EQ(pixelBytes(*images.output), pixelBytes(*freshImages.output));
        }
        EXPECT_EQ(VLE_SUCCESS, command.cleanup());
    }

    /// Whether a run of a worker thread started at `priority` renders a preview.
    bool previewAt(VLE_THREAD_PRIORITY priority)
    {
        class Ask : public ThreadContext {
        public:
            VLE_SYS_COMPONENT id() const override { return VLC_THREAD_CONTEXT; }
            VLE_ERROR_CODE run(ProgressWatch*) override
            {
                preview = rendersPreview();
                return VLE_SUCCESS;
            }
            bool preview = false;
        } ask;
        Qt_VLThread worker;
        worker.setThreadContext(ask);
        worker.start(priority, nullptr);
        EXPECT_TRUE(worker.wait());
        return ask.preview;
    }

    TEST(OndrixCmdTest, RunsBelowNormalPriorityArePreviews)
    {
        // Previews run below normal priority and leave a processor to the window; final
        // renders (normal priority, or a host's own thread) take every processor.
        struct Case {
            const char* name;
            VLE_THREAD_PRIORITY priority;
            bool preview;
        };
        const Case cases[] = {
            { "low", VLT_PRIORITY_LOW, true },
            { "idle", VLT_PRIORITY_IDLE, true },
            { "normal", VLT_PRIORITY_NORMAL, false },
            { "inherited", VLT_PRIORITY_INHERIT, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(previewAt(c.priority), c.preview);
        }
        EXPECT_FALSE(rendersPreview()) << "the calling thread renders as a final render";
    }

} // namespace
} // namespace VL
