#pragma once

// What the benchmarks of the GUI thread share: a stall probe on the GUI event loop, an event
// loop run until a condition holds, and an application object that can say what ran during a
// stall. Everything here lives on the GUI thread.
//
// Set VL_BENCH_STALL_LOG=<ms> to have every probe print each gap longer than <ms> to stderr,
// with its CPU time, the time the GUI thread waited for a CPU meanwhile, and its steady-clock
// start and end (the clock perf uses with
// -k CLOCK_MONOTONIC), and, when the program's application is a `TimedApplication`, the events
// delivered meanwhile that took over 1 ms or changed a widget's geometry or the window's
// activation (with the paints of each update request).

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace VL::Bench {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b);
/// The CPU time the calling thread has used, in ms.
double threadCpuMs();
/// The time the calling thread has waited for a CPU while it could run (Linux's per-thread
/// scheduler statistics), in ms; 0 where the system does not say.
double threadRunWaitMs();

/// Runs the event loop until `done` answers true or `timeoutMs` pass; false on the timeout. A
/// timer of `wakeMs` wakes the loop for conditions that no event announces.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs = 120000, int wakeMs = 1);

/// Records the gaps between the ticks of a 10 ms timer on the GUI thread from its construction
/// on. Time the benchmark marks as its own (`exclude`) is taken out of the gap that holds it.
class StallProbe {
public:
    explicit StallProbe(std::string label = {});
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    /// Runs `f` and leaves its time out of the gap; returns what `f` returns.
    template <class F> decltype(auto) exclude(F&& f)
    {
        struct Mark {
            StallProbe& probe;
            Clock::time_point start = Clock::now();
            double cpuStart = threadCpuMs();
            ~Mark()
            {
                probe.m_excluded += msBetween(start, Clock::now());
                probe.m_excludedCpu += threadCpuMs() - cpuStart;
            }
        } mark { *this };
        return f();
    }
    /// Ends the recording: later gaps are not looked at.
    void stop() { m_timer.stop(); }
    /// Runs `call` as excluded time; returns how long it took, in ms.
    double timeExcluded(const std::function<void()>& call);

    /// Marks the gap in progress as the first one: gaps before it are dropped. A probe started
    /// at a window's first show calls it when the window is first exposed, so that the first
    /// gap is the one of the first paint, however late the display asks for it.
    void markFirst();

    /// The first gap less excluded time (see `markFirst`). 0 before the first tick.
    double first() const { return m_first; }
    /// The longest gap with excluded time counted in.
    double longest() const { return m_longest; }
    /// The longest gap less excluded time.
    double longestNet() const { return std::max(m_first, m_longestNetAfterFirst); }
    /// The longest gap less excluded time after the first one.
    double longestNetAfterFirst() const { return m_longestNetAfterFirst; }
    /// The most CPU time the GUI thread spent in one gap after the first, less excluded time:
    /// the work of the gap without the waits for other processes (a display server, other
    /// programs on a loaded machine) that its wall time holds too.
    double longestCpuAfterFirst() const { return m_longestCpuAfterFirst; }
    /// The same over all gaps, the first one included.
    double longestCpu() const { return std::max(m_firstCpu, m_longestCpuAfterFirst); }
    /// The most time the GUI thread waited for a CPU (runnable, not running: the processors
    /// were busy with other threads) in one gap after the first, and over all gaps.
    double longestRunWaitAfterFirst() const { return m_longestRunWaitAfterFirst; }
    double longestRunWait() const { return std::max(m_firstRunWait, m_longestRunWaitAfterFirst); }

private:
    void tick();

    std::string m_label;
    QTimer m_timer;
    Clock::time_point m_last;
    int m_ticks = 0;
    bool m_firstMarked = false;
    double m_first = 0.0;
    double m_longest = 0.0;
    double m_longestNetAfterFirst = 0.0;
    double m_excluded = 0.0;
    double m_lastCpu = 0.0;
    double m_lastRunWait = 0.0;
    double m_firstRunWait = 0.0;
    double m_longestRunWaitAfterFirst = 0.0;
    double m_firstCpu = 0.0;
    double m_longestCpuAfterFirst = 0.0;
    double m_excludedCpu = 0.0;
    double m_logAboveMs = 0.0;
};

/// A QApplication that times each event delivery on the GUI thread, so that a probe can name
/// what ran during a long gap. Times only while VL_BENCH_STALL_LOG is set.
class TimedApplication : public QApplication {
public:
    TimedApplication(int& argc, char** argv);

    struct Delivery {
        Clock::time_point start;
        double ms;
        std::string what;
        /// The GUI thread's CPU time in it, and its wait for a CPU.
        double cpuMs = 0.0;
        double runWaitMs = 0.0;
    };
    /// The deliveries longer than 1 ms, and the shows, hides, resizes and activations, that
    /// began in [from, to], in order.
    std::vector<Delivery> deliveriesBetween(Clock::time_point from, Clock::time_point to) const;
    static TimedApplication* instance();

    /// The paint events of one widget class: how many, and their time in ms (the widget's own
    /// paintEvent and the paints it forces; its background is drawn before and is not in it).
    struct ClassPaints {
        int count = 0;
        double ms = 0.0;
        double kpx = 0.0;
    };
    /// Starts (or pauses) adding up the paint events by widget class; `clear` starts over.
    void setPaintProfiling(bool on, bool clear = true)
    {
        m_profiling = on;
        if (clear)
            m_paintProfile.clear();
    }
    const std::map<std::string, ClassPaints>& paintProfile() const { return m_paintProfile; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool m_timing = false;
    bool m_profiling = false;
    std::map<std::string, ClassPaints> m_paintProfile;
    int m_depth = 0;
    int m_paints = 0;
    double m_paintedArea = 0.0;
    std::vector<Delivery> m_deliveries;
};

} // namespace VL::Bench
