#include "OXToneCurve.h"

#include <algorithm>
#include <cmath>

namespace VL {

int32_t OXToneCurve::exactLevel(uint32_t count)
{
    return int32_t(10.0 * std::pow(double(count) / 256.0, 0.6));
}

const OXToneCurve& OXToneCurve::table()
{
    static const OXToneCurve curve;
    return curve;
}

OXToneCurve::OXToneCurve()
{
    // The level rises by at most one per count, so each threshold is found by a short walk
    // from the inverse of the formula; the walk uses the exact formula only.
    m_thresholds[0] = 0;
    for (int32_t l = 1; l <= kMaxLevel; ++l) {
        const double guess = 256.0 * std::pow(double(l) / 10.0, 1.0 / 0.6);
        uint32_t c = uint32_t(std::max(guess, 1.0));
        while (c > 0 && exactLevel(c - 1) >= l)
            --c;
        while (exactLevel(c) < l)
            ++c;
        m_thresholds[l] = c;
    }
    m_clipCount = m_thresholds[kClipLevel];
    m_small.resize(m_clipCount);
    int32_t l = 0;
    for (uint32_t c = 0; c < m_clipCount; ++c) {
        while (l < kClipLevel - 1 && c >= m_thresholds[l + 1])
            ++l;
        m_small[c] = uint8_t(l);
    }
}

int32_t OXToneCurve::largeLevel(uint32_t count) const
{
    const uint32_t* first = m_thresholds + kClipLevel;
    const uint32_t* last = m_thresholds + kMaxLevel + 1;
    return int32_t(std::upper_bound(first, last, count) - m_thresholds) - 1;
}

} // namespace VL
