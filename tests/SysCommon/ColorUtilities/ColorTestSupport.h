#pragma once
// Shared helpers of the colour-space tests: value lattices per channel depth, and a LittleCMS
// transform owned by RAII.

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace VL::test {

template <typename T> constexpr uint64_t fullScale();
template <> constexpr uint64_t fullScale<uint8_t>() { return 255; }
template <> constexpr uint64_t fullScale<uint16_t>() { return 0x8000; }
template <> constexpr uint64_t fullScale<uint32_t>() { return uint64_t(1) << 30; }

template <typename T> double toUnit(T v) { return double(v) / double(fullScale<T>()); }

/// steps + 1 values spread evenly over 0..full (both ends included), each nudged by a small
/// odd offset so the values do not all share the lattice's factors.
template <typename T> std::vector<T> lattice(int steps)
{
    const uint64_t full = fullScale<T>();
    std::vector<T> values;
    for (int i = 0; i <= steps; ++i) {
        uint64_t v = full * uint64_t(i) / uint64_t(steps);
        if (i > 0 && i < steps)
            v += uint64_t(i % 3) * (full / 1000 + 1) / 7;
        values.push_back(T(v));
    }
    return values;
}

/// A LittleCMS transform with its two profiles; both formats are given by the caller.
class LcmsTransform {
public:
    LcmsTransform(cmsHPROFILE from, cmsUInt32Number fromFormat, cmsHPROFILE to,
        cmsUInt32Number toFormat, cmsUInt32Number flags = cmsFLAGS_NOOPTIMIZE)
        : m_from(from)
        , m_to(to)
        , m_transform(cmsCreateTransform(
              from, fromFormat, to, toFormat, INTENT_RELATIVE_COLORIMETRIC, flags))
    {
    }
    ~LcmsTransform()
    {
        if (m_transform)
            cmsDeleteTransform(m_transform);
        cmsCloseProfile(m_from);
        cmsCloseProfile(m_to);
    }
    LcmsTransform(const LcmsTransform&) = delete;
    LcmsTransform& operator=(const LcmsTransform&) = delete;

    bool valid() const { return m_transform != nullptr; }
    void run(const void* in, void* out, cmsUInt32Number count = 1) const
    {
        cmsDoTransform(m_transform, in, out, count);
    }

private:
    cmsHPROFILE m_from;
    cmsHPROFILE m_to;
    cmsHTRANSFORM m_transform;
};

/// A grey profile whose tone curve is the sRGB transfer curve: its grey is the sRGB-encoded
/// luminance.
inline cmsHPROFILE makeSrgbGreyProfile()
{
    const cmsFloat64Number srgb[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profile;
}

} // namespace VL::test
