// The execution manager as the preview sees it, offscreen, in a Release build.
//
// 1. Settings change to first area: the time from a settings change handed to the manager
//    (what the main window's `submitAndExecute` does: launch with the window as listener) to the
//    first area the window's queued `updateDibArea` receives on the GUI thread. The product's
//    default preset at 1, 12 and 24 Mpx, 8 and 16 bits: expected the 50 ms launch delay plus one
//    whole-image render (the product's context works on whole images). The settings panel's own
//    500 ms update delay comes before this and is not part of it. A part-capable command (the
//    built-in "Negative" context) at 12 and 24 Mpx: the delay plus the visible area (1280 x 800).
// 2. GUI stall: a 10 ms probe timer records the longest gap between its ticks while previews
//    render during a slider drag (a settings change every 30 ms), pans and zooms (a view change
//    every 30 ms), an `abortCommand` and a `setProgressMode`. Goal: within one frame (16 ms). The
//    longest `launch` call (which cancels and waits for a running render), the `abortCommand`
//    wait (goal under 100 ms) and the `setProgressMode` wait are reported apart.
// 3. Strips of the part-capable command: their durations against the 500 ms they are sized
//    for, and all pieces together against one whole-image render.
//
// Timings on a machine shared with other work are noisy: repeat and compare.

#include "CmdExecutionManager.h"

#include "AbstractDibViewer.h"
#include "DIBitmap.h"
#include "GuiStallProbe.h"
#include "OndrixApp.h"
#include "OndrixCmdContext.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "TBaseFactory.h"
#include "VLBaseCommand.h"
#include "VLCmdNegativeContext.h"
#include "VLCreate.h"

#include <QApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace VL;
using Bench::Clock;
using Bench::msBetween;
using Bench::StallProbe;

/// Runs the event loop until `done` answers true or `timeoutMs` pass; false on the timeout.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    return Bench::runEventsUntil(done, timeoutMs, 2);
}

/// The window's part: hears the manager's callbacks on the worker and hands each area to the
/// GUI thread queued, as the main window hands them to its views.
class PreviewWindow : public QObject, public EventListener {
public:
    bool onStart(ProgressWatch*) override { return true; }
    bool onRange(int32_t) override { return true; }
    bool onProgress(int32_t) override { return true; }
    bool onArea(const Rect&) override
    {
        // Areas of an earlier request that arrive late are dropped.
        const int request = generation.load();
        QMetaObject::invokeMethod(
            this,
            [this, request] {
                if (request == generation.load())
                    updateDibArea();
            },
            Qt::QueuedConnection);
        return true;
    }
    void onFinish(VLE_ERROR_CODE result, uint32_t elapsedMs) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finishes.push_back({ result, elapsedMs });
    }

    void updateDibArea()
    {
        if (!firstArea)
            firstArea = Clock::now();
        ++areas;
    }
    struct Finish {
        VLE_ERROR_CODE result;
        uint32_t elapsedMs;
    };
    std::vector<Finish> finishes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finishes;
    }
    /// Starts a new request: forgets the areas and finishes heard so far.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finishes.clear();
        firstArea.reset();
        areas = 0;
        ++generation;
    }

    std::atomic<int> generation { 0 };
    std::optional<Clock::time_point> firstArea;
    int areas = 0;

private:
    mutable std::mutex m_mutex;
    std::vector<Finish> m_finishes;
};

class View : public AbstractDibViewer {
public:
    QRectF viewedArea() const override { return area; }
    QRectF area;
};

