#pragma once
// The "Colorize" command context and the colour transform it precomputes: every pixel
// keeps its lightness and takes the context's hue and saturation (the lightness-hue-D model
// of CS_HueD.h). Grey images keep their values.

#include "PixelInterpolator.h"
#include "VLBaseCmdContext.h"

#include <cstdint>

namespace VL {

/// Base of the colourise functors: the hue (0..1, one full turn) and saturation they apply.
class VColorizeFunctor : public PixelInterpolator::PixelFunctor {
public:
    VColorizeFunctor() = default;
    VColorizeFunctor(const VColorizeFunctor&) = default;
    VColorizeFunctor& operator=(const VColorizeFunctor&) = default;

    void set(double hue, double saturation)
    {
        m_hue = hue;
        m_saturation = saturation;
    }
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }

protected:
    ~VColorizeFunctor() = default;

    double m_hue = 0.0;
    double m_saturation = 0.0;
};

/// 8-bit RGB: channels at full scale 255.
class ColorizeFunctor_RGB08 final : public VColorizeFunctor {
public:
    VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const override;
};

/// 16-bit RGB: channels at full scale 32768.
class ColorizeFunctor_RGB16 final : public VColorizeFunctor {
public:
    VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const override;
};

/// Real RGB: reals written unscaled and unclamped; VLE_BAD_ARGUMENT when the output is not 64-bit.
class ColorizeFunctor_RGB64 final : public VColorizeFunctor {
public:
    VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const override;
};

/// Grey: the output pixel becomes a copy of the input pixel.
class ColorizeFunctor_Grey final : public VColorizeFunctor {
public:
    VLE_ERROR_CODE operator()(const Pixel& input, Pixel& output) const override;
};

/// Command context of the "Colorize" filter: parameters 0 "Hue" (double, 0.0) and 1
/// "Saturation" (double, 0.5). `prepare` samples the transform for input 0's format into a
/// pixel interpolator, which the context owns and the getters lend (null before `prepare`
/// made it). Built by its owner; the flag loads the stored settings over the defaults.
class VLCmdColorizeContext : public VLBaseCmdContext {
public:
    VLCmdColorizeContext();
    explicit VLCmdColorizeContext(bool loadSettings);
    /// Disposes the interpolators, then the base context.
    ~VLCmdColorizeContext() override;

    /// djb2 of "Colorize".
    uint32_t getCmdID() const override;
    void declareParameters() override;
    /// Reads hue and saturation and makes or re-samples the interpolator for input 0's
    /// format. VLE_NOT_READY without input 0, the `VL_TryCreate` code when an interpolator or
    /// format cannot be made, or the interpolator's own code.
    VLE_ERROR_CODE prepare() override;

    PixelInterpolator* getPI_RGB08() const { return m_piRGB08; }
    PixelInterpolator* getPI_RGB16() const { return m_piRGB16; }
    PixelInterpolator* getPI_RGB64() const { return m_piRGB64; }
    PixelInterpolator* getPI_Grey08() const { return m_piGrey08; }
    PixelInterpolator* getPI_Grey16() const { return m_piGrey16; }

    /// Samples per input channel of the interpolators.
    static constexpr int32_t kSamplesPerChannel = 20;

private:
    PixelInterpolator* m_piRGB08 = nullptr;
    PixelInterpolator* m_piRGB16 = nullptr;
    PixelInterpolator* m_piRGB64 = nullptr;
    PixelInterpolator* m_piGrey08 = nullptr;
    PixelInterpolator* m_piGrey16 = nullptr;
    ColorizeFunctor_RGB08 m_functorRGB08;
    ColorizeFunctor_RGB16 m_functorRGB16;
    ColorizeFunctor_RGB64 m_functorRGB64;
    ColorizeFunctor_Grey m_functorGrey;
};

} // namespace VL
