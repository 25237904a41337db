#include "PSTileWorkers.h"

#include "HelperThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace VL {

namespace {

    /// More helpers than this cannot keep up with one host tile's rows.
    constexpr int32_t kMaxThreads = 64;

    using Convert = std::function<VLE_ERROR_CODE(int32_t top, int32_t bottom)>;

    VLE_ERROR_CODE convertBand(const Convert& convert, int32_t rows, int32_t bands, int32_t band)
    {
        const int32_t top = int32_t(int64_t(rows) * band / bands);
        const int32_t bottom = int32_t(int64_t(rows) * (band + 1) / bands);
        // Exceptions never leave a helper's entry; the host's thread reports them by code.
        try {
            return convert(top, bottom);
        } catch (const VLSysException& e) {
            return e.code;
        } catch (const std::bad_alloc&) {
            return VLE_ALLOC_ERROR;
        } catch (...) {
            return VLE_UNKNOWN_EXCEPTION;
        }
    }

    int32_t bandsFor(int32_t threads, int32_t rows)
    {
        return threads == 1
            ? 1
            : std::clamp(rows / PSTileWorkers::kMinBandRows, 1, PSTileWorkers::kMaxBands);
    }

    /// `runAhead` cuts its bands this many times coarser than `run`: with several tiles in
    /// flight there is work enough for every thread, and each band costs a hand-out and the
    /// conversion's set-up.
    constexpr int32_t kAheadBandScale = 4;

    using TileConvert = PSTileWorkers::TileConvert;

    /// The tiles in flight of one `runAhead`: the bands are handed out oldest tile first,
    /// under one lock (a band is tens of microseconds of work, the lock far less).
    class AheadRun {
    public:
        AheadRun(int32_t threads, const TileConvert& convert)
            : m_threads(threads)
            , m_convert(convert)
        {
        }

        /// Makes the tile's bands available (none for no rows).
        void publish(int32_t tile, int32_t rows)
        {
            const int32_t bands
                = rows > 0 ? std::max(1, bandsFor(m_threads, rows / kAheadBandScale)) : 0;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                Tile& t = m_tiles[size_t(tile % PSTileWorkers::kSlots)];
                t = Tile { tile, rows, bands, 0, bands };
                m_published = tile + 1;
            }
            m_changed.notify_all();
        }

        /// Nothing more is published; with `abandon`, bands not yet begun are left out.
        void close(bool abandon)
        {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_closed = true;
                m_abandoned = m_abandoned || abandon;
            }
            m_changed.notify_all();
        }

        /// A helper's part: bands until the run is closed and none is left.
        void help()
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                if (convertOne(lock))
                    continue;
                if (m_closed)
                    return;
                m_changed.wait(lock);
            }
        }

        /// The calling thread's wait for every band of `tile`, converting bands meanwhile.
        /// Answers VLE_SUCCESS when no band of any tile has failed so far, else the code of
        /// the topmost failing band of the first tile with one (the tile is then incomplete).
        VLE_ERROR_CODE awaitTile(int32_t tile)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const Tile& t = m_tiles[size_t(tile % PSTileWorkers::kSlots)];
            // Leaving bands out may have been this thread's own doing: the count is looked at
            // again before waiting.
            while (t.pending > 0)
                if (!convertOne(lock) && t.pending > 0)
                    m_changed.wait(lock);
            return m_failCode;
        }

    private:
        struct Tile {
            int32_t index = -1;
            int32_t rows = 0;
            int32_t bands = 0;
            int32_t next = 0; // the next band to hand out
            int32_t pending = 0; // bands not yet returned
        };

        /// Converts the oldest band not yet handed out, if any; the lock is released meanwhile.
        bool convertOne(std::unique_lock<std::mutex>& lock)
        {
            for (; m_handed < m_published; ++m_handed) {
                Tile& t = m_tiles[size_t(m_handed % PSTileWorkers::kSlots)];
                // A slot that already holds a later tile: the earlier one was all returned.
                if (t.index != m_handed)
                    continue;
                if (m_abandoned && t.next < t.bands) {
                    // Left out: counted as returned, so that nobody waits for them.
                    t.pending -= t.bands - t.next;
                    t.next = t.bands;
                    m_changed.notify_all();
                }
                if (t.next >= t.bands)
                    continue;
                const int32_t band = t.next++;
                const int32_t tile = t.index;
                const int32_t rows = t.rows;
                const int32_t bands = t.bands;
                lock.unlock();
                const VLE_ERROR_CODE code = convertBand(
                    [&](int32_t top, int32_t bottom) {
                        return m_convert(tile, tile % PSTileWorkers::kSlots, top, bottom);
                    },
                    rows, bands, band);
                lock.lock();
                if (code != VLE_SUCCESS
                    && (m_failTile < 0 || tile < m_failTile
                        || (tile == m_failTile && band < m_failBand))) {
                    m_failTile = tile;
                    m_failBand = band;
                    m_failCode = code;
                    m_abandoned = true;
                }
                if (--t.pending == 0)
                    m_changed.notify_all();
                return true;
            }
            return false;
        }

        const int32_t m_threads;
        const TileConvert& m_convert;
        std::mutex m_mutex;
        std::condition_variable m_changed;
        Tile m_tiles[PSTileWorkers::kSlots];
        int32_t m_published = 0; // tiles whose bands may be handed out
        int32_t m_handed = 0; // the oldest tile that may still have bands to hand out
        bool m_closed = false;
        bool m_abandoned = false;
        int32_t m_failTile = -1;
        int32_t m_failBand = -1;
        VLE_ERROR_CODE m_failCode = VLE_SUCCESS;
    };

} // namespace

