#pragma once
// Colour quads and the depth casts between the framework's channel scales.
//
// Full scale is 255 at 8 bits, 0x8000 (32768, not 65535) at 16 bits and 1.0 for reals.
// Integer-to-integer and real-to-integer casts round so that full scale maps onto full
// scale; every depth conversion in the framework goes through these functions so that a
// value converted anywhere rounds the same way. Integer inputs are expected in range
// (0..255, 0..32768); larger inputs are not refused and give unspecified results.
// Real inputs are clamped: negative values and NaN give 0, values above 1 give full scale.

#include <cstdint>

namespace VL {

/// Four channels in the order r, g, b, a. Whether an unsigned quad holds 8-bit or
/// 16-bit values is a property of its holder. Alpha 0 is transparent.
template <typename T> struct TRgbQuad {
    T r;
    T g;
    T b;
    T a;
};

using RgbQuad_f64 = TRgbQuad<double>;

/// A TRgbQuad with constructors; it adds no data, so the two convert freely.
template <typename T> struct TRgba : TRgbQuad<T> {
    constexpr TRgba()
        : TRgbQuad<T> { T(0), T(0), T(0), T(0) }
    {
    }
    constexpr TRgba(T r, T g, T b, T a)
        : TRgbQuad<T> { r, g, b, a }
    {
    }
    constexpr TRgba(T grey, T alpha)
        : TRgbQuad<T> { grey, grey, grey, alpha }
    {
    }
    constexpr TRgba(const TRgbQuad<T>& other)
        : TRgbQuad<T>(other)
    {
    }
    constexpr TRgba(const TRgba&) = default;
    constexpr TRgba& operator=(const TRgba&) = default;
    constexpr TRgba& operator=(const TRgbQuad<T>& other)
    {
        TRgbQuad<T>::operator=(other);
        return *this;
    }

    constexpr void set(T r, T g, T b, T a)
    {
        this->r = r;
        this->g = g;
        this->b = b;
        this->a = a;
    }

    constexpr bool operator==(const TRgbQuad<T>& other) const
    {
        return this->r == other.r && this->g == other.g && this->b == other.b && this->a == other.a;
    }
};

// ---- one-channel casts -----------------------------------------------------------------

namespace detail {
    /// trunc(x * factor) limited to 0..full. The comparisons run on the real product
    /// before any conversion, so NaN (which fails every comparison) and negative
    /// products give 0 and no out-of-range real reaches the integer conversion.
    constexpr uint32_t truncClamp(double x, double factor, uint32_t full)
    {
        const double p = x * factor;
        if (!(p > 0.0))
            return 0;
        if (p >= double(full))
            return full;
        return static_cast<uint32_t>(p); // truncation toward zero
    }
}

/// 8-bit to 16-bit: 0 -> 0, 1 -> 129, 128 -> 16448, 255 -> 32768. Equals
/// (v * 32896 + 128) >> 8 over 0..255; computed in 32-bit unsigned arithmetic.
template <typename T = unsigned int> constexpr T VL_CastFFto8000(unsigned int v)
{
    const uint32_t a = uint32_t(v) * 32768u + 128u;
    return static_cast<T>(((a >> 8) + a) >> 8);
}

/// 16-bit to 8-bit: v / 128 rounded so that 32640..32768 give 255. Narrow result types
/// keep the low bits of the same value.
template <typename T = unsigned int> constexpr T VL_Cast8000toFF(unsigned int v)
{
    return static_cast<T>(v / 128u - (v >> 15));
}

constexpr double VL_CastFFtoReal(unsigned int v) { return double(v) / 255.0; }

constexpr double VL_Cast8000toReal(unsigned int v) { return double(v) * 0.000030517578125; }

/// trunc(x * 255.9999) limited to 0..255: 1.0 gives 255, 0.5 gives 127.
template <typename T = unsigned int> constexpr T VL_CastRealtoFF(double x)
{
    return static_cast<T>(detail::truncClamp(x, 255.9999, 255u));
}

/// trunc(x * 32768.9999) limited to 0..32768: 1.0 gives 32768, 0.5 gives 16384.
template <typename T = unsigned int> constexpr T VL_CastRealto8000(double x)
{
    return static_cast<T>(detail::truncClamp(x, 32768.9999, 32768u));
}

// ---- quad and channel-triple casts -----------------------------------------------------
// They write into the caller's destination and return it. The Quad forms convert r, g, b
// and leave the destination's alpha alone; the Rgba forms convert all four channels.

namespace detail {
    template <typename In, typename Out, typename Rule>
    constexpr TRgbQuad<Out>& castChannels(
        const TRgbQuad<In>& in, TRgbQuad<Out>& out, Rule rule, bool withAlpha)
    {
        out.r = rule(in.r);
        out.g = rule(in.g);
        out.b = rule(in.b);
        if (withAlpha)
            out.a = rule(in.a);
        return out;
    }

