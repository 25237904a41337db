#include "RF_GaussianKernel.h"

#include "Parameter.h"
#include "RowFilterSupport.h"
#include "Settings.h"
#include "VLHash.h"

#include <cmath>
#include <cstddef>

using namespace VL;

namespace {

/// Every weight is in units of 1/4096; results round to nearest.
constexpr int kShift = 12;
constexpr int32_t kOne = int32_t(1) << kShift;
constexpr int32_t kHalf = kOne / 2;
constexpr int kLargestSeparable = 15;

// The kernels walk the samples of a row, `s` samples per pixel, from a channel's first
// sample: one channel steps a whole pixel at a time (kAll false); when every sample of the
// pixel is blurred they step one sample at a time (kAll true), a pixel's neighbours still `s`
// samples away, so that the loops run over contiguous samples.

template <class T, bool kAll>
void kernel3x3(const RF_GBlurPriv::GBlurPrivContext& c, const T* up, const T* mid, const T* down,
    T* out, int width, ptrdiff_t s)
{
    const ptrdiff_t advance = kAll ? 1 : s;
    const int32_t corner = c.cornerWeight();
    const int32_t edge = c.edgeWeight();
    const int32_t center = c.centerWeight();
    for (ptrdiff_t i = 0; i < width * s; i += advance) {
        const int32_t corners = int32_t(up[i - s]) + up[i + s] + down[i - s] + down[i + s];
        const int32_t edges = int32_t(mid[i - s]) + mid[i + s] + up[i] + down[i];
        out[i] = T((corner * corners + edge * edges + center * int32_t(mid[i]) + kHalf) >> kShift);
    }
}

/// The taps over `count` samples (one every `s` unless kAll), rounded back to sample values:
/// the tap loop is unrolled for the radius R, so that the sample loop stays innermost and
/// g++ can vectorise it. `at[k]` holds the samples at distance k - R. Every product is a sample (at most 16 bits) times a tap (at most 4096),
/// added as the unsigned 32-bit integers they are: the sums are exactly those of the signed
/// ones, in any order.
template <int R, bool kAll, class T, class S>
void gaussPass(
    const uint16_t* taps, const S* const* at, T* __restrict out, ptrdiff_t count, ptrdiff_t s)
{
    const ptrdiff_t advance = kAll ? 1 : s;
    const S* __restrict row[2 * R + 1];
    uint16_t tap[2 * R + 1];
    for (int k = 0; k <= 2 * R; ++k) {
        row[k] = at[k];
        tap[k] = taps[k < R ? R - k : k - R];
    }
    for (ptrdiff_t j = 0; j < count; j += advance) {
        uint32_t sum = uint32_t(tap[R]) * uint32_t(row[R][j]);
        for (int k = 1; k <= R; ++k)
            sum += uint32_t(tap[R - k]) * uint32_t(row[R - k][j])
                + uint32_t(tap[R + k]) * uint32_t(row[R + k][j]);
        out[j] = T((sum + uint32_t(kHalf)) >> kShift);
    }
}

/// gaussPass for 8-bit samples on 16-bit lanes. With each tap t = 16 h + l (l < 16), the
/// sum S + 2048 = 16 (H + B / 16 + 128) + B % 16 for H = sum(h x sample), B = sum(l x sample),
/// so (S + 2048) >> 12 = (H + (B >> 4) + 128) >> 8 exactly; H stays below 256 x 256 (the h
/// add up to at most 256), B below 15 x 15 x 255, and the result below 256.
template <int R, bool kAll>
void gaussPass8(const uint16_t* taps, const uint8_t* const* at, uint8_t* __restrict out,
    ptrdiff_t count, ptrdiff_t s)
{
    const ptrdiff_t advance = kAll ? 1 : s;
    const uint8_t* __restrict row[2 * R + 1];
    for (int k = 0; k <= 2 * R; ++k)
        row[k] = at[k];
    uint16_t high[R + 1];
    uint16_t low[R + 1];
    for (int k = 0; k <= R; ++k) {
        high[k] = uint16_t(taps[k] >> 4);
        low[k] = uint16_t(taps[k] & 15);
    }
    for (ptrdiff_t j = 0; j < count; j += advance) {
        const uint16_t centre = row[R][j];
        uint16_t h = uint16_t(high[0] * centre);
        uint16_t l = uint16_t(low[0] * centre);
        for (int k = 1; k <= R; ++k) {
            // The taps are symmetric: both samples at distance k share theirs.
            const auto pair = uint16_t(row[R - k][j] + row[R + k][j]);
            h = uint16_t(h + high[k] * pair);
            l = uint16_t(l + low[k] * pair);
        }
        out[j] = uint8_t(uint16_t(h + (l >> 4) + 128) >> 8);
    }
}

template <int R, bool kAll, class T>
void gaussPassOf(
    const uint16_t* taps, const T* const* at, T* out, ptrdiff_t count, ptrdiff_t s)
{
    if constexpr (sizeof(T) == 1)
        gaussPass8<R, kAll>(taps, at, out, count, s);
    else
        gaussPass<R, kAll>(taps, at, out, count, s);
}

/// Vertical pass into the work row (rounded back to sample values), then horizontal pass.
/// `rows[k]` is input row offset k - radius at the channel's first extended sample; the work
/// row holds a value per sample of the row, `radius` pixels on either side included.
template <int R, bool kAll, class T>
void separable(
    const uint16_t* taps, const T* const* rows, T* vertical, T* out, int width, ptrdiff_t s)
{
    const ptrdiff_t samples = ptrdiff_t(width + 2 * R) * s;
    const T* above[2 * R + 1];
    for (int k = 0; k <= 2 * R; ++k)
        above[k] = rows[k] - R * s;
    gaussPassOf<R, kAll>(taps, above, vertical, samples, s);
    const T* beside[2 * R + 1];
    for (int k = 0; k <= 2 * R; ++k)
        beside[k] = vertical + k * s;
    gaussPassOf<R, kAll>(taps, beside, out, ptrdiff_t(width) * s, s);
}

template <class T, bool kAll>
void separable(const int32_t* taps, int radius, const T* const* rows, T* vertical, T* out,
    int width, ptrdiff_t s)
{
    // The taps lie in 0..4096: 16 bits hold them, and their products stay in 32.
    uint16_t narrow[kLargestSeparable / 2 + 1];
    for (int k = 0; k <= radius; ++k)
        narrow[k] = uint16_t(taps[k]);
    switch (radius) {
    case 2:
        return separable<2, kAll>(narrow, rows, vertical, out, width, s);
    case 3:
        return separable<3, kAll>(narrow, rows, vertical, out, width, s);
    case 4:
        return separable<4, kAll>(narrow, rows, vertical, out, width, s);
    case 5:
        return separable<5, kAll>(narrow, rows, vertical, out, width, s);
    case 6:
        return separable<6, kAll>(narrow, rows, vertical, out, width, s);
    default:
        return separable<7, kAll>(narrow, rows, vertical, out, width, s);
    }
}

template <class T, bool kAll>
VLE_ERROR_CODE gaussSamples(
    RF_GBlurPriv::GBlurPrivContext& c, const TRowSet<T>& rows, int position, ptrdiff_t s)
{
    const int aperture = c.getAperture();
    const int radius = aperture / 2;
    const int width = rows.width();
    const T* window[kLargestSeparable + 1];
    for (int k = -radius; k <= radius; ++k)
        window[k + radius] = rows.in(0, k) + position;
    T* out = rows.out() + position;

    if (aperture == 3) {
        kernel3x3<T, kAll>(c, window[0], window[1], window[2], out, width, s);
        return VLE_SUCCESS;
    }
    if (c.isFirstRow() && !c.reserveBuffer(size_t(aperture + width + 1) * size_t(s) * sizeof(T)))
        return VLE_ALLOCATOR_FAILED;
    auto* vertical = reinterpret_cast<T*>(c.getBuffer());
    if (vertical == nullptr)
        return VLE_ALLOCATOR_FAILED;
    separable<T, kAll>(c.taps(), radius, window, vertical, out, width, s);
    return VLE_SUCCESS;
}

} // namespace

