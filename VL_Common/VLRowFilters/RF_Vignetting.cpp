/*
 * Builds the row-filter graph for "Vignetting" instead of processing pixels itself. The designer
 * first gets the blur settings from the context and the two formats from its data spec, then
 * chains the units from root to outlet. The context owns those settings, so the blur unit can go
 * on using them after designFor returns.
 */
#include "RF_Vignetting.h"

#include "EffectFilterSupport_p.h"
#include "IODataSpec.h"
#include "PixelFormat.h"
#include "RowFilterConfig.h"
#include "VLHash.h"

namespace VL::Vignetting {

// Settings is a complete type here, where m_blurSettings is released; the header only
// forward-declares it.
RF_Vignetting::RFC_Vignetting::~RFC_Vignetting() = default;

Settings* RF_Vignetting::RFC_Vignetting::blurSettings() const
{
    // Made once and then reused, so graphs designed from one context share the same settings
    // object.
    if (m_blurSettings.isNull()) {
        Settings* settings = VL_CreateSettings();
        if (settings == nullptr)
            return nullptr;
        m_blurSettings = settings;
        VL_DeclareEffectParameter(*settings, 0, "Sigma blur", 0.0, 5.0);
    }
    return m_blurSettings.operator->();
}

VLE_ERROR_CODE RF_Vignetting::RFD_Vignetting::designFor(
    RowFilterConfig& config, const RFC_Vignetting& context)
{
    // Kept by the context rather than by the graph: the blur unit refers to them.
    Settings* blur = context.blurSettings();
    // Both failure checks come before the first addFilter, so an error code leaves config without
    // added units.
    if (blur == nullptr)
        return VLE_INSTANTIATION_ERROR;
    SysCompAutoPtr<PixelFormat> in;
    SysCompAutoPtr<PixelFormat> out;
    if (!VL_SingleIOFormats(context.getIODataSpec(), in, out))
        return VLE_DATASPEC_MISMATCH;

    uint32_t last
        = config.addFilter(context, "Gaussian Blur", blur, in, in, RowFilterConfig::kRootId, false);
    // `last` always names the end of the chain, so the connect below fits both cases: grey in and
    // RGB out ends at the converter, equal formats end at the blur.
    if (!in->equals(*out, false))
        last = config.addFilter(context, "Format Converter", nullptr, in, out, last, false);
    config.connect(int(last), 0, int(RowFilterConfig::kOutletId), 0);
    return VLE_SUCCESS;
}

bool RF_Vignetting::RFD_Vignetting::supportedIODataSpec(const IODataSpec& spec) const
{
    SysCompAutoPtr<PixelFormat> in;
    SysCompAutoPtr<PixelFormat> out;
    // The formats are only looked into once VL_SingleIOFormats has found both. The output depth is
    // not tested, so 8-bit BGR to 16-bit RGB passes and is left to the converter.
    return VL_SingleIOFormats(&spec, in, out) && (in->bitDepth() == 8 || in->bitDepth() == 16)
        && VL_IsRgbMode(out->mode())
        && (VL_IsRgbMode(in->mode()) || in->mode() == VLE_DIB_MODE_GREY);
}

const char* RF_Vignetting::name() const { return "Vignetting"; }

void RF_Vignetting::registerDescriptors()
{
    registerDescriptor<RFD_Vignetting>(int(djb2("RFD_Vignetting")));
}

void RF_Vignetting::registerContextFactory() { makeContextFactory<RFC_Vignetting>(); }

} // namespace VL::Vignetting