/// Inverts every colour channel: a command that works on any part of an image.
class NegativeCmd : public VLBaseCommand {
public:
    uint32_t getCmdID() const override { return s_id; }
    VLE_ERROR_CODE runPixel_RGB08(const Pixel& in, Pixel& out) override
    {
        return invert(in, out, 255u);
    }
    VLE_ERROR_CODE runPixel_RGB16(const Pixel& in, Pixel& out) override
    {
        return invert(in, out, 32768u);
    }
    static inline const uint32_t s_id = VLCmdNegativeContext().getCmdID();

private:
    static VLE_ERROR_CODE invert(const Pixel& in, Pixel& out, unsigned int full)
    {
        unsigned int r = 0, g = 0, b = 0;
        if (const VLE_ERROR_CODE code
            = in.get3Values(r, g, b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE))
            return code;
        return out.set3Values(full - r, full - g, full - b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
    }
};

using NegativeFactory = TBaseFactory<NegativeCmd, VLC_DIB_COMMAND, 1, 0>;

/// The product's application object, made by `main`.
OndrixApp* g_product = nullptr;

OndrixApp& productApp() { return *g_product; }

/// Sides of about `megapixels` at 3:2.
QSize imageSize(int megapixels)
{
    switch (megapixels) {
    case 1:
        return QSize(1224, 816);
    case 12:
        return QSize(4242, 2828);
    default:
        return QSize(6000, 4000);
    }
}

/// A view of 1280 x 800 (less where the image is smaller) in the middle of the image.
QRectF middleView(QSize size)
{
    const int width = std::min(1280, size.width());
    const int height = std::min(800, size.height());
    return QRectF((size.width() - width) / 2, (size.height() - height) / 2, width, height);
}

SysCompAutoPtr<DIBitmap> makeRgb(QSize size, int depth)
{
    SysCompAutoPtr<PixelFormat> format(
        VL_CreatePixelFormat(VLE_DIB_MODE_RGB, uint8_t(depth), false, false, true));
    SysCompAutoPtr<DIBitmap> dib(
        VL_CreateDIB(Size(size.width(), size.height()), format, nullptr, nullptr, 0, true));
    const int bytes = size.width() * 3 * depth / 8;
    for (int y = 0; y < size.height(); ++y) {
        uint8_t* row = dib->pixelAddress(y, 0);
        for (int i = 0; i < bytes; ++i)
            row[i] = uint8_t((i * 7 + y * 13) % 251);
    }
    return dib;
}

/// A manager bound to a source and a destination of one size, with a window and a view in the
/// middle.
struct Preview {
    Preview(bool product, QSize size, int depth)
        : source(makeRgb(size, depth))
        , destination(VL_CloneDIB(*source, true))
        , bounds(QPoint(0, 0), size)
    {
        if (product)
            manager = std::make_unique<CmdExecutionManager>(
                productApp().createCommandFactory(), productApp().createCmdContext());
        else
            manager = std::make_unique<CmdExecutionManager>(
                new NegativeFactory, new VLCmdNegativeContext);
        view.area = middleView(size);
        ok = manager->setImages(source, destination, nullptr);
    }
    ~Preview()
    {
        manager->abortCommand();
        manager.reset();
    }

    /// A settings change as the main window hands it on: for the product a new scale, for the
    /// parameterless command a forced launch.
    bool changeSettings(bool product)
    {
        if (product) {
            flip = !flip;
            manager->getSettings()
                ->getChild("Rendering", 0)
                ->getParameter("Scale")
                ->setValue(flip ? 0.7 : 0.8);
        }
        return manager->launch(&window, &view, !product);
    }
    /// Running is set only once the worker starts: wait for a finish after each launch.
    bool waitForFinishes(size_t count)
    {
        return runEventsUntil([&] { return window.finishes().size() >= count; });
    }

