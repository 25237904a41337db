#include "OXToneCurve.h"

#include "HelperThreads.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <mutex>

namespace VL {

int32_t OXToneCurve::exactLevel(uint32_t count)
{
    return int32_t(10.0 * std::pow(double(count) / 256.0, 0.6));
}

namespace {
    std::once_flag s_built;
    /// Set once the table is built: the lookups' check, lighter than `call_once`.
    std::atomic<const OXToneCurve*> s_table { nullptr };
} // namespace

const OXToneCurve& OXToneCurve::table()
{
    if (const OXToneCurve* curve = s_table.load(std::memory_order_acquire))
        return *curve;
    build(1);
    return *s_table.load(std::memory_order_acquire);
}

void OXToneCurve::build(int32_t threads)
{
    std::call_once(s_built, [threads] {
        static const OXToneCurve curve(threads);
        s_table.store(&curve, std::memory_order_release);
    });
}

uint32_t OXToneCurve::thresholdOf(int32_t level)
{
    // The level rises by at most one per count, so the threshold is found by a short walk
    // from the inverse of the formula; the walk uses the exact formula only.
    const double guess = 256.0 * std::pow(double(level) / 10.0, 1.0 / 0.6);
    uint32_t c = uint32_t(std::max(guess, 1.0));
    while (c > 0 && exactLevel(c - 1) >= level)
        --c;
    while (exactLevel(c) < level)
        ++c;
    return c;
}

OXToneCurve::OXToneCurve(int32_t threads)
{
    // Each level's threshold on its own, the levels drawn in blocks by the threads.
    constexpr int32_t kBlock = 1024;
    m_thresholds[0] = 0;
    std::atomic<int32_t> next { 1 };
    runOnThreads(std::clamp(threads, 1, kMaxLevel / kBlock + 1), [&](int32_t) {
        for (int32_t first;
             (first = next.fetch_add(kBlock, std::memory_order_relaxed)) <= kMaxLevel;)
            for (int32_t l = first, end = std::min(first + kBlock, kMaxLevel + 1); l < end; ++l)
                m_thresholds[l] = thresholdOf(l);
    });
    m_clipCount = m_thresholds[kClipLevel];
    m_small.resize(m_clipCount);
    int32_t l = 0;
    for (uint32_t c = 0; c < m_clipCount; ++c) {
        while (l < kClipLevel - 1 && c >= m_thresholds[l + 1])
            ++l;
        m_small[c] = uint8_t(l);
    }
    static_assert(kMaxLevel < 65536, "bucket levels are 16-bit");
    // Only clipped counts are looked up by bucket, and the buckets start at 2^15.
    assert(m_clipCount >= (1u << kFirstOctave));
    for (int32_t b = 0; b < kBuckets; ++b) {
        const int32_t octave = kFirstOctave + (b >> kBucketBits);
        const uint32_t start = uint32_t((1 << kBucketBits) | (b & ((1 << kBucketBits) - 1)))
            << (octave - kBucketBits);
        const auto at = std::upper_bound(m_thresholds, m_thresholds + kMaxLevel + 1, start);
        m_bucketLevel[b] = uint16_t(at - m_thresholds - 1);
    }
    m_bucketLevel[kBuckets] = uint16_t(kMaxLevel);
}

int32_t OXToneCurve::largeLevel(uint32_t count) const
{
    // The level l with thresholds[l] <= count < thresholds[l + 1], searched between the levels
    // at the start of the count's bucket and of the next one.
    const int32_t octave = 31 - std::countl_zero(count);
    const int32_t bucket = ((octave - kFirstOctave) << kBucketBits)
        | int32_t((count >> (octave - kBucketBits)) & ((1u << kBucketBits) - 1));
    const uint32_t* first = m_thresholds + m_bucketLevel[bucket] + 1;
    const uint32_t* last = m_thresholds + m_bucketLevel[bucket + 1] + 1;
    return int32_t(std::upper_bound(first, last, count) - m_thresholds) - 1;
}

} // namespace VL
