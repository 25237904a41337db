#pragma once
// The first writes to a block as a render's bands clear its buffer: bands of 64 KiB that the
// threads of one run draw from one counter.

#include "HelperThreads.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VL::Bench {

/// Zeroes the `bytes` bytes at `block` in bands drawn by `threads` threads.
inline void zeroInBands(void* block, size_t bytes, int32_t threads)
{
    constexpr size_t kBand = 64 * 1024;
    std::atomic<size_t> next { 0 };
    runOnThreads(threads, [&](int32_t) {
        for (size_t at; (at = next.fetch_add(kBand, std::memory_order_relaxed)) < bytes;)
            std::memset(static_cast<char*>(block) + at, 0, std::min(kBand, bytes - at));
    });
}

} // namespace VL::Bench
