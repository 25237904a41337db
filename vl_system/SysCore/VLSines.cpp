#include "VLSines.h"

#include <immintrin.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <vector>

namespace VL {

namespace {
    // The C library's single-precision sine for |y| < 120 works in double precision: n, y /
    // (pi / 2) rounded toward zero after a 2^24 scale-up with a half added, r = y - n * pi / 2
    // in one fused step, then by n's parity an odd polynomial in r or an even one in r * r,
    // negated for n & 2, rounded to single precision. The same steps, four values at a time,
    // give the same bits; values of magnitude below 2^-12 are their own sine.
    constexpr double kHalfPiInverse = 0x1.45f306dc9c883p+23; // 2^24 / (pi / 2)
    constexpr double kHalfPi = 0x1.921fb54442d18p+0;
    constexpr double kS1 = -0x1.555545995a603p-3;
    constexpr double kS2 = 0x1.1107605230bc4p-7;
    constexpr double kS3 = -0x1.994eb3774cf24p-13;
    constexpr double kC0 = 1.0;
    constexpr double kC1 = -0x1.ffffffd0c621cp-2;
    constexpr double kC2 = 0x1.55553e1068f19p-5;
    constexpr double kC3 = -0x1.6c087e89a359dp-10;
    constexpr double kC4 = 0x1.99343027bf8c3p-16;

    /// Bit patterns of |y|: from 120 on (and infinities, NaNs) the library reduces otherwise;
    /// below 2^-12 it returns y.
    constexpr int32_t kLargeBits = 0x42f00000;
    constexpr int32_t kTinyBits = 0x39800000;