int gaussApertureForSigma(double sigma)
{
    constexpr int kWidestRadius = RowFilterContext::kMaxAperture / 2;
    int g = 1;
    while (g <= kWidestRadius && std::exp(-double(g) * g / (2.0 * sigma * sigma)) > 0.0313)
        ++g;
    return 2 * (g - 1) + 1;
}

VLE_ERROR_CODE RF_GBlurPriv::GBlurPrivContext::setSettings(const Settings* settings)
{
    const VLE_ERROR_CODE result = RFContext_SingleIO::setSettings(settings);
    if (result != VLE_SUCCESS)
        return result;
    if (settings != nullptr) {
        if (const Parameter* sigma = settings->getParameter("Sigma blur"))
            sigma->getValue(m_sigma);
    }
    applySigma(m_sigma);
    return VLE_SUCCESS;
}

void RF_GBlurPriv::GBlurPrivContext::applySigma(double s)
{
    if (!(s > 0.0))
        s = 0.0;
    m_sigma = s;
    if (s < 0.1) {
        VL_CannotFail(setAperture(1, true, true), "the aperture is clamped to its limits");
        return;
    }
    VL_CannotFail(
        setAperture(gaussApertureForSigma(s), true, true), "the aperture is clamped to its limits");
    const int aperture = getAperture();
    if (aperture == 3) {
        const double e = std::exp(-1.0 / (2.0 * s * s));
        const double k = std::exp(-1.0 / (s * s));
        const double total = 1.0 + 4.0 * e + 4.0 * k;
        m_edgeWeight = int32_t(std::floor(kOne * e / total));
        m_cornerWeight = int32_t(std::floor(kOne * k / total));
        // The centre takes what rounding the others down left over.
        m_centerWeight = kOne - 4 * m_edgeWeight - 4 * m_cornerWeight;
        m_has3x3 = true;
    } else if (aperture >= 5 && aperture <= kLargestSeparable) {
        const int radius = aperture / 2;
        double g[kLargestSeparable / 2 + 1];
        double total = 0.0;
        for (int i = 0; i <= radius; ++i) {
            g[i] = std::exp(-double(i) * i / (2.0 * s * s));
            total += i == 0 ? g[i] : 2.0 * g[i];
        }
        gaussTaps(aperture);
        int32_t sum = 0;
        for (int i = 0; i <= radius; ++i) {
            m_taps[i] = int32_t(std::floor(kOne * g[i] / total));
            sum += i == 0 ? m_taps[i] : 2 * m_taps[i];
        }
        m_taps[0] += kOne - sum;
        m_tapsRadius = radius;
    }
}

