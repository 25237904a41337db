/*
 * Gives the pixels of a row one fixed hue and saturation while keeping their lightness, or V for
 * HSV input; grey rows are copied. Applying the settings prepares what the row kernels share: the
 * two values, the functor for the input's depth and an interpolator sampled from that functor. The
 * data spec must be in place by then, because the format of input 0 decides depth and interpolator
 * format. Each kernel is then fixed at compile time by input kind and depth.
 */
#include "RF_Colorize.h"

#include "ColorFilterSupport_p.h"
#include "IODataSpec.h"
#include "Parameter.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "RowFilterSupport.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLHash.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VL {

namespace {

    /// The double value of parameter `name`, or `value` unchanged when it is absent, holds
    /// another type or is NaN (no channel value stands for it); limited to 0..1.
    double readUnit(const Settings& settings, const char* name, double value)
    {
        // Starting from the fallback means that a parameter which cannot deliver a double leaves
        // the stored value in force.
        double read = value;
        if (const Parameter* parameter = settings.getParameter(name))
            parameter->getValue(read);
        // NaN has to be tested first: every comparison with it is false, so std::clamp would pass
        // it through. A setting of 1.7 becomes 1.0 and -0.2 becomes 0.0.
        return std::isnan(read) ? value : std::clamp(read, 0.0, 1.0);
    }

    bool modeMatches(RF_Colorize::InputKind kind, VLE_DIB_MODE mode)
    {
        switch (kind) {
        case RF_Colorize::InputKind::Grey:
            return mode == VLE_DIB_MODE_GREY;
        case RF_Colorize::InputKind::RGB:
            return mode == VLE_DIB_MODE_RGB || mode == VLE_DIB_MODE_BGR;
        case RF_Colorize::InputKind::HSV:
            return mode == VLE_DIB_MODE_HSV;
        }
        // Reached only by a value outside the enumeration; a new kind without a case here would
        // match no mode.
        return false;
    }

    /// H and S replaced, V kept, at integer full scale `full`.
    void setHueSaturation(
        Pixel& in, Pixel& out, int width, unsigned int full, double hue, double saturation)
    {
        // Adding one half before truncation rounds to nearest, which relies on hue and saturation
        // lying in 0..1. At full scale 255, 0.5 gives 128 and 1.0 gives 255. Both results are the
        // same for every pixel, so they are computed once.
        const auto h = static_cast<unsigned int>(int64_t(full * hue + 0.5));
        const auto s = static_cast<unsigned int>(int64_t(full * saturation + 0.5));
        for (int i = 0; i < width; ++i, in.next(), out.next()) {
            unsigned int v[3] = {};
            // The old H and S are read along with V but dropped; only v[2] goes on to the output.
            VL_CannotFailPerPixel(in.get3Values(v[0], v[1], v[2], VLE_CH_H, VLE_CH_S, VLE_CH_V),
                "the kernel was chosen for a format with these channels");
            VL_CannotFailPerPixel(out.set3Values(h, s, v[2], VLE_CH_H, VLE_CH_S, VLE_CH_V),
                "the kernel was chosen for a format with these channels");
        }
    }

    // Real channels take hue and saturation as they are, in 0..1, so there is no full scale and no
    // rounding.
    void setHueSaturationReal(Pixel& in, Pixel& out, int width, double hue, double saturation)
    {
        for (int i = 0; i < width; ++i, in.next(), out.next()) {
            double v = 0.0;
            VL_CannotFailPerPixel(
                in.getValue(v, VLE_CH_V), "the kernel was chosen for a format with these channels");
            VL_CannotFailPerPixel(out.setValue(hue, VLE_CH_H),
                "the kernel was chosen for a format with these channels");
            VL_CannotFailPerPixel(out.setValue(saturation, VLE_CH_S),
                "the kernel was chosen for a format with these channels");
            VL_CannotFailPerPixel(out.setValue(v, VLE_CH_V),
                "the kernel was chosen for a format with these channels");
        }
    }

} // namespace

// The context holds the interpolator by raw pointer, so its release has to be explicit.
RF_Colorize::RFC_Colorize::~RFC_Colorize() { VL_ReleaseInterpolator(m_interpolator); }