    __attribute__((target("avx2,fma"))) inline __m128 sin4(__m128 y)
    {
        const __m256d x = _mm256_cvtps_pd(y);
        __m128i n = _mm256_cvttpd_epi32(_mm256_mul_pd(x, _mm256_set1_pd(kHalfPiInverse)));
        n = _mm_srai_epi32(_mm_add_epi32(n, _mm_set1_epi32(0x800000)), 24);
        const __m256d r = _mm256_fnmadd_pd(_mm256_cvtepi32_pd(n), _mm256_set1_pd(kHalfPi), x);
        const __m256d r2 = _mm256_mul_pd(r, r);

        // n even: r + r^3 s1 + r^7 (s2 + r^2 s3).
        const __m256d s23 = _mm256_fmadd_pd(r2, _mm256_set1_pd(kS3), _mm256_set1_pd(kS2));
        const __m256d r3 = _mm256_mul_pd(r2, r);
        const __m256d r7 = _mm256_mul_pd(r2, r3);
        const __m256d s = _mm256_fmadd_pd(r3, _mm256_set1_pd(kS1), r);
        const __m256d even = _mm256_fmadd_pd(s23, r7, s);

        // n odd: c0 + r^2 c1 + r^4 c2 + r^6 (c3 + r^2 c4).
        const __m256d r4 = _mm256_mul_pd(r2, r2);
        const __m256d c01 = _mm256_fmadd_pd(r2, _mm256_set1_pd(kC1), _mm256_set1_pd(kC0));
        const __m256d c34 = _mm256_fmadd_pd(r2, _mm256_set1_pd(kC4), _mm256_set1_pd(kC3));
        const __m256d r6 = _mm256_mul_pd(r2, r4);
        const __m256d c = _mm256_fmadd_pd(r4, _mm256_set1_pd(kC2), c01);
        const __m256d odd = _mm256_fmadd_pd(c34, r6, c);

        // Bit 0 and bit 1 of n moved to each lane's sign: the polynomial, and the negation
        // (exact, as both polynomials with negated inputs or constants round symmetrically).
        const __m256d isOdd = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_slli_epi32(n, 31)));
        const __m256i negate = _mm256_and_si256(_mm256_cvtepi32_epi64(_mm_slli_epi32(n, 30)),
            _mm256_set1_epi64x(int64_t(0x8000000000000000ull)));
        const __m256d v = _mm256_blendv_pd(even, odd, isOdd);
        return _mm256_cvtpd_ps(_mm256_xor_pd(v, _mm256_castsi256_pd(negate)));
    }

    __attribute__((target("avx2,fma"))) void sinesAvx2(float* x, int32_t count)
    {
        const __m256i magnitude = _mm256_set1_epi32(0x7fffffff);
        int32_t j = 0;
        for (; j + 8 <= count; j += 8) {
            const __m256 y = _mm256_loadu_ps(x + j);
            const __m256i a = _mm256_and_si256(_mm256_castps_si256(y), magnitude);
            const __m256i large = _mm256_cmpgt_epi32(a, _mm256_set1_epi32(kLargeBits - 1));
            if (!_mm256_testz_si256(large, large)) {
                for (int32_t k = j; k < j + 8; ++k)
                    x[k] = std::sin(x[k]);
                continue;
            }
            const __m256 tiny
                = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(kTinyBits), a));
            const __m256 v = _mm256_set_m128(
                sin4(_mm256_extractf128_ps(y, 1)), sin4(_mm256_castps256_ps128(y)));
            _mm256_storeu_ps(x + j, _mm256_blendv_ps(v, y, tiny));
        }
        for (; j < count; ++j)
            x[j] = std::sin(x[j]);
    }

    /// Values that take each way of the library's sine: both sides of its range limits, of
    /// every multiple of pi / 4 up to 120 (where n and the polynomial change), both signs,
    /// and a spread of others.
    std::vector<float> checkValues()
    {
        std::vector<float> v;
        for (const uint32_t b : { 0u, 1u, 0x007fffffu, 0x00800000u, uint32_t(kTinyBits) - 1,
                 uint32_t(kTinyBits), 0x3f3fffffu, 0x3f400000u, uint32_t(kLargeBits) - 1 })
            for (int d = -2; d <= 2; ++d)
                if (b + uint32_t(d) < uint32_t(kLargeBits))
                    v.push_back(std::bit_cast<float>(b + uint32_t(d)));
        for (int k = 1; k < 153; ++k) {
            const uint32_t b = std::bit_cast<uint32_t>(float(k * 0.78539816339744830962));
            for (int d = -3; d <= 3; ++d)
                v.push_back(std::bit_cast<float>(b + uint32_t(d)));
        }
        uint32_t state = 12345u;
        for (int i = 0; i < 1024; ++i) {
            state = state * 1664525u + 1013904223u;
            v.push_back(std::bit_cast<float>(state % uint32_t(kLargeBits)));
        }
        const size_t positive = v.size();
        for (size_t i = 0; i < positive; ++i)
            v.push_back(-v[i]);
        while (v.size() % 8 != 0)
            v.push_back(1.0f);
        return v;
    }

    bool avx2SinesAgree()
    {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2") == 0 || __builtin_cpu_supports("fma") == 0)
            return false;
        const std::vector<float> values = checkValues();
        std::vector<float> fast = values;
        sinesAvx2(fast.data(), int32_t(fast.size()));
        for (size_t i = 0; i < values.size(); ++i)
            if (std::bit_cast<uint32_t>(fast[i]) != std::bit_cast<uint32_t>(std::sin(values[i])))
                return false;
        return true;
    }
} // namespace

bool VL_SinesVectorised()
{
    // Checked once, by the first caller; callers meanwhile take the library's sine (the same
    // bits) instead of waiting for the check, which would hold every thread of a render's
    // first grid.
    enum State { kUnknown, kChecking, kAgree, kDisagree };
    static std::atomic<int> state { kUnknown };
    int seen = state.load(std::memory_order_acquire);
    if (seen == kUnknown && state.compare_exchange_strong(seen, kChecking)) {
        seen = avx2SinesAgree() ? kAgree : kDisagree;
        state.store(seen, std::memory_order_release);
    }
    return seen == kAgree;
}

void VL_SinInPlace(float* x, int32_t count)
{
    if (VL_SinesVectorised()) {
        sinesAvx2(x, count);
        return;
    }
    for (int32_t j = 0; j < count; ++j)
        x[j] = std::sin(x[j]);
}

} // namespace VL
