#include "PSTileWorkers.h"

#include "HelperThreads.h"

#include <algorithm>
#include <atomic>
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
    const int32_t bands = d->threads == 1 ? 1 : std::clamp(rows / kMinBandRows, 1, kMaxBands);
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

int32_t PSTileWorkers::availableThreads()
{
    return std::min(availableProcessors(), kMaxThreads);
}

} // namespace VL
