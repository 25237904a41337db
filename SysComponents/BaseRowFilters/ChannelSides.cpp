/*
 * Checks whether one colour format and a set of grey formats can be paired for a split or a
 * combine, and lists the channels the grey side carries. The accessors turn `colourIsInput` into
 * the side of the spec to ask, so that each check is written once for both directions. Each format
 * is held in a SysCompAutoPtr for the length of its check and tested for null before use.
 */
#include "ChannelSides_p.h"

#include "IODataSpec.h"
#include "PixelFormat.h"
#include "SysCompAutoPtr.h"

namespace VL::channelsides {

namespace {

    int colourCount(const IODataSpec& spec, bool colourIsInput)
    {
        return spec.getCount(colourIsInput);
    }

    int greyCount(const IODataSpec& spec, bool colourIsInput)
    {
        // The greys sit on the side opposite the colour, hence the negated flag.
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

} // namespace

void readChannels(const IODataSpec& spec, bool colourIsInput,
    VLE_DIB_COLOR_CHANNEL (&channels)[kChannels], int& depth)
{
    const SysCompAutoPtr<PixelFormat> format(colourFormat(spec, colourIsInput));
    if (format.isNull())
        return;
    format->getColorChannels(channels);
    const int elements = int(format->planesNum());
    // With four elements including alpha, four greys put alpha into entry 3, while three greys
    // leave that entry as `getColorChannels` left it. The bounds on `elements` keep the index
    // inside the array.
    if (format->hasAlpha() && greyCount(spec, colourIsInput) == elements && elements > 0
        && elements <= kChannels)
        channels[elements - 1] = VLE_CH_ALPHA;
    depth = format->bitDepth();
}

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
    // Four elements including alpha fit four greys, or three with alpha left out; three elements
    // without alpha fit three greys only.
    if (selected == VLE_CH_ALL)
        return elements == greys || (colour->hasAlpha() && elements == greys + 1)
            ? VLE_SUCCESS
            : VLE_DATASPEC_MISMATCH;
    return colour->hasChannel(selected) ? VLE_SUCCESS : VLE_DATASPEC_MISMATCH;
}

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
        // Only depth is compared for the greys here; `validate` is what tests their mode and
        // alpha.
        if (grey.isNull() || grey->bitDepth() != depth)
            return false;
    }
    return true;
}

bool genericAccepts(const IODataSpec& spec, bool colourIsInput)
{
    if (colourCount(spec, colourIsInput) != 1)
        return false;
    const SysCompAutoPtr<PixelFormat> colour(colourFormat(spec, colourIsInput));
    if (colour.isNull() || colour->planesNum() < 2)
        return false;
    const int greys = greyCount(spec, colourIsInput);
    const int elements = int(colour->planesNum());
    // For five elements including alpha, 1, 4 or 5 greys pass and 2 or 3 fail; without alpha the
    // count is not restricted.
    return greys == 1 || greys == elements || !colour->hasAlpha() || elements == greys + 1;
}

} // namespace VL::channelsides
