#pragma once
// The flat parameter records of the curve-surface generator. The command context keeps one
// MasterParams beside its settings tree; the samplers, the rasteriser and the conversion read
// it while they render. Every record has the same four operations: setDefaults, copy
// (operator=), a tolerant operator== and normalize. Defaults, limits and comparison tolerances
// are the parameters' rows of `kOXParams` (OXParams.h). normalize clamps each field into its
// limits and replaces a non-finite real (NaN, infinity) by the field's default, so values that
// come from presets, the settings store or the host can never reach the renderer unbounded.
// Plain values; no locking.

#include "OXParams.h"
#include "VLColorTypes.h"

#include <cstdint>

namespace VL {

/// One harmonic curve: two sines (x and y) with frequency and phase, turned by the skew and
/// widened into a surface by the spread.
struct Lissajous1dParams {
    /// The four values that form the curve's signal; copied and compared as a unit.
    struct Signal {
        /// Cycles over the unit parameter range.
        double frequencyX = oxDefault<double>(OXParam::FrequencyX);
        double frequencyY = oxDefault<double>(OXParam::FrequencyY);
        double phaseX = oxDefault<double>(OXParam::PhaseX); ///< radians
        double phaseY = oxDefault<double>(OXParam::PhaseY); ///< radians

        void setDefaults() { *this = Signal(); }
        /// Each value within its tolerance.
        bool operator==(const Signal& other) const;
        void normalize();
    };

    Signal signal;
    double spread = oxDefault<double>(OXParam::Spread);
    double skew = oxDefault<double>(OXParam::Skew);
    bool enabled = oxDefault<bool>(OXParam::CurveEnabled); ///< the curve takes part in the image

    void setDefaults() { *this = Lissajous1dParams(); }
    /// Signal as above; skew and spread within their tolerance; enabled equal.
    bool operator==(const Lissajous1dParams& other) const;
    void normalize();

    /// Stores the four signal values, converting the phases from degrees unless `inRadians`,
    /// then normalises the signal.
    void setSignal(
        double frequencyX, double frequencyY, double phaseX, double phaseY, bool inRadians);
    /// Stores every field, then normalises.
    void set(const Signal& signal, double spread, double skew, bool enabled);
};

/// The generator stage: mixes the two curves and blends them with the flat plane.
struct GeneratorParams {
    Lissajous1dParams curve1;
    Lissajous1dParams curve2;
    double balanceX = oxDefault<double>(OXParam::BalanceX); ///< weight of curve 2 in x
    double balanceY = oxDefault<double>(OXParam::BalanceY); ///< weight of curve 2 in y
    /// Weight of the curves against the flat plane.
    double bending = oxDefault<double>(OXParam::Bending);

    void setDefaults() { *this = GeneratorParams(); }
    bool operator==(const GeneratorParams& other) const;
    void normalize();
};

/// How the sampled surface becomes pixels.
struct RenderingParams {
    int32_t quality = oxDefault<int32_t>(OXParam::Quality); ///< viewing quality; 0 coarsest
    TRgba<unsigned int> curveColor = oxDefault<TRgba<unsigned int>>(OXParam::CurveColor);
    TRgba<unsigned int> backgroundColor = oxDefault<TRgba<unsigned int>>(OXParam::BackgroundColor);
    /// The background colour instead of the source image.
    bool colorizeBackground = oxDefault<bool>(OXParam::ColorizeBackground);
    /// A transparent background where the image has alpha.
    bool transparentBackground = oxDefault<bool>(OXParam::TransparentBackground);
    double intensity = oxDefault<double>(OXParam::Intensity);
    double scale = oxDefault<double>(OXParam::Scale); ///< size of the figure relative to the image
    int32_t proportions = oxDefault<int32_t>(OXParam::Proportions); ///< aspect-ratio choice
    /// Darkens (< 0) or lightens (>= 0) clipped areas.
    double colorBoost = oxDefault<double>(OXParam::ColorBoost);

    void setDefaults() { *this = RenderingParams(); }
    bool operator==(const RenderingParams& other) const;
    /// Also limits every colour channel.
    void normalize();
};

/// The part of the parameter plane that is drawn.
struct WorkingAreaParams {
    /// 0 square, 1 circle; any other value counts as the default.
    int32_t areaShape = oxDefault<int32_t>(OXParam::AreaShape);
    double edgeFuzziness = oxDefault<double>(OXParam::EdgeFuzziness);

    void setDefaults() { *this = WorkingAreaParams(); }
    bool operator==(const WorkingAreaParams& other) const;
    void normalize();
};

/// Every setting of one render.
struct MasterParams {
    GeneratorParams generator;
    RenderingParams rendering;
    WorkingAreaParams workingArea;

    void setDefaults() { *this = MasterParams(); }
    bool operator==(const MasterParams& other) const;
    void normalize();
};

} // namespace VL
