// The product's window as a user meets it: the stand-in host runs the built library in process
// and opens the window over a document of the built-in canvas's size; a timer drives it.
//
// 1. Opening: the time from the filter's menu call to the window's first show (Start reads
//    the document, the window is built), and from there to the first preview painted in the
//    main view and to the first pictures of the panel previews (the two curve previews of the
//    generator panel and the working-area preview).
// 2. A slider change: curve 1's frequency slider moves; the time to the updated curve preview
//    and working-area preview (fed from the widgets at once) and to the updated main view
//    (after the panel's 500 ms update delay, which is part of what the user sees).
// In both, a 10 ms probe timer records the longest gap between its ticks on the GUI thread
// from the window's first show on (goal: within one frame, 16 ms); the benchmark's own looks at
// the widgets are left out of it. The window's construction before its first show
// (open_to_shown_ms) and its first paint (first_paint_ms: the gap that holds the window's first
// expose, however late the display sends it) are reported apart. The stalls' GUI-thread CPU
// time (stall_*_cpu_ms: the most CPU time spent in one gap) leaves out what the gap's wall time
// also holds: waits for the display server and for a CPU on a loaded machine. The most time
// the GUI thread waited for a CPU in one gap is stall_*_cpu_wait_ms.
// VL_BENCH_STALL_LOG=<ms> prints each longer gap with what ran in it (bench/support).
// 3. The cost of one paint of the whole window (1280 x 800 document): as a change of the
//    window's activation asks for it (the palette's groups differ, so every widget paints
//    again), and as `repaint()` (cpu_ms: the GUI thread's CPU time per paint).
//    VL_BENCH_PAINT_PROFILE=1 prints the paint events by widget class.
// 4. What a slider change repaints: the area and the paint events, by widget class with
//    VL_BENCH_PAINT_PROFILE=1.
//
// Timings on a machine shared with other work are noisy: repeat and compare. Run it on the
// X server (xvfb-run with QT_QPA_PLATFORM=xcb) or offscreen.

#include "GuiStallProbe.h"
#include "OXHost.h"
#include "PluginTestDocuments.h"
#include "ProductWindowDriver.h"
#include "TestPaths.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using VL::Bench::Clock;
using VL::Bench::msBetween;
using VL::Bench::StallProbe;

using VL::Bench::childInheriting;

using VL::Bench::runEventsUntil;

/// When a watched widget's picture changes: the first paint after a mark whose grab differs
/// from the picture at the mark.
class PictureWatch : public QObject {
public:
    PictureWatch(QWidget* widget, StallProbe& probe)
        : m_widget(widget)
        , m_probe(probe)
    {
        widget->installEventFilter(this);
    }
    void mark()
    {
        m_before = grab();
        m_changed.reset();
    }
    std::optional<Clock::time_point> changed() const { return m_changed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == m_widget && !m_changed && !m_grabbing) {
            const Clock::time_point painted = Clock::now();
            // After the paint: grab what it drew.
            QTimer::singleShot(0, this, [this, painted] {
                if (m_changed || m_widget.isNull())
                    return;
                if (grab() != m_before)
                    m_changed = painted;
            });
        }
        return false;
    }

private:
    /// A grab paints the widget again: those paints are not watched.
    QImage grab()
    {
        m_grabbing = true;
        const QImage picture = m_probe.exclude([&] { return m_widget->grab().toImage(); });
        m_grabbing = false;
        return picture;
    }

    QPointer<QWidget> m_widget;
    StallProbe& m_probe;
    bool m_grabbing = false;
    QImage m_before;
    std::optional<Clock::time_point> m_changed;
};

/// What one run of the window measured, in milliseconds.
struct WindowTimes {
    double openToShown = 0;
    double shownToMainView = 0;
    double shownToPanelPreviews = 0;
    double sliderToPanelPreviews = 0;
    double sliderToMainView = 0;
    double firstPaint = 0;
    double openingStall = 0;
    double sliderStall = 0;
    double openingStallCpu = 0;
    double sliderStallCpu = 0;
    double openingRunWait = 0;
    double sliderRunWait = 0;
    std::string error;
};

bool driveWindow(QSize size, Clock::time_point& opened, const std::function<void(QWidget*)>& drive)
{
    return VL::Bench::driveWindow(greyCanvas(size.width(), size.height()), opened, drive);
}

