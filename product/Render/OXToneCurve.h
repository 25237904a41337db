#pragma once
// The tone curve of the conversion: the level L = floor(10 * (C / 256)^0.6) of a count C,
// computed in double. Levels from 256 up mark clipped areas; the conversion never needs a
// level above 32767.

#include <cstdint>
#include <vector>

namespace VL {

/// The level of a count, exactly as the formula gives it, and a table form that answers the
/// same levels without a pow per pixel. The table is built once, by `build` or on first use,
/// and is read-only afterwards; any thread may call both.
class OXToneCurve {
public:
    static constexpr int32_t kClipLevel = 256;
    static constexpr int32_t kMaxLevel = 32767;

    /// floor(10 * (count / 256)^0.6) in double precision.
    static int32_t exactLevel(uint32_t count);
    /// min(exactLevel(count), kMaxLevel), from the table.
    static int32_t level(uint32_t count) { return table().levelOf(count); }
    /// The smallest count whose level is at least `level` (1..kMaxLevel).
    static uint32_t threshold(int32_t level) { return table().m_thresholds[level]; }

    /// The table, for loops that look up many counts; built on the calling thread alone if
    /// `build` has not built it.
    static const OXToneCurve& table();
    /// Builds the table unless it is built, sharing the work among `threads` threads of the
    /// calling thread's runs (`runOnThreads`): a render's first conversion would otherwise
    /// wait for one thread to work out its 32,767 thresholds, two or three pows each.
    static void build(int32_t threads);
    int32_t levelOf(uint32_t count) const
    {
        return count < m_clipCount ? m_small[count] : largeLevel(count);
    }

private:
    explicit OXToneCurve(int32_t threads);
    /// The smallest count whose exact level is at least `level`.
    static uint32_t thresholdOf(int32_t level);
    int32_t largeLevel(uint32_t count) const;

    /// Clipped counts fall in buckets of 1/128 of an octave from 2^15 up (their top eight
    /// bits), in which the level changes by little: the search for one runs between the levels
    /// at its bucket's start and at the next bucket's.
    static constexpr int32_t kBucketBits = 7;
    static constexpr int32_t kFirstOctave = 15;
    static constexpr int32_t kBuckets = (32 - kFirstOctave) << kBucketBits;

    uint32_t m_thresholds[kMaxLevel + 1];
    uint32_t m_clipCount; ///< threshold of level 256: counts below it index m_small
    std::vector<uint8_t> m_small;
    /// The level at each bucket's first count, and kMaxLevel after the last bucket.
    uint16_t m_bucketLevel[kBuckets + 1];
};

} // namespace VL
