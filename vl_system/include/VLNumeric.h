#pragma once
// Numeric helpers: tolerant comparison of reals, rounding, clamping, wrapping and reflection,
// fixed-point byte interpolation, a parabola, the inverse standard normal distribution function
// and a power curve through three points. All are pure functions or plain values, usable from
// any thread. Reals are compared with an absolute tolerance of 1e-6 unless the caller passes
// one; rounding is half away from zero.

#include "VLGeometry.h"

#include <cstdint>

namespace VL {

double VL_DegToRad(double x);
double VL_RadToDeg(double x);

bool VL_RealIsZero(double x, double eps = 1e-6);
bool VL_RealEqual(double a, double b, double eps = 1e-6);
/// 0 when a and b are within 1e-6, else -1 when a < b, else 1.
int VL_RealCompare(double a, double b);
/// lo <= x < hi, where x within 1e-6 of either end counts as inside.
bool VL_RealIsBetween(double lo, double x, double hi);
/// True when either value is 0 or both have the same sign.
bool VL_RealSameSign(double a, double b);
int VL_RealSign(double x);

template <typename T> T VL_ClampToDiapason(T x, T lo, T hi)
{
    return x < lo ? lo : (x > hi ? hi : x);
}

double VL_RealClamp(double x, double lo, double hi);
/// The same as VL_RealClamp: the edge value repeats outside [lo, hi].
double VL_RealRepeat(double x, double lo, double hi);
/// Clamps to [0, hi].
double VL_RealRepeat(double x, double hi);

uint8_t VL_IntToByte(int i);
/// Half away from zero; values beyond the int range saturate and NaN gives 0.
int VL_RealRound(double x);
uint8_t VL_RealRoundToByte(double x);

/// x modulo p in [0, p]: a negative multiple of p gives p, not 0.
double VL_RealWrap(double x, double p);
double VL_RealWrap(double x, double lo, double hi);
/// A triangle wave 0 -> p -> 0 with period 2p.
double VL_RealReflect(double x, double p);
double VL_RealReflect(double x, double lo, double hi);

/// Clamps to [0, n - 1].
int VL_IntegerRepeat(int i, int n);
/// Clamps to [lo, hi - 1].
int VL_IntegerRepeat(int i, int lo, int hi);
/// i modulo n in [0, n - 1] for every i; 0 when n <= 0.
int VL_IntegerWrap(int i, int n);
int VL_IntegerWrap(int i, int lo, int hi);
/// 0, 1, ..., n, n - 1, ..., 1, 0, ... (n itself is reached); mirrored for negative i;
/// 0 when n <= 0.
int VL_IntegerReflect(int i, int n);
int VL_IntegerReflect(int i, int lo, int hi);

/// a + (b - a) * t / 65536, rounded, in 16.16 fixed point.
uint8_t VL_Interpolate16(uint8_t a, uint8_t b, uint16_t t);

/// The x with Phi(x) = y for the standard normal distribution; -1e300 for y <= 0 and 1e300 for
/// y >= 1.
double VL_InverseNormalCDF(double y);

/// The curve p0.y + (p2.y - p0.y) * ((x - p0.x) / (p2.x - p0.x))^e through the start point p0,
/// the middle point p1 and the end point p2; x is clamped to [p0.x, p2.x].
double VL_PowerCurve3(
    const TPoint2D<double>& p0, const TPoint2D<double>& p2, const TPoint2D<double>& p1, double x);

/// Seed state of a 2D random generator: two words, (seed * 1013, 0) when seeded. N names the
/// generator's range; the words are public so a generator can use them.
template <int N> struct TRng2D {
    TRng2D() = default;
    explicit TRng2D(int32_t seed)
        // Multiply in unsigned arithmetic: large seeds wrap instead of overflowing.
        : w0(static_cast<int32_t>(static_cast<uint32_t>(seed) * 1013u))
    {
    }
    TRng2D(const TRng2D&) = default;
    TRng2D& operator=(const TRng2D&) = default;
    ~TRng2D()
    {
        w0 = 0;
        w1 = 0;
    }
    int32_t w0 = 0;
    int32_t w1 = 0;
};

namespace Fn {

    /// The parabola y = a*x^2 + b*x + c with its vertex (0, 0 when a is within 1e-6 of zero).
    /// Defined for T = double.
    template <typename T> class TParabola {
    public:
        /// y = x^2 + 1.
        TParabola();
        TParabola(T a, T b, T c);
        TParabola(const TParabola& other);
        TParabola& operator=(const TParabola& other);

        void set(T a, T b, T c);
        /// Fits the parabola through three points; leaves it unchanged when two of them share
        /// their x (within 1e-6).
        void fromPointSet(const TPoint2D<T>& p1, const TPoint2D<T>& p2, const TPoint2D<T>& p3);
        T value(T x) const;

        T a() const { return m_a; }
        T b() const { return m_b; }
        T c() const { return m_c; }
        T vertexX() const { return m_vertexX; }
        T vertexY() const { return m_vertexY; }

    private:
        T m_a;
        T m_b;
        T m_c;
        T m_vertexX;
        T m_vertexY;
    };

    extern template class TParabola<double>;

} // namespace Fn

} // namespace VL
