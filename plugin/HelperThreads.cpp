#include "HelperThreads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace VL {

/// Helper threads kept from one run to the next, so that a stage of a render neither makes
/// threads nor waits for new ones to be scheduled. A run takes helpers until its calling
/// thread is done with its own call; a helper that had not joined it by then stays out, and
/// the caller waits only for those that joined. A helper in a run keeps to the caller's
/// affinity mask. The helpers end with the pool, or as they leave a run marked as the last;
/// after a cancel, those outside the run end at once.
class OXHelperThreads::HelperPool {
public:
    /// `kept`: the pool serves one render after another (`OXKeptHelpers`), so a cancel leaves
    /// its helpers parked for the next render instead of ending them.
    explicit HelperPool(bool kept = false)
        : m_kept(kept)
    {
    }
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;
    ~HelperPool()
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_quit = true;
            // No helper is added once the one making them has seen the quit.
            m_grown.wait(lock, [this] { return !m_growing; });
        }
        m_wake.notify_all();
        for (const Helper& h : m_threads)
            if (h.started)
                pthread_join(h.id, nullptr);
    }

    /// The next run is the last: its helpers end as they leave it, instead of waiting to be
    /// woken for the end, and the pool's end only joins them.
    void endWithNextRun() { m_endWithNextRun = true; }

    /// The helpers of the run the calling thread is in end as they leave it, and the pool's
    /// others end at once, also those still being made; outside a run or in a kept pool,
    /// nothing.
    static void endRunOfThisThread()
    {
        HelperPool* pool = t_inRun.pool;
        if (pool == nullptr || pool->m_kept)
            return;
        {
            const std::lock_guard<std::mutex> lock(pool->m_mutex);
            t_inRun.run->last = true;
            // The helpers outside the run end too, and none is made any more: each must be
            // scheduled once to end, and under load that wait runs alongside the run's own
            // instead of after it, when the scope's end wakes them.
            pool->m_ending = true;
            pool->m_wanted = pool->m_made;
        }
        pool->m_wake.notify_all();
    }

    void run(int32_t threads, const std::function<void(int32_t thread)>& task)
    {
        Run run;
        run.task = &task;
        CPU_ZERO(&run.cpus);
        run.pinned = sched_getaffinity(0, sizeof run.cpus, &run.cpus) == 0;
        run.last = std::exchange(m_endWithNextRun, false);
        bool startGrowing = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            startGrowing = want(threads, run.cpus, run.pinned);
            run.slots = threads - 1;
            m_open.push_back(&run);
        }
        m_wake.notify_all();
        if (startGrowing)
            startGrower();
        // Closed to helpers, and waited for, on every way out.
        struct Closer {
            HelperPool& pool;
            Run& run;
            ~Closer() { pool.close(run); }
        } closer { *this, run };
        const InRunScope inRun(*this, run);
        task(0);
    }

    /// Begins making the helpers that a run of `threads` threads will want, unless they are
    /// had or being made.
    void prepare(int32_t threads)
    {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        const bool pinned = sched_getaffinity(0, sizeof cpus, &cpus) == 0;
        bool startGrowing = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            startGrowing = want(threads, cpus, pinned);
        }
        if (startGrowing)
            startGrower();
    }

