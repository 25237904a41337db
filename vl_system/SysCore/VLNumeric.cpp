/*
 * Supplies scalar helpers: tolerant comparison, rounding, folding into a range, an inverse normal
 * distribution and curves through three points. The ranged integer wrap and reflect functions
 * shift a value to a zero-based range, fold it in 64 bits and shift it back. Conversion of a real
 * to a byte rounds with saturation before it narrows. The free functions keep no state, while the
 * parabola class stores its coefficients together with a vertex that set() derives from them.
 */
#include "VLNumeric.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace VL {

namespace {

    constexpr double kPi = 3.14159265358979;
    constexpr double kEps = 1e-6;

    // Wrap and reflect in 64 bits: i - lo, hi - lo and 2n may leave the int range.
    int64_t wrap64(int64_t i, int64_t n)
    {
        if (n <= 0)
            return 0;
        // The remainder takes the sign of i, so negative ones are moved up by n: for i = -1 and n
        // = 5, r is -1 and becomes 4.
        int64_t r = i % n;
        if (r < 0)
            r += n;
        return r;
    }

    int64_t reflect64(int64_t i, int64_t n)
    {
        if (n <= 0)
            return 0;
        // The pattern repeats every 2n, rising to n and falling back, with both 0 and n reachable.
        // For n = 4, i = 5 gives a = 5, d = 1 and the result 3; i = -1 gives a = 1, d = -3 and the
        // result 1.
        const int64_t a = (i < 0 ? -i : i) % (2 * n);
        const int64_t d = a - n;
        return n - (d < 0 ? -d : d);
    }

    // Coefficients of the rational approximations of the Cephes library's ndtri, highest power
    // first; the Q tables omit their leading coefficient 1.
    constexpr double kP0[] = {
        -5.99633501014107895267E1,
        9.80010754185999661536E1,
        -5.66762857469070293439E1,
        1.39312609387279679503E1,
        -1.23916583867381258016E0,
    };
    constexpr double kQ0[] = {
        1.95448858338141759834E0,
        4.67627912898881538453E0,
        8.63602421390890590575E1,
        -2.25462687854119370527E2,
        2.00260212380060660359E2,
        -8.20372256168333339912E1,
        1.59056225126211695515E1,
        -1.18331621121330003142E0,
    };
    // For z = sqrt(-2 ln y) between 2 and 8.
    constexpr double kP1[] = {
        4.05544892305962419923E0,
        3.15251094599893866154E1,
        5.71628192246421288162E1,
        4.40805073893200834700E1,
        1.46849561928858024014E1,
        2.18663306850790267539E0,
        -1.40256079171354495875E-1,
        -3.50424626827848203418E-2,
        -8.57456785154685413611E-4,
    };
    constexpr double kQ1[] = {
        1.57799883256466749731E1,
        4.53907635128879210584E1,
        4.13172038254672030440E1,
        1.50425385692907503408E1,
        2.50464946208309415979E0,
        -1.42182922854787788574E-1,
        -3.80806407691578277194E-2,
        -9.33259480895457427372E-4,
    };
    // For z = sqrt(-2 ln y) of 8 and more.
    constexpr double kP2[] = {
        3.23774891776946035970E0,
        6.91522889068984211695E0,
        3.93881025292474443415E0,
        1.33303460815807542389E0,
        2.01485389549179081538E-1,
        1.23716634817820021358E-2,
        3.01581553508235416007E-4,
        2.65806974686737550832E-6,
        6.23974539184983293730E-9,
    };
    constexpr double kQ2[] = {
        6.02427039364742014255E0,
        3.67983563856160859403E0,
        1.37702099489081330271E0,
        2.16236993594496635890E-1,
        1.34204006088543189037E-2,
        3.28014464682127739104E-4,
        2.89247864745380683936E-6,
        6.79019408009981274425E-9,
    };

    // Horner's scheme, highest power first. N is deduced from the table, so N coefficients give
    // degree N - 1; adding or dropping an entry changes the degree without any other edit.
    template <int N> double polynomial(double x, const double (&coef)[N])
    {
        double r = coef[0];
        for (int i = 1; i < N; ++i)
            r = r * x + coef[i];
        return r;
    }

    // The polynomial with an implicit leading coefficient 1.
    template <int N> double monicPolynomial(double x, const double (&coef)[N])
    {
        // Starting from x + coef[0] stands for the unwritten leading 1, so N coefficients give
        // degree N here. Passing a Q table to polynomial() instead would lose the highest power.
        double r = x + coef[0];
        for (int i = 1; i < N; ++i)
            r = r * x + coef[i];
        return r;
    }

} // namespace

double VL_DegToRad(double x) { return x * kPi / 180.0; }

double VL_RadToDeg(double x) { return x / kPi * 180.0; }

bool VL_RealIsZero(double x, double eps) { return std::fabs(x) < eps; }

