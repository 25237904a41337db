#pragma once
// The product's parameters, each declared once: where it lives in the settings tree (group,
// id, name), its host scripting key, its value type, its limits and its default. The parameter
// tree, the records' defaults and normalisation, the scripting keys and the panels read them
// from here. Group ids and names, parameter ids, names and types and the scripting keys are
// part of every stored preset and recorded host descriptor: they never change.
//
// Rows run in the host's scripting registration order; a curve parameter registers curve 1's
// key, then curve 2's. The tree declares a group's parameters by ascending id, whatever their
// rows' order. Limits are inclusive; a colour's apply to each channel. Standard C++ only: the
// render engine reads this table.

#include "VLColorTypes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace VL {

/// The groups of the settings tree. The two curve groups are both "Curve" children of
/// "Generator", told apart by their order. `None`: the record holds the value, the tree does
/// not.
enum class OXParamGroup : uint8_t { Generator, Rendering, WorkingArea, Curve, None };

/// A parameter's value type. `Group`: the parameter is its group's enabled flag, and its
/// scripting key binds the group itself.
enum class OXParamType : uint8_t { Double, Int, Bool, Color, Group };

/// One enumerator per row of `kOXParams`, in the same order.
enum class OXParam : uint8_t {
    FrequencyX,
    FrequencyY,
    PhaseX,
    PhaseY,
    Skew,
    Spread,
    CurveEnabled,
    BalanceX,
    BalanceY,
    Bending,
    AreaShape,
    EdgeFuzziness,
    Scale,
    Intensity,
    ColorBoost,
    CurveColor,
    BackgroundColor,
    ColorizeBackground,
    TransparentBackground,
    Proportions,
    Quality,
};

struct OXGroupSpec {
    int id; ///< among its parent's children; -1 for `None`
    const char* name; ///< null for `None`
};

/// Reals compare within this unless their row says otherwise; it is also the framework's
/// default tolerance of a real parameter.
inline constexpr double kOXRealTolerance = 1e-6;

struct OXParamSpec {
    OXParam param; ///< the row's own enumerator
    OXParamGroup group;
    int id; ///< in its group; -1 when it is the group's flag or not in the tree
    const char* name; ///< null when it is the group's flag or not in the tree
    OXParamType type;
    double minimum;
    double maximum;
    double defaultValue; ///< a colour's is `defaultColor`; a bool's is 0 or 1
    const char* key; ///< four characters, the fourth may be a space; null: none
    const char* curve2Key = nullptr; ///< a curve parameter's key in curve 2
    TRgba<unsigned int> defaultColor = {};
    double tolerance = kOXRealTolerance;
};

inline constexpr OXGroupSpec kOXGroups[] = {
    { 0, "Generator" },
    { 1, "Rendering" },
    { 2, "Working area" },
    { 0, "Curve" },
    // None: no node of the tree.
    { -1, nullptr },
};
static_assert(std::size(kOXGroups) == size_t(OXParamGroup::None) + 1, "a row per group");