bool RF_GBlurPriv::GBlurPrivContext::hasKernel(int aperture) const
{
    if (aperture == 3)
        return m_has3x3;
    return aperture >= 4 && aperture <= kLargestSeparable && m_tapsRadius == aperture / 2;
}

void RF_GBlurPriv::GBlurPrivContext::gaussTaps(int aperture)
{
    m_taps.reset();
    m_tapsRadius = -1;
    if (aperture > 0)
        m_taps = std::make_unique<int32_t[]>(size_t(aperture / 2 + 1));
}

template <class T>
VLE_ERROR_CODE RF_GBlurPriv::TRFD_GBlurPriv<T>::checkRow(GBlurPrivContext& context)
{
    const int aperture = context.getAperture();
    return aperture <= 1 || context.hasKernel(aperture) ? VLE_SUCCESS : VLE_UNSUPPORTED;
}

template <class T>
VLE_ERROR_CODE RF_GBlurPriv::TRFD_GBlurPriv<T>::processRow(
    GBlurPrivContext& context, const TRowSet<T>& rows)
{
    if (context.getAperture() <= 1)
        return VL_CopyRow(context, rows);
    const int total = context.getChannelsNumTotal();
    if (total == 1 && context.getActiveChOffset(0) == 0)
        return gaussSamples<T, true>(context, rows, 0, 1);
    // Active channels are distinct samples of the pixel: as many as it has means all.
    if (context.getChannelsNumActive() == total)
        return gaussSamples<T, true>(context, rows, 0, total);
    for (int i = 0; i < total && i < RFContext_SingleIO::kMaxActiveChannels; ++i) {
        const int position = context.getActiveChOffset(i);
        if (position < 0)
            continue;
        if (const VLE_ERROR_CODE code = gaussSamples<T, false>(context, rows, position, total))
            return code;
    }
    return VLE_SUCCESS;
}

template <class T>
bool RF_GBlurPriv::TRFD_GBlurPriv<T>::supportedIODataSpec(const IODataSpec& spec) const
{
    return VL_IsSingleIODataSpec(spec, int(sizeof(T) * 8));
}

template class RF_GBlurPriv::TRFD_GBlurPriv<uint8_t>;
template class RF_GBlurPriv::TRFD_GBlurPriv<uint16_t>;

const char* RF_GBlurPriv::name() const { return "Gaussian blur priv"; }

void RF_GBlurPriv::registerDescriptors()
{
    registerDescriptor<RFD_GBlurPriv_08>(int(djb2("RFD_GBlurPriv_08")));
    registerDescriptor<RFD_GBlurPriv_16>(int(djb2("RFD_GBlurPriv_16")));
}

void RF_GBlurPriv::registerContextFactory() { makeContextFactory<GBlurPrivContext>(); }
