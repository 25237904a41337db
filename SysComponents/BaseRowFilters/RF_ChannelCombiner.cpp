/*
 * Builds a colour row from grey rows: each input supplies one channel, or input 0 alone supplies
 * the context's selected channel. The context takes the channel order and bit depth from the
 * output format in setIODataSpec, before any row runs, and the generic variant relies on both. The
 * fixed-layout variants copy raw elements into three-element pixels, while the generic one works
 * through pixel cursors. A single-channel run leaves the other channels of the output row as they
 * were.
 */
#include "RF_ChannelCombiner.h"

#include "ChannelSides_p.h"
#include "IODataSpec.h"
#include "Pixel.h"
#include "VLHash.h"

#include <algorithm>
#include <cstddef>

namespace VL {

namespace {

    /// Input 0 into the selected channel, or inputs 0 to 4 into the listed channels, through
    /// cursors advanced pixel by pixel; the output's other channels keep their values.
    template <class V>
    VLE_ERROR_CODE combinePixels(const RF_ChannelCombiner::RFC_ChannelCombiner& context)
    {
        const int row = context.getDcuRow();
        const int width = context.getExtWidth();
        Pixel* out = context.getOutRowPixel(0, row);
        if (out == nullptr)
            return VLE_DATASPEC_MISMATCH;
        const VLE_DIB_COLOR_CHANNEL selected = context.getColorChannel();
        VLE_DIB_COLOR_CHANNEL channels[channelsides::kGenericChannels];
        int count = 1;
        if (selected != VLE_CH_ALL) {
            channels[0] = selected;
        } else {
            // Inputs beyond kGenericChannels are ignored, which also keeps the fixed-size arrays
            // below within bounds.
            count = std::min(context.getIODataSpec()->getCount(true),
                int(channelsides::kGenericChannels));
            if (count <= 0)
                return VLE_DATASPEC_MISMATCH;
            for (int k = 0; k < count; ++k)
                channels[k] = context.getChannel(k);
        }
        // All input cursors are fetched before the first write, so a missing row leaves the output
        // untouched.
        const Pixel* ins[channelsides::kGenericChannels];
        for (int k = 0; k < count; ++k) {
            ins[k] = context.getInRowPixel(k, row);
            if (ins[k] == nullptr)
                return VLE_DATASPEC_MISMATCH;
        }
        V values[channelsides::kGenericChannels];
        for (int p = 0; p < width; ++p) {
            for (int k = 0; k < count; ++k) {
                ins[k]->getValue(values[k], VLE_CH_GREY);
                ins[k]->next();
            }
            channelsides::setValues(*out, channels, count, values);
            out->next();
        }
        return VLE_SUCCESS;
    }

} // namespace

VLE_ERROR_CODE RF_ChannelCombiner::RFC_ChannelCombiner::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr)
        return VLE_BAD_ARGUMENT;
    // Entry k names the channel that input k fills. This runs before the base call, so list and
    // depth have changed even if the base then returns an error.
    channelsides::readChannels(*spec, false, m_channels, m_depth);
    return RowFilterContext::setIODataSpec(spec);
}

VLE_ERROR_CODE RF_ChannelCombiner::RFC_ChannelCombiner::validateIODataSpec() const
{
    if (RowFilterContext::validateIODataSpec() != VLE_SUCCESS)
        return VLE_DATASPEC_MISMATCH;
    return channelsides::validate(
        *getIODataSpec(), false, getColorChannel(), VLE_INSTANTIATION_ERROR);
}

