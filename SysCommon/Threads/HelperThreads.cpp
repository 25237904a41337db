#include "HelperThreads.h"

#include <immintrin.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace VL {

namespace {
    /// Stacks for helper threads, kept in the process from one helper to the next. A stack
    /// the C library makes is emptied as its thread ends (its pages handed back, for which
    /// every processor the process runs on drops its address translations) while the
    /// render's end waits to join that thread; the next thread on it then faults its pages
    /// in again.
    class HelperStacks {
    public:
        /// A helper's stack, above a guard page. The system's default (often 8 MiB) is far
        /// more than a helper's calls need.
        static constexpr size_t kBytes = size_t(2) << 20;

        /// A stack of `kBytes` (its lowest address), or null when the system gives none.
        void* take()
        {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_count > 0)
                    return m_kept[--m_count];
            }
            const size_t guard = size_t(sysconf(_SC_PAGESIZE));
            void* block = mmap(nullptr, kBytes + guard, PROT_READ | PROT_WRITE,
                MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
            if (block == MAP_FAILED)
                return nullptr;
            if (mprotect(block, guard, PROT_NONE) != 0) {
                munmap(block, kBytes + guard);
                return nullptr;
            }
            return static_cast<char*>(block) + guard;
        }

        /// Gives back a stack from `take` whose thread has been joined or never started.
        void give(void* stack)
        {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (!m_closed && m_count < kKept) {
                    m_kept[m_count++] = stack;
                    return;
                }
            }
            unmap(stack);
        }

        /// Unmaps the kept stacks, as the module is unloaded or the process ends; stacks given
        /// back after it are unmapped at once.
        void close()
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
            while (m_count > 0)
                unmap(m_kept[--m_count]);
        }

    private:
        static void unmap(void* stack)
        {
            const size_t guard = size_t(sysconf(_SC_PAGESIZE));
            munmap(static_cast<char*>(stack) - guard, kBytes + guard);
        }

        /// Enough for the helpers of several pools at once on a large machine.
        static constexpr int32_t kKept = 64;
        std::mutex m_mutex;
        void* m_kept[kKept] {};
        int32_t m_count = 0;
        bool m_closed = false;
    };

    /// Constant-initialised and trivially destroyed, so that it serves every helper that any
    /// static object's end joins.
    constinit HelperStacks s_stacks;

    struct HelperStacksEnd {
        ~HelperStacksEnd() { s_stacks.close(); }
    } s_stacksEnd;
} // namespace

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
            m_signal.fetch_add(1, std::memory_order_release);
            // No helper is added once the one making them has seen the quit.
            m_grown.wait(lock, [this] { return !m_growing; });
        }
        m_wake.notify_all();
        // Helpers of a last run are ending already, each within microseconds.
        for (const Helper& h : m_threads)
            if (h.started) {
                if (!spinFor([&h] { return pthread_tryjoin_np(h.id, nullptr) == 0; }))
                    pthread_join(h.id, nullptr);
                s_stacks.give(h.stack);
            }
    }

    /// The next run is the last: its helpers end as they leave it, instead of waiting to be
    /// woken for the end, and the pool's end only joins them.
    void endWithNextRun() { m_endWithNextRun = true; }

    /// The next run is the last of a series (a render's stages): its helpers sleep as they
    /// leave it instead of staying awake for a run that follows at once.
    void restAfterNextRun() { m_restAfterNextRun = true; }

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
            pool->m_signal.fetch_add(1, std::memory_order_release);
        }
        pool->m_wake.notify_all();
    }

    /// See `yieldToLateHelpers`.
    static void yieldToLate()
    {
        const Run* run = t_inRun.run;
        if (run == nullptr || run->slots.load(std::memory_order_relaxed) <= 0)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - run->began < kLate || now - t_lastYield < kLate)
            return;
        t_lastYield = now;
        sched_yield();
    }

    void run(int32_t threads, const std::function<void(int32_t thread)>& task)
    {
        Run run;
        run.task = &task;
        CPU_ZERO(&run.cpus);
        run.pinned = sched_getaffinity(0, sizeof run.cpus, &run.cpus) == 0;
        CPU_ZERO(&run.joinedOn);
        markProcessor(run.joinedOn, sched_getcpu());
        run.last = std::exchange(m_endWithNextRun, false);
        // A kept pool's helpers (a window's previews, small renders where waking them is a
        // good part of each stage) stay awake after it for the next run, unless it is a
        // series' last, or its threads outnumber the processors, where a helper awake takes
        // one from a thread that has work. Helpers made for one render do not: they cost more
        // there than they save, as the render faults in fresh memory.
        const bool rest = std::exchange(m_restAfterNextRun, false);
        run.linger = m_kept && !run.last && !rest
            && threads <= (run.pinned ? CPU_COUNT(&run.cpus) : availableProcessors());
        bool startGrowing = false;
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            startGrowing = want(threads, run.cpus, run.pinned);
            run.id = ++m_runs;
            run.slots.store(threads - 1, std::memory_order_relaxed);
            run.began = std::chrono::steady_clock::now();
            m_open.push_back(&run);
            m_signal.fetch_add(1, std::memory_order_release);
            wake = m_sleeping > 0;
        }
        // Waking a sleeping thread costs the waker microseconds (more on a virtual machine),
        // which would delay the caller's own share: it wakes one helper, which wakes the
        // others (see `work`). Helpers awake after the run before see the signal.
        if (wake)
            m_wake.notify_one();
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
        // Their places, had here so that the thread making them allocates nothing.
        try {
            while (int32_t(m_spare.size()) < m_wanted - m_made)
                m_spare.emplace_back();
        } catch (const std::bad_alloc&) {
            // The maker allocates the others.
        }
        if (m_growing || m_made >= m_wanted)
            return false;
        m_growing = true;
        ++m_made;
        m_growCpus = cpus;
        m_growPinned = pinned;
        // The caller goes on with its own share where it is.
        CPU_ZERO(&m_taken);
        takeThisProcessor();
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
        /// Helpers it may still take: changed under the lock, read without it by its threads
        /// (`yieldToLate`); 0 once it is closed.
        std::atomic<int32_t> slots { 0 };
        /// Helpers that joined it, and those of them still in its task.
        int32_t joined = 0;
        /// Changed under the lock; read without it by a caller that waits awake for its end.
        std::atomic<int32_t> running { 0 };
        cpu_set_t cpus;
        bool pinned = false;
        /// Its number in the pool, from 1.
        uint64_t id = 0;
        /// The processors its threads were on as they joined it, and those its helpers moved to.
        cpu_set_t joinedOn;
        /// When it began.
        std::chrono::steady_clock::time_point began;
        /// Its helpers end as they leave it (guarded by the mutex: a cancel may set it while
        /// the run goes on).
        bool last = false;
        /// Its helpers stay awake for a while as they leave it, for a next run.
        bool linger = false;
    };

    /// Makes one helper that makes the others the pool wants before it joins the runs, so
    /// that the caller pays for one thread instead of all of them and starts its own call
    /// while the others are made. Called with `m_growing` set and the helper counted.
    void startGrower()
    {
        if (!makeHelper(&HelperPool::growerMain)) {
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
        takeThisProcessor();
        while (!m_quit && !m_ending && m_made < m_wanted) {
            ++m_made;
            lock.unlock();
            const bool made = makeHelper(&HelperPool::helperMain);
            lock.lock();
            if (!made)
                break;
        }
        m_growing = false;
        m_grown.notify_all();
    }

    /// A helper's thread that makes the pool's other helpers before it joins the runs.
    static void* growerMain(void* pool) noexcept
    {
        static_cast<HelperPool*>(pool)->grow();
        static_cast<HelperPool*>(pool)->work();
        return nullptr;
    }

    /// A helper's thread. An exception out of a helper ends the process, as out of any thread.
    static void* helperMain(void* pool) noexcept
    {
        static_cast<HelperPool*>(pool)->work();
        return nullptr;
    }

    /// Makes a thread running `main` on the pool without holding the lock, into a place in
    /// `m_threads` had first; false, with the helper uncounted, when the system gives none.
    /// The thread starts on the processors of the run that began making helpers other than
    /// the one it is made on, where there are others: the system tends to queue a new thread
    /// on its maker's processor, where it waits until the maker, busy with its own share of
    /// the run (or making more helpers), gives the processor up. It takes the whole mask of
    /// the run it joins.
    bool makeHelper(void* (*main)(void*))
    {
        std::list<Helper>::iterator place;
        cpu_set_t away;
        bool moved = false;
        try {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_spare.empty()) {
                place = m_threads.emplace(m_threads.end());
            } else {
                place = m_spare.begin();
                m_threads.splice(m_threads.end(), m_spare, place);
            }
            moved = awayFromHere(away);
        } catch (const std::bad_alloc&) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            --m_made;
            return false;
        }
        pthread_t id {};
        void* stack = nullptr;
        const bool made = startThread(main, this, moved ? &away : nullptr, id, stack);
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (made) {
            *place = Helper { id, stack, true };
            return true;
        }
        m_threads.erase(place);
        --m_made;
        return false;
    }

    /// The processors of the run that began making helpers without the calling thread's own
    /// and, where that leaves any, without those the caller and the helpers made since were
    /// seen on; false when none is left or the mask is not known. Under the lock.
    bool awayFromHere(cpu_set_t& away) const
    {
        if (!m_growPinned)
            return false;
        away = m_growCpus;
        const int here = sched_getcpu();
        if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &away))
            return false;
        CPU_CLR(here, &away);
        // free = away less the taken ones (the set macros have no "and not").
        cpu_set_t free;
        CPU_XOR(&free, &away, &m_taken);
        CPU_AND(&free, &free, &away);
        if (CPU_COUNT(&free) > 0)
            away = free;
        return CPU_COUNT(&away) > 0;
    }

    /// Under the lock: the calling thread's processor is taken by a thread of the pool,
    /// which new helpers keep off while helpers are being made. A new thread placed on the
    /// processor of one that is busy with its share of a run would take it over until it
    /// sleeps, while other processors idle: the stage then waits for the one that was put
    /// aside.
    void takeThisProcessor() { markProcessor(m_taken, sched_getcpu()); }

    /// Starts a thread running `main`(`arg`) on a stack it takes, on the processors `cpus`
    /// when given and the system takes them, otherwise on the calling thread's; false when
    /// no thread is had.
    static bool startThread(
        void* (*main)(void*), void* arg, const cpu_set_t* cpus, pthread_t& id, void*& stack)
    {
        stack = s_stacks.take();
        if (stack == nullptr)
            return false;
        bool made = cpus != nullptr && create(main, arg, cpus, stack, id);
        if (!made)
            made = create(main, arg, nullptr, stack, id);
        if (!made)
            s_stacks.give(stack);
        return made;
    }

    static bool create(
        void* (*entry)(void*), void* arg, const cpu_set_t* cpus, void* stack, pthread_t& id)
    {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0)
            return false;
        const bool made = pthread_attr_setstack(&attr, stack, HelperStacks::kBytes) == 0
            && (cpus == nullptr || pthread_attr_setaffinity_np(&attr, sizeof *cpus, cpus) == 0)
            && pthread_create(&id, &attr, entry, arg) == 0;
        pthread_attr_destroy(&attr);
        return made;
    }

    static void markProcessor(cpu_set_t& set, int cpu)
    {
        if (cpu >= 0 && cpu < CPU_SETSIZE)
            CPU_SET(cpu, &set);
    }

    /// Under the lock, for a helper about to join `run`: where another thread of the run
    /// joined on the processor it is on, a processor of the run's mask that none joined on or
    /// moved to (which it takes), else -1.
    static int freeProcessor(Run& run)
    {
        const int here = sched_getcpu();
        if (here < 0 || here >= CPU_SETSIZE)
            return -1;
        if (!CPU_ISSET(here, &run.joinedOn)) {
            CPU_SET(here, &run.joinedOn);
            return -1;
        }
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &run.cpus) && !CPU_ISSET(cpu, &run.joinedOn)) {
                CPU_SET(cpu, &run.joinedOn);
                return cpu;
            }
        return -1;
    }

    Run* openRun() const
    {
        for (Run* run : m_open)
            if (run->slots.load(std::memory_order_relaxed) > 0)
                return run;
        return nullptr;
    }

    void work()
    {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        sched_getaffinity(0, sizeof mine, &mine);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_growing)
            takeThisProcessor();
        // The run it last looked for a processor of its own for.
        uint64_t placedFor = 0;
        for (;;) {
            bool woken = false;
            while (!m_quit && !m_ending && openRun() == nullptr) {
                ++m_sleeping;
                m_wake.wait(lock);
                --m_sleeping;
                woken = true;
            }
            if (m_quit)
                return;
            if (m_ending) {
                // Parked, or started after a cancel: ends at once.
                --m_made;
                --m_wanted;
                return;
            }
            Run& run = *openRun();
            if (woken && m_sleeping > 0 && run.slots.load(std::memory_order_relaxed) > 1) {
                // Woken for a run by its caller, which wakes one helper: this one wakes the
                // others the run can take.
                lock.unlock();
                m_wake.notify_all();
                lockSoon(lock);
                continue;
            }
            if (run.pinned && placedFor != run.id) {
                placedFor = run.id;
                const int moveTo = freeProcessor(run);
                if (moveTo >= 0) {
                    // Woken on the processor of another thread of the run, busy with its
                    // share: the system would leave it queued there for tens of milliseconds
                    // while others idle. It moves to one of its own first, and joins only
                    // if the run still takes it once it gets there: the run's caller waits
                    // for the helpers that joined. Pinned to that one for the move alone,
                    // it takes the run's whole mask at once.
                    const cpu_set_t cpus = run.cpus;
                    lock.unlock();
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    CPU_SET(moveTo, &one);
                    if (sched_setaffinity(0, sizeof one, &one) == 0)
                        mine = sched_setaffinity(0, sizeof cpus, &cpus) == 0 ? cpus : one;
                    lockSoon(lock);
                    continue;
                }
            }
            run.slots.fetch_sub(1, std::memory_order_relaxed);
            ++run.running;
            const int32_t thread = ++run.joined;
            const cpu_set_t cpus = run.cpus;
            const bool pinned = run.pinned;
            lock.unlock();
            if (pinned && !CPU_EQUAL(&cpus, &mine) && sched_setaffinity(0, sizeof cpus, &cpus) == 0)
                mine = cpus;
            {
                const InRunScope inRun(*this, run);
                (*run.task)(thread);
            }
            lockSoon(lock);
            const bool last = run.last;
            const bool linger = run.linger;
            if (--run.running == 0)
                m_done.notify_all();
            if (last) {
                // Ends while it still has the processor; no longer wanted, so that a helper
                // still being made does not replace it. A later run makes helpers anew.
                --m_made;
                --m_wanted;
                return;
            }
            if (linger) {
                // A render's stages follow each other within microseconds: a helper awake
                // joins the next at once, where one asleep joins tens to hundreds of
                // microseconds later, once it has been woken. It gives its processor up
                // between looks, so that a thread woken there (a helper being made, a thread
                // of the caller's) goes first.
                const uint64_t seen = m_signal.load(std::memory_order_relaxed);
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + kLinger;
                while (m_signal.load(std::memory_order_acquire) == seen
                    && std::chrono::steady_clock::now() < until)
                    sched_yield();
                lockSoon(lock);
            }
        }
    }

    void close(Run& run)
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
        lockSoon(lock);
        m_open.erase(std::find(m_open.begin(), m_open.end(), &run));
        run.slots.store(0, std::memory_order_relaxed);
        if (run.running.load(std::memory_order_relaxed) == 0)
            return;
        // The helpers' shares end within microseconds of the caller's, as they draw their
        // work: the caller waits for them awake, and sleeps only for one held up.
        lock.unlock();
        if (spinFor([&run] { return run.running.load(std::memory_order_acquire) == 0; }))
            return;
        lock.lock();
        m_done.wait(lock, [&run] { return run.running.load(std::memory_order_relaxed) == 0; });
    }

    /// A helper that has not joined its run this long after it began may be queued behind
    /// one of the run's threads; the run's threads give their processors up at most this
    /// often while one is missing.
    static constexpr std::chrono::microseconds kLate { 250 };
    static thread_local std::chrono::steady_clock::time_point t_lastYield;

    /// How long a thread polls before it sleeps, for the lock or for a run's end. The pool's
    /// threads hold the lock for a few instructions, and the threads of a run end together:
    /// a thread that sleeps for either is woken only after the other's wake-up has gone
    /// through the system, which takes tens of microseconds, and the threads that want the
    /// lock at a run's end would get it one wake-up after another.
    static constexpr std::chrono::microseconds kPoll { 50 };

    /// How long a helper stays awake after a run for the next one.
    static constexpr std::chrono::microseconds kLinger { 200 };

    /// Polls `done` for up to `kPoll`; whether it came true.
    template <typename Done> static bool spinFor(const Done& done)
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point until = Clock::now() + kPoll;
        for (;;) {
            for (int i = 0; i < 32; ++i) {
                if (done())
                    return true;
                _mm_pause();
            }
            if (Clock::now() >= until)
                return done();
        }
    }

    /// Takes the lock of `lock`, which holds the pool's mutex unlocked.
    static void lockSoon(std::unique_lock<std::mutex>& lock)
    {
        if (!spinFor([&lock] { return lock.try_lock(); }))
            lock.lock();
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    /// Helpers asleep on `m_wake`.
    int32_t m_sleeping = 0;
    /// Changes (under the lock) as a run opens or the helpers are to end: what a helper
    /// awake after a run watches without the lock.
    std::atomic<uint64_t> m_signal { 0 };
    std::condition_variable m_done;
    std::vector<Run*> m_open;
    /// Runs begun.
    uint64_t m_runs = 0;
    /// A helper's thread, once it is started.
    struct Helper {
        pthread_t id {};
        void* stack = nullptr;
        bool started = false;
    };
    /// Every helper made, also those that have ended, for the pool's end to join; a list, so
    /// that a place had under the lock stays while the thread for it is made without.
    std::list<Helper> m_threads;
    /// Places for helpers still to be made.
    std::list<Helper> m_spare;
    /// The processors of the run that began making helpers, if known: new helpers start on
    /// them away from their maker's. Set only while no helper is being made.
    cpu_set_t m_growCpus {};
    bool m_growPinned = false;
    /// The processors the pool's threads were seen on since the making of helpers began.
    cpu_set_t m_taken {};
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
    bool m_restAfterNextRun = false;
    const bool m_kept;
};

thread_local OXHelperThreads::HelperPool::InRun OXHelperThreads::HelperPool::t_inRun;
thread_local std::chrono::steady_clock::time_point OXHelperThreads::HelperPool::t_lastYield;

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
    else if (t_pool != nullptr)
        t_pool->restAfterNextRun();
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

void yieldToLateHelpers() { OXHelperThreads::HelperPool::yieldToLate(); }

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