private:
    /// Under the lock: the pool wants the helpers of a run of `threads` threads on `cpus`
    /// (known if `pinned`); true when the caller is to start making them (`startGrower`).
    bool want(int32_t threads, const cpu_set_t& cpus, bool pinned)
    {
        // A run after a cancel has the helpers that are left, and makes the others anew.
        m_ending = false;
        m_wanted = std::max(m_wanted, threads - 1);
        if (m_growing || m_made >= m_wanted)
            return false;
        m_growing = true;
        ++m_made;
        m_growCpus = cpus;
        m_growPinned = pinned;
        return true;
    }

    struct Run;
    /// The run a thread is in, while it runs the run's task.
    struct InRun {
        HelperPool* pool = nullptr;
        Run* run = nullptr;
    };
    static thread_local InRun t_inRun;

    /// Sets the calling thread's run while it lives.
    struct InRunScope {
        InRunScope(HelperPool& pool, Run& run)
            : saved(std::exchange(t_inRun, InRun { &pool, &run }))
        {
        }
        ~InRunScope() { t_inRun = saved; }
        InRun saved;
    };

    struct Run {
        const std::function<void(int32_t)>* task = nullptr;
        /// Helpers it may still take.
        int32_t slots = 0;
        /// Helpers that joined it, and those of them still in its task.
        int32_t joined = 0;
        int32_t running = 0;
        cpu_set_t cpus;
        bool pinned = false;
        /// Its helpers end as they leave it (guarded by the mutex: a cancel may set it while
        /// the run goes on).
        bool last = false;
    };

    /// Makes one helper that makes the others the pool wants before it joins the runs, so
    /// that the caller pays for one thread instead of all of them and starts its own call
    /// while the others are made. Called with `m_growing` set and the helper counted.
    void startGrower()
    {
        if (!makeHelper([this] {
                grow();
                work();
            })) {
            // No helpers: runs are drawn by the callers.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_growing = false;
            m_grown.notify_all();
        }
    }

    /// Makes helpers, one at a time, until the pool has those it wants, it ends, or the
    /// system gives no more.
    void grow()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_quit && !m_ending && m_made < m_wanted) {
            ++m_made;
            lock.unlock();
            const bool made = makeHelper([this] { work(); });
            lock.lock();
            if (!made)
                break;
        }
        m_growing = false;
        m_grown.notify_all();
    }

    /// Makes a thread running `body` without holding the lock, into a place in `m_threads`
    /// had first; false, with the helper uncounted, when the system gives none. The thread
    /// starts on the processors of the run that began making helpers other than the one it is
    /// made on, where there are others: the system tends to queue a new thread on its maker's
    /// processor, where it waits until the maker, busy with its own share of the run (or
    /// making more helpers), gives the processor up. It takes the whole mask of the run it
    /// joins.
    template <typename Body> bool makeHelper(const Body& body)
    {
        std::list<Helper>::iterator place;
        cpu_set_t away;
        bool moved = false;
        try {
            const std::lock_guard<std::mutex> lock(m_mutex);
            place = m_threads.emplace(m_threads.end());
            moved = awayFromHere(away);
        } catch (const std::bad_alloc&) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            --m_made;
            return false;
        }
        pthread_t id {};
        const bool made = startThread(body, moved ? &away : nullptr, id);
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (made) {
            *place = Helper { id, true };
            return true;
        }
        m_threads.erase(place);
        --m_made;
        return false;
    }

    /// The processors of the run that began making helpers without the calling thread's own;
    /// false when that leaves none or the mask is not known. Under the lock.
    bool awayFromHere(cpu_set_t& away) const
    {
        if (!m_growPinned)
            return false;
        away = m_growCpus;
        const int here = sched_getcpu();
        if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &away))
            return false;
        CPU_CLR(here, &away);
        return CPU_COUNT(&away) > 0;
    }

    /// Starts a thread running a copy of `body`, on the processors `cpus` when given and the
    /// system takes them, otherwise on the calling thread's; false when no thread is had.
    template <typename Body>
    static bool startThread(const Body& body, const cpu_set_t* cpus, pthread_t& id)
    {
        Body* start = new (std::nothrow) Body(body);
        if (start == nullptr)
            return false;
        // An exception out of a helper ends the process, as out of any thread.
        void* (*const entry)(void*) = [](void* arg) noexcept -> void* {
            const std::unique_ptr<Body> own(static_cast<Body*>(arg));
            (*own)();
            return nullptr;
        };
        bool made = cpus != nullptr && create(entry, start, cpus, id);
        if (!made)
            made = create(entry, start, nullptr, id);
        if (!made)
            delete start;
        return made;
    }

    /// A helper's stack. The system's default (often 8 MiB) is far more than a helper's
    /// calls need, and the C library keeps the stacks of ended threads for new ones only up
    /// to 40 MiB: a render's helpers with such stacks overflow it, and each stack beyond it
    /// is unmapped as its thread is joined, while the caller waits at the render's end.
    static constexpr size_t kStackBytes = size_t(2) << 20;

    static bool create(void* (*entry)(void*), void* arg, const cpu_set_t* cpus, pthread_t& id)
    {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0)
            return false;
        const bool made = pthread_attr_setstacksize(&attr, kStackBytes) == 0
            && (cpus == nullptr || pthread_attr_setaffinity_np(&attr, sizeof *cpus, cpus) == 0)
            && pthread_create(&id, &attr, entry, arg) == 0;
        pthread_attr_destroy(&attr);
        return made;
    }

    Run* openRun() const
    {
        for (Run* run : m_open)
            if (run->slots > 0)
                return run;
        return nullptr;
    }

    void work()
    {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        sched_getaffinity(0, sizeof mine, &mine);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_ending || openRun() != nullptr; });
            if (m_quit)
                return;
            if (m_ending) {
                // Parked, or started after a cancel: ends at once.
                --m_made;
                --m_wanted;
                return;
            }
            Run& run = *openRun();
            --run.slots;
            ++run.running;
            const int32_t thread = ++run.joined;
            const cpu_set_t cpus = run.cpus;
            const bool pinned = run.pinned;
            lock.unlock();
            if (pinned && !CPU_EQUAL(&cpus, &mine)
                && sched_setaffinity(0, sizeof cpus, &cpus) == 0)
                mine = cpus;
            {
                const InRunScope inRun(*this, run);
                (*run.task)(thread);
            }
            lock.lock();
            const bool last = run.last;
            if (--run.running == 0)
                m_done.notify_all();
            if (last) {
                // Ends while it still has the processor; no longer wanted, so that a helper
                // still being made does not replace it. A later run makes helpers anew.
                --m_made;
                --m_wanted;
                return;
            }
        }
    }

    void close(Run& run)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open.erase(std::find(m_open.begin(), m_open.end(), &run));
        m_done.wait(lock, [&run] { return run.running == 0; });
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<Run*> m_open;
    /// A helper's thread, once it is started.
    struct Helper {
        pthread_t id {};
        bool started = false;
    };
    /// Every helper made, also those that have ended, for the pool's end to join; a list, so
    /// that a place had under the lock stays while the thread for it is made without.
    std::list<Helper> m_threads;
    /// The processors of the run that began making helpers, if known: new helpers start on
    /// them away from their maker's. Set only while no helper is being made.
    cpu_set_t m_growCpus {};
    bool m_growPinned = false;
    /// Helpers the runs asked for less those that ended after a last run, helpers made or
    /// being made that have not ended (never more than wanted), and whether one helper is
    /// making others (`m_grown` tells when it stops).
    int32_t m_wanted = 0;
    int32_t m_made = 0;
    bool m_growing = false;
    std::condition_variable m_grown;
    /// A run was stopped for a cancel: helpers not in a run end, and none is made, until the
    /// next run.
    bool m_ending = false;
    bool m_quit = false;
    /// The caller's alone.
    bool m_endWithNextRun = false;
    const bool m_kept;
};

