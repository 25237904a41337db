/*
 * Gives a picture one hue and saturation while keeping each pixel's lightness. prepare reads the
 * two parameters, passes them to the functors, then creates or refreshes the interpolator that
 * fits the input's mode and depth. The functors do the work on single pixels: the integer ones
 * scale to reals and back, the 64-bit one works on reals directly and the grey one copies.
 * Interpolators are made on first need and kept until the context is destroyed.
 */
#include "VLCmdColorizeContext.h"

#include "CS_HueD.h"
#include "DIBitmap.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCmdContextParameters_p.h"
#include "VLCreate.h"
#include "VLHash.h"

namespace VL {

namespace {

    /// A real channel value at an integer full scale: truncated, limited to 0..fullScale.
    unsigned int toChannel(double value, unsigned int fullScale)
    {
        // The added 0.9999 lets truncation reach full scale and brings an unchanged channel back
        // to its own value: 51 of 255 is 0.2, and 0.2 * 255.9999 = 51.19998, which gives 51.
        const double scaled = value * (fullScale + 0.9999);
        // Written as a negated test so that NaN also ends as 0; converting NaN or a negative
        // number to unsigned is undefined.
        if (!(scaled > 0.0))
            return 0;
        if (scaled >= fullScale)
            return fullScale;
        return static_cast<unsigned int>(scaled);
    }

    /// The colourise transform on reals 0..1.
    void colorize(const VColorizeFunctor& functor, double& r, double& g, double& b)
    {
        double lightness = 0.0;
        double hue = 0.0;
        double range = 0.0;
        VL_RgbToHd(r, g, b, lightness, hue, range);
        // Only the lightness of the input is used. Its own hue and range are dropped for the
        // functor's values, so pixels of equal lightness get the same colour.
        VL_HdToRgb(lightness, functor.hue(), functor.saturation(), r, g, b);
    }