template <class T>
VLE_ERROR_CODE RF_ChannelCombiner::RFD_ChannelCombiner_XXX<T>::operator()(
    RowFilterContext& context)
{
    const int row = context.getDcuRow();
    // Pointer-sized, so that the index 3 * p is not computed in int.
    const ptrdiff_t width = context.getExtWidth();
    T* out = reinterpret_cast<T*>(context.getOutRowData(0, row));
    if (out == nullptr)
        return VLE_DATASPEC_MISMATCH;
    const VLE_DIB_COLOR_CHANNEL selected = context.getColorChannel();
    if (selected == VLE_CH_ALL) {
        const T* in[3];
        for (int k = 0; k < 3; ++k) {
            in[k] = reinterpret_cast<const T*>(context.getInRowData(k, row));
            if (in[k] == nullptr)
                return VLE_DATASPEC_MISMATCH;
        }
        // Input k lands in element k of the pixel: for p = 2 the three samples go to out[6],
        // out[7] and out[8].
        for (ptrdiff_t p = 0; p < width; ++p) {
            out[3 * p] = in[0][p];
            out[3 * p + 1] = in[1][p];
            out[3 * p + 2] = in[2][p];
        }
        return VLE_SUCCESS;
    }
    // This cursor only translates the selected channel into its position within the pixel; the
    // copy itself uses the raw pointers. With element 2, in[4] goes to out[14], while out[12] and
    // out[13] keep their values.
    const Pixel* cursor = context.getOutRowPixel(0, row);
    const T* in = reinterpret_cast<const T*>(context.getInRowData(0, row));
    if (cursor == nullptr || in == nullptr)
        return VLE_DATASPEC_MISMATCH;
    const int element = cursor->channelIndex(selected);
    if (element < 0)
        return VLE_DATASPEC_MISMATCH;
    for (ptrdiff_t p = 0; p < width; ++p)
        out[3 * p + element] = in[p];
    return VLE_SUCCESS;
}

template <class T>
bool RF_ChannelCombiner::RFD_ChannelCombiner_XXX<T>::supportedIODataSpec(
    const IODataSpec& spec) const
{
    // The element type fixes the depth, so uint16_t asks for 16 bits. Elements move as bit
    // patterns, which lets uint64_t carry 64-bit real samples unchanged.
    return channelsides::fixedLayoutAccepts(spec, false, int(sizeof(T) * 8));
}

template class RF_ChannelCombiner::RFD_ChannelCombiner_XXX<uint8_t>;
template class RF_ChannelCombiner::RFD_ChannelCombiner_XXX<uint16_t>;
template class RF_ChannelCombiner::RFD_ChannelCombiner_XXX<uint32_t>;
template class RF_ChannelCombiner::RFD_ChannelCombiner_XXX<uint64_t>;

VLE_ERROR_CODE RF_ChannelCombiner::RFD_ChannelCombiner::operator()(RowFilterContext& context)
{
    // The channel list and depth live in this filter's own context, so another type is rejected;
    // the fixed-layout variants need just the base interface.
    const auto* own = dynamic_cast<const RFC_ChannelCombiner*>(&context);
    if (own == nullptr)
        return VLE_CONTEXT_REJECTED;
    return own->getDepth() == 64 ? combinePixels<double>(*own) : combinePixels<unsigned int>(*own);
}

bool RF_ChannelCombiner::RFD_ChannelCombiner::supportedIODataSpec(const IODataSpec& spec) const
{
    return channelsides::genericAccepts(spec, false);
}

const char* RF_ChannelCombiner::name() const { return "Channel Combiner"; }

void RF_ChannelCombiner::registerDescriptors()
{
    // The ids are hashes of these literal strings, not of the C++ types, so respelling a string
    // changes its id.
    registerDescriptor<RFD_ChannelCombiner_XXX<uint8_t>>(
        int(djb2("RFD_ChannelCombiner_XXX<VLT_BYTE>")));
    registerDescriptor<RFD_ChannelCombiner_XXX<uint16_t>>(
        int(djb2("RFD_ChannelCombiner_XXX<VLT_WORD>")));
    registerDescriptor<RFD_ChannelCombiner_XXX<uint32_t>>(
        int(djb2("RFD_ChannelCombiner_XXX<VLT_DWORD>")));
    registerDescriptor<RFD_ChannelCombiner_XXX<uint64_t>>(
        int(djb2("RFD_ChannelCombiner_XXX<VLT_QWORD>")));
    registerDescriptor<RFD_ChannelCombiner>(int(djb2("RFD_ChannelCombiner")));
}

void RF_ChannelCombiner::registerContextFactory() { makeContextFactory<RFC_ChannelCombiner>(); }

} // namespace VL
