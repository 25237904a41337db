// The product window against the render it stands beside, as a user waits for it:
//
// 1. Opening versus rendering (1600 x 1000): the time from the host's menu call to the window
//    shown and painted (open_ms: the first paint pass of the window done), beside a full render
//    of the same canvas without the window (render_ms: the host's Start with no dialog), both
//    in this run; open_over_render is their ratio (goal: at most 1). The first of each in the
//    process (open_first_ms, render_first_ms) carries the library's one-time work; the others
//    are medians.
// 2. Preset to preview: a click on a card of the presets strip, alternately two presets, to the
//    main view showing its final picture (the first paint from which the view's picture stays
//    what it is once the render is over). click_to_render_ms: to the start of the render that
//    picture came from (the click's own handling, and whatever wait comes before the render);
//    render_to_view_ms: that render of the visible area, to the paint; renders: the renders
//    started from the click until the update delay and a margin have passed (1 when no render
//    is thrown away or repeated by a late write-back of the panels). excess_ms: what the click
//    took beyond the update delay plus that one render (goal: a frame or two).
// 3. A big document: a window session over a 6000 x 4000 16-bit CMYK document, cancelled after
//    its first preview or confirmed with OK: the process's peak resident memory from just
//    before the document was made (peak_MB, of 10^6 bytes; goal: at most limit_MB, three times
//    the document's bytes plus 150 MB) and the time to the window shown and painted beside the
//    same for a 1600 x 1000 canvas (open_ratio; goal: at most 2).
// Every benchmark reports the machine's one-minute load before and after it (load_before,
// load_after) and its processors: the figures of a loaded machine are not comparable.

#include "GuiStallProbe.h"
#include "OXHost.h"
#include "PluginTestDocuments.h"
#include "ProcessCounters.h"
#include "ProductWindowDriver.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using VL::Bench::childInheriting;
using VL::Bench::Clock;
using VL::Bench::msBetween;

/// The product's update delay of its settings panels, in milliseconds.
constexpr double kUpdateDelayMs = 500;

using VL::Bench::runEventsUntil;

void idle(int ms)
{
    runEventsUntil([] { return false; }, ms);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// The load and the processors beside the figures; call `begin` before and `end` after.
struct LoadCounters {
    double before = VL::Bench::loadAverage();
    void end(benchmark::State& state) const
    {
        state.counters["load_before"] = before;
        state.counters["load_after"] = VL::Bench::loadAverage();
        state.counters["cpus"] = QThread::idealThreadCount();
    }
};

/// The end of the window's first paint pass: a paint of any widget of a main window, then the
/// return to the event loop (the whole backing-store pass is one call).
class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    std::optional<Clock::time_point> done() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_painting || m_done)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || !widget->window()->inherits("VL::VLPluginMainWnd"))
            return false;
        m_painting = true;
        QTimer::singleShot(0, this, [this] { m_done = Clock::now(); });
        return false;
    }

private:
    bool m_painting = false;
    std::optional<Clock::time_point> m_done;
};

/// Opens the window over `document`, waits for its first paint and runs `then` with it (or
/// cancels it at once when `then` is empty); `then` ends the window. The time from the menu
/// call to the first paint done, or a negative time when no window came.
double openWindow(OXHostDocument document, const std::function<void(QWidget*)>& then = {})
{
    FirstPaint paint;
    Clock::time_point opened;
    double toPainted = -1;
    const bool driven = VL::Bench::driveWindow(std::move(document), opened, [&](QWidget* window) {
        if (runEventsUntil([&] { return paint.done().has_value(); }))
            toPainted = msBetween(opened, *paint.done());
        if (then && toPainted >= 0)
            then(window);
        else
            VL::Bench::cancelWindow(window);
    });
    return driven ? toPainted : -1;
}

/// A full render of `document` by the host's Start without the window, in milliseconds.
double renderWithoutWindow(OXHostDocument document)
{
    OXHost& host = *VL::Bench::productHost();
    host.setDocument(std::move(document));
    const Clock::time_point start = Clock::now();
    const int16_t result = host.runReplay(OXHostDescriptor {}, OX_PLAY_NO_DIALOG);
    const double ms = msBetween(start, Clock::now());
    return result == 0 ? ms : -1;
}

void BM_OpenVersusRender(benchmark::State& state)
{
    const LoadCounters load;
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    std::vector<double> opens, renders;
    for (auto _ : state) {
        const double open = openWindow(greyCanvas(width, height));
        const double render = renderWithoutWindow(greyCanvas(width, height));
        if (open < 0 || render < 0) {
            state.SkipWithError(open < 0 ? "no window or no paint" : "the render failed");
            return;
        }
        state.SetIterationTime(open / 1000.0);
        opens.push_back(open);
        renders.push_back(render);
    }
    state.counters["open_first_ms"] = opens.front();
    state.counters["render_first_ms"] = renders.front();
    state.counters["open_ms"] = median(opens);
    state.counters["render_ms"] = median(renders);
    state.counters["open_over_render"] = median(opens) / median(renders);
    load.end(state);
}

