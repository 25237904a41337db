#pragma once

#include <cstddef>
#include <cstdint>

namespace VL {

/// The position hash reduced to a 16-bit value, and a class table that maps 16-bit values to
/// one of up to 256 classes. The class table is a 3072-byte block of little-endian 16-bit
/// fields: 256 interval records {lowerClass, from, class, to} (a record of four zeros ends
/// the list), 128 bucket records {first, last} of the interval indices that meet the values
/// k*512 .. k*512+511 (first > last: none), and 256 non-decreasing thresholds. An attached
/// block belongs to its provider and must outlive the generator. A value type; one thread.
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

    PixelNoiseGenerator() = default;
    /// The same seed and row terms; an attached block is shared, an owned one copied.
    PixelNoiseGenerator(const PixelNoiseGenerator& other);
    PixelNoiseGenerator& operator=(const PixelNoiseGenerator& other);
    virtual ~PixelNoiseGenerator();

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
    const Interval* intervals() const { return m_intervals; }
    const Bucket* buckets() const { return m_buckets; }
    /// The 256 thresholds, or null without a table.
    const uint16_t* thresholds() const { return m_thresholds; }
    uint16_t* thresholds() { return m_thresholds; }

private:
    /// The matching interval's class, or -1.
    int lookup(int v) const;
    void pointInto(uint8_t* block);
    void releaseOwned();

    Interval* m_intervals = nullptr;
    int m_count = 0;
    Bucket* m_buckets = nullptr;
    uint16_t* m_thresholds = nullptr;
    uint8_t* m_table = nullptr;
    bool m_owned = false;
    int32_t m_seedTerm = 0;
    int32_t m_rowTerm = 0;
};

} // namespace VL
