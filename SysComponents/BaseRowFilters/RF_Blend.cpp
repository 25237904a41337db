/*
 * Sets up a two-input blend and registers its four depth variants, while the row operation itself
 * only returns VLE_NOT_IMPLEMENTED. A variant is matched by the depth and formats of the spec. The
 * context takes input 0's alpha index from the spec, and its opacity and blend functions from the
 * settings call.
 */
#include "RF_Blend.h"

#include "IODataSpec.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "Settings.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"
#include "VLHash.h"

namespace VL {

RF_Blend::CmdContext_Blend::CmdContext_Blend(bool loadSettings)
{
    if (loadSettings)
        loadStoredSettings();
}

uint32_t RF_Blend::CmdContext_Blend::getCmdID() const { return djb2("Blend"); }

RF_Blend::RFC_Blend::RFC_Blend() { setIgnoreAlpha(false); }

VLE_ERROR_CODE RF_Blend::RFC_Blend::setIODataSpec(const IODataSpec* spec)
{
    // Reset first, so a spec without alpha, or a null one, cannot leave the index of an earlier
    // format.
    m_alphaIndex = -1;
    if (spec != nullptr && spec->getCount(true) > 0) {
        const SysCompAutoPtr<PixelFormat> format(spec->getFormat(true, 0));
        if (!format.isNull() && format->hasAlpha()) {
            // This pixel gets a null data pointer and serves only to look up the alpha channel's
            // index.
            const SysCompAutoPtr<Pixel> cursor(VL_CreatePixel(format, nullptr));
            if (!cursor.isNull())
                m_alphaIndex = cursor->channelIndex(VLE_CH_ALPHA);
        }
    }
    return RFContext_SingleIO::setIODataSpec(spec);
}

VLE_ERROR_CODE RF_Blend::RFC_Blend::setSettings(const Settings* settings)
{
    // Fixed values: nothing is read from `settings` here, and the 8-bit functions are chosen at
    // every depth.
    m_alpha = 1.0;
    m_blendFn = &BlendOps08::blendOver;
    m_blendAlphaFn = &BlendOps08::blendOver;
    return RowFilterContext::setSettings(settings);
}

template <int Depth> VLE_ERROR_CODE RF_Blend::TRFD_Blend<Depth>::operator()(RowFilterContext&)
{
    return VLE_NOT_IMPLEMENTED;
}

template <int Depth>
bool RF_Blend::TRFD_Blend<Depth>::supportedIODataSpec(const IODataSpec& spec) const
{
    if (spec.getCount(true) != 2 || spec.getCount(false) != 1)
        return false;
    const SysCompAutoPtr<PixelFormat> in0(spec.getFormat(true, 0));
    const SysCompAutoPtr<PixelFormat> in1(spec.getFormat(true, 1));
    const SysCompAutoPtr<PixelFormat> out(spec.getFormat(false, 0));
    // The null tests come first because the comparisons below dereference all three formats.
    if (in0.isNull() || in1.isNull() || out.isNull() || in0->bitDepth() != Depth)
        return false;
    return in1->equals(*in0, false) && !out->equals(*in0, false);
}

const char* RF_Blend::name() const { return "Blend"; }

void RF_Blend::registerDescriptors()
{
    // Each id is a hash of its string, so editing a string changes the id.
    registerDescriptor<RFD_Blend_08>(int(djb2("RFD_Blend_08")));
    registerDescriptor<RFD_Blend_16>(int(djb2("RFD_Blend_16")));
    registerDescriptor<RFD_Blend_32>(int(djb2("RFD_Blend_32")));
    registerDescriptor<RFD_Blend_64>(int(djb2("RFD_Blend_64")));
}

void RF_Blend::registerContextFactory() { makeContextFactory<RFC_Blend>(); }

} // namespace VL
