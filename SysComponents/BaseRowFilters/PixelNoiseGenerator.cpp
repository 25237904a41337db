/*
 * Hashes pixel positions to 16-bit values and sorts 16-bit values into classes through a table
 * block. setSeed and setRow store premultiplied hash terms for noise. The table either arrives
 * complete through loadTable, or blendTables mixes two sets of thresholds and buildIntervals
 * derives records and buckets from them. lookup serves classOf and indexOf: the bucket of a value
 * narrows the search to a few records.
 */
#include "PixelNoiseGenerator.h"

#include "NoiseHash_p.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace VL {

namespace {

    // The block is a little-endian data format, read in place.
    static_assert(std::endian::native == std::endian::little);

    constexpr size_t kTableBytes = 3072;

} // namespace

size_t PixelNoiseGenerator::tableBytes() { return kTableBytes; }

void PixelNoiseGenerator::setSeed(int seed) { m_seedTerm = VL_NoiseTerm(seed, 1013u); }

void PixelNoiseGenerator::setRow(int row) { m_rowTerm = VL_NoiseTerm(row, 31337u); }

uint16_t PixelNoiseGenerator::noise(int x) const
{
    return uint16_t((VL_NoiseHash(x, m_rowTerm, m_seedTerm) >> 15) & 0xFFFFu);
}

uint16_t PixelNoiseGenerator::noise(int x, int y) const
{
    return uint16_t((VL_NoiseHash(x, VL_NoiseTerm(y, 31337u), m_seedTerm) >> 15) & 0xFFFFu);
}

void PixelNoiseGenerator::attachTable(void* block)
{
    if (block == nullptr) {
        if (m_attached == nullptr && !m_owned.empty())
            return;
        m_owned.assign(kTableBytes, 0);
    } else {
        // Assigning a new vector releases the memory, which clear() would keep as capacity.
        m_owned = std::vector<uint8_t>();
    }
    m_attached = static_cast<uint8_t*>(block);
    m_count = 0;
}

void PixelNoiseGenerator::loadTable(void* block)
{
    if (block == nullptr)
        return;
    attachTable(block);
    const Interval* intervals = this->intervals();
    int count = 0;
    // A full list of 256 records has no end mark, so the limit ends the scan.
    while (count < kIntervals) {
        const Interval& r = intervals[count];
        if (r.lowerClass == 0 && r.from == 0 && r.cls == 0 && r.to == 0)
            break;
        ++count;
    }
    m_count = count;
}

void PixelNoiseGenerator::blendTables(
    const PixelNoiseGenerator& a, const PixelNoiseGenerator& b, double x)
{
    const uint16_t* low = a.thresholds();
    const uint16_t* high = b.thresholds();
    if (low == nullptr || high == nullptr)
        return;
    if (table() == nullptr)
        attachTable(nullptr);
    // An attached block is written in place, so its provider sees the new thresholds.
    uint16_t* thresholds = this->thresholds();
    // Weights beyond 0 .. 1 would carry the thresholds out of the 16-bit range.
    const double clamped = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0);
    const int w = int(clamped * 4096 + 0.5);
    for (int k = 0; k < kThresholds; ++k) {
        // At w = 1024, thresholds 1000 and 2000 give 1250. Neither weight is negative, so
        // non-decreasing inputs stay non-decreasing, as buildIntervals needs.
        const int v = (int(low[k]) * (4096 - w) + int(high[k]) * w + 2048) >> 12;
        thresholds[k] = uint16_t(v);
    }
    buildIntervals();
}

void PixelNoiseGenerator::buildIntervals()
{
    if (table() == nullptr)
        return;
    Interval* intervals = at<Interval>(0);
    Bucket* buckets = at<Bucket>(kBucketsOffset);
    const uint16_t* thresholds = this->thresholds();
    m_count = 0;
    std::fill(intervals, intervals + kIntervals, Interval { 0, 0, 0, 0 });
    std::fill(buckets, buckets + kBuckets, Bucket { uint16_t(kIntervals), 0 });
    int a = thresholds[0];
    if (a != 0) {
        intervals[0] = { 0, 0, 0, uint16_t(a) };
        m_count = 1;
        for (int k = 0; k <= (a >> 9); ++k)
            buckets[k] = { 0, 0 };
    }
    for (int i = 0; i < kThresholds - 1; ++i) {
        const int b = thresholds[i + 1];
        if (b == a)
            continue;
        // Thresholds 600, 600 and then 2000 throughout leave the records {0, 0, 0, 600} and {1,
        // 600, 2, 2000}. Bucket 1 meets both; buckets 2 and 3 meet the second alone.
        intervals[m_count] = { uint16_t(i), uint16_t(a), uint16_t(i + 1), uint16_t(b) };
        for (int k = a >> 9; k <= (b >> 9); ++k) {
            // The initial first of 256 exceeds each record index, so min takes the first record
            // that reaches the bucket.
            buckets[k].first = uint16_t(std::min<int>(buckets[k].first, m_count));
            buckets[k].last = uint16_t(m_count);
        }
        ++m_count;
        a = b;
    }
}

int PixelNoiseGenerator::lookup(int v) const
{
    const uint8_t* block = table();
    if (block == nullptr || v < 0 || v > 0xFFFF)
        return -1;
    const auto* intervals = reinterpret_cast<const Interval*>(block);
    const Bucket& bucket = reinterpret_cast<const Bucket*>(block + kBucketsOffset)[v >> 9];
    // Loaded tables come from data: indices beyond the records are not followed.
    const int first = bucket.first;
    const int last = std::min<int>(bucket.last, kIntervals - 1);
    if (first == bucket.last && first < kIntervals)
        return intervals[first].cls;
    // Neighbouring records share their border value, and the lower class is found first: 600 above
    // gets class 0.
    for (int i = first; i <= last; ++i) {
        const Interval& r = intervals[i];
        if (r.from <= v && v <= r.to)
            return r.cls;
    }
    return -1;
}

int PixelNoiseGenerator::classOf(int v) const { return std::max(lookup(v), 0); }

int PixelNoiseGenerator::indexOf(int v) const
{
    const int cls = lookup(v);
    // Value 1500 in class 2 gives 2 + 256 = 258.
    return cls < 0 ? 0 : (v >> 9) + cls * kBuckets;
}

} // namespace VL
