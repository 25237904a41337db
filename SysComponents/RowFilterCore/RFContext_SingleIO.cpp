/*
 * Works out which channels a one-input filter processes and where each sample sits within a pixel.
 * Setting the data spec reads input 0's format, lists the channels and asks a temporary pixel
 * cursor for their positions. The getters then serve that table, so the channel selection and the
 * alpha flag count only as they stand when the data spec is set.
 */
#include "RFContext_SingleIO.h"

#include "IODataSpec.h"
#include "Pixel.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLCreate.h"

namespace VL {

RFContext_SingleIO::RFContext_SingleIO() = default;

VLE_ERROR_CODE RFContext_SingleIO::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr)
        return VLE_BAD_ARGUMENT;
    const SysCompAutoPtr<PixelFormat> format(spec->getFormat(true, 0));
    if (format.isNull())
        return VLE_DATASPEC_MISMATCH;
    // The cursor gets no pixel address, since it is needed only for `channelIndex`.
    const auto made = VL_TryCreate(VL_CreatePixel, format, nullptr);
    if (made.component == nullptr)
        return made.code;
    const SysCompAutoPtr<Pixel> cursor(made.component);

    // Built aside and kept only when the data spec is taken.
    Entry table[kMaxActiveChannels];
    int active = 0;
    const VLE_DIB_COLOR_CHANNEL selected = getColorChannel();
    // A selected alpha channel is taken here even when alpha is ignored.
    if (selected != VLE_CH_ALL && format->hasChannel(selected)) {
        table[0] = { selected, cursor->channelIndex(selected) };
        active = 1;
    } else {
        VLE_DIB_COLOR_CHANNEL channels[kMaxActiveChannels];
        if (format->getColorChannels(channels) == VLE_SUCCESS)
            active = static_cast<int>(format->colorPlanesNum());
        // With three colour planes, alpha goes into entry 3 and `active` becomes 4.
        if (format->hasAlpha() && !getIgnoreAlpha())
            channels[active++] = VLE_CH_ALPHA;
        for (int i = 0; i < active; ++i)
            table[i] = { channels[i], cursor->channelIndex(channels[i]) };
    }

    const VLE_ERROR_CODE result = RowFilterContext::setIODataSpec(spec);
    if (result != VLE_SUCCESS)
        return result;
    // Copying all 8 entries puts those beyond `active` back to VLE_CH_ALL and -1 after a longer
    // earlier table.
    for (int i = 0; i < kMaxActiveChannels; ++i)
        m_table[i] = table[i];
    m_active = active;
    m_total = static_cast<int>(format->planesNum());
    return VLE_SUCCESS;
}

VLE_DIB_COLOR_CHANNEL RFContext_SingleIO::getActiveChannel(int index) const
{
    return index >= 0 && index < kMaxActiveChannels ? m_table[index].channel : VLE_CH_ALL;
}

int RFContext_SingleIO::getActiveChOffset(int index) const
{
    return index >= 0 && index < kMaxActiveChannels ? m_table[index].position : -1;
}

} // namespace VL