    SysCompAutoPtr<DIBitmap> source;
    SysCompAutoPtr<DIBitmap> destination;
    QRect bounds;
    PreviewWindow window;
    View view;
    std::unique_ptr<CmdExecutionManager> manager;
    bool ok = false;
    bool flip = false;
};

// ---- 1. Settings change to the first area painted

void BM_SettingsChangeToFirstArea(benchmark::State& state)
{
    const bool product = state.range(0) != 0;
    const QSize size = imageSize(int(state.range(1)));
    const int depth = int(state.range(2));
    Preview preview(product, size, depth);
    if (!preview.ok) {
        state.SkipWithError("the images could not be bound");
        return;
    }
    // A first render, untimed, so that each timed one starts from a rendered preview.
    preview.changeSettings(product);
    if (!preview.waitForFinishes(1)
        || !runEventsUntil([&] { return !preview.manager->isRunning(); })) {
        state.SkipWithError("the first render did not finish");
        return;
    }
    double renderMs = 0.0;
    for (auto _ : state) {
        preview.window.clear();
        const Clock::time_point asked = Clock::now();
        preview.changeSettings(product);
        if (!runEventsUntil([&] { return preview.window.firstArea.has_value(); })) {
            state.SkipWithError("no area arrived");
            return;
        }
        state.SetIterationTime(msBetween(asked, *preview.window.firstArea) / 1000.0);
        // Untimed: the rest of the render, strips included.
        state.PauseTiming();
        if (!preview.waitForFinishes(1)
            || !runEventsUntil([&] { return !preview.manager->isRunning(); })) {
            state.SkipWithError("the render did not finish");
            return;
        }
        renderMs = preview.window.finishes().front().elapsedMs;
        state.ResumeTiming();
    }
    state.counters["first_piece_ms"] = renderMs;
    state.counters["launch_delay_ms"] = CmdExecutionManager::kDefaultLaunchDelay;
    state.counters["megapixels"] = double(size.width()) * size.height() / 1e6;
}

BENCHMARK(BM_SettingsChangeToFirstArea)
    ->ArgNames({ "product", "Mpx", "bits" })
    ->Args({ 1, 1, 8 })
    ->Args({ 1, 1, 16 })
    ->Args({ 1, 12, 8 })
    ->Args({ 1, 12, 16 })
    ->Args({ 1, 24, 8 })
    ->Args({ 1, 24, 16 })
    ->Args({ 0, 12, 8 })
    ->Args({ 0, 24, 8 })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- 2. Longest stall of the GUI event loop

/// Runs the event loop for `ms`, calling `step` every 30 ms.
void every30ms(int ms, const std::function<void(int)>& step)
{
    int count = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { step(count++); });
    timer.start(30);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    runEventsUntil([&] { return Clock::now() >= end; });
}

void BM_GuiStall(benchmark::State& state)
{
    const bool product = state.range(0) != 0;
    const QSize size = imageSize(int(state.range(1)));
    Preview preview(product, size, 8);
    if (!preview.ok) {
        state.SkipWithError("the images could not be bound");
        return;
    }
    double longestLaunch = 0.0, abortMs = 0.0, progressModeMs = 0.0;
    double longest = 0.0, outside = 0.0, cpu = 0.0;
    for (auto _ : state) {
        StallProbe probe("gui");
        const Clock::time_point start = Clock::now();
        // A slider drag: a settings change every 30 ms.
        every30ms(1500, [&](int) {
            longestLaunch
                = std::max(longestLaunch, probe.timeExcluded([&] { preview.changeSettings(product); }));
        });
        // Pans and zooms: a view change every 30 ms.
        const QRectF home = preview.view.area;
        every30ms(1500, [&](int i) {
            const double zoom = 1.0 + 0.05 * (i % 10);
            const double dx = 40.0 * (i % 7) - 120.0;
            preview.view.area = QRectF(home.center().x() + dx - home.width() * zoom / 2,
                home.center().y() - home.height() * zoom / 2, home.width() * zoom,
                home.height() * zoom);
            longestLaunch = std::max(longestLaunch, probe.timeExcluded([&] {
                preview.manager->launch(&preview.window, &preview.view, false);
            }));
        });
        // A render cancelled while it runs.
        preview.changeSettings(product);
        every30ms(150, [](int) {});
        abortMs = probe.timeExcluded([&] { preview.manager->abortCommand(); });
        // The progress mode switched while a render runs.
        preview.changeSettings(product);
        every30ms(150, [](int) {});
        progressModeMs = probe.timeExcluded(
            [&] { preview.manager->setProgressMode(true, QStringLiteral("Processing...")); });
        preview.manager->setProgressMode(false, QStringLiteral("Processing..."));
        every30ms(100, [](int) {});
        state.SetIterationTime(msBetween(start, Clock::now()) / 1000.0);
        longest = probe.longest();
        outside = probe.longestNet();
        cpu = probe.longestCpu();
    }
    state.counters["stall_max_ms"] = longest;
    state.counters["stall_outside_waits_ms"] = outside;
    state.counters["stall_cpu_ms"] = cpu;
    state.counters["launch_max_ms"] = longestLaunch;
    state.counters["abort_wait_ms"] = abortMs;
    state.counters["progress_mode_wait_ms"] = progressModeMs;
}