VLE_ERROR_CODE RF_Colorize::RFC_Colorize::setSettings(const Settings* settings)
{
    // The values are stored before the format is looked at, so they survive an early
    // VLE_NOT_READY. Null settings keep the stored values and still bring the interpolator up to
    // date.
    if (settings != nullptr) {
        m_hue = readUnit(*settings, "Hue", m_hue);
        m_saturation = readUnit(*settings, "Saturation", m_saturation);
    }
    const IODataSpec* spec = getIODataSpec();
    if (spec == nullptr || spec->getCount(true) < 1)
        return VLE_NOT_READY;
    const SysCompAutoPtr<PixelFormat> in(spec->getFormat(true, 0));
    if (in.isNull())
        return VLE_NOT_READY;
    const uint8_t depth = in->bitDepth();

    // Grey returns before a colour functor is chosen, so a grey depth without an interpolator is
    // no error. The grey kernels only copy rows and do not need one.
    if (in->mode() == VLE_DIB_MODE_GREY) {
        const SysCompAutoPtr<PixelFormat> grey = VL_MakePlainFormat(VLE_DIB_MODE_GREY, depth);
        if ((depth == 8 || depth == 16) && !grey.isNull())
            VL_UpdateInterpolator(m_interpolator, *grey, *grey, m_functorGrey, true);
        else
            VL_ReleaseInterpolator(m_interpolator);
        return RowFilterContext::setSettings(settings);
    }

    // The result points at one of the context's own functors, for example m_functor16 at depth 16,
    // so it is not to be freed.
    VColorizeFunctor* functor
        = VL_ForDepth<VColorizeFunctor>(depth, &m_functor08, &m_functor16, &m_functor64);
    if (functor == nullptr)
        return VLE_BAD_ARGUMENT;
    // This must precede the interpolator update, which samples the functor and would otherwise
    // pick up the previous hue and saturation. At depth 64 the row kernel also applies this
    // functor directly.
    functor->set(m_hue, m_saturation);
    // HSV input works on an RGB interpolator too; only callers of the getter use it.
    const VLE_DIB_MODE mode = in->mode() == VLE_DIB_MODE_BGR ? VLE_DIB_MODE_BGR : VLE_DIB_MODE_RGB;
    const SysCompAutoPtr<PixelFormat> work = VL_MakePlainFormat(mode, depth);
    // Without a working format the old interpolator is dropped, as it would still carry earlier
    // settings or another format.
    if (work.isNull())
        VL_ReleaseInterpolator(m_interpolator);
    else
        VL_UpdateInterpolator(m_interpolator, *work, *work, *functor, true);
    return RowFilterContext::setSettings(settings);
}

// The branches are chosen with `if constexpr` because the row element type differs: grey rows hold
// bytes, which have no cursor to advance, so the cursor code must not be compiled for them.
template <RF_Colorize::InputKind Kind, int Depth>
VLE_ERROR_CODE RF_Colorize::TRFD_Colorize<Kind, Depth>::processRow(
    RFC_Colorize& context, const TRowSet<ColorizeElement<Kind>>& rows)
{
    if constexpr (Kind == InputKind::Grey) {
        return VL_CopyRow(context, rows);
    } else if constexpr (Kind == InputKind::RGB && Depth != 64) {
        return VL_MapRowThrough(context.getPixelInterpolator(), rows);
    } else {
        const int width = rows.width();
        Pixel* in = rows.in();
        Pixel* out = rows.out();
        if constexpr (Kind == InputKind::RGB) {
            const ColorizeFunctor_RGB64& functor = context.realFunctor();
            for (int i = 0; i < width; ++i, in->next(), out->next())
                VL_CannotFailPerPixel(
                    functor(*in, *out), "the kernel was chosen for a format with these channels");
        } else if constexpr (Depth == 64) {
            setHueSaturationReal(*in, *out, width, context.getHue(), context.getSaturation());
        } else {
            // Full scale is 255 at 8 bits but 32768 at 16 bits, so a saturation of 0.5 is written
            // as 16384 there.
            setHueSaturation(*in, *out, width, Depth == 8 ? 255u : 32768u, context.getHue(),
                context.getSaturation());
        }
        return VLE_SUCCESS;
    }
}

template <RF_Colorize::InputKind Kind, int Depth>
bool RF_Colorize::TRFD_Colorize<Kind, Depth>::supportedIODataSpec(const IODataSpec& spec) const
{
    if (spec.getCount(true) != 1 || spec.getCount(false) != 1)
        return false;
    const SysCompAutoPtr<PixelFormat> in(spec.getFormat(true, 0));
    const SysCompAutoPtr<PixelFormat> out(spec.getFormat(false, 0));
    if (in.isNull() || out.isNull() || in->bitDepth() != Depth || !modeMatches(Kind, in->mode()))
        return false;
    // Depth and mode were tested on the input alone; equality extends them to the output. A BGR
    // input therefore needs a BGR output, although the RGB kind accepts either order.
    return in->equals(*out, false);
}

const char* RF_Colorize::name() const { return "Colorize"; }

// Ids are hashes of these strings. A further kind or depth needs its class in the header and a
// registration here.
void RF_Colorize::registerDescriptors()
{
    registerDescriptor<RFD_Colorize_Grey08>(int(djb2("RFD_Colorize_Grey08")));
    registerDescriptor<RFD_Colorize_Grey16>(int(djb2("RFD_Colorize_Grey16")));
    registerDescriptor<RFD_Colorize_Grey64>(int(djb2("RFD_Colorize_Grey64")));
    registerDescriptor<RFD_Colorize_RGB08>(int(djb2("RFD_Colorize_RGB08")));
    registerDescriptor<RFD_Colorize_RGB16>(int(djb2("RFD_Colorize_RGB16")));
    registerDescriptor<RFD_Colorize_RGB64>(int(djb2("RFD_Colorize_RGB64")));
    registerDescriptor<RFD_Colorize_HSV08>(int(djb2("RFD_Colorize_HSV08")));
    registerDescriptor<RFD_Colorize_HSV16>(int(djb2("RFD_Colorize_HSV16")));
    registerDescriptor<RFD_Colorize_HSV64>(int(djb2("RFD_Colorize_HSV64")));
}

void RF_Colorize::registerContextFactory() { makeContextFactory<RFC_Colorize>(); }

} // namespace VL