thread_local OXHelperThreads::HelperPool::InRun OXHelperThreads::HelperPool::t_inRun;

namespace {
    /// The helpers of the calling thread's runs, while an `OXHelperThreads` of it lives or
    /// it uses an `OXKeptHelpers`.
    thread_local OXHelperThreads::HelperPool* t_pool = nullptr;

    /// The calling thread's nice value, which the threads it makes inherit.
    int ownNice()
    {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
        return errno == 0 ? nice : 0;
    }
} // namespace

OXHelperThreads::OXHelperThreads()
    : m_outer(t_pool)
{
    if (m_outer == nullptr) {
        m_pool = std::make_unique<HelperPool>();
        t_pool = m_pool.get();
    }
}

OXHelperThreads::~OXHelperThreads() { t_pool = m_outer; }

void OXHelperThreads::prepare(int32_t threads)
{
    if (threads > 1 && t_pool != nullptr)
        t_pool->prepare(std::min(threads, 256));
}

void OXHelperThreads::endWithNextRun()
{
    if (m_pool != nullptr)
        m_pool->endWithNextRun();
}

OXKeptHelpers::OXKeptHelpers() = default;

OXKeptHelpers::~OXKeptHelpers() = default;

void OXKeptHelpers::release() { m_pool.reset(); }

OXKeptHelpers::Use::Use(OXKeptHelpers& kept)
    : m_outer(t_pool)
{
    const int nice = ownNice();
    if (kept.m_pool != nullptr && kept.m_nice != nice)
        kept.m_pool.reset(); // helpers of another priority
    if (kept.m_pool == nullptr) {
        kept.m_pool = std::make_unique<OXHelperThreads::HelperPool>(true);
        kept.m_nice = nice;
    }
    t_pool = kept.m_pool.get();
}

OXKeptHelpers::Use::~Use() { t_pool = m_outer; }

void runOnThreads(int32_t threads, const std::function<void(int32_t thread)>& task)
{
    if (threads <= 1) {
        task(0);
        return;
    }
    if (t_pool != nullptr) {
        t_pool->run(std::min(threads, 256), task);
        return;
    }
    // Helpers for this run alone.
    OXHelperThreads::HelperPool pool;
    pool.run(std::min(threads, 256), task);
}

void endHelpersWithThisRun() { OXHelperThreads::HelperPool::endRunOfThisThread(); }

int32_t availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return int32_t(count);
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 0 ? int32_t(processors) : 1;
}

} // namespace VL