BENCHMARK(BM_OpenVersusRender)
    ->ArgNames({ "w", "h" })
    ->Args({ 1600, 1000 })
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The main view's pictures as painted: after every paint of the viewport, a hash of what it
/// shows, with the paint's time.
class ViewPictures : public QObject {
public:
    explicit ViewPictures(QWidget* viewport)
        : m_viewport(viewport)
    {
        viewport->installEventFilter(this);
    }
    ~ViewPictures() override
    {
        if (m_viewport)
            m_viewport->removeEventFilter(this);
    }
    void clear() { m_paints.clear(); }
    size_t hashNow() { return hash(grab()); }
    /// The first paint from which every recorded picture is `final`; `Clock::time_point::max()`
    /// when the last is not.
    Clock::time_point settledOn(size_t final) const
    {
        Clock::time_point from = Clock::time_point::max();
        for (const auto& [at, picture] : m_paints)
            from = picture != final ? Clock::time_point::max() : std::min(from, at);
        return from;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == m_viewport && !m_grabbing) {
            const Clock::time_point painted = Clock::now();
            QTimer::singleShot(0, this, [this, painted] {
                if (m_viewport)
                    m_paints.emplace_back(painted, hash(grab()));
            });
        }
        return false;
    }

private:
    QImage grab()
    {
        m_grabbing = true;
        QImage picture = m_viewport->grab().toImage();
        m_grabbing = false;
        return picture;
    }
    static size_t hash(const QImage& image)
    {
        return qHashBits(image.constBits(), size_t(image.sizeInBytes()));
    }

    QPointer<QWidget> m_viewport;
    bool m_grabbing = false;
    std::vector<std::pair<Clock::time_point, size_t>> m_paints;
};

/// When a signal of an object is emitted, on whichever thread: a direct connection to this
/// object's first method past QObject's own, answered in `qt_metacall` (as QSignalSpy does).
class SignalTimes : public QObject {
public:
    SignalTimes(QObject* sender, const char* signature)
    {
        QMetaObject::connect(sender, sender->metaObject()->indexOfSignal(signature), this,
            QObject::staticMetaObject.methodCount(), Qt::DirectConnection);
    }
    std::vector<Clock::time_point> list() const
    {
        const std::lock_guard lock(m_mutex);
        return m_times;
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_times.clear();
    }
    int qt_metacall(QMetaObject::Call call, int id, void** args) override
    {
        id = QObject::qt_metacall(call, id, args);
        if (id == 0 && call == QMetaObject::InvokeMetaMethod) {
            const std::lock_guard lock(m_mutex);
            m_times.push_back(Clock::now());
            return -1;
        }
        return id;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Clock::time_point> m_times;
};

/// The presets strip of the window: the visible preset list with at least two presets.
QAbstractItemView* presetStrip(QWidget* window)
{
    for (auto* view : window->findChildren<QAbstractItemView*>())
        if (view->inherits("VL::PresetView") && view->isVisible() && view->model() != nullptr
            && view->model()->rowCount() >= 2)
            return view;
    return nullptr;
}

void BM_PresetToPreview(benchmark::State& state)
{
    const LoadCounters load;
    std::vector<double> toView, toRender, renderToView, renders;
    const char* error = nullptr;
    Clock::time_point opened;
    const bool driven = VL::Bench::driveWindow(
        greyCanvas(int(state.range(0)), int(state.range(1))), opened, [&](QWidget* window) {
            QSignalSpy finished(window, SIGNAL(commandFinished(bool)));
            SignalTimes starts(window, "commandStarted()");
            QWidget* view = childInheriting(window, "VL::VLDibView");
            QWidget* viewport = view != nullptr
                ? view->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"))
                : nullptr;
            QAbstractItemView* strip = presetStrip(window);
            if (viewport == nullptr || strip == nullptr
                || !runEventsUntil([&] { return !finished.isEmpty(); })) {
                error = "no main view, presets strip or first render";
                VL::Bench::cancelWindow(window);
                return;
            }
            idle(1500);
            ViewPictures pictures(viewport);
            int row = 1;
            for (auto _ : state) {
                pictures.clear();
                starts.clear();
                const qsizetype finishedBefore = finished.size();
                const QModelIndex index = strip->model()->index(row, 0);
                strip->scrollTo(index);
                const Clock::time_point clicked = Clock::now();
                QTest::mouseClick(
                    strip->viewport(), Qt::LeftButton, {}, strip->visualRect(index).center());
                const bool done = runEventsUntil([&] {
                    for (qsizetype i = finishedBefore; i < finished.size(); ++i)
                        if (finished.at(i).at(0).toBool() && !starts.list().empty())
                            return true;
                    return false;
                });
                // The view's last paints and fades, and any late write-back of the panels, which
                // would start another render: past the update delay with a margin.
                runEventsUntil(
                    [&] { return msBetween(clicked, Clock::now()) > kUpdateDelayMs + 300; });
                const Clock::time_point shown
                    = done ? pictures.settledOn(pictures.hashNow()) : Clock::time_point::max();
                const std::vector<Clock::time_point> started = starts.list();
                if (shown == Clock::time_point::max() || started.empty()
                    || started.front() > shown) {
                    error = "the preset's render did not reach the main view";
                    break;
                }
                Clock::time_point renderStart = started.front();
                for (const Clock::time_point s : started)
                    if (s <= shown)
                        renderStart = s;
                toView.push_back(msBetween(clicked, shown));
                toRender.push_back(msBetween(clicked, renderStart));
                renderToView.push_back(msBetween(renderStart, shown));
                renders.push_back(double(started.size()));
                state.SetIterationTime(toView.back() / 1000.0);
                row = 1 - row;
            }
            VL::Bench::cancelWindow(window);
        });
    if (!driven || error != nullptr) {
        state.SkipWithError(error != nullptr ? error : "no window");
        return;
    }
    state.counters["preset_to_view_ms"] = median(toView);
    state.counters["click_to_render_ms"] = median(toRender);
    state.counters["render_to_view_ms"] = median(renderToView);
    state.counters["renders"] = median(renders);
    state.counters["update_delay_ms"] = kUpdateDelayMs;
    state.counters["excess_ms"] = median(toView) - kUpdateDelayMs - median(renderToView);
    load.end(state);
}

BENCHMARK(BM_PresetToPreview)
    ->ArgNames({ "w", "h" })
    ->Args({ 1600, 1000 })
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// A 16-bit CMYK document with a soft gradient in every plane, every page written.
OXHostDocument cmykDocument(int width, int height)
{
    OXHostDocument doc(OXHostMode::Cmyk, 16, width, height, false);
    std::vector<uint8_t>& bytes = doc.storage();
    auto* samples = reinterpret_cast<uint16_t*>(bytes.data());
    const size_t rowSamples = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < rowSamples; ++i)
            samples[size_t(y) * rowSamples + i] = uint16_t((y * 3 + int(i % 4) * 2000) & 0x7fff);
    return doc;
}