// Phases are radians, limited to +-360 (not +-2 pi), and compare within 1e-4. An area shape
// is 0 (square) or 1 (circle); the record reads any other as its default. Proportions choose
// the image's aspect ratio.
namespace detail::oxParamRows {
    using P = OXParam;
    using G = OXParamGroup;
    using T = OXParamType;
    // clang-format off
    inline constexpr OXParamSpec kRows[] = {
        // param                    group            id name                      type        min    max  dflt  keys
        { P::FrequencyX,            G::Curve,        0, "Frequency x",            T::Double,  0.01,   10,  2.2, "c1Fx", "c2Fx" },
        { P::FrequencyY,            G::Curve,        1, "Frequency y",            T::Double,  0.01,   10,  1.2, "c1Fy", "c2Fy" },
        { P::PhaseX,                G::Curve,        2, "Phase x",                T::Double,  -360,  360,    0, "c1Px", "c2Px", {}, 1e-4 },
        { P::PhaseY,                G::Curve,        3, "Phase y",                T::Double,  -360,  360,    0, "c1Py", "c2Py", {}, 1e-4 },
        { P::Skew,                  G::Curve,        4, "Skew",                   T::Double,    -1,    1,    0, "c1Sw", "c2Sw" },
        { P::Spread,                G::Curve,        5, "Spread",                 T::Double,    -1,    1,    0, "c1Sd", "c2Sd" },
        { P::CurveEnabled,          G::Curve,       -1, nullptr,                  T::Group,      0,    1,    1, "c1Av", "c2Av" },
        { P::BalanceX,              G::Generator,    0, "Balance x",              T::Double,     0,    1,    0, "balX" },
        { P::BalanceY,              G::Generator,    1, "Balance y",              T::Double,     0,    1,    0, "balY" },
        { P::Bending,               G::Generator,    2, "Bending",                T::Double,     0,    1,    1, "bend" },
        { P::AreaShape,             G::WorkingArea,  0, "Area shape",             T::Int,        0,    1,    0, "shap" },
        { P::EdgeFuzziness,         G::WorkingArea,  1, "Edge fuzziness",         T::Double,     0,    1,    0, "fuzz" },
        { P::Scale,                 G::Rendering,    2, "Scale",                  T::Double,  0.01,    3,    1, "Scl " },
        { P::Intensity,             G::Rendering,    3, "Intensity",              T::Int,        0,  150,    7, "Intn" },
        { P::ColorBoost,            G::Rendering,    6, "Color boost",            T::Double,    -1,    1,   -1, "clrB" },
        { P::CurveColor,            G::Rendering,    5, "Curve color",            T::Color,      0,  255,    0, "crvC", nullptr, { 0, 0, 64, 0 } },
        { P::BackgroundColor,       G::Rendering,    4, "Background color",       T::Color,      0,  255,    0, "bgnC", nullptr, { 0, 0, 0, 0 } },
        { P::ColorizeBackground,    G::Rendering,    7, "Colorize background",    T::Bool,       0,    1,    0, "czBg" },
        { P::TransparentBackground, G::Rendering,    8, "Transparent background", T::Bool,       0,    1,    0, "trBg" },
        { P::Proportions,           G::Rendering,    9, "Proportions",            T::Int,        0,    6,    0, "prop" },
        // The viewing quality: 0 coarsest and fastest; the host's own render uses 3.
        { P::Quality,               G::None,        -1, nullptr,                  T::Int,        0,    4,    1, nullptr },
    };
    // clang-format on
}

inline constexpr const auto& kOXParams = detail::oxParamRows::kRows;

inline constexpr size_t kOXParamCount = std::size(kOXParams);

constexpr const OXParamSpec& oxParam(OXParam p) { return kOXParams[size_t(p)]; }
constexpr const OXGroupSpec& oxGroup(OXParamGroup g) { return kOXGroups[size_t(g)]; }

/// The highest viewing quality the window offers (its list's last entry), at which a host's
/// own render and the window's high-quality output render. The record takes up to the Quality
/// row's maximum.
inline constexpr int32_t kOXHighestViewingQuality = 3;
static_assert(kOXHighestViewingQuality <= oxParam(OXParam::Quality).maximum);

/// The parameter's tree name (null for a group flag or a value outside the tree).
constexpr const char* oxName(OXParam p) { return oxParam(p).name; }
/// The parameter's id in its tree group.
constexpr int oxId(OXParam p) { return oxParam(p).id; }

/// The default as `T`: double, int32_t, bool or TRgba<unsigned int>.
template <typename T> constexpr T oxDefault(OXParam p)
{
    if constexpr (std::is_same_v<T, TRgba<unsigned int>>)
        return oxParam(p).defaultColor;
    else if constexpr (std::is_same_v<T, bool>)
        return oxParam(p).defaultValue != 0;
    else
        return T(oxParam(p).defaultValue);
}

/// `x` held within the parameter's limits; a real that is not finite becomes the default.
inline double oxClamp(OXParam p, double x)
{
    const OXParamSpec& s = oxParam(p);
    if (!std::isfinite(x))
        return s.defaultValue;
    return x < s.minimum ? s.minimum : (x > s.maximum ? s.maximum : x);
}

constexpr int32_t oxClamp(OXParam p, int32_t x)
{
    const auto lo = int32_t(oxParam(p).minimum);
    const auto hi = int32_t(oxParam(p).maximum);
    return x < lo ? lo : (x > hi ? hi : x);
}

/// One colour channel held within the parameter's limits.
constexpr unsigned int oxClamp(OXParam p, unsigned int x)
{
    const auto lo = static_cast<unsigned int>(oxParam(p).minimum);
    const auto hi = static_cast<unsigned int>(oxParam(p).maximum);
    return x < lo ? lo : (x > hi ? hi : x);
}

namespace detail {
    constexpr bool oxRowsInEnumOrder()
    {
        for (size_t i = 0; i < kOXParamCount; ++i)
            if (kOXParams[i].param != OXParam(i))
                return false;
        return true;
    }
}
static_assert(detail::oxRowsInEnumOrder(), "kOXParams: a row out of its enumerator's place");

} // namespace VL