    template <typename In, typename Out, typename Rule>
    constexpr Out* castTriple(const In* in, Out* out, Rule rule)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = rule(in[i]);
        return out;
    }

    /// The quad half of a cast class: all four channels with the pair's channel rule.
    template <typename In, typename Out, Out (*Rule)(In)> struct TQuadCast {
        static constexpr TRgbQuad<Out> cast(const TRgbQuad<In>& q)
        {
            TRgbQuad<Out> out {};
            return castChannels(q, out, Rule, true);
        }
    };
}

inline TRgbQuad<unsigned int>& VL_CastQuadFFto8000(
    const TRgbQuad<unsigned int>& in, TRgbQuad<unsigned int>& out)
{
    return detail::castChannels(in, out, VL_CastFFto8000<unsigned int>, false);
}

inline TRgbQuad<unsigned int>& VL_CastQuad8000toFF(
    const TRgbQuad<unsigned int>& in, TRgbQuad<unsigned int>& out)
{
    return detail::castChannels(in, out, VL_Cast8000toFF<unsigned int>, false);
}

inline TRgbQuad<unsigned int>& VL_CastRgbaFFto8000(
    const TRgbQuad<unsigned int>& in, TRgbQuad<unsigned int>& out)
{
    return detail::castChannels(in, out, VL_CastFFto8000<unsigned int>, true);
}

inline TRgbQuad<unsigned int>& VL_CastRgba8000toFF(
    const TRgbQuad<unsigned int>& in, TRgbQuad<unsigned int>& out)
{
    return detail::castChannels(in, out, VL_Cast8000toFF<unsigned int>, true);
}

inline TRgbQuad<unsigned int>& VL_CastRgbaRealtoFF(
    const TRgbQuad<double>& in, TRgbQuad<unsigned int>& out)
{
    return detail::castChannels(in, out, VL_CastRealtoFF<unsigned int>, true);
}

inline TRgbQuad<unsigned int>& VL_CastRgbaRealto8000(
    const TRgbQuad<double>& in, TRgbQuad<unsigned int>& out)
{
    return detail::castChannels(in, out, VL_CastRealto8000<unsigned int>, true);
}

/// Three channels (r, g, b) of an 8-bit element type to three reals.
template <typename T> double* VL_CastRgbFFtoReal(const T* in, double* out)
{
    return detail::castTriple(in, out, VL_CastFFtoReal);
}

template <typename T> T* VL_CastRgbRealtoFF(const double* in, T* out)
{
    return detail::castTriple(in, out, VL_CastRealtoFF<T>);
}

/// Three channels (r, g, b) of a 16-bit element type to three reals.
template <typename T> double* VL_CastRgb8000toReal(const T* in, double* out)
{
    return detail::castTriple(in, out, VL_Cast8000toReal);
}

template <typename T> T* VL_CastRgbRealto8000(const double* in, T* out)
{
    return detail::castTriple(in, out, VL_CastRealto8000<T>);
}

// ---- cast classes ----------------------------------------------------------------------
// Templated code picks a conversion by depth pair through these empty classes. Their quad
// casts convert all four channels with the pair's rule, alpha included.

struct VL_DataCast_NoCast {
    template <typename V> static constexpr V cast(V v) { return v; }
};

struct VL_DataCast_08to16
    : detail::TQuadCast<unsigned int, unsigned int, VL_CastFFto8000<unsigned int>> {
    using TQuadCast::cast;
    static constexpr int cast(int v) { return VL_CastFFto8000<int>(unsigned(v)); }
};

struct VL_DataCast_16to08
    : detail::TQuadCast<unsigned int, unsigned int, VL_Cast8000toFF<unsigned int>> {
    using TQuadCast::cast;
    static constexpr int cast(int v) { return VL_Cast8000toFF<int>(unsigned(v)); }
};

struct VL_DataCast_08to64 : detail::TQuadCast<unsigned int, double, VL_CastFFtoReal> {
    using TQuadCast::cast;
    static constexpr double cast(int v) { return VL_CastFFtoReal(unsigned(v)); }
};

struct VL_DataCast_64to08 : detail::TQuadCast<double, unsigned int, VL_CastRealtoFF<unsigned int>> {
    using TQuadCast::cast;
    static constexpr int cast(double v) { return VL_CastRealtoFF<int>(v); }
};

struct VL_DataCast_16to64 : detail::TQuadCast<unsigned int, double, VL_Cast8000toReal> {
    using TQuadCast::cast;
    static constexpr double cast(int v) { return VL_Cast8000toReal(unsigned(v)); }
};

struct VL_DataCast_64to16
    : detail::TQuadCast<double, unsigned int, VL_CastRealto8000<unsigned int>> {
    using TQuadCast::cast;
    static constexpr int cast(double v) { return VL_CastRealto8000<int>(v); }
};

} // namespace VL
