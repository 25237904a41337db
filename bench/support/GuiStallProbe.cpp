/*
 * Measures how long a thread's event loop goes unanswered and, when asked, names what kept it
 * busy. A 10 ms timer calls tick, which closes the gap since the previous tick, takes out excluded
 * time and updates the maxima. The application object times event deliveries in notify and stores
 * the notable ones. When a net gap exceeds the threshold from the environment, tick looks up the
 * deliveries that began within that gap and prints them. Gaps and deliveries use the same steady
 * clock, which is what lets them be matched.
 */
#include "GuiStallProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMetaEnum>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace VL::Bench {

namespace {

/// The threshold of VL_BENCH_STALL_LOG in ms; 0 when unset.
double logThreshold()
{
    const QByteArray value = qgetenv("VL_BENCH_STALL_LOG");
    // Any set value switches logging on: "0" or text that is no number becomes 0.001 ms, so
    // practically every gap is logged, while 0.0 stays reserved for off.
    return value.isEmpty() ? 0.0 : std::max(0.001, value.toDouble());
}

double seconds(Clock::time_point t)
{
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

} // namespace

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The condition is tested before the deadline, so one that already holds returns true without
// processing events. The deadline is looked at only between rounds, so a long event handler can
// overrun it.
bool runEventsUntil(const std::function<bool()>& done, int timeoutMs, int wakeMs)
{
    QTimer wake;
    wake.start(wakeMs);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        // Blocks until an event arrives; the wake timer bounds that wait, and without it a quiet
        // loop would test neither the condition nor the deadline again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double threadRunWaitMs()
{
    // "/proc/thread-self/schedstat": run time, run-queue wait and time slices, in ns. The file
    // is kept open per thread and read again from its start.
    thread_local const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0.0;
    char text[96] = {};
    // Reading at offset 0 leaves the file position alone, so each call sees current figures. The
    // byte held back keeps the zeroed buffer terminated for sscanf.
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0.0;
    unsigned long long run = 0;
    unsigned long long wait = 0;
    if (std::sscanf(text, "%llu %llu", &run, &wait) != 2)
        return 0.0;
    // The second number is the wait: "5000000 2500000 12" gives 2.5 ms.
    return double(wait) / 1e6;
}

StallProbe::StallProbe(std::string label)
    : m_label(std::move(label))
    , m_logAboveMs(logThreshold())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    // The timer is a member, so the connection ends with the probe whose pointer the lambda holds.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_last = Clock::now();
    m_lastCpu = threadCpuMs();
    m_lastRunWait = threadRunWaitMs();
    m_timer.start(10);
}

void StallProbe::markFirst() { m_firstMarked = true; }

// Works by difference because m_excluded may already hold earlier exclusions of the same gap: 3 ms
// before and 8 ms after give 5. The call must not let the probe tick, since tick sets m_excluded
// back to 0.
double StallProbe::timeExcluded(const std::function<void()>& call)
{
    const double before = m_excluded;
    exclude(call);
    return m_excluded - before;
}

// An idle loop shows gaps of about 10 ms, the timer's own interval. A gap of 50 ms with 30 ms
// excluded has a net of 20, which goes to the net figures, while m_longest takes the full 50.
void StallProbe::tick()
{
    const Clock::time_point now = Clock::now();
    const double gap = msBetween(m_last, now);
    const double net = gap - m_excluded;
    const double cpuNow = threadCpuMs();
    const double cpu = cpuNow - m_lastCpu - m_excludedCpu;
    const double runWaitNow = threadRunWaitMs();
    const double runWait = runWaitNow - m_lastRunWait;
    if (m_firstMarked) {
        // The marked gap is the first: what came before it is forgotten.
        m_firstMarked = false;
        // Counts the marked gap as the first tick, so the next one goes to the "after first"
        // maxima.
        m_ticks = 1;
        m_first = net;
        m_firstCpu = cpu;
        m_firstRunWait = runWait;
        // Cleared here and raised again below by the marked gap itself.
        m_longest = 0.0;
        m_longestNetAfterFirst = 0.0;
        m_longestCpuAfterFirst = 0.0;
        m_longestRunWaitAfterFirst = 0.0;
    } else if (m_ticks++ == 0) {
        m_first = net;
        m_firstCpu = cpu;
        m_firstRunWait = runWait;
    } else {
        m_longestNetAfterFirst = std::max(m_longestNetAfterFirst, net);
        m_longestCpuAfterFirst = std::max(m_longestCpuAfterFirst, cpu);
        m_longestRunWaitAfterFirst = std::max(m_longestRunWaitAfterFirst, runWait);
    }
    m_longest = std::max(m_longest, gap);
    if (m_logAboveMs > 0.0 && net > m_logAboveMs) {
        std::fprintf(stderr,
            "stall %s: %.1f ms, %.1f ms of it on the CPU, %.1f ms waiting for a CPU (net of %.1f "
            "ms excluded) from %.6f to %.6f s\n",
            m_label.c_str(), net, cpu, runWait, m_excluded, seconds(m_last),
            seconds(now));
        if (const TimedApplication* app = TimedApplication::instance()) {
            // The long deliveries, and the first few layout changes among the short ones.
            int shortOnes = 0;
            // Deliveries are stored once they finish, so one that encloses this tick, such as a
            // modal loop, is not listed yet.
            for (const TimedApplication::Delivery& d : app->deliveriesBetween(m_last, now))
                if (d.ms > 1.0 || shortOnes++ < 12)
                    std::fprintf(stderr, "    %7.1f ms (cpu %.1f, cpu wait %.1f) at +%.1f  %s\n",
                        d.ms, d.cpuMs, d.runWaitMs, msBetween(m_last, d.start), d.what.c_str());
        }
    }
    m_excluded = 0.0;
    m_excludedCpu = 0.0;
    // Uses the time read on entry, so the gaps join without holes and the cost of printing falls
    // into the next gap.
    m_last = now;
    m_lastCpu = cpuNow;
    m_lastRunWait = runWaitNow;
}

TimedApplication::TimedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_timing(logThreshold() > 0.0)
{
}

TimedApplication* TimedApplication::instance()
{
    // Null when there is no application object or it is of another type.
    return dynamic_cast<TimedApplication*>(QCoreApplication::instance());
}

bool TimedApplication::notify(QObject* receiver, QEvent* event)
{
    // While profiling, paints take this path alone: they enter neither the delivery list nor the
    // paint totals below.
    if (m_profiling && event->type() == QEvent::Paint && QThread::currentThread() == thread()) {
        const Clock::time_point start = Clock::now();
        // Copied before delivery, which the receiver may not survive.
        std::string name = receiver->metaObject()->className();
        const bool result = QApplication::notify(receiver, event);
        ClassPaints& paints = m_paintProfile[name];
        ++paints.count;
        paints.ms += msBetween(start, Clock::now());
        const QRect r = static_cast<QPaintEvent*>(event)->rect();
        paints.kpx += double(r.width()) * r.height() / 1000.0;
        return result;
    }
    // Other threads' events pass straight through, as the members below have no lock.
    if (!m_timing || QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuMs();
    const double runWaitStart = threadRunWaitMs();
    // What the event is for, read before delivery: the receiver may be gone after it.
    const QEvent::Type type = event->type();
    // Deliveries nest (a modal loop, a paint of children): the depth tells them apart.
    QString what = QString(2 * m_depth, QLatin1Char(' '))
        + QLatin1String(receiver->metaObject()->className());
    if (!receiver->objectName().isEmpty())
        what += QStringLiteral(" \"%1\"").arg(receiver->objectName());
    if (const auto* timer = qobject_cast<QTimer*>(receiver); timer && type == QEvent::Timer) {
        // A timer is known by its owner and its interval.
        what += QStringLiteral(" %1 ms").arg(timer->interval());
        if (const QObject* owner = timer->parent())
            what += QStringLiteral(" of %1 \"%2\"")
                        .arg(QLatin1String(owner->metaObject()->className()), owner->objectName());
    }
    if (type == QEvent::Paint) {
        // How much is painted: a whole-window paint looks different from a small update.
        const QRect r = static_cast<QPaintEvent*>(event)->rect();
        what += QStringLiteral(" %1x%2").arg(r.width()).arg(r.height());
        ++m_paints;
        m_paintedArea += double(r.width()) * r.height();
    }
    // Shows, hides, resizes and activations are kept however short: they say why a window lays
    // out or paints again. Read before delivery: a deferred delete ends the receiver.
    const auto* widget = qobject_cast<QWidget*>(receiver);
    // Child widgets get these events too; only the window's own is kept.
    const bool activation = (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)
        && widget != nullptr && widget->isWindow();
    const bool geometry = type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize
        || activation;
    if (type == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        what += QStringLiteral(" %1x%2->%3x%4")
                    .arg(resize->oldSize().width())
                    .arg(resize->oldSize().height())
                    .arg(resize->size().width())
                    .arg(resize->size().height());
    }
    // The first resize of a widget comes with its first show: not a change of layout.
    const bool firstResize = type == QEvent::Resize
        && !static_cast<QResizeEvent*>(event)->oldSize().isValid();
    const int paintsBefore = m_paints;
    const double areaBefore = m_paintedArea;
    bool result = false;
    {
        // Restores the depth on every way out of the delivery, an exception included.
        struct Nested {
            int& depth;
            explicit Nested(int& d)
                : depth(++d)
            {
            }
            ~Nested() { --depth; }
        } nested(m_depth);
        result = QApplication::notify(receiver, event);
    }
    const double ms = msBetween(start, Clock::now());
    // The totals' growth during delivery is what this update painted: 3 paints of 250000 pixels
    // together read "3 paints, 250 kpx".
    if (type == QEvent::UpdateRequest)
        what += QStringLiteral(" (%1 paints, %2 kpx)")
                    .arg(m_paints - paintsBefore)
                    .arg(int((m_paintedArea - areaBefore) / 1000));
    if (ms > 1.0 || (geometry && !firstResize)) {
        // Null for types without a name in the enum, which are then shown by number.
        const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        what += QLatin1Char(' ')
            + (typeName ? QString::fromLatin1(typeName) : QString::number(int(type)));
        m_deliveries.push_back({ start, ms, what.toStdString(), threadCpuMs() - cpuStart,
            threadRunWaitMs() - runWaitStart });
    }
    return result;
}

std::vector<TimedApplication::Delivery> TimedApplication::deliveriesBetween(
    Clock::time_point from, Clock::time_point to) const
{
    std::vector<Delivery> found;
    for (const Delivery& d : m_deliveries)
        if (d.start >= from && d.start <= to)
            found.push_back(d);
    // A nested delivery is stored before the one around it, so sorting by start puts the outer one
    // first, as the indentation expects.
    std::stable_sort(found.begin(), found.end(),
        [](const Delivery& a, const Delivery& b) { return a.start < b.start; });
    return found;
}

} // namespace VL::Bench