/// Opens the window over a document of `size`, measures, and cancels it.
WindowTimes measureWindow(QSize size)
{
    WindowTimes times;
    Clock::time_point opened;
    const bool driven = driveWindow(size, opened, [&](QWidget* window) {
        const Clock::time_point shown = Clock::now();
        times.openToShown = msBetween(opened, shown);
        auto fail = [&](const char* what) {
            times.error = what;
            QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
        };

        StallProbe opening("opening");
        // On a display the window is exposed, and so first painted, some time after its show:
        // the gap that holds the first paint is the probe's first.
        struct FirstExpose : QObject {
            StallProbe* probe = nullptr;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Expose && probe != nullptr) {
                    probe->markFirst();
                    probe = nullptr;
                }
                return false;
            }
        } firstExpose;
        if (QWindow* handle = window->windowHandle(); handle && !handle->isExposed()) {
            firstExpose.probe = &opening;
            handle->installEventFilter(&firstExpose);
        }
        QWidget* view = childInheriting(window, "VL::VLDibView");
        QWidget* curve1 = window->findChild<QWidget*>(QStringLiteral("curve1"));
        QWidget* preview1 = childInheriting(window, "VL::OndrixPreview", "preview1");
        QWidget* preview2 = childInheriting(window, "VL::OndrixPreview", "preview2");
        QWidget* area = childInheriting(window, "VL::Controls_OX_Grid");
        QWidget* areaPreview = area ? childInheriting(area, "VL::OndrixPreview") : nullptr;
        QWidget* frequency
            = curve1 ? curve1->findChild<QWidget*>(QStringLiteral("frequencyX")) : nullptr;
        auto* slider = frequency ? frequency->findChild<QAbstractSlider*>() : nullptr;
        if (!view || !preview1 || !preview2 || !areaPreview || !slider)
            return fail("a part of the window is missing");
        QWidget* viewport = view->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
        if (viewport == nullptr)
            viewport = view;
        QSignalSpy areas(window, SIGNAL(dibAreaUpdated(QRect, bool)));

        // The main view: the first paint once an area of the processed document arrived.
        std::optional<Clock::time_point> viewUpdated;
        qsizetype areasAtMark = 0;
        struct ViewPaints : QObject {
            std::function<void()> painted;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    painted();
                return false;
            }
        } viewPaints;
        viewPaints.painted = [&] {
            if (!viewUpdated && areas.size() > areasAtMark)
                viewUpdated = Clock::now();
        };
        viewport->installEventFilter(&viewPaints);

        PictureWatch p1(preview1, opening), p2(preview2, opening), pa(areaPreview, opening);
        // At the first show the previews hold nothing yet: any picture is the first.
        for (PictureWatch* w : { &p1, &p2, &pa })
            w->mark();
        if (!runEventsUntil(
                [&] { return viewUpdated && p1.changed() && p2.changed() && pa.changed(); }))
            return fail("the first previews did not come");
        times.shownToMainView = msBetween(shown, *viewUpdated);
        times.shownToPanelPreviews
            = msBetween(shown, std::max({ *p1.changed(), *p2.changed(), *pa.changed() }));
        // Let the opening's own write-back and render pass.
        runEventsUntil([] { return false; }, 1500);
        opening.stop();
        times.firstPaint = opening.first();
        times.openingStall = opening.longestNetAfterFirst();
        times.openingStallCpu = opening.longestCpuAfterFirst();
        times.openingRunWait = opening.longestRunWaitAfterFirst();
        if (QWindow* handle = window->windowHandle())
            handle->removeEventFilter(&firstExpose);

        StallProbe changing("slider");
        PictureWatch c1(preview1, changing), ca(areaPreview, changing);
        c1.mark();
        ca.mark();
        areasAtMark = areas.size();
        viewUpdated.reset();
        const Clock::time_point moved = Clock::now();
        slider->setValue(slider->value() + (slider->maximum() - slider->minimum()) / 10);
        if (!runEventsUntil([&] { return viewUpdated && c1.changed() && ca.changed(); }))
            return fail("the slider change did not reach the previews");
        times.sliderToPanelPreviews = msBetween(moved, std::max(*c1.changed(), *ca.changed()));
        times.sliderToMainView = msBetween(moved, *viewUpdated);
        runEventsUntil([] { return false; }, 300);
        times.sliderStall = changing.longestNet();
        times.sliderStallCpu = changing.longestCpu();
        times.sliderRunWait = changing.longestRunWait();
        viewport->removeEventFilter(&viewPaints);
        QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
    });
    if (!driven)
        times.error = "no window";
    return times;
}

