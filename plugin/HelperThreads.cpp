#include "HelperThreads.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace VL {

/// Helper threads kept from one run to the next, so that a stage of a render neither makes
/// threads nor waits for new ones to be scheduled. A run takes helpers until its calling
/// thread is done with its own call; a helper that had not joined it by then stays out, and
/// the caller waits only for those that joined. A helper in a run keeps to the caller's
/// affinity mask. The helpers end with the pool.
class OXHelperThreads::HelperPool {
public:
    HelperPool() = default;
    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;
    ~HelperPool()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    void run(int32_t threads, const std::function<void(int32_t thread)>& task)
    {
        Run run;
        run.task = &task;
        CPU_ZERO(&run.cpus);
        run.pinned = sched_getaffinity(0, sizeof run.cpus, &run.cpus) == 0;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            grow(threads - 1);
            run.slots = threads - 1;
            m_open.push_back(&run);
        }
        m_wake.notify_all();
        // Closed to helpers, and waited for, on every way out.
        struct Closer {
            HelperPool& pool;
            Run& run;
            ~Closer() { pool.close(run); }
        } closer { *this, run };
        task(0);
    }

private:
    struct Run {
        const std::function<void(int32_t)>* task = nullptr;
        /// Helpers it may still take.
        int32_t slots = 0;
        /// Helpers that joined it, and those of them still in its task.
        int32_t joined = 0;
        int32_t running = 0;
        cpu_set_t cpus;
        bool pinned = false;
    };

    /// Makes helpers until there are `helpers`, as far as the system lets; under the lock.
    void grow(int32_t helpers)
    {
        try {
            while (int32_t(m_threads.size()) < helpers)
                m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer helpers: runs are drawn by those there are.
        }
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
            m_wake.wait(lock, [this] { return m_quit || openRun() != nullptr; });
            if (m_quit)
                return;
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
            (*run.task)(thread);
            lock.lock();
            if (--run.running == 0)
                m_done.notify_all();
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
    std::vector<std::thread> m_threads;
    bool m_quit = false;
};

namespace {
    /// The helpers of the calling thread's runs, while an `OXHelperThreads` of it lives.
    thread_local OXHelperThreads::HelperPool* t_pool = nullptr;
} // namespace

OXHelperThreads::OXHelperThreads()
    : m_pool(std::make_unique<HelperPool>())
    , m_outer(t_pool)
{
    t_pool = m_pool.get();
}

OXHelperThreads::~OXHelperThreads() { t_pool = m_outer; }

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