// The comparison is strict, so an eps of 0 gives false even for identical values.
bool VL_RealEqual(double a, double b, double eps) { return std::fabs(a - b) < eps; }

// Values closer than kEps count as equal, which is not transitive: 0 and 0.8e-6 compare equal, as
// do 0.8e-6 and 1.6e-6, but 0 and 1.6e-6 do not. That rules it out as an ordering for std::sort.
int VL_RealCompare(double a, double b)
{
    if (std::fabs(a - b) < kEps)
        return 0;
    return a < b ? -1 : 1;
}

bool VL_RealIsBetween(double lo, double x, double hi)
{
    // The tolerance applies at both ends, so hi itself is accepted despite the strict x < hi. With
    // hi = 10, 10.0000005 passes and 10.00001 does not.
    return (std::fabs(x - lo) < kEps || lo <= x) && (std::fabs(x - hi) < kEps || x < hi);
}

bool VL_RealSameSign(double a, double b)
{
    // A zero on either side agrees with both signs.
    return a == 0 || b == 0 || (a > 0 && b > 0) || (a < 0 && b < 0);
}

int VL_RealSign(double x)
{
    if (x < 0)
        return -1;
    return x > 0 ? 1 : 0;
}

double VL_RealClamp(double x, double lo, double hi) { return VL_ClampToDiapason(x, lo, hi); }

// Makes the same call as VL_RealClamp, so it gives the same result and is not periodic;
// VL_RealWrap is.
double VL_RealRepeat(double x, double lo, double hi) { return VL_ClampToDiapason(x, lo, hi); }

double VL_RealRepeat(double x, double hi) { return VL_ClampToDiapason(x, 0.0, hi); }

uint8_t VL_IntToByte(int i) { return static_cast<uint8_t>(VL_ClampToDiapason(i, 0, 255)); }

