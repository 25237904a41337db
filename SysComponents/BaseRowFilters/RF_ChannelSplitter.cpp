/*
 * Splits rows of colour pixels into grey rows, one per channel, or into a single grey row when the
 * context has one channel selected. The context takes its channel list and depth from the data
 * spec, so the spec has to be set before rows are processed. The fixed-layout functors move
 * elements by their position in the pixel and never consult that list. The generic functor reads
 * and writes through pixel cursors, using the cached list for the channels and the cached depth
 * for the value type.
 */
#include "RF_ChannelSplitter.h"

#include "ChannelSides_p.h"
#include "IODataSpec.h"
#include "Pixel.h"
#include "VLHash.h"

#include <algorithm>
#include <cstddef>

namespace VL {

namespace {

    /// One output per selected channel: the selected channel into output 0, or the listed
    /// channels into outputs 0 to 4, through cursors advanced pixel by pixel.
    template <class V>
    VLE_ERROR_CODE splitPixels(const RF_ChannelSplitter::RFC_ChannelSplitter& context)
    {
        const int row = context.getDcuRow();
        const int width = context.getExtWidth();
        const Pixel* in = context.getInRowPixel(0, row);
        if (in == nullptr)
            return VLE_DATASPEC_MISMATCH;
        const VLE_DIB_COLOR_CHANNEL selected = context.getColorChannel();
        VLE_DIB_COLOR_CHANNEL channels[channelsides::kGenericChannels];
        // Stays at 1 for a selected channel, so only output 0 is requested and written.
        int count = 1;
        if (selected != VLE_CH_ALL) {
            channels[0] = selected;
        } else {
            // The number of outputs decides how many channels are read, capped by the size of the
            // local arrays. With three outputs only the first three listed channels are taken,
            // even if the input has a fourth.
            count = std::min(context.getIODataSpec()->getCount(false),
                int(channelsides::kGenericChannels));
            if (count <= 0)
                return VLE_DATASPEC_MISMATCH;
            for (int k = 0; k < count; ++k)
                channels[k] = context.getChannel(k);
        }
        // All output cursors are fetched before the pixel loop, so a missing output is reported
        // before any pixel has been written.
        Pixel* outs[channelsides::kGenericChannels];
        for (int k = 0; k < count; ++k) {
            outs[k] = context.getOutRowPixel(k, row);
            if (outs[k] == nullptr)
                return VLE_DATASPEC_MISMATCH;
        }
        V values[channelsides::kGenericChannels];
        for (int p = 0; p < width; ++p) {
            // Reading and writing both use V, so a value leaves on the same scale on which it came
            // in.
            channelsides::getValues(*in, channels, count, values);
            in->next();
            for (int k = 0; k < count; ++k) {
                outs[k]->setValue(values[k], VLE_CH_GREY);
                outs[k]->next();
            }
        }
        return VLE_SUCCESS;
    }

} // namespace

VLE_ERROR_CODE RF_ChannelSplitter::RFC_ChannelSplitter::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr)
        return VLE_BAD_ARGUMENT;
    // The list and depth are refilled before the base takes the spec, so they describe the new
    // spec whatever the base returns.
    channelsides::readChannels(*spec, true, m_channels, m_depth);
    return RowFilterContext::setIODataSpec(spec);
}

VLE_ERROR_CODE RF_ChannelSplitter::RFC_ChannelSplitter::validateIODataSpec() const
{
    // Any refusal by the base is reported as the same mismatch code, and the spec is dereferenced
    // only after the base has accepted.
    if (RowFilterContext::validateIODataSpec() != VLE_SUCCESS)
        return VLE_DATASPEC_MISMATCH;
    return channelsides::validate(
        *getIODataSpec(), true, getColorChannel(), VLE_DATASPEC_MISMATCH);
}