struct PSTileWorkers::Private {
    explicit Private(int32_t threads)
        : threads(threads)
    {
    }
    /// Kept from one tile to the next.
    OXHelperThreads helpers;
    int32_t threads;
};

PSTileWorkers::PSTileWorkers(int32_t threads)
    : d(std::make_unique<Private>(std::clamp(threads, 1, kMaxThreads)))
{
}

PSTileWorkers::~PSTileWorkers() = default;

int32_t PSTileWorkers::threads() const { return d->threads; }

VLE_ERROR_CODE PSTileWorkers::run(int32_t rows, const Convert& convert)
{
    if (rows <= 0)
        return VLE_SUCCESS;
    const int32_t bands = bandsFor(d->threads, rows);
    if (bands == 1)
        return convertBand(convert, rows, 1, 0);

    std::vector<VLE_ERROR_CODE> codes(size_t(bands), VLE_SUCCESS);
    std::atomic<int32_t> next { 0 };
    runOnThreads(std::min(d->threads, bands), [&](int32_t) {
        for (int32_t band; (band = next.fetch_add(1, std::memory_order_relaxed)) < bands;)
            codes[size_t(band)] = convertBand(convert, rows, bands, band);
    });
    for (const VLE_ERROR_CODE code : codes)
        if (code != VLE_SUCCESS)
            return code;
    return VLE_SUCCESS;
}

VLE_ERROR_CODE PSTileWorkers::runAhead(int32_t tiles,
    const std::function<int32_t(int32_t tile, int32_t slot)>& prepare, const TileConvert& convert,
    const std::function<bool(int32_t tile, int32_t slot)>& finish)
{
    AheadRun ahead(d->threads, convert);
    // One thread takes each tile through before the next: nothing would run meanwhile.
    const int32_t window = d->threads == 1 ? 1 : kSlots;
    VLE_ERROR_CODE result = VLE_SUCCESS;
    std::exception_ptr thrown;
    // The calling thread's part: the tiles prepared and finished in order, bands converted
    // while it waits for the oldest.
    const auto lead = [&] {
        try {
            int32_t prepared = 0;
            for (int32_t finished = 0; finished < tiles;) {
                if (prepared < tiles && prepared - finished < window) {
                    const int32_t rows = prepare(prepared, prepared % kSlots);
                    if (rows < 0) {
                        result = VLE_CANCELLED;
                        break;
                    }
                    ahead.publish(prepared++, rows);
                    continue;
                }
                result = ahead.awaitTile(finished);
                if (result != VLE_SUCCESS)
                    break;
                if (!finish(finished, finished % kSlots)) {
                    result = VLE_CANCELLED;
                    break;
                }
                ++finished;
            }
        } catch (...) {
            thrown = std::current_exception();
        }
        // Helpers leave once nothing is left; after a stop, with the bands not begun left out.
        ahead.close(result != VLE_SUCCESS || thrown);
    };
    if (d->threads == 1)
        lead();
    else
        runOnThreads(d->threads, [&](int32_t thread) {
            if (thread == 0)
                lead();
            else
                ahead.help();
        });
    if (thrown)
        std::rethrow_exception(thrown);
    return result;
}

int32_t PSTileWorkers::availableThreads() { return std::min(availableProcessors(), kMaxThreads); }

} // namespace VL
