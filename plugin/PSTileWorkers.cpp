#include "PSTileWorkers.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace VL {

namespace {

    /// More helpers than this cannot keep up with one host tile's rows.
    constexpr int32_t kMaxThreads = 64;

    using Convert = std::function<VLE_ERROR_CODE(int32_t top, int32_t bottom)>;

    /// One tile's bands as a thread saw them when it woke.
    struct Job {
        uint32_t generation = 0;
        const Convert* convert = nullptr;
        int32_t rows = 0;
        int32_t bands = 0;
        VLE_ERROR_CODE* codes = nullptr;
    };

    VLE_ERROR_CODE convertBand(const Job& job, int32_t band)
    {
        const int32_t top = int32_t(int64_t(job.rows) * band / job.bands);
        const int32_t bottom = int32_t(int64_t(job.rows) * (band + 1) / job.bands);
        // Exceptions never leave a helper's entry; the host's thread reports them by code.
        try {
            return (*job.convert)(top, bottom);
        } catch (const VLSysException& e) {
            return e.code;
        } catch (const std::bad_alloc&) {
            return VLE_ALLOC_ERROR;
        } catch (...) {
            return VLE_UNKNOWN_EXCEPTION;
        }
    }

} // namespace

struct PSTileWorkers::Private {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable done;
    bool stop = false;
    Job job;
    /// Bands of the current job not finished yet.
    int32_t pending = 0;
    /// The current job's generation (high half) and its next band (low half): a helper that
    /// woke for an earlier job cannot draw a band of a later one.
    std::atomic<uint64_t> next { 0 };
    std::vector<VLE_ERROR_CODE> codes;
    std::vector<std::thread> helpers;

    /// Converts bands of `seen` until none is left, then counts them done.
    void draw(const Job& seen)
    {
        int32_t finished = 0;
        uint64_t at = next.load(std::memory_order_acquire);
        for (;;) {
            if (uint32_t(at >> 32) != seen.generation || int32_t(uint32_t(at)) >= seen.bands)
                break;
            if (!next.compare_exchange_weak(
                    at, at + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                continue;
            const auto band = int32_t(uint32_t(at));
            seen.codes[band] = convertBand(seen, band);
            ++finished;
            at = next.load(std::memory_order_acquire);
        }
        if (finished == 0)
            return;
        std::lock_guard<std::mutex> guard(lock);
        pending -= finished;
        if (pending == 0)
            done.notify_all();
    }

    void helperLoop()
    {
        uint32_t seen = 0;
        for (;;) {
            Job current;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [&] { return stop || job.generation != seen; });
                if (stop)
                    return;
                seen = job.generation;
                current = job;
            }
            draw(current);
        }
    }
};

PSTileWorkers::PSTileWorkers(int32_t threads)
    : d(std::make_unique<Private>())
{
    const int32_t wanted = std::clamp(threads, 1, kMaxThreads);
    d->codes.assign(size_t(kMaxBands), VLE_SUCCESS);
    try {
        for (int32_t i = 1; i < wanted; ++i)
            d->helpers.emplace_back([this] { d->helperLoop(); });
    } catch (const std::system_error&) {
        // Fewer helpers than asked for: the bands are shared among those that started.
    }
}

PSTileWorkers::~PSTileWorkers()
{
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->stop = true;
    }
    d->wake.notify_all();
    for (std::thread& helper : d->helpers)
        helper.join();
}

int32_t PSTileWorkers::threads() const { return int32_t(d->helpers.size()) + 1; }

VLE_ERROR_CODE PSTileWorkers::run(int32_t rows, const Convert& convert)
{
    if (rows <= 0)
        return VLE_SUCCESS;
    const int32_t bands = threads() == 1 ? 1 : std::clamp(rows / kMinBandRows, 1, kMaxBands);
    if (bands == 1)
        return convertBand(Job { 0, &convert, rows, 1, nullptr }, 0);

    Job job;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        job = Job { d->job.generation + 1, &convert, rows, bands, d->codes.data() };
        std::fill_n(d->codes.begin(), bands, VLE_SUCCESS);
        d->pending = bands;
        d->job = job;
        d->next.store(uint64_t(job.generation) << 32, std::memory_order_release);
    }
    d->wake.notify_all();
    d->draw(job);
    {
        std::unique_lock<std::mutex> guard(d->lock);
        d->done.wait(guard, [&] { return d->pending == 0; });
    }
    for (int32_t band = 0; band < bands; ++band)
        if (d->codes[size_t(band)] != VLE_SUCCESS)
            return d->codes[size_t(band)];
    return VLE_SUCCESS;
}

int32_t PSTileWorkers::availableThreads()
{
    // Qt counts the processors of the calling thread's affinity mask on Linux.
    return std::clamp(int32_t(QThread::idealThreadCount()), 1, kMaxThreads);
}

} // namespace VL