// T serves only as a container of the right width: bit patterns are copied and never interpreted.
// Element k of pixel p sits at 3 * p + k, so for p = 2 the three outputs take in[6], in[7] and
// in[8].
template <class T>
VLE_ERROR_CODE RF_ChannelSplitter::RFD_ChannelSplitter_XXX<T>::operator()(
    RowFilterContext& context)
{
    const int row = context.getDcuRow();
    const ptrdiff_t width = context.getExtWidth();
    const T* in = reinterpret_cast<const T*>(context.getInRowData(0, row));
    if (in == nullptr)
        return VLE_DATASPEC_MISMATCH;
    const VLE_DIB_COLOR_CHANNEL selected = context.getColorChannel();
    // Here the outputs follow the order of the elements in memory, whichever channels those are.
    if (selected == VLE_CH_ALL) {
        T* out[3];
        for (int k = 0; k < 3; ++k) {
            out[k] = reinterpret_cast<T*>(context.getOutRowData(k, row));
            if (out[k] == nullptr)
                return VLE_DATASPEC_MISMATCH;
        }
        for (ptrdiff_t p = 0; p < width; ++p) {
            out[0][p] = in[3 * p];
            out[1][p] = in[3 * p + 1];
            out[2][p] = in[3 * p + 2];
        }
        return VLE_SUCCESS;
    }
    // This cursor is never advanced; it only translates the selected channel into an element
    // position. An index of 1 makes the loop below read in[1], in[4], in[7] and so on.
    const Pixel* cursor = context.getInRowPixel(0, row);
    T* out = reinterpret_cast<T*>(context.getOutRowData(0, row));
    if (cursor == nullptr || out == nullptr)
        return VLE_DATASPEC_MISMATCH;
    const int element = cursor->channelIndex(selected);
    if (element < 0)
        return VLE_DATASPEC_MISMATCH;
    for (ptrdiff_t p = 0; p < width; ++p)
        out[p] = in[3 * p + element];
    return VLE_SUCCESS;
}

template <class T>
bool RF_ChannelSplitter::RFD_ChannelSplitter_XXX<T>::supportedIODataSpec(
    const IODataSpec& spec) const
{
    // The width of T in bits is the depth asked for, so uint16_t accepts 16-bit channels.
    return channelsides::fixedLayoutAccepts(spec, true, int(sizeof(T) * 8));
}

// The header declares these instantiations extern, so they have to be made here, where the member
// bodies are visible. Another element type needs a line in both places.
template class RF_ChannelSplitter::RFD_ChannelSplitter_XXX<uint8_t>;
template class RF_ChannelSplitter::RFD_ChannelSplitter_XXX<uint16_t>;
template class RF_ChannelSplitter::RFD_ChannelSplitter_XXX<uint32_t>;
template class RF_ChannelSplitter::RFD_ChannelSplitter_XXX<uint64_t>;

VLE_ERROR_CODE RF_ChannelSplitter::RFD_ChannelSplitter::operator()(RowFilterContext& context)
{
    // The channel list and depth exist only in this filter's own context, so the base reference
    // has to be narrowed before use.
    const auto* own = dynamic_cast<const RFC_ChannelSplitter*>(&context);
    if (own == nullptr)
        return VLE_CONTEXT_REJECTED;
    // Real pixels read through the unsigned forms would come out on the 16-bit scale.
    return own->getDepth() == 64 ? splitPixels<double>(*own) : splitPixels<unsigned int>(*own);
}

bool RF_ChannelSplitter::RFD_ChannelSplitter::supportedIODataSpec(const IODataSpec& spec) const
{
    return channelsides::genericAccepts(spec, true);
}

const char* RF_ChannelSplitter::name() const { return "Channel Splitter"; }

// Each id is the hash of the string given, so changing the spelling of a string changes the id of
// its variant.
void RF_ChannelSplitter::registerDescriptors()
{
    registerDescriptor<RFD_ChannelSplitter_XXX<uint8_t>>(
        int(djb2("RFD_ChannelSplitter_XXX<VLT_BYTE>")));
    registerDescriptor<RFD_ChannelSplitter_XXX<uint16_t>>(
        int(djb2("RFD_ChannelSplitter_XXX<VLT_WORD>")));
    registerDescriptor<RFD_ChannelSplitter_XXX<uint32_t>>(
        int(djb2("RFD_ChannelSplitter_XXX<VLT_DWORD>")));
    registerDescriptor<RFD_ChannelSplitter_XXX<uint64_t>>(
        int(djb2("RFD_ChannelSplitter_XXX<VLT_QWORD>")));
    registerDescriptor<RFD_ChannelSplitter>(int(djb2("RFD_ChannelSplitter")));
}

void RF_ChannelSplitter::registerContextFactory() { makeContextFactory<RFC_ChannelSplitter>(); }

} // namespace VL
