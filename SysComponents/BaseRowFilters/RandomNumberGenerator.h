#pragma once

#include <cstdint>
#include <vector>

namespace VL {

/// Position-addressed noise: a hash of (column, row, seed), with no sequential state, read
/// through a 512-entry quantile table whose entries are noise values times 256. A value
/// type; each filter context owns its own, as setSeed and setRow change it per row.
class RandomNumberGenerator {
public:
    static const int __s_multiplier; ///< 256, the scale of the table entries
    static const int __s_bitShift; ///< 8
    static const int __ss_bs; ///< 8
    static const int __randRange; ///< 131071, the largest 17-bit hash value
    static constexpr int kTableSize = 512;

    RandomNumberGenerator() = default;
    /// The same seed and row terms and an own copy of the source's table, if it has one.
    RandomNumberGenerator(const RandomNumberGenerator& other) = default;
    /// Copies the source's table into an own table; seed and row terms stay. A source
    /// without a table leaves the target unchanged.
    RandomNumberGenerator& operator=(const RandomNumberGenerator& other);

    void setSeed(int seed);
    void setRow(int row);

    /// The quantiles of a normal distribution of deviation `sigma`, from p = 0.07/512 to
    /// 1 - 0.07/512. Entries beyond the 32-bit range are held at its ends.
    void makeGaussianTable(double sigma);
    /// -`amplitude` for count/512 of the hash values and +`amplitude` for another count/512,
    /// 0 elsewhere, with count = 1024 sigma^2 / amplitude^2 rounded and limited to 256.
    void makeImpulseTable(double sigma, int amplitude);

    /// Noise at column `x` of the current row, in sample units; 0 without a table.
    int noise(int x) const;
    /// The same at row `y`; the current row stays.
    int noise(int x, int y) const;

    bool hasTable() const { return !m_table.empty(); }
    /// The 512 entries, or null.
    const int32_t* table() const { return hasTable() ? m_table.data() : nullptr; }

private:
    int lookup(uint32_t hash) const;
    int32_t* ownTable();

    /// Empty or the 512 entries.
    std::vector<int32_t> m_table;
    int32_t m_seedTerm = 0;
    int32_t m_rowTerm = 0;
};

} // namespace VL