int VL_RealRound(double x)
{
    // Halves go away from zero, because the later cast truncates: 2.5 becomes 3.0 and gives 3,
    // -2.5 becomes -3.0 and gives -3.
    const double r = x >= 0 ? x + 0.5 : x - 0.5;
    // Converting a value outside the int range is undefined; saturate instead.
    if (std::isnan(r))
        return 0;
    if (r >= 2147483648.0)
        return INT_MAX;
    if (r <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(r);
}

uint8_t VL_RealRoundToByte(double x) { return VL_IntToByte(VL_RealRound(x)); }

double VL_RealWrap(double x, double p)
{
    if (x >= 0)
        return std::fmod(x, p);
    // fmod keeps the sign of its first argument, so a negative x is measured back from p: x = -1
    // with p = 5 gives 4.
    return p - std::fmod(-x, p);
}

double VL_RealWrap(double x, double lo, double hi) { return lo + VL_RealWrap(x - lo, hi - lo); }

double VL_RealReflect(double x, double p)
{
    // A triangle wave of period 2p: for p = 4, x = 5 gives 4 - |5 - 4| = 3. Taking |x| first makes
    // it symmetric about 0.
    return p - std::fabs(std::fmod(std::fabs(x), 2 * p) - p);
}

double VL_RealReflect(double x, double lo, double hi)
{
    return lo + VL_RealReflect(x - lo, hi - lo);
}

int VL_IntegerRepeat(int i, int n)
{
    if (i < 0)
        return 0;
    // Values past the end stick to n - 1, the last valid index, instead of starting again at 0.
    return i >= n ? n - 1 : i;
}

int VL_IntegerRepeat(int i, int lo, int hi)
{
    if (i < lo)
        return lo;
    return i >= hi ? hi - 1 : i;
}

int VL_IntegerWrap(int i, int n) { return static_cast<int>(wrap64(i, n)); }

int VL_IntegerWrap(int i, int lo, int hi)
{
    // The upper end is exclusive: 12 in 5..10 becomes 7 % 5 = 2 and returns 7. An empty range
    // gives lo.
    return static_cast<int>(lo + wrap64(int64_t(i) - lo, int64_t(hi) - lo));
}

int VL_IntegerReflect(int i, int n) { return static_cast<int>(reflect64(i, n)); }

int VL_IntegerReflect(int i, int lo, int hi)
{
    return static_cast<int>(lo + reflect64(int64_t(i) - lo, int64_t(hi) - lo));
}

uint8_t VL_Interpolate16(uint8_t a, uint8_t b, uint16_t t)
{
    // The shift is arithmetic, so a falling interpolation rounds like a rising one.
    const int d = int(b) - int(a);
    // Adding 0x8000 rounds to nearest. The largest t, 65535, still reaches b: from 0 to 255 the
    // sum is 16744193, and the shift gives 255.
    return static_cast<uint8_t>(int(a) + ((d * int(t) + 0x8000) >> 16));
}

double VL_InverseNormalCDF(double y)
{
    constexpr double kExpMinus2 = 0.1353352832366127; // e^-2
    constexpr double kSqrt2Pi = 2.5066282746310007;
    // The true limits are infinite; large finite values are returned in their place.
    if (y <= 0)
        return -1e300;
    if (y >= 1)
        return 1e300;

    // The approximations cover only the lower tail, so the upper one is mirrored through 1 - y.
    // For y = 0.9, v is 0.1 and the result is about 1.2816; y = 0.1 gives the same with a minus
    // sign.
    const bool upper = y > 1.0 - kExpMinus2;
    const double v = upper ? 1.0 - y : y;
    if (v > kExpMinus2) {
        const double w = v - 0.5;
        const double w2 = w * w;
        const double x = w + w * (w2 * polynomial(w2, kP0) / monicPolynomial(w2, kQ0));
        return x * kSqrt2Pi;
    }

    const double z = std::sqrt(-2.0 * std::log(v));
    const double x0 = z - std::log(z) / z;
    const double t = 1.0 / z;
    const double x1 = z < 8.0 ? t * polynomial(t, kP1) / monicPolynomial(t, kQ1)
                              : t * polynomial(t, kP2) / monicPolynomial(t, kQ2);
    const double x = x0 - x1;
    return upper ? x : -x;
}

double VL_PowerCurve3(
    const TPoint2D<double>& p0, const TPoint2D<double>& p2, const TPoint2D<double>& p1, double x)
{
    x = VL_ClampToDiapason(x, p0.x(), p2.x());
    // The exponent that makes the curve pass through p1, which is the middle point although it is
    // the third argument. For (0,0), (1,1) and p1 = (0.5, 0.25), e = ln 0.25 / ln 0.5 = 2. p1 must
    // lie strictly between the ends in both x and y, or a logarithm or the division breaks down.
    const double e = std::log((p1.y() - p0.y()) / (p2.y() - p0.y()))
        / std::log((p1.x() - p0.x()) / (p2.x() - p0.x()));
    return p0.y() + (p2.y() - p0.y()) * std::pow((x - p0.x()) / (p2.x() - p0.x()), e);
}

namespace Fn {

    template <typename T> TParabola<T>::TParabola() { set(1, 0, 1); }

    template <typename T> TParabola<T>::TParabola(T a, T b, T c) { set(a, b, c); }

    template <typename T> TParabola<T>::TParabola(const TParabola& other)
    {
        set(other.m_a, other.m_b, other.m_c);
    }

    template <typename T> TParabola<T>& TParabola<T>::operator=(const TParabola& other)
    {
        set(other.m_a, other.m_b, other.m_c);
        return *this;
    }

    template <typename T> void TParabola<T>::set(T a, T b, T c)
    {
        m_a = a;
        m_b = b;
        m_c = c;
        // A nearly flat leading coefficient has no usable vertex, and dividing by it would blow
        // up, so the vertex is set to 0, 0. Otherwise 1, -2, 3 gives the vertex 1, 2.
        if (std::fabs(a) < kEps) {
            m_vertexX = 0;
            m_vertexY = 0;
        } else {
            m_vertexX = -b / (2 * a);
            m_vertexY = -(b * b - 4 * a * c) / (4 * a);
        }
    }

    // Points whose x values nearly coincide leave the previous parabola unchanged, with no signal
    // to the caller. For (0,0), (1,1), (2,4), line3 is 2, a is (4 - 2) / 2 = 1, and b and c come
    // out as 0.
    template <typename T>
    void TParabola<T>::fromPointSet(
        const TPoint2D<T>& p1, const TPoint2D<T>& p2, const TPoint2D<T>& p3)
    {
        const T x1 = p1.x(), y1 = p1.y();
        const T x2 = p2.x(), y2 = p2.y();
        const T x3 = p3.x(), y3 = p3.y();
        // Equal x between p2 and p3 would give no parabola either, only NaN coefficients.
        if (std::fabs(x1 - x2) < kEps || std::fabs(x1 - x3) < kEps || std::fabs(x2 - x3) < kEps)
            return;
        // The line through p1 and p2 at x3; a is what the third point adds to it.
        const T line3 = ((y2 - y1) * x3 + x2 * y1 - x1 * y2) / (x2 - x1);
        const T a = (y3 - line3) / ((x3 - x1 - x2) * x3 + x1 * x2);
        const T b = (y2 - y1) / (x2 - x1) - (x1 + x2) * a;
        const T c = (x2 * y1 - x1 * y2) / (x2 - x1) + x1 * x2 * a;
        set(a, b, c);
    }

    template <typename T> T TParabola<T>::value(T x) const { return x * m_a * x + x * m_b + m_c; }

    // The member templates are defined in this source file, so other files can link only against
    // the instantiation made here.
    template class TParabola<double>;

} // namespace Fn

} // namespace VL