BENCHMARK(BM_GuiStall)
    ->ArgNames({ "product", "Mpx" })
    ->Args({ 1, 1 })
    ->Args({ 1, 12 })
    ->Args({ 0, 12 })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- 3. Strips against 500 ms, and all pieces against one whole-image render

void BM_Strips(benchmark::State& state)
{
    const QSize size = imageSize(int(state.range(0)));
    Preview preview(false, size, 8);
    if (!preview.ok) {
        state.SkipWithError("the images could not be bound");
        return;
    }
    double piecesMs = 0.0, wholeMs = 0.0;
    std::vector<uint32_t> strips;
    for (auto _ : state) {
        // All pieces: from the launch until the whole destination is valid.
        preview.window.clear();
        preview.view.area = middleView(size);
        Clock::time_point start = Clock::now();
        preview.changeSettings(false);
        if (!runEventsUntil([&] {
                return !preview.manager->isRunning()
                    && preview.manager->validArea() == preview.bounds;
            })) {
            state.SkipWithError("the strips did not run dry");
            return;
        }
        piecesMs = msBetween(start, Clock::now()) - CmdExecutionManager::kDefaultLaunchDelay;
        const std::vector<PreviewWindow::Finish> finishes = preview.window.finishes();
        strips.clear();
        for (size_t i = 1; i < finishes.size(); ++i)
            strips.push_back(finishes[i].elapsedMs);

        // One whole-image render: the view shows all of it.
        preview.window.clear();
        preview.view.area = QRectF(0, 0, size.width(), size.height());
        start = Clock::now();
        preview.changeSettings(false);
        if (!preview.waitForFinishes(1)
            || !runEventsUntil([&] { return !preview.manager->isRunning(); })) {
            state.SkipWithError("the whole render did not finish");
            return;
        }
        wholeMs = msBetween(start, Clock::now()) - CmdExecutionManager::kDefaultLaunchDelay;
        state.SetIterationTime(piecesMs / 1000.0);
    }
    if (strips.empty()) {
        state.SkipWithError("no strips");
        return;
    }
    std::sort(strips.begin(), strips.end());
    double sum = 0.0;
    for (uint32_t ms : strips)
        sum += ms;
    state.counters["strips"] = double(strips.size());
    state.counters["strip_min_ms"] = strips.front();
    state.counters["strip_median_ms"] = strips[strips.size() / 2];
    state.counters["strip_max_ms"] = strips.back();
    state.counters["strip_mean_ms"] = sum / double(strips.size());
    state.counters["all_pieces_ms"] = piecesMs;
    state.counters["whole_render_ms"] = wholeMs;
    state.counters["pieces_vs_whole"] = piecesMs / wholeMs;
}

BENCHMARK(BM_Strips)->ArgNames({ "Mpx" })->Arg(12)->Arg(24)->Iterations(2)->UseManualTime()->Unit(
    benchmark::kMillisecond);

} // namespace

// The QApplication and the product's application object live in `main`, so that both are gone
// before the program's static objects are destroyed.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Bench::TimedApplication application(argc, argv);
    OndrixApp product;
    g_product = &product;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_product = nullptr;
    return 0;
}