/// Opens the window over a document of `size`, waits for its first preview and runs `measure`
/// with the window on the GUI thread; then cancels it. False when the window did not come.
bool withOpenWindow(QSize size, const std::function<void(QWidget*)>& measure)
{
    Clock::time_point opened;
    return driveWindow(size, opened, [&](QWidget* window) {
        QSignalSpy areas(window, SIGNAL(dibAreaUpdated(QRect, bool)));
        runEventsUntil([&] { return !areas.isEmpty(); });
        // Let the opening's write-back, render and fades pass.
        runEventsUntil([] { return false; }, 1500);
        measure(window);
        QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
    });
}

/// Prints the paint events of `app`'s profile by widget class, per one of `paints` paints.
void printPaintProfile(const VL::Bench::TimedApplication& app, int paints)
{
    std::vector<std::pair<std::string, VL::Bench::TimedApplication::ClassPaints>> rows(
        app.paintProfile().begin(), app.paintProfile().end());
    std::sort(rows.begin(), rows.end(),
        [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
    VL::Bench::TimedApplication::ClassPaints sum;
    for (const auto& [name, row] : rows) {
        sum.ms += row.ms;
        sum.count += row.count;
        sum.kpx += row.kpx;
        std::fprintf(stderr, "%8.3f ms %6.1f paints %8.1f kpx  %s\n", row.ms / paints,
            double(row.count) / paints, row.kpx / paints, name.c_str());
    }
    std::fprintf(stderr, "%8.3f ms %6.1f paints %8.1f kpx  in paint events per window paint\n",
        sum.ms / paints, double(sum.count) / paints, sum.kpx / paints);
}

/// One paint of the whole window in its backing store and on the display, as the window
/// activation asks for (every widget painted again): wall and GUI-thread CPU time. `activate`:
/// the window is deactivated and activated again, and the paint it asks for is timed with the
/// activation; else `repaint()` is timed. VL_BENCH_PAINT_PROFILE=1 prints the paint events' time
/// by widget class.
void fullWindowPaint(benchmark::State& state, bool activate)
{
    double cpuMs = 0;
    int paints = 0;
    const bool opened = withOpenWindow(QSize(1280, 800), [&](QWidget* window) {
        auto* app = VL::Bench::TimedApplication::instance();
        const bool profile = app != nullptr && qEnvironmentVariableIsSet("VL_BENCH_PAINT_PROFILE");
        auto flushPaints
            = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
        for (auto _ : state) {
            if (activate) {
                QApplication::setActiveWindow(nullptr);
                flushPaints();
            }
            if (profile)
                app->setPaintProfiling(true, paints == 0);
            const double cpuStart = VL::Bench::threadCpuMs();
            const Clock::time_point start = Clock::now();
            if (activate) {
                QApplication::setActiveWindow(window);
                flushPaints();
            } else {
                window->repaint();
            }
            state.SetIterationTime(msBetween(start, Clock::now()) / 1000.0);
            cpuMs += VL::Bench::threadCpuMs() - cpuStart;
            ++paints;
            if (profile)
                app->setPaintProfiling(false, false);
        }
        if (profile)
            printPaintProfile(*app, paints);
    });
    if (!opened) {
        state.SkipWithError("no window");
        return;
    }
    state.counters["cpu_ms"] = paints > 0 ? cpuMs / paints : 0.0;
}

void BM_FullWindowPaint(benchmark::State& state) { fullWindowPaint(state, false); }
void BM_WindowActivation(benchmark::State& state) { fullWindowPaint(state, true); }

BENCHMARK(BM_WindowActivation)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWindowPaint)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

/// What one slider change repaints: curve 1's frequency slider moves, back and forth, and the
/// paints until the panel previews and the main view have taken it are added up by widget class
/// (painted area and paint events; VL_BENCH_PAINT_PROFILE=1 prints them). Only the slider's row,
/// its value field and the previews should paint, not the whole window.
void BM_SliderChangePaint(benchmark::State& state)
{
    double kpx = 0;
    double paints = 0;
    int changes = 0;
    const bool opened = withOpenWindow(QSize(1280, 800), [&](QWidget* window) {
        auto* app = VL::Bench::TimedApplication::instance();
        QWidget* curve1 = window->findChild<QWidget*>(QStringLiteral("curve1"));
        QWidget* frequency
            = curve1 ? curve1->findChild<QWidget*>(QStringLiteral("frequencyX")) : nullptr;
        auto* slider = frequency ? frequency->findChild<QAbstractSlider*>() : nullptr;
        if (app == nullptr || slider == nullptr)
            return;
        QSignalSpy areas(window, SIGNAL(dibAreaUpdated(QRect, bool)));
        const int step = (slider->maximum() - slider->minimum()) / 10;
        for (auto _ : state) {
            app->setPaintProfiling(true, changes == 0);
            const qsizetype areasBefore = areas.size();
            const Clock::time_point start = Clock::now();
            slider->setValue(slider->value() + (changes % 2 == 0 ? step : -step));
            // The main view follows after the panel's update delay; the fades end within it.
            runEventsUntil([&] { return areas.size() > areasBefore; });
            runEventsUntil([] { return false; }, 300);
            state.SetIterationTime(msBetween(start, Clock::now()) / 1000.0);
            app->setPaintProfiling(false, false);
            ++changes;
        }
        for (const auto& [name, row] : app->paintProfile()) {
            kpx += row.kpx;
            paints += row.count;
        }
        if (qEnvironmentVariableIsSet("VL_BENCH_PAINT_PROFILE"))
            printPaintProfile(*app, changes);
    });
    if (!opened || changes == 0) {
        state.SkipWithError("no window or no slider");
        return;
    }
    state.counters["painted_kpx"] = kpx / changes;
    state.counters["paint_events"] = paints / changes;
}

BENCHMARK(BM_SliderChangePaint)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProductWindow(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    WindowTimes worst;
    WindowTimes last;
    for (auto _ : state) {
        last = measureWindow(size);
        if (!last.error.empty()) {
            state.SkipWithError(last.error.c_str());
            return;
        }
        state.SetIterationTime(last.shownToMainView / 1000.0);
        worst.firstPaint = std::max(worst.firstPaint, last.firstPaint);
        worst.openingStall = std::max(worst.openingStall, last.openingStall);
        worst.sliderStall = std::max(worst.sliderStall, last.sliderStall);
        worst.openingStallCpu = std::max(worst.openingStallCpu, last.openingStallCpu);
        worst.sliderStallCpu = std::max(worst.sliderStallCpu, last.sliderStallCpu);
        worst.openingRunWait = std::max(worst.openingRunWait, last.openingRunWait);
        worst.sliderRunWait = std::max(worst.sliderRunWait, last.sliderRunWait);
    }
    state.counters["open_to_shown_ms"] = last.openToShown;
    state.counters["shown_to_view_ms"] = last.shownToMainView;
    state.counters["shown_to_panel_previews_ms"] = last.shownToPanelPreviews;
    state.counters["slider_to_panel_previews_ms"] = last.sliderToPanelPreviews;
    state.counters["slider_to_view_ms"] = last.sliderToMainView;
    state.counters["first_paint_ms"] = worst.firstPaint;
    state.counters["stall_opening_max_ms"] = worst.openingStall;
    state.counters["stall_slider_max_ms"] = worst.sliderStall;
    state.counters["stall_opening_cpu_ms"] = worst.openingStallCpu;
    state.counters["stall_slider_cpu_ms"] = worst.sliderStallCpu;
    state.counters["stall_opening_cpu_wait_ms"] = worst.openingRunWait;
    state.counters["stall_slider_cpu_wait_ms"] = worst.sliderRunWait;
}

BENCHMARK(BM_ProductWindow)
    ->ArgNames({ "w", "h" })
    ->Args({ 1280, 800 })
    ->Args({ 4000, 2500 })
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// The QApplication and the host live in `main`; the library keeps its settings in the per-user
// store, so run it with a scratch home (bench/product/OndrixUI/product_window.sh does).
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    VL::Bench::TimedApplication application(argc, argv);
    OXHost host;
    std::string error;
    // VL_BENCH_PLUGIN names another build's library, measured by the same benchmarks.
    const QByteArray other = qgetenv("VL_BENCH_PLUGIN");
    const std::string plugin = other.isEmpty() ? std::string(OX_PLUGIN_PATH) : other.toStdString();
    std::fprintf(stderr, "library: %s\n", plugin.c_str());
    if (!host.loadPlugin(plugin, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    VL::Bench::productHost() = &host;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VL::Bench::productHost() = nullptr;
    return 0;
}
