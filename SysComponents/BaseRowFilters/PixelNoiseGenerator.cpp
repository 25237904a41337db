#include "PixelNoiseGenerator.h"

#include "NoiseHash_p.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace VL {

namespace {

    // The block is a little-endian data format, read in place.
    static_assert(std::endian::native == std::endian::little);

    constexpr size_t kTableBytes = 3072;
    constexpr size_t kBucketsOffset = 2048;
    constexpr size_t kThresholdsOffset = 2560;
    static_assert(
        sizeof(PixelNoiseGenerator::Interval) * PixelNoiseGenerator::kIntervals == kBucketsOffset);
    static_assert(sizeof(PixelNoiseGenerator::Bucket) * PixelNoiseGenerator::kBuckets
        == kThresholdsOffset - kBucketsOffset);

} // namespace

size_t PixelNoiseGenerator::tableBytes() { return kTableBytes; }

PixelNoiseGenerator::PixelNoiseGenerator(const PixelNoiseGenerator& other)
    : m_seedTerm(other.m_seedTerm)
    , m_rowTerm(other.m_rowTerm)
{
    if (other.m_table == nullptr)
        return;
    if (other.m_owned) {
        m_table = new uint8_t[kTableBytes];
        std::memcpy(m_table, other.m_table, kTableBytes);
        m_owned = true;
    } else {
        m_table = other.m_table;
    }
    pointInto(m_table);
    m_count = other.m_count;
}

PixelNoiseGenerator& PixelNoiseGenerator::operator=(const PixelNoiseGenerator& other)
{
    if (this != &other) {
        PixelNoiseGenerator copy(other);
        std::swap(m_intervals, copy.m_intervals);
        std::swap(m_count, copy.m_count);
        std::swap(m_buckets, copy.m_buckets);
        std::swap(m_thresholds, copy.m_thresholds);
        std::swap(m_table, copy.m_table);
        std::swap(m_owned, copy.m_owned);
        m_seedTerm = other.m_seedTerm;
        m_rowTerm = other.m_rowTerm;
    }
    return *this;
}

PixelNoiseGenerator::~PixelNoiseGenerator() { releaseOwned(); }

void PixelNoiseGenerator::releaseOwned()
{
    if (m_owned)
        delete[] m_table;
    m_table = nullptr;
    m_owned = false;
}

void PixelNoiseGenerator::pointInto(uint8_t* block)
{
    m_table = block;
    m_intervals = reinterpret_cast<Interval*>(block);
    m_buckets = reinterpret_cast<Bucket*>(block + kBucketsOffset);
    m_thresholds = reinterpret_cast<uint16_t*>(block + kThresholdsOffset);
}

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
    if (m_owned && block == nullptr)
        return;
    releaseOwned();
    if (block == nullptr) {
        pointInto(new uint8_t[kTableBytes]());
        m_owned = true;
    } else {
        pointInto(static_cast<uint8_t*>(block));
    }
    m_count = 0;
}

void PixelNoiseGenerator::loadTable(void* block)
{
    if (block == nullptr)
        return;
    attachTable(block);
    int count = 0;
    while (count < kIntervals) {
        const Interval& r = m_intervals[count];
        if (r.lowerClass == 0 && r.from == 0 && r.cls == 0 && r.to == 0)
            break;
        ++count;
    }
    m_count = count;
}

void PixelNoiseGenerator::blendTables(
    const PixelNoiseGenerator& a, const PixelNoiseGenerator& b, double x)
{
    if (a.m_thresholds == nullptr || b.m_thresholds == nullptr)
        return;
    if (m_table == nullptr)
        attachTable(nullptr);
    // Weights beyond 0 .. 1 would carry the thresholds out of the 16-bit range.
    const double clamped = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0);
    const int w = int(clamped * 4096 + 0.5);
    for (int k = 0; k < kThresholds; ++k) {
        const int v
            = (int(a.m_thresholds[k]) * (4096 - w) + int(b.m_thresholds[k]) * w + 2048) >> 12;
        m_thresholds[k] = uint16_t(v);
    }
    buildIntervals();
}

void PixelNoiseGenerator::buildIntervals()
{
    if (m_table == nullptr)
        return;
    m_count = 0;
    std::fill(m_intervals, m_intervals + kIntervals, Interval { 0, 0, 0, 0 });
    std::fill(m_buckets, m_buckets + kBuckets, Bucket { uint16_t(kIntervals), 0 });
    int a = m_thresholds[0];
    if (a != 0) {
        m_intervals[0] = { 0, 0, 0, uint16_t(a) };
        m_count = 1;
        for (int k = 0; k <= (a >> 9); ++k)
            m_buckets[k] = { 0, 0 };
    }
    for (int i = 0; i < kThresholds - 1; ++i) {
        const int b = m_thresholds[i + 1];
        if (b == a)
            continue;
        m_intervals[m_count] = { uint16_t(i), uint16_t(a), uint16_t(i + 1), uint16_t(b) };
        for (int k = a >> 9; k <= (b >> 9); ++k) {
            m_buckets[k].first = uint16_t(std::min<int>(m_buckets[k].first, m_count));
            m_buckets[k].last = uint16_t(m_count);
        }
        ++m_count;
        a = b;
    }
}

int PixelNoiseGenerator::lookup(int v) const
{
    if (m_table == nullptr || v < 0 || v > 0xFFFF)
        return -1;
    const Bucket& bucket = m_buckets[v >> 9];
    // Loaded tables come from data: indices beyond the records are not followed.
    const int first = bucket.first;
    const int last = std::min<int>(bucket.last, kIntervals - 1);
    if (first == bucket.last && first < kIntervals)
        return m_intervals[first].cls;
    for (int i = first; i <= last; ++i) {
        const Interval& r = m_intervals[i];
        if (r.from <= v && v <= r.to)
            return r.cls;
    }
    return -1;
}

int PixelNoiseGenerator::classOf(int v) const { return std::max(lookup(v), 0); }

int PixelNoiseGenerator::indexOf(int v) const
{
    const int cls = lookup(v);
    return cls < 0 ? 0 : (v >> 9) + cls * kBuckets;
}

} // namespace VL
