#include "RF_ChannelSides.h"

#include "IODataSpec.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "VLHash.h"

#include <algorithm>
#include <cstddef>

namespace VL {

namespace {

    // Each helper takes `colourIsInput`: true for the splitter, false for the combiner.

    constexpr int kChannels = 8;
    /// The generic variants move at most this many channels per pixel.
    constexpr int kGenericChannels = 5;

    int colourCount(const IODataSpec& spec, bool colourIsInput)
    {
        return spec.getCount(colourIsInput);
    }

    int greyCount(const IODataSpec& spec, bool colourIsInput)
    {
        return spec.getCount(!colourIsInput);
    }

    PixelFormat* colourFormat(const IODataSpec& spec, bool colourIsInput)
    {
        return spec.getFormat(colourIsInput, 0);
    }

    PixelFormat* greyFormat(const IODataSpec& spec, bool colourIsInput, int k)
    {
        return spec.getFormat(!colourIsInput, k);
    }

    bool isPlainGrey(const PixelFormat& format)
    {
        return format.mode() == VLE_DIB_MODE_GREY && !format.hasAlpha();
    }

    /// The channels carried by the grey side, from entry 0 on: the colour format's colour
    /// channels in storage order, then alpha in the last entry when the grey count equals the
    /// colour format's element count; entries beyond are left as they were. `depth` becomes
    /// the colour format's bit depth. Nothing changes when the colour format cannot be read.
    void readChannels(const IODataSpec& spec, bool colourIsInput,
        VLE_DIB_COLOR_CHANNEL (&channels)[kChannels], int& depth)
    {
        const SysCompAutoPtr<PixelFormat> format(colourFormat(spec, colourIsInput));
        if (format.isNull())
            return;
        VL_IgnoreError(format->getColorChannels(channels),
            "an indexed format lists no colour channels: the entries stay");
        const int elements = int(format->planesNum());
        if (format->hasAlpha() && greyCount(spec, colourIsInput) == elements && elements > 0
            && elements <= kChannels)
            channels[elements - 1] = VLE_CH_ALPHA;
        depth = format->bitDepth();
    }

    /// Whether the input/output formats fit, for the selected channel (-1 all): 0, or
    /// `missingColour` when the colour format cannot be read, else VLE_DATASPEC_MISMATCH.
    VLE_ERROR_CODE validate(const IODataSpec& spec, bool colourIsInput,
        VLE_DIB_COLOR_CHANNEL selected, VLE_ERROR_CODE missingColour)
    {
        const SysCompAutoPtr<PixelFormat> colour(colourFormat(spec, colourIsInput));
        if (colour.isNull())
            return missingColour;
        if (selected == VLE_CH_ALPHA && !colour->hasAlpha())
            return VLE_DATASPEC_MISMATCH;
        if (isPlainGrey(*colour))
            return VLE_DATASPEC_MISMATCH;
        const int greys = greyCount(spec, colourIsInput);
        for (int k = 0; k < greys; ++k) {
            const SysCompAutoPtr<PixelFormat> grey(greyFormat(spec, colourIsInput, k));
            // Values move as raw elements: a grey side of another depth would get cut or
            // unscaled values.
            if (grey.isNull() || !isPlainGrey(*grey) || grey->bitDepth() != colour->bitDepth())
                return VLE_DATASPEC_MISMATCH;
        }
        const int elements = int(colour->planesNum());
        if (selected == VLE_CH_ALL)
            return elements == greys || (colour->hasAlpha() && elements == greys + 1)
                ? VLE_SUCCESS
                : VLE_DATASPEC_MISMATCH;
        return colour->hasChannel(selected) ? VLE_SUCCESS : VLE_DATASPEC_MISMATCH;
    }

    /// The fixed-layout variants: one colour element and one or three grey elements, the
    /// colour format of three `depth`-bit elements per pixel, every grey element as deep.
    bool fixedLayoutAccepts(const IODataSpec& spec, bool colourIsInput, int depth)
    {
        const int greys = greyCount(spec, colourIsInput);
        if (colourCount(spec, colourIsInput) != 1 || (greys != 1 && greys != 3))
            return false;
        const SysCompAutoPtr<PixelFormat> colour(colourFormat(spec, colourIsInput));
        if (colour.isNull() || colour->planesNum() != 3 || colour->bitDepth() != depth)
            return false;
        for (int k = 0; k < greys; ++k) {
            const SysCompAutoPtr<PixelFormat> grey(greyFormat(spec, colourIsInput, k));
            if (grey.isNull() || grey->bitDepth() != depth)
                return false;
        }
        return true;
    }

    /// The generic variants: one colour element of at least two elements per pixel, and a
    /// grey count of one, of its element count, of any count without alpha, or of its element
    /// count minus one.
    bool genericAccepts(const IODataSpec& spec, bool colourIsInput)
    {
        if (colourCount(spec, colourIsInput) != 1)
            return false;
        const SysCompAutoPtr<PixelFormat> colour(colourFormat(spec, colourIsInput));
        if (colour.isNull() || colour->planesNum() < 2)
            return false;
        const int greys = greyCount(spec, colourIsInput);
        const int elements = int(colour->planesNum());
        return greys == 1 || greys == elements || !colour->hasAlpha() || elements == greys + 1;
    }

