#include "RandomNumberGenerator.h"

#include "NoiseHash_p.h"
#include "VLNumeric.h"

#include <algorithm>
#include <cmath>

namespace VL {

const int RandomNumberGenerator::__s_multiplier = 256;
const int RandomNumberGenerator::__s_bitShift = 8;
const int RandomNumberGenerator::__ss_bs = 8;
const int RandomNumberGenerator::__randRange = 131071;

namespace {

    /// Rounded half away from zero and held within the 32-bit range (NaN gives 0).
    int32_t roundToInt32(double v)
    {
        if (!(v == v))
            return 0;
        v = std::clamp(v, -2147483648.0, 2147483647.0);
        return static_cast<int32_t>(
            v < 0 ? std::max(v - 0.5, -2147483648.0) : std::min(v + 0.5, 2147483647.0));
    }

} // namespace

RandomNumberGenerator& RandomNumberGenerator::operator=(const RandomNumberGenerator& other)
{
    if (other.hasTable())
        m_table = other.m_table;
    return *this;
}

int32_t* RandomNumberGenerator::ownTable()
{
    if (m_table.empty())
        m_table.assign(kTableSize, 0);
    return m_table.data();
}

void RandomNumberGenerator::setSeed(int seed) { m_seedTerm = VL_NoiseTerm(seed, 1013u); }

void RandomNumberGenerator::setRow(int row) { m_rowTerm = VL_NoiseTerm(row, 31337u); }

void RandomNumberGenerator::makeGaussianTable(double sigma)
{
    int32_t* t = ownTable();
    constexpr double kFirst = 0.07 / kTableSize;
    const double step = (1.0 - 2.0 * kFirst) / (kTableSize - 1);
    // Repeated addition, not i x step: the table's last entries depend on it.
    double p = kFirst;
    for (int i = 0; i < kTableSize; ++i) {
        t[i] = roundToInt32(VL_InverseNormalCDF(p) * sigma * __s_multiplier);
        p += step;
    }
}

void RandomNumberGenerator::makeImpulseTable(double sigma, int amplitude)
{
    int32_t* t = ownTable();
    const double a = amplitude;
    const double wanted = sigma * sigma * kTableSize / ((a * 0.5) * 2.0 * (a * 0.5));
    // More than half the table per sign would let the runs overlap; the table ends there.
    const int count = std::clamp(roundToInt32(wanted), 0, kTableSize / 2);
    std::fill(t, t + kTableSize, 0);
    const int32_t level = roundToInt32(a * __s_multiplier);
    for (int i = 0; i < count; ++i) {
        t[i] = -level;
        t[kTableSize - 1 - i] = level;
    }
}

int RandomNumberGenerator::lookup(uint32_t hash) const
{
    if (m_table.empty())
        return 0;
    const uint32_t v = hash >> 15;
    const int c = int(v >> 8);
    const int64_t f = int64_t(v & 255u);
    const int n = c == kTableSize - 1 ? c : c + 1;
    const int64_t low = m_table[c];
    const int64_t high = m_table[n];
    if (high - low <= 1)
        return int((low + 128) >> 8);
    // 64 bits: impulse entries at 16 bits and wide Gaussian tables exceed 32-bit products.
    return int((low * (256 - f) + high * f + 32768) >> 16);
}

int RandomNumberGenerator::noise(int x) const
{
    return lookup(VL_NoiseHash(x, m_rowTerm, m_seedTerm));
}

int RandomNumberGenerator::noise(int x, int y) const
{
    return lookup(VL_NoiseHash(x, VL_NoiseTerm(y, 31337u), m_seedTerm));
}

} // namespace VL
