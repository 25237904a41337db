#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VL {

/// The position hash reduced to a 16-bit value, and a class table that maps 16-bit values to
/// one of up to 256 classes. The class table is a 3072-byte block of little-endian 16-bit
/// fields: 256 interval records {lowerClass, from, class, to} (a record of four zeros ends
/// the list), 128 bucket records {first, last} of the interval indices that meet the values
/// k*512 .. k*512+511 (first > last: none), and 256 non-decreasing thresholds. An attached
/// block belongs to its provider and must outlive the generator. A value type: a copy shares
/// an attached block and copies an owned one. One thread.
class PixelNoiseGenerator {
public:
    struct Interval {
        uint16_t lowerClass;
        uint16_t from;
        uint16_t cls;
        uint16_t to;
    };
    struct Bucket {
        uint16_t first;
        uint16_t last;
    };
    static constexpr int kIntervals = 256;
    static constexpr int kBuckets = 128;
    static constexpr int kThresholds = 256;

    /// 3072, the size of a class-table block.
    static size_t tableBytes();

    void setSeed(int seed);
    void setRow(int row);
    /// 16-bit noise at column `x` of the current row.
    uint16_t noise(int x) const;
    /// The same at row `y`; the current row stays.
    uint16_t noise(int x, int y) const;

    /// Uses `block` (not owned) as the class table, freeing an owned one; null makes an own
    /// zero-filled block, unless one is owned already, which is then kept as it is. The
    /// interval count becomes 0.
    void attachTable(void* block);
    /// Attaches `block` and counts its leading interval records; null is ignored.
    void loadTable(void* block);
    /// Thresholds between those of `a` (x = 0) and `b` (x = 1) in steps of 1/4096, then the
    /// intervals built from them; nothing when either has no table. Makes an own block
    /// when this generator has none.
    void blendTables(const PixelNoiseGenerator& a, const PixelNoiseGenerator& b, double x);
    /// Interval records and buckets from the thresholds: class 0 spans 0 .. t[0], class c
    /// spans t[c-1] .. t[c]; repeated thresholds make no record.
    void buildIntervals();

    /// The class of a 16-bit value; 0 without a matching interval.
    int classOf(int v) const;
    /// (v >> 9) + class x 128, or 0 without a matching interval.
    int indexOf(int v) const;

    int intervalCount() const { return m_count; }
    /// The interval records, or null without a table.
    const Interval* intervals() const { return at<Interval>(0); }
    const Bucket* buckets() const { return at<Bucket>(kBucketsOffset); }
    /// The 256 thresholds, or null without a table.
    const uint16_t* thresholds() const { return at<uint16_t>(kThresholdsOffset); }
    uint16_t* thresholds() { return at<uint16_t>(kThresholdsOffset); }

private:
    static constexpr size_t kBucketsOffset = 2048;
    static constexpr size_t kThresholdsOffset = 2560;
    static_assert(sizeof(Interval) * kIntervals == kBucketsOffset);
    static_assert(sizeof(Bucket) * kBuckets == kThresholdsOffset - kBucketsOffset);

    /// The class table: the attached block, else the owned one; null without either.
    const uint8_t* table() const
    {
        return m_attached != nullptr ? m_attached : m_owned.empty() ? nullptr : m_owned.data();
    }
    /// The part of the table at `offset`, or null without a table.
    template <typename T> const T* at(size_t offset) const
    {
        const uint8_t* block = table();
        return block != nullptr ? reinterpret_cast<const T*>(block + offset) : nullptr;
    }
    template <typename T> T* at(size_t offset)
    {
        return const_cast<T*>(static_cast<const PixelNoiseGenerator&>(*this).at<T>(offset));
    }
    /// The matching interval's class, or -1.
    int lookup(int v) const;

    /// The provider's block; it wins over an owned one.
    uint8_t* m_attached = nullptr;
    /// Empty or a whole table.
    std::vector<uint8_t> m_owned;
    int m_count = 0;
    int32_t m_seedTerm = 0;
    int32_t m_rowTerm = 0;
};

} // namespace VL