    /// Reads `count` (1..5) channels of the pixel under the cursor: two or three in one call
    /// where the count allows. V is unsigned int (raw elements) or double (real pixels).
    template <class V>
    void getValues(const Pixel& pixel, const VLE_DIB_COLOR_CHANNEL* channels, int count, V* values)
    {
        if (count == 2) {
            VL_CannotFailPerPixel(pixel.get2Values(values[0], values[1], channels[0], channels[1]),
                "the channels were checked against the format with the context");
        } else if (count == 3) {
            VL_CannotFailPerPixel(pixel.get3Values(values[0], values[1], values[2], channels[0],
                                      channels[1], channels[2]),
                "the channels were checked against the format with the context");
        } else {
            for (int k = 0; k < count; ++k)
                VL_CannotFailPerPixel(pixel.getValue(values[k], channels[k]),
                    "the channels were checked against the format with the context");
        }
    }

    /// Writes `count` (1..5) channels of the pixel under the cursor, as `getValues` reads.
    template <class V>
    void setValues(Pixel& pixel, const VLE_DIB_COLOR_CHANNEL* channels, int count, const V* values)
    {
        if (count == 2) {
            VL_CannotFailPerPixel(pixel.set2Values(values[0], values[1], channels[0], channels[1]),
                "the channels were checked against the format with the context");
        } else if (count == 3) {
            VL_CannotFailPerPixel(pixel.set3Values(values[0], values[1], values[2], channels[0],
                                      channels[1], channels[2]),
                "the channels were checked against the format with the context");
        } else {
            for (int k = 0; k < count; ++k)
                VL_CannotFailPerPixel(pixel.setValue(values[k], channels[k]),
                    "the channels were checked against the format with the context");
        }
    }

    /// The selected channel between the colour row and grey row 0, or the listed channels
    /// between it and grey rows 0 to 4, through cursors advanced pixel by pixel; the
    /// combiner's output keeps the channels it does not carry.
    template <ChannelFlow Flow, class V>
    VLE_ERROR_CODE moveValues(const typename TRF_ChannelSides<Flow>::RFC_ChannelSides& context,
        const TRowSet<Pixel>& rows)
    {
        constexpr bool kSplit = Flow == ChannelFlow::Split;
        const VLE_DIB_COLOR_CHANNEL selected = context.getColorChannel();
        VLE_DIB_COLOR_CHANNEL channels[kGenericChannels];
        int count = 1;
        if (selected != VLE_CH_ALL) {
            channels[0] = selected;
        } else {
            const int greys = kSplit ? context.getOutputCount() : context.getInputCount();
            count = std::min(greys, kGenericChannels);
            if (count <= 0)
                return VLE_DATASPEC_MISMATCH;
            for (int k = 0; k < count; ++k)
                channels[k] = context.getChannel(k);
        }
        Pixel* colour = kSplit ? rows.in(0) : rows.out(0);
        Pixel* greys[kGenericChannels];
        for (int k = 0; k < count; ++k)
            greys[k] = kSplit ? rows.out(k) : rows.in(k);
        V values[kGenericChannels];
        const int width = rows.width();
        for (int p = 0; p < width; ++p) {
            if constexpr (kSplit) {
                getValues(*colour, channels, count, values);
                for (int k = 0; k < count; ++k) {
                    VL_CannotFailPerPixel(greys[k]->setValue(values[k], VLE_CH_GREY),
                        "grey rows carry the grey channel");
                    greys[k]->next();
                }
            } else {
                for (int k = 0; k < count; ++k) {
                    VL_CannotFailPerPixel(greys[k]->getValue(values[k], VLE_CH_GREY),
                        "grey rows carry the grey channel");
                    greys[k]->next();
                }
                setValues(*colour, channels, count, values);
            }
            colour->next();
        }
        return VLE_SUCCESS;
    }

    /// The registered names of one direction.
    struct FlowNames {
        const char* filter;
        const char* fixed[4];
        const char* generic;
    };

    constexpr FlowNames kSplitterNames { "Channel Splitter",
        { "RFD_ChannelSplitter_XXX<VLT_BYTE>", "RFD_ChannelSplitter_XXX<VLT_WORD>",
            "RFD_ChannelSplitter_XXX<VLT_DWORD>", "RFD_ChannelSplitter_XXX<VLT_QWORD>" },
        "RFD_ChannelSplitter" };
    constexpr FlowNames kCombinerNames { "Channel Combiner",
        { "RFD_ChannelCombiner_XXX<VLT_BYTE>", "RFD_ChannelCombiner_XXX<VLT_WORD>",
            "RFD_ChannelCombiner_XXX<VLT_DWORD>", "RFD_ChannelCombiner_XXX<VLT_QWORD>" },
        "RFD_ChannelCombiner" };