    VLE_ERROR_CODE colorizeInteger(
        const VColorizeFunctor& functor, const Pixel& input, Pixel& output, unsigned int fullScale)
    {
        unsigned int r = 0;
        unsigned int g = 0;
        unsigned int b = 0;
        const VLE_ERROR_CODE read
            = input.get3Values(r, g, b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
        if (read != VLE_SUCCESS)
            return read;
        const double scale = fullScale;
        double red = r / scale;
        double green = g / scale;
        double blue = b / scale;
        colorize(functor, red, green, blue);
        return output.set3Values(toChannel(red, fullScale), toChannel(green, fullScale),
            toChannel(blue, fullScale), VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
    }

    /// Re-samples an existing interpolator, or makes it.
    VLE_ERROR_CODE ensureInterpolator(PixelInterpolator*& interpolator, const PixelFormat& format,
        const PixelInterpolator::PixelFunctor& functor)
    {
        if (interpolator != nullptr)
            return interpolator->updateLUT();
        const auto made = VL_TryCreate(VL_CreatePixelInterpolator, &format, &format,
            VLCmdColorizeContext::kSamplesPerChannel, functor);
        interpolator = made.component;
        return made.code;
    }

    VLCreated<PixelFormat> makeFormat(VLE_DIB_MODE mode, uint8_t depth)
    {
        return VL_TryCreate(VL_CreatePixelFormat, mode, depth, false, false, true);
    }

} // namespace

VLE_ERROR_CODE ColorizeFunctor_RGB08::operator()(const Pixel& input, Pixel& output) const
{
    return colorizeInteger(*this, input, output, 255);
}

VLE_ERROR_CODE ColorizeFunctor_RGB16::operator()(const Pixel& input, Pixel& output) const
{
    // Here 32768, not 65535, stands for 1.0: 16384 becomes 0.5, and 0.5 * 32768.9999 truncates
    // back to 16384.
    return colorizeInteger(*this, input, output, 32768);
}

VLE_ERROR_CODE ColorizeFunctor_RGB64::operator()(const Pixel& input, Pixel& output) const
{
    const PixelFormat* format = output.getPixelFormat();
    // The results are written as doubles without scaling or limiting, so an output of another
    // depth is refused before anything is read.
    if (format == nullptr || format->bitDepth() != 64)
        return VLE_BAD_ARGUMENT;
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    const VLE_ERROR_CODE read = input.get3Values(r, g, b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
    if (read != VLE_SUCCESS)
        return read;
    colorize(*this, r, g, b);
    return output.set3Values(r, g, b, VLE_CH_RED, VLE_CH_GREEN, VLE_CH_BLUE);
}

VLE_ERROR_CODE ColorizeFunctor_Grey::operator()(const Pixel& input, Pixel& output) const
{
    return output.copy(input);
}

VLCmdColorizeContext::VLCmdColorizeContext()
    : VLCmdColorizeContext(true)
{
}

VLCmdColorizeContext::VLCmdColorizeContext(bool loadSettings)
{
    VLCmdColorizeContext::declareParameters();
    if (loadSettings)
        loadStoredSettings();
}

VLCmdColorizeContext::~VLCmdColorizeContext()
{
    // prepare creates only the interpolators it needs, so some of these may still be null.
    for (PixelInterpolator* interpolator :
        { m_piRGB08, m_piRGB16, m_piRGB64, m_piGrey08, m_piGrey16 })
        if (interpolator != nullptr)
            VL_DisposeComponent(interpolator);
}

uint32_t VLCmdColorizeContext::getCmdID() const { return djb2("Colorize"); }

void VLCmdColorizeContext::declareParameters()
{
    VL_DeclareContextParameter(getSettings(), 0, "Hue", 0.0);
    VL_DeclareContextParameter(getSettings(), 1, "Saturation", 0.5);
}

// Must run again after a change of parameters or input, since the functors and tables are
// refreshed only here. Without an input that has a pixel format it returns VLE_NOT_READY and
// leaves the functors as they were. Depths with no interpolator return VLE_SUCCESS and create
// nothing.
VLE_ERROR_CODE VLCmdColorizeContext::prepare()
{
    double hue = 0.0;
    double saturation = 0.5;
    if (const Settings* settings = getSettings()) {
        // The getters leave the defaults in place unless the parameter holds a double.
        if (const Parameter* parameter = settings->getParameter(0))
            parameter->getValue(hue);
        if (const Parameter* parameter = settings->getParameter(1))
            parameter->getValue(saturation);
    }
    const DIBitmap* input = getInput(0);
    if (input == nullptr || input->getPixelFormat() == nullptr)
        return VLE_NOT_READY;
    // Set before any interpolator is created or updated below, so that its samples are taken with
    // the new hue and saturation.
    m_functorRGB08.set(hue, saturation);
    m_functorRGB16.set(hue, saturation);
    m_functorRGB64.set(hue, saturation);

    const PixelFormat& format = *input->getPixelFormat();
    const uint8_t depth = format.bitDepth();
    if (format.mode() == VLE_DIB_MODE_GREY) {
        if (depth == 8)
            return ensureInterpolator(m_piGrey08, format, m_functorGrey);
        if (depth == 16)
            return ensureInterpolator(m_piGrey16, format, m_functorGrey);
        return VLE_SUCCESS;
    }

    // RGB and BGR inputs keep their own format, and with it their channel order. Other non-grey
    // modes are worked on as RGB of the same depth.
    const bool rgb = format.mode() == VLE_DIB_MODE_RGB || format.mode() == VLE_DIB_MODE_BGR;
    const auto made
        = rgb ? VL_TryCreate(VL_ClonePixelFormat, format) : makeFormat(VLE_DIB_MODE_RGB, depth);
    if (made.component == nullptr)
        return made.code;
    // Disposes the working format on every return below.
    const SysCompAutoPtr<PixelFormat> working(made.component);
    if (depth == 8)
        return ensureInterpolator(m_piRGB08, *working, m_functorRGB08);
    if (depth == 16)
        return ensureInterpolator(m_piRGB16, *working, m_functorRGB16);
    if (depth == 64) {
        // Built from the mode and depth alone, so the channel order is kept but other properties
        // of a cloned input format are not carried over.
        const auto madeReal = makeFormat(working->mode(), 64);
        if (madeReal.component == nullptr)
            return madeReal.code;
        const SysCompAutoPtr<PixelFormat> real(madeReal.component);
        return ensureInterpolator(m_piRGB64, *real, m_functorRGB64);
    }
    return VLE_SUCCESS;
}

} // namespace VL
