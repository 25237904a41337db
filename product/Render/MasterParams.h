#pragma once
// The flat parameter records of the curve-surface generator. The command context keeps one
// MasterParams beside its settings tree; the samplers, the rasteriser and the conversion read
// it while they render. Every record has the same four operations: setDefaults, copy
// (operator=), a tolerant operator== and normalize. normalize clamps each field into its
// limits and replaces a non-finite real (NaN, infinity) by the field's default, so values that
// come from presets, the settings store or the host can never reach the renderer unbounded.
// Plain values; no locking.

#include "VLColorTypes.h"

#include <cstdint>

namespace VL {

/// One harmonic curve: two sines (x and y) with frequency and phase, turned by the skew and
/// widened into a surface by the spread.
struct Lissajous1dParams {
    /// The four values that form the curve's signal; copied and compared as a unit.
    struct Signal {
        double frequencyX = 2.2; ///< cycles over the unit parameter range; 0.01..10
        double frequencyY = 1.2; ///< 0.01..10
        double phaseX = 0.0; ///< radians; -360..360
        double phaseY = 0.0; ///< radians; -360..360

        void setDefaults() { *this = Signal(); }
        /// Frequencies within 1e-6, phases within 1e-4.
        bool operator==(const Signal& other) const;
        void normalize();
    };

    Signal signal;
    double spread = 0.0; ///< -1..1
    double skew = 0.0; ///< -1..1
    bool enabled = true; ///< the curve takes part in the image

    void setDefaults() { *this = Lissajous1dParams(); }
    /// Signal as above; skew and spread within 1e-6; enabled equal.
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
    double balanceX = 0.0; ///< 0..1; weight of curve 2 in the x coordinate
    double balanceY = 0.0; ///< 0..1; weight of curve 2 in the y coordinate
    double bending = 1.0; ///< 0..1; weight of the curves against the flat plane

    void setDefaults() { *this = GeneratorParams(); }
    bool operator==(const GeneratorParams& other) const;
    void normalize();
};

/// How the sampled surface becomes pixels.
struct RenderingParams {
    int32_t quality = 1; ///< viewing quality 0..4; 0 coarsest
    TRgba<unsigned int> curveColor { 0, 0, 64, 0 }; ///< 0..255 per channel
    TRgba<unsigned int> backgroundColor { 0, 0, 0, 0 }; ///< 0..255 per channel
    bool colorizeBackground = false; ///< background colour instead of the source image
    bool transparentBackground = false; ///< transparent background where the image has alpha
    double intensity = 7.0; ///< 0..150
    double scale = 1.0; ///< 0.01..3; size of the figure relative to the image
    int32_t proportions = 0; ///< 0..6, aspect-ratio choice
    double colorBoost = -1.0; ///< -1..1; darkens (< 0) or lightens (>= 0) clipped areas

    void setDefaults() { *this = RenderingParams(); }
    bool operator==(const RenderingParams& other) const;
    /// Also limits every colour channel to 255.
    void normalize();
};

/// The part of the parameter plane that is drawn.
struct WorkingAreaParams {
    int32_t areaShape = 0; ///< 0 square, 1 circle; any other value counts as 0
    double edgeFuzziness = 0.0; ///< 0..1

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