/// One window session over a 6000 x 4000 16-bit CMYK document: opened, its first preview
/// awaited, then confirmed (`ok`) or cancelled.
void BM_BigDocumentSession(benchmark::State& state)
{
    const LoadCounters load;
    const bool ok = state.range(0) != 0;
    constexpr int kWidth = 6000, kHeight = 4000;
    double peak = 0, open = 0, smallOpen = 0, documentMb = 0;
    for (auto _ : state) {
        smallOpen = openWindow(greyCanvas(1600, 1000));
        malloc_trim(0);
        if (!VL::Bench::resetResidentPeak()) {
            state.SkipWithError("the peak resident size cannot be reset here");
            return;
        }
        OXHostDocument document = cmykDocument(kWidth, kHeight);
        documentMb = double(document.storage().size()) / 1e6;
        bool rendered = false;
        open = openWindow(std::move(document), [&](QWidget* window) {
            QSignalSpy finished(window, SIGNAL(commandFinished(bool)));
            QSignalSpy areas(window, SIGNAL(dibAreaUpdated(QRect, bool)));
            rendered = runEventsUntil([&] { return !areas.isEmpty(); });
            idle(1000);
            if (ok)
                QMetaObject::invokeMethod(window, "accept", Qt::QueuedConnection);
            else
                VL::Bench::cancelWindow(window);
        });
        peak = VL::Bench::statusMegabytes("VmHWM:") * (1024.0 * 1024.0) / 1e6;
        state.SetIterationTime(open / 1000.0);
        if (open < 0 || smallOpen < 0 || !rendered) {
            state.SkipWithError("no window or no preview");
            return;
        }
    }
    state.counters["peak_MB"] = peak;
    state.counters["document_MB"] = documentMb;
    state.counters["limit_MB"] = 3 * documentMb + 150;
    state.counters["open_ms"] = open;
    state.counters["open_1600x1000_ms"] = smallOpen;
    state.counters["open_ratio"] = open / smallOpen;
    load.end(state);
}

BENCHMARK(BM_BigDocumentSession)
    ->ArgNames({ "ok" })
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