    template <ChannelFlow Flow> constexpr const FlowNames& namesOf()
    {
        return Flow == ChannelFlow::Split ? kSplitterNames : kCombinerNames;
    }

} // namespace

template <ChannelFlow Flow>
VLE_ERROR_CODE TRF_ChannelSides<Flow>::RFC_ChannelSides::setIODataSpec(const IODataSpec* spec)
{
    if (spec == nullptr)
        return VLE_BAD_ARGUMENT;
    readChannels(*spec, kColourIsInput, m_channels, m_depth);
    return RowFilterContext::setIODataSpec(spec);
}

template <ChannelFlow Flow>
VLE_ERROR_CODE TRF_ChannelSides<Flow>::RFC_ChannelSides::validateIODataSpec() const
{
    if (RowFilterContext::validateIODataSpec() != VLE_SUCCESS)
        return VLE_DATASPEC_MISMATCH;
    return validate(*getIODataSpec(), kColourIsInput, getColorChannel(),
        kColourIsInput ? VLE_DATASPEC_MISMATCH : VLE_INSTANTIATION_ERROR);
}

template <ChannelFlow Flow>
template <class T>
VLE_ERROR_CODE TRF_ChannelSides<Flow>::RFD_ChannelSides_XXX<T>::processRow(
    RowFilterContext& context, const TRowSet<T>& rows)
{
    constexpr bool kSplit = Flow == ChannelFlow::Split;
    const ptrdiff_t width = rows.width();
    const VLE_DIB_COLOR_CHANNEL selected = context.getColorChannel();
    if (selected == VLE_CH_ALL) {
        if ((kSplit ? rows.outputs() : rows.inputs()) < 3)
            return VLE_DATASPEC_MISMATCH;
        if constexpr (kSplit) {
            const T* in = rows.in(0);
            T* out[3] = { rows.out(0), rows.out(1), rows.out(2) };
            for (ptrdiff_t p = 0; p < width; ++p) {
                out[0][p] = in[3 * p];
                out[1][p] = in[3 * p + 1];
                out[2][p] = in[3 * p + 2];
            }
        } else {
            const T* in[3] = { rows.in(0), rows.in(1), rows.in(2) };
            T* out = rows.out(0);
            for (ptrdiff_t p = 0; p < width; ++p) {
                out[3 * p] = in[0][p];
                out[3 * p + 1] = in[1][p];
                out[3 * p + 2] = in[2][p];
            }
        }
        return VLE_SUCCESS;
    }
    const Pixel* cursor = kSplit ? rows.inCursor(0) : rows.outCursor(0);
    if (cursor == nullptr)
        return VLE_DATASPEC_MISMATCH;
    const int element = cursor->channelIndex(selected);
    if (element < 0)
        return VLE_DATASPEC_MISMATCH;
    const T* in = rows.in(0);
    T* out = rows.out(0);
    for (ptrdiff_t p = 0; p < width; ++p) {
        if constexpr (kSplit)
            out[p] = in[3 * p + element];
        else
            out[3 * p + element] = in[p];
    }
    return VLE_SUCCESS;
}

template <ChannelFlow Flow>
template <class T>
bool TRF_ChannelSides<Flow>::RFD_ChannelSides_XXX<T>::supportedIODataSpec(
    const IODataSpec& spec) const
{
    return fixedLayoutAccepts(spec, kColourIsInput, int(sizeof(T) * 8));
}

template <ChannelFlow Flow>
VLE_ERROR_CODE TRF_ChannelSides<Flow>::RFD_ChannelSides::processRow(
    RFC_ChannelSides& context, const TRowSet<Pixel>& rows)
{
    // Real pixels read through the unsigned forms would come out on the 16-bit scale.
    return context.getDepth() == 64 ? moveValues<Flow, double>(context, rows)
                                    : moveValues<Flow, unsigned int>(context, rows);
}

template <ChannelFlow Flow>
bool TRF_ChannelSides<Flow>::RFD_ChannelSides::supportedIODataSpec(const IODataSpec& spec) const
{
    return genericAccepts(spec, kColourIsInput);
}

template <ChannelFlow Flow> const char* TRF_ChannelSides<Flow>::name() const
{
    return namesOf<Flow>().filter;
}

template <ChannelFlow Flow> void TRF_ChannelSides<Flow>::registerDescriptors()
{
    const FlowNames& names = namesOf<Flow>();
    registerDescriptor<RFD_ChannelSides_XXX<uint8_t>>(int(djb2(names.fixed[0])));
    registerDescriptor<RFD_ChannelSides_XXX<uint16_t>>(int(djb2(names.fixed[1])));
    registerDescriptor<RFD_ChannelSides_XXX<uint32_t>>(int(djb2(names.fixed[2])));
    registerDescriptor<RFD_ChannelSides_XXX<uint64_t>>(int(djb2(names.fixed[3])));
    registerDescriptor<RFD_ChannelSides>(int(djb2(names.generic)));
}

template <ChannelFlow Flow> void TRF_ChannelSides<Flow>::registerContextFactory()
{
    makeContextFactory<RFC_ChannelSides>();
}

template class TRF_ChannelSides<ChannelFlow::Split>;
template class TRF_ChannelSides<ChannelFlow::Combine>;

} // namespace VL
