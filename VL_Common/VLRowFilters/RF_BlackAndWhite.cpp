/*
 * Builds the chain of row filters that turns an RGB image into grey. The context turns the two
 * settings groups into on/off flags, and the designer reads those flags and the same settings to
 * decide which units to add. Each added unit hands back an id that becomes the source of the next
 * one, and the last id is wired to the outlet. Settings must therefore be applied before the graph
 * is designed, or the flags keep their initial value of true.
 */
#include "RF_BlackAndWhite.h"

#include "EffectFilterSupport_p.h"
#include "RowFilterConfig.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLHash.h"

namespace VL {

namespace {

    constexpr int kSpectrumGroup = 0;
    constexpr int kFilmGrainGroup = 1;

    const Settings* stage(const Settings* settings, int id)
    {
        return settings != nullptr ? settings->getChild(id, -1) : nullptr;
    }

    bool isOn(const Settings* group) { return group != nullptr && group->isEnabled(false); }

} // namespace

VLE_ERROR_CODE RF_BlackAndWhite::RFC_BlackAndWhite::setSettings(const Settings* settings)
{
    if (settings == nullptr)
        return VLE_BAD_ARGUMENT;
    // Both flags change before the base class sees the settings, so they keep the new values even
    // if its call fails.
    m_spectrumEnabled = isOn(stage(settings, kSpectrumGroup));
    m_filmGrainEnabled = isOn(stage(settings, kFilmGrainGroup));
    return RFContext_SingleIO::setSettings(settings);
}

VLE_ERROR_CODE RF_BlackAndWhite::RFD_BlackAndWhite::designFor(
    RowFilterConfig& config, const RFC_BlackAndWhite& context)
{
    SysCompAutoPtr<PixelFormat> in;
    SysCompAutoPtr<PixelFormat> out;
    if (!VL_SingleIOFormats(context.getIODataSpec(), in, out))
        return VLE_DATASPEC_MISMATCH;
    const Settings* settings = context.getSettings();

    uint32_t last = 0;
    // Without the spectrum stage a single converter changes mode and depth together.
    if (!context.spectrumEnabled()) {
        last = config.addFilter(
            context, "Format Converter", nullptr, in, out, RowFilterConfig::kRootId, false);
    } else {
        uint32_t from = RowFilterConfig::kRootId;
        SysCompAutoPtr<PixelFormat> depthOnly;
        if (in->bitDepth() != out->bitDepth()) {
            // RGB at the output's depth: the spectrum stage keeps the depth.
            depthOnly = VL_CreatePixelFormat(in->mode(), out->bitDepth(), in->hasAlpha(),
                in->premulAlpha(), in->trailingAlpha());
            from = config.addFilter(
                context, "Format Converter", nullptr, in, depthOnly, from, false);
        }
        // With equal depths no converter was added and the input format feeds the stage directly.
        // For 16-bit RGB to 8-bit grey, the converter yields 8-bit RGB and this stage then makes
        // 8-bit grey.
        const PixelFormat* rgb = depthOnly.isNull() ? in.operator->() : depthOnly.operator->();
        last = config.addFilter(
            context, "Spectrum", stage(settings, kSpectrumGroup), rgb, out, from, false);
    }
    if (context.filmGrainEnabled())
        last = config.addFilter(
            context, "Film Grain", stage(settings, kFilmGrainGroup), out, out, last, false);
    config.connect(int(last), 0, int(RowFilterConfig::kOutletId), 0);
    return VLE_SUCCESS;
}

bool RF_BlackAndWhite::RFD_BlackAndWhite::supportedIODataSpec(const IODataSpec& spec) const
{
    SysCompAutoPtr<PixelFormat> in;
    SysCompAutoPtr<PixelFormat> out;
    // The formats may only be dereferenced once the helper has succeeded, so its call must stay
    // first.
    return VL_SingleIOFormats(&spec, in, out) && (in->bitDepth() == 8 || in->bitDepth() == 16)
        && VL_IsRgbMode(in->mode()) && out->mode() == VLE_DIB_MODE_GREY;
}

const char* RF_BlackAndWhite::name() const { return "Black&White"; }

void RF_BlackAndWhite::registerDescriptors()
{
    registerDescriptor<RFD_BlackAndWhite>(int(djb2("RFD_BlackAndWhite")));
}

void RF_BlackAndWhite::registerContextFactory() { makeContextFactory<RFC_BlackAndWhite>(); }

} // namespace VL
